// The financial statistics' actions on the listed operations: the pop-up, the row buttons and the list's
// toolbar built from the action table, and what each of them does.

#include "operations/finstat/FinStOnline.h"

#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "operations/actions/MassRun.h"
#include "operations/actions/OperationRequests.h"
#include "platform/Currency.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/GridPrintPreview.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using picklists::LangText;

constexpr int kRightAnnulAbove = 51949;

bool Granted(int command)
{
    return dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(command);
}

} // namespace

// ---- The controls ----------------------------------------------------------------------------------------

void TfmFinStOnline::addControl(const TFinStControl& control, QObject* object)
{
    object->setObjectName(control.Name);
    FControls.insert(control.Name, object);
    if (auto* action = qobject_cast<QAction*>(object)) {
        connect(action, &QAction::triggered, this, [this, a = control.Action] { Guard([&] { RunAction(a); }); });
    } else if (auto* button = qobject_cast<QPushButton*>(object); button && !button->menu()) {
        connect(button, &QPushButton::clicked, this, [this, a = control.Action] { Guard([&] { RunAction(a); }); });
    }
}

void TfmFinStOnline::buildActions()
{
    Grid()->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pnlRowButtons = new QGroupBox(QStringLiteral("Операции со строками"), FilterArea());
    pnlRowButtons->setObjectName(QStringLiteral("pnlRowButtons"));
    auto* rowButtons = new QHBoxLayout(pnlRowButtons);
    rowButtons->setContentsMargins(6, 2, 6, 4);
    auto* toolbar = new QVBoxLayout;
    QHash<QString, QMenu*> menus;

    for (const TFinStControl& c : FinStControls()) {
        switch (c.Place) {
        case TFinStPlace::Popup: {
            if (c.SeparatorBefore)
                pmGrid->addSeparator();
            QAction* a = pmGrid->addAction(c.Caption);
            addControl(c, a);
            break;
        }
        case TFinStPlace::RowButton: {
            // The colour buttons live beside their caption in the totals panel.
            if (QWidget* existing = findChild<QWidget*>(c.Name)) {
                FControls.insert(c.Name, existing);
                break;
            }
            auto* b = new QPushButton(c.Caption, pnlRowButtons);
            if (c.Name == QLatin1String("btnCopy") || c.Name == QLatin1String("btnAnnul")) {
                auto* menu = new QMenu(b);
                menu->setObjectName(c.Name == QLatin1String("btnCopy") ? QStringLiteral("pmCopy")
                                                                       : QStringLiteral("pmAnnul"));
                b->setMenu(menu);
                menus.insert(c.Name, menu);
            }
            rowButtons->addWidget(b);
            addControl(c, b);
            break;
        }
        case TFinStPlace::RowMenu:
            if (QMenu* menu = menus.value(c.Parent))
                addControl(c, menu->addAction(c.Caption));
            break;
        case TFinStPlace::Toolbar: {
            auto* b = new QPushButton(c.Caption, this);
            toolbar->addWidget(b);
            addControl(c, b);
            break;
        }
        }
    }
    rowButtons->addStretch(1);
    pmCopy = menus.value(QStringLiteral("btnCopy"));
    pmAnnul = menus.value(QStringLiteral("btnAnnul"));
    miDetails = qobject_cast<QAction*>(FControls.value(QStringLiteral("miDetails")));
    miRefresh = qobject_cast<QAction*>(FControls.value(QStringLiteral("miRefresh")));
    pmGrid->setDefaultAction(miDetails);
    FilterGrid()->addWidget(pnlRowButtons, 5, 0, 1, 4);
    ButtonArea()->addLayout(toolbar);

    // The row buttons and the toolbar follow the run's lock besides the table's rule.
    for (QObject* o : std::as_const(FControls))
        if (auto* w = qobject_cast<QWidget*>(o))
            LockWhileRunning(w);
    connect(Grid(), &TGrid::currentRowChanged, this, [this] { UpdateActions(false); });
    UpdateActions(false);
}

void TfmFinStOnline::UpdateActions(bool popup)
{
    TFinStSituation situation;
    situation.HasRight = Granted;
    situation.Rows = FIsShow && HasRows();
    situation.Running = Running() || (FMassRun && FMassRun->Running());
    if (popup && situation.Rows) {
        if (FDataSet->FindField(QStringLiteral("done")) < 0) {
            AddProgramStateNote(QStringLiteral("В настройке столбцов выключен столбец \"Признак завершения\", "
                                               "программа может работать некорректно."));
        } else {
            bool ok = false;
            const int done = CurrentValue(QStringLiteral("done")).trimmed().toInt(&ok);
            if (ok)
                situation.Done = done;
        }
    }
    for (const TFinStControl& c : FinStControls()) {
        QObject* o = FControls.value(c.Name);
        if (!o)
            continue;
        const TFinStControlState state = DecideFinStControl(c, situation);
        if (auto* a = qobject_cast<QAction*>(o)) {
            a->setVisible(state.Visible);
            a->setEnabled(state.Enabled);
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            w->setVisible(state.Visible);
            // During a run the run's lock holds the widget and gives its state back afterwards.
            if (!situation.Running)
                w->setEnabled(state.Enabled);
        }
    }
}

void TfmFinStOnline::RunAction(TFinStAction action)
{
    if (Running() || FMassRun->Running())
        return;
    switch (action) {
    case TFinStAction::Details: miDetailsClick(); break;
    case TFinStAction::Refresh: Refresh(); break;
    case TFinStAction::StatusRequest: StatusRequestClick(); break;
    case TFinStAction::ExchangeLog: {
        const QString transact = CurrentValue(QStringLiteral("transact"));
        if (!transact.isEmpty())
            Dialogs.ExchangeLog(transact, this);
        break;
    }
    case TFinStAction::CopyTransact: CopyField(QStringLiteral("transact")); break;
    case TFinStAction::CopyZenkPay: CopyField(QStringLiteral("zenk_pay")); break;
    case TFinStAction::CopyZenkShop: CopyField(QStringLiteral("zenk_shop")); break;
    case TFinStAction::Recolor: SetRowColor(FColor); break;
    case TFinStAction::AnnulOne: AnnulOneClick(); break;
    case TFinStAction::AnnulAbove: AnnulAboveClick(); break;
    case TFinStAction::CancelPayment: CancelPaymentClick(); break;
    case TFinStAction::Complete: CompleteClick(); break;
    case TFinStAction::QuickRepay: QuickRepayClick(); break;
    case TFinStAction::Repay: RepayClick(); break;
    case TFinStAction::RepayHistory: {
        const QString transact = CurrentValue(QStringLiteral("transact"));
        if (!transact.isEmpty())
            Dialogs.RepayHistory(transact, this);
        break;
    }
    case TFinStAction::Rehow: {
        const QString transact = CurrentValue(QStringLiteral("transact"));
        if (!transact.isEmpty())
            Dialogs.Rehow(transact, this);
        break;
    }
    case TFinStAction::MassRepay: MassRepayShow(); break;
    case TFinStAction::Export: ExportClick(); break;
    case TFinStAction::Print: PrintClick(); break;
    case TFinStAction::Notice: NoticeClick(); break;
    }
}

// ---- One operation -------------------------------------------------------------------------------------

void TfmFinStOnline::CopyField(const QString& field)
{
    const QString value = CurrentValue(field);
    if (!value.isEmpty())
        StrToClipbrd(value, dmApi ? dmApi->Log() : nullptr);
}

void TfmFinStOnline::AnnulOneClick()
{
    if (!FIsShow || CurrentValue(QStringLiteral("transact")).isEmpty())
        return;
    if (Dialogs.Annul(FDataSet, TAnulateType::atOneTransact, false, Currency(), this))
        Refresh();
}

void TfmFinStOnline::AnnulAboveClick()
{
    if (!FIsShow)
        return;
    if (!Granted(kRightAnnulAbove)) {
        ShowInfo(QStringLiteral("Недостаточно прав для совершения операции."));
        return;
    }
    QString typed;
    if (!ui::messages().inputValue(QStringLiteral("Аннулирование всего что больше"), QStringLiteral("Введите сумму"),
                                   typed, this)
        || !HasRows())
        return;
    // An amount that does not read would otherwise become a bound of 0, and every positive operation of the
    // list would be annulled.
    const std::optional<Currency> bound = typed.trimmed().isEmpty() ? std::nullopt : Currency::parse(typed);
    if (!bound) {
        ShowError(QStringLiteral("Сумма \"%1\" не распознана: введите число, например 100.50.").arg(typed));
        return;
    }
    // Nothing to annul: saying so beats a comment asked for nothing.
    if (AnnulCandidates(*FDataSet, *bound).empty()) {
        ShowInfo(QStringLiteral("В списке нет успешных операций на сумму больше %1.").arg(typed.trimmed()));
        return;
    }
    if (Dialogs.Annul(FDataSet, TAnulateType::atManyTransact, false, *bound, this))
        Refresh();
}

void TfmFinStOnline::CancelPaymentClick()
{
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    QString err;
    if (operations::CancelPayment(transact, err))
        ShowInfo(QStringLiteral("Операция успешно отменена."));
    else
        ShowError(err);
}

void TfmFinStOnline::StatusRequestClick()
{
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    QString text, err;
    if (operations::RequestStatusTransact(transact, text, err))
        ShowInfo(QStringLiteral("Операция успешно совершена. ") + text);
    else
        ShowError(err);
}

void TfmFinStOnline::CompleteClick()
{
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (!transact.isEmpty())
        Dialogs.Status(transact, this);
}

void TfmFinStOnline::QuickRepayClick()
{
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (!FIsShow || transact.isEmpty())
        return;
    QString text;
    operations::QuickRepay(transact, text);
    ShowInfo(text);
}

void TfmFinStOnline::RepayClick()
{
    if (!FIsShow)
        return;
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty()) {
        ShowError(QStringLiteral("Не выбрана операция для перепроводки: у строки нет номера транзакции."));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    QStringList suffixes{QString()};
    for (int i = 2; i <= 11; ++i)
        suffixes << QString::number(i);
    for (const QString& suffix : suffixes) {
        const QString num = QStringLiteral("param_num") + suffix, param = QStringLiteral("param") + suffix;
        if (FDataSet->FindField(num) >= 0 && FDataSet->FindField(param) >= 0)
            params->SetItems(num, CurrentValue(param));
    }
    static const QList<QPair<const char*, const char*>> needed{
        {"zenk_pay", "Поле \"Счет плательщика\" отсутствует или скрыто настройкой столбцов"},
        {"subj_param", "Поле \"Параметр субьекта\" отсутствует или скрыто настройкой столбцов"},
        {"name_corr", "Поле \"Наименование платежа\" (\"Корреспондент\") отсутствует или скрыто настройкой столбцов"},
        {"sum", "Поле \"Сумма\" отсутствует или скрыто настройкой столбцов"},
        {"transact", "Поле \"№ Транзакции\" отсутствует или скрыто настройкой столбцов"},
        {"id_pay", "Поле \"ID плательщика\" отсутствует или скрыто настройкой столбцов"},
    };
    for (const auto& [field, message] : needed)
        if (FDataSet->FindField(QLatin1String(field)) < 0) {
            ShowError(QString::fromUtf8(message));
            return;
        }
    Dialogs.Repay(transact, CurrentValue(QStringLiteral("id_pay")), CurrentValue(QStringLiteral("name_corr")),
                  CurrentValue(QStringLiteral("sum")), params, true, CurrentValue(QStringLiteral("subj_param")),
                  CurrentValue(QStringLiteral("zenk_pay")), this);
}

// ---- The list --------------------------------------------------------------------------------------------

std::vector<int> TfmFinStOnline::SelectedRows() const
{
    if (Grid()->CheckColumnVisible())
        return FDataSet->MarkedRows();
    std::vector<int> rows;
    if (QItemSelectionModel* selection = Grid()->View()->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            if (index.row() >= 0 && index.row() < FDataSet->RecordCount())
                rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfmFinStOnline::NoticeClick()
{
    const std::vector<int> rows = SelectedRows();
    QString numbers;
    // With nothing selected the operation the operator looks at is the current row: a notice for no
    // operation at all is never what is meant.
    if (rows.size() <= 1) {
        numbers = CurrentValue(QStringLiteral("transact"));
    } else {
        QStringList list;
        for (int row : rows)
            list << Value(row, QStringLiteral("transact"));
        numbers = list.join(u',');
    }
    Dialogs.Notice(numbers, this);
}

void TfmFinStOnline::ExportClick()
{
    if (!FDataSet->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    ExportToXls();
}

void TfmFinStOnline::PrintClick()
{
    if (!FDataSet->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    // The selection would otherwise mark the printed rows as it marks them on the screen.
    Grid()->View()->clearSelection();
    ShowGridPrintPreview(*Grid(), windowTitle(), this);
}

// ---- Mass quick re-posting -------------------------------------------------------------------------------

void TfmFinStOnline::buildMassRepay()
{
    pMassQR = new QWidget(this);
    pMassQR->setObjectName(QStringLiteral("pMassQR"));
    auto* layout = new QHBoxLayout(pMassQR);
    layout->setContentsMargins(0, 2, 0, 2);

    auto* choose = new QGridLayout;
    lblQSelect = new QLabel(pMassQR);
    lblQSelect->setObjectName(QStringLiteral("lblQSelect"));
    btnMassQR = new QPushButton(QStringLiteral("Перепровести выбранные"), pMassQR);
    btnMassQR->setObjectName(QStringLiteral("btnMassQR"));
    lblQSelect->setText(QStringLiteral("Отметьте транзакции к перепроводке, затем\nнажмите кнопку \"%1\"")
                            .arg(btnMassQR->text()));
    btnQSelect = new QToolButton(pMassQR);
    btnQSelect->setObjectName(QStringLiteral("btnQSelect"));
    btnQSelect->setText(QStringLiteral("Выделить"));
    btnQSelect->setToolTip(QStringLiteral("Выделить все"));
    btnQSelect->setPopupMode(QToolButton::InstantPopup);
    pmQSelect = new QMenu(btnQSelect);
    pmQSelect->setObjectName(QStringLiteral("pmQSelect"));
    mnuSelectAllRefused = pmQSelect->addAction(QStringLiteral("Выделить все отказанные"));
    mnuSelectAllRefused->setObjectName(QStringLiteral("mnuSelectAllRefused"));
    mnuSelectOnly = pmQSelect->addAction(LangText(QStringLiteral("message706")));
    mnuSelectOnly->setObjectName(QStringLiteral("mnuSelectOnly"));
    mnuSelectAdd = pmQSelect->addAction(LangText(QStringLiteral("message707")));
    mnuSelectAdd->setObjectName(QStringLiteral("mnuSelectAdd"));
    mnuSelectNone = pmQSelect->addAction(QStringLiteral("Убрать выделение со всех"));
    mnuSelectNone->setObjectName(QStringLiteral("mnuSelectNone"));
    btnQSelect->setMenu(pmQSelect);
    btnMassQRCancel = new QPushButton(QStringLiteral("Отмена"), pMassQR);
    btnMassQRCancel->setObjectName(QStringLiteral("btnMassQRCancel"));
    btnMassQRCancel->setToolTip(QStringLiteral("Отмена"));
    lblQCount = new QLabel(pMassQR);
    lblQCount->setObjectName(QStringLiteral("lblQCount"));
    choose->addWidget(lblQSelect, 0, 0, 1, 3);
    choose->addWidget(btnMassQR, 1, 0);
    choose->addWidget(btnQSelect, 1, 1);
    choose->addWidget(btnMassQRCancel, 1, 2);
    choose->addWidget(lblQCount, 2, 0, 1, 3);
    choose->setRowStretch(3, 1);
    layout->addLayout(choose);

    gbMassQR = new QGroupBox(QStringLiteral("Состояние перепроводки"), pMassQR);
    gbMassQR->setObjectName(QStringLiteral("gbMassQR"));
    auto* process = new QVBoxLayout(gbMassQR);
    mMassQR = new QPlainTextEdit(gbMassQR);
    mMassQR->setObjectName(QStringLiteral("mMassQR"));
    mMassQR->setReadOnly(true);
    mMassQR->setMinimumHeight(90);
    btnMassQRBreak = new QPushButton(QStringLiteral("Прервать"), gbMassQR);
    btnMassQRBreak->setObjectName(QStringLiteral("btnMassQRBreak"));
    process->addWidget(mMassQR, 1);
    process->addWidget(btnMassQRBreak, 0, Qt::AlignRight);
    gbMassQR->setEnabled(false);
    layout->addWidget(gbMassQR, 1);
    BottomArea()->insertWidget(0, pMassQR);
    pMassQR->hide();

    FMassRun = new TMassRun(*this, mMassQR, btnMassQRBreak, gbMassQR);
    for (QWidget* w : std::initializer_list<QWidget*>{btnMassQR, btnQSelect, btnMassQRCancel})
        LockWhileRunning(w);
    connect(FMassRun, &TMassRun::runningChanged, this, [this] {
        UpdateActions(false);
        emit canChangeChanged();
    });
    connect(btnMassQR, &QPushButton::clicked, this, [this] { Guard([this] { MassRepayRun(); }); });
    connect(btnMassQRCancel, &QPushButton::clicked, this, [this] { MassRepayHide(); });
    connect(pmQSelect, &QMenu::aboutToShow, this, [this] { updateSelectionCaptions(); });
    connect(mnuSelectAllRefused, &QAction::triggered, this, [this] { SelectAllRefused(); });
    connect(mnuSelectOnly, &QAction::triggered, this, [this] { SelectOnlyByResult(); });
    connect(mnuSelectAdd, &QAction::triggered, this, [this] { SelectAddByResult(); });
    connect(mnuSelectNone, &QAction::triggered, this, [this] { SelectNone(); });
}

void TfmFinStOnline::MassRepayShow()
{
    Grid()->SetCheckColumnVisible(true);
    pMassQR->show();
    btnMassQR->setDefault(true);
}

void TfmFinStOnline::MassRepayHide()
{
    if (FMassRun->Running())
        return;
    // The ticks leave with the panel, so that the other actions work on the grid's selection again; the
    // table keeps them for when the panel comes back.
    Grid()->SetCheckColumnVisible(false);
    pMassQR->hide();
    btnMassQR->setDefault(false);
}

bool TfmFinStOnline::MassRepayRun()
{
    if (!FIsShow)
        return false;
    const QString of = LangText(QStringLiteral("message711")), transactText = LangText(QStringLiteral("message712"));
    QPointer<TfmFinStOnline> alive(this);
    const bool completed = FMassRun->Run(
        [&](const TMassRun::TStep& step) {
            const QString transact = Value(step.Row, QStringLiteral("transact"));
            const QString done = Value(step.Row, QStringLiteral("done"));
            FMassRun->AddLine(QStringLiteral("%1 %2 %3. %4 %5. ")
                                  .arg(step.Ordinal)
                                  .arg(of)
                                  .arg(step.Count)
                                  .arg(transactText, transact));
            // A payment that went through or is still in processing would be paid a second time.
            if (!QuickRepayAllowed(done)) {
                FMassRun->AppendToLine(skippedText(done));
                return;
            }
            QString text;
            operations::QuickRepay(transact, text);
            FMassRun->AppendToLine(text);
        },
        LangText(QStringLiteral("message710")), LangText(QStringLiteral("message713")));
    if (alive && FCloseAfterRun) {
        FCloseAfterRun = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return completed;
}

QString TfmFinStOnline::statusName(const QString& done) const
{
    // The texts of the "Статус:" list, which come from the server's dictionary of completion states.
    const QListWidget* list = clbStatus;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == done)
            return QStringLiteral("\"%1\" (%2)").arg(list->item(i)->text(), done);
    return QStringLiteral("\"%1\"").arg(done);
}

QString TfmFinStOnline::skippedText(const QString& done) const
{
    // A payment that went through or is still in processing would be paid a second time.
    QStringList allowed;
    for (const char* code : {"-1", "-2", "2"})
        allowed << statusName(QLatin1String(code));
    return QStringLiteral("Пропущена: операция в статусе %1 не перепроводится, перепроводятся только операции в "
                          "статусах %2.")
        .arg(statusName(done), allowed.join(QStringLiteral(", ")));
}

void TfmFinStOnline::updateSelectionCaptions()
{
    const QString result = CurrentValue(QStringLiteral("result"));
    const bool any = !result.isEmpty();
    mnuSelectOnly->setEnabled(any);
    mnuSelectAdd->setEnabled(any);
    if (!any) {
        mnuSelectOnly->setText(LangText(QStringLiteral("message706")));
        mnuSelectAdd->setText(LangText(QStringLiteral("message707")));
    } else {
        mnuSelectOnly->setText(LangText(QStringLiteral("message708")) + QStringLiteral(" \"%1\"").arg(result));
        mnuSelectAdd->setText(LangText(QStringLiteral("message709")) + QStringLiteral(" \"%1\"").arg(result));
    }
}

void TfmFinStOnline::showSelectedCount()
{
    lblQCount->setText(QStringList{LangText(QStringLiteral("message699")), QString::number(FDataSet->MarkedCount()),
                                   LangText(QStringLiteral("message103")), QString::number(FDataSet->RecordCount()),
                                   LangText(QStringLiteral("message700"))}
                           .join(u' '));
}

void TfmFinStOnline::changeMarks(const std::function<void(TMemTable& table)>& change)
{
    if (!FDataSet->Active() || FMassRun->Running())
        return;
    const int current = FDataSet->RecNo();
    FDataSet->DisableControls();
    change(*FDataSet);
    FDataSet->EnableControls();
    if (current >= 0 && current < FDataSet->RecordCount())
        FDataSet->SetRecNo(current);
}

void TfmFinStOnline::SelectAllRefused()
{
    changeMarks([this](TMemTable& table) {
        for (int row = 0; row < table.RecordCount(); ++row)
            if (Value(row, QStringLiteral("done")) == QLatin1String("-1"))
                table.SetMarked(row, true);
    });
}

void TfmFinStOnline::SelectOnlyByResult()
{
    const QString result = CurrentValue(QStringLiteral("result"));
    changeMarks([&](TMemTable& table) {
        for (int row = 0; row < table.RecordCount(); ++row) {
            const QString done = Value(row, QStringLiteral("done"));
            table.SetMarked(row, (done == QLatin1String("-2") || done == QLatin1String("2"))
                                     && Value(row, QStringLiteral("result")).compare(result, Qt::CaseInsensitive) == 0);
        }
    });
    showSelectedCount();
}

void TfmFinStOnline::SelectAddByResult()
{
    const QString result = CurrentValue(QStringLiteral("result"));
    changeMarks([&](TMemTable& table) {
        for (int row = 0; row < table.RecordCount(); ++row)
            if (Value(row, QStringLiteral("done")) == QLatin1String("-1")
                && Value(row, QStringLiteral("result")) == result)
                table.SetMarked(row, true);
    });
    showSelectedCount();
}

void TfmFinStOnline::SelectNone()
{
    changeMarks([](TMemTable& table) { table.SetAllMarked(false); });
    showSelectedCount();
}
