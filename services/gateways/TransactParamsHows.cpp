/*
 * Lists the gateways of one payment form and lets the user change them while the dialog is open.
 * The opening function loads the list before showing the dialog, and a load that fails means it is
 * not shown. Row actions read the gateway code from the current grid row, send a command or open
 * the setting editor, and on success set a flag that becomes the function's return value. The
 * priority mode and the form name take another path: they stay in the dialog and are copied to the
 * caller's structure only on acceptance.
 */
#include "services/gateways/TransactParamsHows.h"

#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/HowXml.h"
#include "services/gateways/TransactParamsHowInfo.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("semtra/module.py");
const QString kAdmin = QStringLiteral("semtra/admin.py");
// Dynamic property that carries a mode key on its radio button, so chooseRadio and updateRadios
// need no table from buttons to keys.
const char* const kKeyProperty = "howPriority";

// Every server command of this dialog passes through here. With no dmApi it fails with a reason in
// `err`, so callers treat that like a refused command. They read `res` only after true.
bool send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params, int tries,
          int waitMs, IResultCMDPtr& res, QString& err)
{
    if (!dmApi) {
        err = QStringLiteral("CMD is empty");
        return false;
    }
    return dmApi->SendCMDUI(title, cmd, script, params, tries, waitMs, res, err);
}

} // namespace

// `params` is only read here: the name goes into the edit and the mode key into FHowPriority, and
// the opening function writes them back later. No radio button is checked yet, because that
// happens in LoadHows, which has to be called before the dialog is shown.
TfmTransactParamsHows::TfmTransactParamsHows(const QString& operatorLabel, const QString& formNum,
                                             const QString& recommendHow, const TResultHowParams& params,
                                             QWidget* parent)
    : QDialog(parent)
    , FOperatorLabel(operatorLabel)
    , FFormNum(formNum)
    , FRecommendHow(recommendHow)
    , FHowPriority(params.HowPriority)
    , FHows(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmTransactParamsHows"));
    setWindowTitle(QStringLiteral("Список обработчиков формы"));
    lblHeader = CreateHeaderBand(
        QStringLiteral("Настройка списка доступных мультипроцессингов см. в одноименном меню программы. Здесь "
                       "настраивается, какие мультипроцессинги могут обрабатывать конкретную услугу."),
        this);
    lblHeader->setWordWrap(true);

    auto* lblOperatorCaption = new QLabel(QStringLiteral("Оператор:"), this);
    lblOperatorCaption->setObjectName(QStringLiteral("lblOperatorCaption"));
    lblOperator = new QLabel(operatorLabel, this);
    lblOperator->setObjectName(QStringLiteral("lblOperator"));
    auto* lblName = new QLabel(QStringLiteral("Название формы:"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(params.Name, this);
    edtName->setObjectName(QStringLiteral("edtName"));

    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid is bound once to the dialog's own table. LoadHows refills that same table, so the
    // binding holds across reloads.
    Grid->SetTable(FHows.get());
    Grid->SetGridKey(GridKeyName);

    auto tool = [this](const char* name, QStyle::StandardPixmap icon, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    btnAdd = tool("btnAdd", QStyle::SP_FileDialogNewFolder, QStringLiteral("Добавить поле"));
    btnEdit = tool("btnEdit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Редактировать поле"));
    btnDelete = tool("btnDelete", QStyle::SP_TrashIcon, QStringLiteral("Удалить поле"));
    btnRecommend = tool("btnRecommend", QStyle::SP_DialogApplyButton, QStringLiteral("Добавить поле"));
    btnCurrent = tool("btnCurrent", QStyle::SP_ArrowRight, QStringLiteral("Добавить поле"));

    gbPriority = new QGroupBox(QStringLiteral(" Автоматическое определение шлюза "), this);
    gbPriority->setObjectName(QStringLiteral("gbPriority"));
    auto* radios = new QVBoxLayout(gbPriority);
    auto radio = [&](const char* name, const QString& key, const QString& caption, const QString& explanation) {
        auto* r = new QRadioButton(caption, gbPriority);
        r->setObjectName(QLatin1String(name));
        r->setProperty(kKeyProperty, key);
        // Qt does not let the checked button of an auto-exclusive group be unchecked by code. With
        // exclusivity off, updateRadios can clear all four when the mode key is empty or unknown,
        // and it also takes over the job of keeping one button checked at most.
        r->setAutoExclusive(false);
        auto* note = new QLabel(explanation, gbPriority);
        note->setWordWrap(true);
        note->setContentsMargins(22, 0, 0, 4);
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
        note->setPalette(pal);
        radios->addWidget(r);
        radios->addWidget(note);
        // `clicked` comes from the user and not from setChecked, so the setChecked calls in
        // updateRadios do not lead back into chooseRadio.
        connect(r, &QRadioButton::clicked, this, [this, r] { chooseRadio(r); });
        return r;
    };
    rbNoAutoswitch = radio("rbNoAutoswitch", QStringLiteral("no_autoswitch"),
                           QStringLiteral("Не переключать шлюз автоматически (no_autoswitch)"),
                           QStringLiteral("Не использовать автоматическое определение шлюза. Если установленный шлюз "
                                          "не работает, платеж будет отказан."));
    rbRecommendHand = radio(
        "rbRecommendHand", QStringLiteral("recommend_hand"),
        QStringLiteral("Использовать при возможности рекомендуемый шлюз (recommend_hand)"),
        QStringLiteral("Если рекомендуемый шлюз может обработать платеж, то будет использован он.\nВ противном случае "
                       "шлюз будет определён автоматически, при этом приоритет будет отдан самому выгодному шлюзу."));
    rbProfit = radio("rbProfit", QStringLiteral("profit"), QStringLiteral("Переключать на самый выгодный шлюз (profit)"),
                     QStringLiteral("Из доступных шлюзов будет автоматически выбран шлюз с меньшей комиссией / большим "
                                    "вознаграждением."));
    rbBalanceBig = radio("rbBalanceBig", QStringLiteral("balance_big"),
                         QStringLiteral("Равномерно распределять остатки на шлюзах (balance_big)"),
                         QStringLiteral("При выплатах будет использован шлюз с наибольшим балансом, при приеме платежей "
                                        "- шлюз с наименьшим балансом."));

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* who = new QHBoxLayout;
    who->addWidget(lblOperatorCaption);
    who->addWidget(lblOperator, 1);
    auto* name = new QHBoxLayout;
    name->addWidget(lblName);
    name->addWidget(edtName, 1);
    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {btnAdd, btnEdit, btnDelete, btnRecommend, btnCurrent})
        tools->addWidget(b);
    tools->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(who);
    layout->addLayout(name);
    layout->addLayout(tools);
    layout->addWidget(Grid, 1);
    layout->addWidget(gbPriority);
    layout->addLayout(bottom);

    connect(btnAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnRecommend, &QToolButton::clicked, this, [this] { btnRecommendClick(); });
    connect(btnCurrent, &QToolButton::clicked, this, [this] { btnCurrentClick(); });
    connect(Grid->View(), &QAbstractItemView::clicked, this, [this] { rowClicked(); });
    connect(Grid->View(), &QAbstractItemView::doubleClicked, this, [this] { btnEditClick(); });
    // Saving sends nothing to the server. It only closes the dialog as accepted, and the caller of
    // ExecModal then picks up the mode and the name.
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 700);
}

TfmTransactParamsHows::~TfmTransactParamsHows() = default;

// Works in a fixed order: store the present column widths, fetch, copy the answer into FHows, then
// rebuild captions, widths and the current row. It returns true only when the copy succeeded; a
// failure at any step leaves its reason in `err`.
bool TfmTransactParamsHows::LoadHows(QString& err)
{
    bool ok = false;
    {
        QString reason;
        // Widths the user has dragged are stored before the columns are set up again, otherwise a
        // reload after each change would lose them. Without columns there is nothing to store.
        if (Grid->FieldCount() > 0)
            TFace::SaveStringWidth(*Grid, GridKeyName, reason);
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("active"), QStringLiteral("-1"));
        params->SetItems(QStringLiteral("form"), FFormNum);
        IResultCMDPtr res;
        IDataSetPtr table;
        // The table is looked for only after the command succeeded, since `res` has no answer to
        // read before that.
        if (send(QStringLiteral("Получение списка шлюзов"), QStringLiteral("getlist_how"), kModule, params, 2, 100,
                 res, err)
            && listload::FirstTable(res, table, err)) {
            // The position has to be read before CopyTo replaces the rows; -1 means there was no
            // current row.
            const int remembered = FHows->Active() && !FHows->IsEmpty() ? FHows->RecNo() : -1;
            if (CopyTo(table, *FHows, nullptr, err)) {
                TFace::SetColumnsNames(*Grid, GridKeyName, table);
                // Fitted to the texts where no width is stored.
                Grid->FitColumnsToContents(300);
                // Has to follow the fitting above, so that stored widths win over the fitted ones.
                TFace::LoadStringWidth(*Grid, GridKeyName, table);
                // The position is kept, not the gateway. Positions count from 0: after deleting
                // row 1 of 3, the check 1 < 2 passes and the next gateway becomes current. After
                // deleting the last row, 2 < 2 fails and the cursor goes to the first row. An
                // empty list gets no cursor move at all.
                if (remembered >= 0 && remembered < FHows->RecordCount())
                    FHows->SetRecNo(remembered);
                else if (!FHows->IsEmpty())
                    FHows->First();
                ok = true;
            }
        }
    }
    // Runs after a failed load too, as the mode comes from FHowPriority and not from the fetched
    // list.
    updateRadios();
    return ok;
}

// Checks the button whose key equals FHowPriority, ignoring case, so "PROFIT" checks rbProfit. An
// empty or unknown key leaves all four clear and stays in FHowPriority, so it goes back to the
// caller unchanged unless a button is clicked.
void TfmTransactParamsHows::updateRadios()
{
    for (QRadioButton* r : {rbNoAutoswitch, rbRecommendHand, rbProfit, rbBalanceBig})
        r->setChecked(r->property(kKeyProperty).toString().compare(FHowPriority, Qt::CaseInsensitive) == 0
                      && !FHowPriority.isEmpty());
}

// Stores the key first, then redraws all four from it. Clicking the button that is already checked
// would switch it off, as exclusivity is disabled; the redraw checks it again.
void TfmTransactParamsHows::chooseRadio(QRadioButton* radio)
{
    FHowPriority = radio->property(kKeyProperty).toString();
    updateRadios();
}

// Guard for the actions that need a gateway: the table must be open, hold rows and have a current
// one.
bool TfmTransactParamsHows::hasRow() const
{
    return FHows->Active() && !FHows->IsEmpty() && FHows->RecNo() >= 0;
}

// Reads the "num" column of the current row, trimmed. Gives an empty string when there is no
// current row or the answer had no such column.
QString TfmTransactParamsHows::currentHow() const
{
    const int f = FHows->FindField(QStringLiteral("num"));
    return hasRow() && f >= 0 ? FHows->Value(f).toString().trimmed() : QString();
}

// The flag is set before reloading, so the caller still learns of the change when the list cannot
// be read again.
void TfmTransactParamsHows::reloadAfterChange()
{
    FChanged = true;
    QString err;
    if (!LoadHows(err))
        ShowError(err);
}

void TfmTransactParamsHows::btnAddClick()
{
    // An empty gateway code with editing off opens the editor for a new gateway; the edit action
    // passes the current code with editing on.
    if (EditParamHowForForm(FOperatorLabel, FFormNum, QString(), nullptr, false, this))
        reloadAfterChange();
}

void TfmTransactParamsHows::btnEditClick()
{
    if (!hasRow())
        return;
    if (EditParamHowForForm(FOperatorLabel, FFormNum, currentHow(), nullptr, true, this))
        reloadAfterChange();
}

void TfmTransactParamsHows::btnDeleteClick()
{
    if (!hasRow())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("how"), currentHow());
    params->SetItems(QStringLiteral("form"), FFormNum);
    IResultCMDPtr res;
    QString err;
    if (!send(QStringLiteral("Удаление шлюза для формы"), QStringLiteral("adm_delete_how_operator"), kAdmin, params,
              1, 100, res, err)) {
        ShowError(err);
        return;
    }
    // The gateway is gone on the server whether or not the list can be read again.
    FChanged = true;
    // The server's message is held back until the list has been reloaded, so it appears over the
    // updated grid. If the reload fails, the error is shown in its place.
    const QString text = res->GetResult_text();
    if (!LoadHows(err)) {
        ShowError(err);
        return;
    }
    ShowInfo(text);
}

void TfmTransactParamsHows::btnRecommendClick()
{
    if (!hasRow())
        return;
    // Read once, so the gateway that was sent is also the one remembered as recommended below.
    const QString how = currentHow();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("how"), how);
    params->SetItems(QStringLiteral("form"), FFormNum);
    IResultCMDPtr res;
    QString err;
    if (!send(QStringLiteral("Установка рекомендуемого шлюза"), QStringLiteral("adm_set_recommend_how_operator"),
              kAdmin, params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    FChanged = true;
    ShowInfo(res->GetResult_text());
    // The list is not fetched again here. The new recommended gateway is remembered locally, and
    // the button goes off because the current row now holds it; rowClicked turns it on again for
    // another gateway.
    FRecommendHow = how;
    btnRecommend->setEnabled(false);
}

void TfmTransactParamsHows::btnCurrentClick()
{
    if (!hasRow())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    // This command takes an XML document of rows instead of separate "how" and "form" values, so a
    // request with a single row is built.
    params->SetItems(QStringLiteral("how_xml"), howxml::Request({howxml::ShortRow(FFormNum, currentHow(), false)}));
    IResultCMDPtr res;
    QString err;
    if (!send(QStringLiteral("Установка шлюза в качестве текущего"), QStringLiteral("setlist_how_operator"), kModule,
              params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    FChanged = true;
    ShowInfo(res->GetResult_text());
}

void TfmTransactParamsHows::rowClicked()
{
    // Making a gateway recommended is offered only when it is not already so: with "a1"
    // recommended, clicking row "A1" disables the button, as case is ignored.
    if (hasRow())
        btnRecommend->setEnabled(currentHow().compare(FRecommendHow, Qt::CaseInsensitive) != 0);
}

// Accepting, rejecting and closing the window all end here, so the column widths are stored
// however the dialog is left. A failure to store them is not shown and does not hold up closing.
void TfmTransactParamsHows::done(int result)
{
    QString reason;
    if (Grid->FieldCount() > 0)
        TFace::SaveStringWidth(*Grid, GridKeyName, reason);
    QDialog::done(result);
}

// The return value and `params` are independent. Renaming the form and saving updates `params` but
// returns false; deleting a gateway and then cancelling returns true and leaves `params` as it
// was.
bool TransactFormHowsParams(const QString& operatorLabel, const QString& formNum, bool, TResultHowParams& params,
                            const QString& recommendHow, QWidget* parent)
{
    TfmTransactParamsHows dialog(operatorLabel, formNum, recommendHow, params, parent);
    QString err;
    if (!dialog.LoadHows(err)) {
        ShowError(err);
        return false;
    }
    if (ExecModal(dialog) == QDialog::Accepted) {
        params.HowPriority = dialog.HowPriority();
        params.Name = dialog.edtName->text();
    }
    return dialog.ServerChanged();
}
