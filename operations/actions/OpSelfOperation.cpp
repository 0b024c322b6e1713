#include "operations/actions/OpSelfOperation.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "operations/actions/DlgStatus.h"
#include "operations/actions/MassRun.h"
#include "operations/actions/MassRunPanel.h"
#include "operations/finstat/FinStSearch.h"
#include "operations/finstat/OfferedColumns.h"
#include "operations/finstat/TotalsPanel.h"
#include "platform/Currency.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/DialogLayout.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <optional>

namespace {

using picklists::LangText;

const QString kMunicipal = QStringLiteral("semtra/municipal.py");
const QString kDirect = QStringLiteral("semtra/direct.py");
const QString kCompleteTitle = QStringLiteral("Завершить операцию ручной обработки");
const QString kDefaultFields = QStringLiteral(
    "transact,name_pay,name_shop,itogo,date_in,name_corr,param,param5,param6,param7,param8,param9,param10");

// The amount of an answer cell: "." decimals, empty as 0; nothing for a text that is not a number.
std::optional<Currency> Amount(const TMemTable& table, int row, int field)
{
    if (field < 0)
        return Currency();
    const QVariant& cell = table.StoredCell(row, field);
    if (!cell.isValid())
        return Currency();
    if (cell.metaType() == QMetaType::fromType<Decimal>())
        return Currency::parse(cell.value<Decimal>().toPlainString());
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return Currency();
    if (text.contains(u','))
        return std::nullopt;
    return Currency::parse(text);
}

} // namespace

// ---- Small dialogs -------------------------------------------------------------------------------------

TfmOpSelfOperSetDate::TfmOpSelfOperSetDate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpSelfOperSetDate"));
    setWindowTitle(QStringLiteral("Выбор даты завершения операции:"));
    dtpDate = NewDateField(this, "dtpDate", QStringLiteral("Дата завершения операции"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDate(QDate::currentDate());
    btnOk = new QPushButton(QStringLiteral("Сохранить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    LayOutFieldButtons(this, QStringLiteral("Дата завершения операции:"), dtpDate, {btnOk, btnCancel});
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (dtpDate->Take())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmOpSelfOperSetDate::Execute()
{
    dtpDate->setDate(QDate::currentDate());
    return ExecModal(*this) == QDialog::Accepted;
}

QDate TfmOpSelfOperSetDate::GetCloseDate() const
{
    return dtpDate->date();
}

TfmOpSelfSelectResult::TfmOpSelfSelectResult(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpSelfSelectResult"));
    setWindowTitle(QStringLiteral("Выбор результата"));
    cbResult = new QComboBox(this);
    cbResult->setObjectName(QStringLiteral("cbResult"));
    cbResult->setMinimumContentsLength(28);
    btnOk = new QPushButton(QStringLiteral("Установить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    LayOutFieldButtons(this, QStringLiteral("Результат"), cbResult, {btnOk, btnCancel});
    MarkRequired(cbResult);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (RequiredFilled(this))
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmOpSelfSelectResult::Execute(const QString& transact)
{
    if (dmApi)
        TLoadDB(dmApi).LoadResult(cbResult, transact);
    return ExecModal(*this) == QDialog::Accepted;
}

QString TfmOpSelfSelectResult::GetResultValue() const
{
    return ComboGetValue(cbResult);
}

// ---- The screen ----------------------------------------------------------------------------------------

TfmOpSelfOperation::TfmOpSelfOperation(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmOpSelfOperation::TfmOpSelfOperation(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmOpSelfOperation::~TfmOpSelfOperation() = default;

void TfmOpSelfOperation::build()
{
    setObjectName(QStringLiteral("fmOpSelfOperation"));
    setWindowTitle(QStringLiteral("Ручная обработка"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("transact"));
    btnShow->setDefault(true);
    Dialogs.Status = GetDlgStatus;
    Dialogs.Annul = GetDoneAndAnnulaneTransact;

    buildFilters();
    buildTotals();
    buildMenu();
    buildMass();
    OperationList::InstallDoneColors(*Grid(), OperationList::TDoneColors(), nullptr);
    OperationList::ShowDoneWords(*Grid());
    LoadAfterRightCheck(this, [this] { formCreate(); });
}

void TfmOpSelfOperation::buildFilters()
{
    QWidget* area = FilterArea();
    QGridLayout* grid = FilterGrid();
    auto label = [this](const char* name, const QString& text) { return FilterControl<QLabel>(name, text); };
    auto combo = [this](const char* name) {
        auto* c = FilterControl<QComboBox>(name);
        c->setMinimumContentsLength(14);
        return c;
    };

    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"));
    timeBegin = FilterControl<TDateField>("timeBegin", QStringLiteral("Время с"), TDateField::TKind::Time);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"));
    timeEnd = FilterControl<TDateField>("timeEnd", QStringLiteral("Время по"), TDateField::TKind::Time);
    for (TDateField* d : {dtpBegin, dtpEnd})
        d->setCalendarPopup(true);
    auto* period = new QHBoxLayout;
    period->addWidget(label("lblBegin", QStringLiteral("с")));
    period->addWidget(dtpBegin);
    period->addWidget(timeBegin);
    period->addWidget(label("lblEnd", QStringLiteral("по")));
    period->addWidget(dtpEnd);
    period->addWidget(timeEnd);
    period->addStretch();
    grid->addLayout(period, 0, 0, 1, 6);

    cbDoneState = combo("cbDoneState");
    ComboAddItem(cbDoneState, QStringLiteral("=ВСЕ="), QStringLiteral("none"));
    ComboAddItem(cbDoneState, QStringLiteral("В обработке"), QStringLiteral("0"));
    ComboAddItem(cbDoneState, QStringLiteral("Успешные"), QStringLiteral("1"));
    ComboAddItem(cbDoneState, QStringLiteral("Отказанные"), QStringLiteral("-2"));
    ComboAddItem(cbDoneState, QStringLiteral("Аннулированные"), QStringLiteral("-3"));
    cbDoneState->setCurrentIndex(0);
    cbPayform = combo("cbPayform");
    cbTypeId = combo("cbTypeId");
    ComboAddItem(cbTypeId, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(cbTypeId, QStringLiteral("Приход"), QStringLiteral("1"));
    ComboAddItem(cbTypeId, QStringLiteral("Расход"), QStringLiteral("2"));
    cbTypeId->setCurrentIndex(0);
    grid->addWidget(label("lblDoneState", QStringLiteral("Статус")), 1, 0);
    grid->addWidget(cbDoneState, 1, 1);
    grid->addWidget(label("lblPayform", QStringLiteral("Платежная форма")), 1, 2);
    grid->addWidget(cbPayform, 1, 3);
    grid->addWidget(label("lblTypeId", QStringLiteral("Приход/расход")), 1, 4);
    grid->addWidget(cbTypeId, 1, 5);

    cbNumPoint = combo("cbNumPoint");
    cbNumPoint->setEditable(true);
    ComboAddItem(cbNumPoint, QStringLiteral("=ВСЕ="), QStringLiteral("-1"));
    cbNumPoint->setCurrentIndex(0);
    edtIndex = FilterControl<QLineEdit>("edtIndex");
    edtIndex->setToolTip(QStringLiteral("Допустимо использование % и ?"));
    edtCardNumber = FilterControl<QLineEdit>("edtCardNumber");
    edtCardNumber->setToolTip(QStringLiteral("Допустимо использование % и ?"));
    grid->addWidget(label("lblNumPoint", QStringLiteral("Номер точки")), 2, 0);
    grid->addWidget(cbNumPoint, 2, 1);
    grid->addWidget(label("lblIndex", QStringLiteral("Индекс карты")), 2, 2);
    grid->addWidget(edtIndex, 2, 3);
    grid->addWidget(label("lblCardNumber", QStringLiteral("По номеру карты:")), 2, 4);
    grid->addWidget(edtCardNumber, 2, 5);

    cbPayLevelTrust = combo("cbPayLevelTrust");
    cbShopLevelTrust = combo("cbShopLevelTrust");
    cbSubjCode = combo("cbSubjCode");
    const QList<QPair<QString, QString>> subjects{
        {QStringLiteral("==ВСЕ=="), QStringLiteral("-1")},
        {QStringLiteral("Платеж в адрес оператора"), QStringLiteral("1")},
        {QStringLiteral("Электронный магазин"), QStringLiteral("2")},
        {QStringLiteral("Перевод пользователю"), QStringLiteral("3")},
        {QStringLiteral("Выставленный счет"), QStringLiteral("4")},
        {QStringLiteral("Пин-коды"), QStringLiteral("6")},
        {QStringLiteral("Покупка (продажа) товара"), QStringLiteral("7")},
        {QStringLiteral("Вывод средств на пластиковую карту"), QStringLiteral("8")},
        {QStringLiteral("Вывод средств на банк"), QStringLiteral("9")},
        {QStringLiteral("Системная операция"), QStringLiteral("10")},
        {QStringLiteral("Пополнение счета Mirvex"), QStringLiteral("11")}};
    for (const auto& [text, value] : subjects)
        ComboAddItem(cbSubjCode, text, value);
    cbSubjCode->setCurrentIndex(0);
    grid->addWidget(label("lblPayLevelTrust", QStringLiteral("Ур.довер-я.отправителя")), 3, 0);
    grid->addWidget(cbPayLevelTrust, 3, 1);
    grid->addWidget(label("lblShopLevelTrust", QStringLiteral("Ур.довер-я получателя")), 3, 2);
    grid->addWidget(cbShopLevelTrust, 3, 3);
    grid->addWidget(label("lblSubjCode", QStringLiteral("Субъект")), 3, 4);
    grid->addWidget(cbSubjCode, 3, 5);

    chkId = FilterControl<QCheckBox>("chkId", QStringLiteral("Все субдилеры"));
    // Subdealers' user IDs, one or several picked, as digits.
    edtId = FilterControl<TAmountField>("edtId", QStringLiteral("ID"), TAmountField::TKind::Code);
    edtId->SetOptional(true);
    edtId->SetList(true);
    btnId = FilterControl<QToolButton>("btnId");
    btnId->setText(QStringLiteral("..."));
    auto* ids = new QHBoxLayout;
    ids->addWidget(edtId, 1);
    ids->addWidget(btnId);
    ids->addWidget(chkId);
    grid->addWidget(label("lblId", QStringLiteral("ID:")), 4, 0);
    grid->addLayout(ids, 4, 1, 1, 2);

    cbLimit = FilterControl<QCheckBox>("cbLimit", QStringLiteral("Ограничение:"));
    cbLimit->setChecked(true);
    edtLimit = FilterControl<TAmountField>("edtLimit", QStringLiteral("Ограничение"), TAmountField::TKind::Whole);
    edtLimit->SetRange(Decimal(), Decimal::fromInt(999999999));
    edtLimit->setText(QStringLiteral("100"));
    auto* limit = new QHBoxLayout;
    limit->addWidget(cbLimit);
    limit->addWidget(new QLabel(QStringLiteral("показать"), area));
    limit->addWidget(edtLimit);
    limit->addWidget(new QLabel(QStringLiteral("последних операций"), area));
    limit->addStretch(1);
    // From the middle column on: in the last two alone the line would widen the screen beyond 1024 pixels.
    grid->addLayout(limit, 4, 3, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    btnFind = new QPushButton(QStringLiteral("Поиск"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnDelFind = new QPushButton(QStringLiteral("Убрать поиск"), this);
    btnDelFind->setObjectName(QStringLiteral("btnDelFind"));
    btnDelFind->setEnabled(false);
    ButtonArea()->addWidget(btnFind);
    ButtonArea()->addWidget(btnDelFind);

    for (QWidget* w : std::initializer_list<QWidget*>{dtpBegin, timeBegin, dtpEnd, timeEnd, cbDoneState, cbPayform,
                                                      cbNumPoint, edtIndex, edtCardNumber, cbSubjCode, chkId, edtId,
                                                      cbLimit, edtLimit})
        WatchFilter(w);
    connect(cbLimit, &QCheckBox::toggled, edtLimit, &QWidget::setEnabled);
    connect(btnId, &QToolButton::clicked, this, [this] { Guard([this] { btnIdClick(); }); });
    connect(btnFind, &QPushButton::clicked, this, [this] { Guard([this] { btnFindClick(); }); });
    connect(btnDelFind, &QPushButton::clicked, this, [this] { Guard([this] { btnDelFindClick(); }); });
}

void TfmOpSelfOperation::buildTotals()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlTotals"));
    QGridLayout* grid = OperationList::BuildTotalsGrid(panel, lblTotals, lblTotalsFail);
    grid->setColumnStretch(9, 1);
    BottomArea()->addWidget(panel);
}

void TfmOpSelfOperation::buildMenu()
{
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    auto item = [this](const char* name, const QString& text, void (TfmOpSelfOperation::*handler)()) {
        QAction* a = pmGrid->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miDetails = item("miDetails", QStringLiteral("Показать подробности операции"), &TfmOpSelfOperation::miDetailsClick);
    pmGrid->setDefaultAction(miDetails);
    pmGrid->addSeparator();
    miSuccess = item("miSuccess", QStringLiteral("Завершить - Дать успешный результат"),
                     &TfmOpSelfOperation::miSuccessClick);
    miRefuse = item("miRefuse", QStringLiteral("Завершить - Отказать..."), &TfmOpSelfOperation::miRefuseClick);
    miChangeResult = item("miChangeResult", QStringLiteral("Смена результата незавершенной транзакции"),
                          &TfmOpSelfOperation::miChangeResultClick);
    miMass = item("miMass", QStringLiteral("Массовое завершение..."), &TfmOpSelfOperation::MassShow);
    pmGrid->addSeparator();
    miAnnul = item("miAnnul", QStringLiteral("Аннулировать"), &TfmOpSelfOperation::miAnnulClick);
    pmGrid->addSeparator();
    miRefresh = pmGrid->addAction(QStringLiteral("Обновить"));
    miRefresh->setObjectName(QStringLiteral("miRefresh"));
    connect(miRefresh, &QAction::triggered, this, [this] { Guard([this] { Refresh(); }); });
    miExport = item("miExport", QStringLiteral("Экспортировать в Excel"), &TfmOpSelfOperation::miExportClick);
    miPrint = item("miPrint", QStringLiteral("Печать"), &TfmOpSelfOperation::miPrintClick);
    pmGrid->addSeparator();
    miFind = item("miFind", QStringLiteral("Поиск..."), &TfmOpSelfOperation::btnFindClick);
    miDelFind = item("miDelFind", QStringLiteral("Убрать поиск"), &TfmOpSelfOperation::btnDelFindClick);
    miDelFind->setEnabled(false);
    miColumns = item("miColumns", QStringLiteral("Настройка столбцов..."), &TfmOpSelfOperation::miColumnsClick);
    updateRowActions();
}

void TfmOpSelfOperation::buildMass()
{
    auto* panel = new TMassRunPanel(*this);
    pMassQR = panel;
    lblMassRQ = new QLabel(pMassQR);
    lblMassRQ->setObjectName(QStringLiteral("lblMassRQ"));
    btnMassRQ = new QToolButton(pMassQR);
    btnMassRQ->setObjectName(QStringLiteral("btnMassRQ"));
    btnMassRQ->setText(QStringLiteral("Завершить выбранные"));
    btnMassRQ->setPopupMode(QToolButton::MenuButtonPopup);
    pmMassRQ = new QMenu(btnMassRQ);
    pmMassRQ->setObjectName(QStringLiteral("pmMassRQ"));
    mnuMassSuccess = pmMassRQ->addAction(QStringLiteral("Дать успешный результат"));
    mnuMassSuccess->setObjectName(QStringLiteral("mnuMassSuccess"));
    mnuMassRefuse = pmMassRQ->addAction(QStringLiteral("Отказать..."));
    mnuMassRefuse->setObjectName(QStringLiteral("mnuMassRefuse"));
    btnMassRQ->setMenu(pmMassRQ);
    lblMassRQ->setText(QStringLiteral("Отметьте транзакции к завершению, затем\rнажмите кнопку \"%1\"")
                           .arg(btnMassRQ->text())
                           .replace(u'\r', u'\n'));
    btnSelect = new QToolButton(pMassQR);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setText(QStringLiteral("Выделить"));
    btnSelect->setToolTip(QStringLiteral("Выделить все"));
    btnSelect->setPopupMode(QToolButton::MenuButtonPopup);
    pmSelect = new QMenu(btnSelect);
    pmSelect->setObjectName(QStringLiteral("pmSelect"));
    mnuSelectInProcess = pmSelect->addAction(QStringLiteral("Выделить все в обработке"));
    mnuSelectInProcess->setObjectName(QStringLiteral("mnuSelectInProcess"));
    mnuSelectNone = pmSelect->addAction(QStringLiteral("Убрать выделение со всех"));
    mnuSelectNone->setObjectName(QStringLiteral("mnuSelectNone"));
    btnSelect->setMenu(pmSelect);
    btnMassCancel = new QPushButton(QStringLiteral("Отмена"), pMassQR);
    btnMassCancel->setObjectName(QStringLiteral("btnMassCancel"));
    lblMassRQSelCount = new QLabel(pMassQR);
    lblMassRQSelCount->setObjectName(QStringLiteral("lblMassRQSelCount"));
    panel->Build(QStringLiteral("Состояние завершения:"), lblMassRQ, btnMassRQ, btnSelect, btnMassCancel,
                 lblMassRQSelCount);
    gbMassQR = panel->Process;
    mMassQR = panel->Log;
    btnMassQRBreak = panel->Break;
    FMassRun = panel->Run;
    BottomArea()->insertWidget(0, pMassQR);
    // The list's own refusals while a run goes extend to the search and the column choice.
    for (QWidget* w : std::initializer_list<QWidget*>{btnFind, btnDelFind})
        LockWhileRunning(w);
    connect(FMassRun, &TMassRun::runningChanged, this, [this] { emit canChangeChanged(); });
    connect(btnMassRQ, &QToolButton::clicked, btnMassRQ, &QToolButton::showMenu);
    connect(mnuMassSuccess, &QAction::triggered, this, [this] { Guard([this] { MassRun(true); }); });
    connect(mnuMassRefuse, &QAction::triggered, this, [this] { Guard([this] { MassRun(false); }); });
    connect(btnSelect, &QToolButton::clicked, btnSelect, &QToolButton::showMenu);
    connect(mnuSelectInProcess, &QAction::triggered, this, [this] { SelectAllInProcess(); });
    connect(mnuSelectNone, &QAction::triggered, this, [this] { SelectNone(); });
    connect(btnMassCancel, &QPushButton::clicked, this, [this] { MassHide(); });
    connect(this, &TListScreen::marksChanged, this, [this] { showSelectedCount(); });
}

void TfmOpSelfOperation::formCreate()
{
    if (dmApi)
        dmApi->SetFormLang(this);
    Quietly([&] {
        if (dmApi && TLocalData::LoadLevelTrust(cbPayLevelTrust)) {
            TFace::CopyCombo(*cbPayLevelTrust, *cbShopLevelTrust);
            cbShopLevelTrust->setCurrentIndex(cbShopLevelTrust->count() > 0 ? 0 : -1);
        }
    });
    if (dmApi) {
        IResultCMDPtr answer;
        QString err;
        TLoadDB(dmApi).LoadZenks(FZenkList, err, answer, QString(), QStringLiteral("-1"), QString(),
                                 QStringLiteral("==ВСЕ=="), true, false);
    }
    Quietly([&] {
        const QDate today = QDate::currentDate();
        dtpBegin->setDate(today);
        timeBegin->setTime(QTime(0, 0, 0));
        dtpEnd->setDate(today);
        timeEnd->setTime(QTime(23, 59, 59));
    });
    FTypeLocal.Reset();

    Quietly([&] {
        cbPayform->clear();
        ComboAddItem(cbPayform, LangText(QStringLiteral("message230")), QStringLiteral("-1"));
        IHybridArrayPtr p = CreateHybridArray();
        const TPlace* place = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Place.get() : nullptr;
        p->SetItems(QStringLiteral("country"), QString::number(place ? place->CountryCode() : 0));
        p->SetItems(QStringLiteral("region"), QString::number(place ? place->RegionCode() : 0));
        IResultCMDPtr res;
        QString err;
        IDataSetPtr table;
        if (!picklists::Send(QStringLiteral("Получение списка операторов для моментальной оплаты"),
                             QStringLiteral("get_tree_momental"), kDirect, p, 1, 0, res, err)
            || !(table = picklists::AnswerTable(res, QStringLiteral("fields"), err))) {
            ShowError(err);
        } else {
            table->ResetRowCur();
            while (table->Next()) {
                const QString type = table->GetFieldByName(QStringLiteral("type")).toString();
                if (type == QLatin1String("0") || type == QLatin1String("None"))
                    continue;
                ComboAddItem(cbPayform, table->GetFieldByName(QStringLiteral("name")).toString(),
                             table->GetFieldByName(QStringLiteral("code")).toString());
            }
        }
        cbPayform->setCurrentIndex(0);
    });
    MarkShow(false);
}

// ---- List ----------------------------------------------------------------------------------------------

QString TfmOpSelfOperation::ListFields()
{
    QString list = TFace::GetListFields(GridKeyName).trimmed();
    if (list.isEmpty())
        list = kDefaultFields;
    return OperationList::AppendObligatory(list, {QStringLiteral("transact"), QStringLiteral("done"),
                                                  QStringLiteral("typelocal"), QStringLiteral("sum"),
                                                  QStringLiteral("dcomiss"), QStringLiteral("pcomiss"),
                                                  QStringLiteral("itogo")});
}

IHybridArrayPtr TfmOpSelfOperation::FilterParams()
{
    TTypeLocal& r = FTypeLocal;
    r.subj = ComboGetValue(cbSubjCode);
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("type"), QStringLiteral("2"));
    p->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    p->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    // The time of day as the date-time form writes it, whatever was typed ("1030" is 10:30:00).
    p->SetItems(QStringLiteral("time_start"), WireDate(QDateTime(dtpBegin->date(), timeBegin->time()),
                                                       TWireDateForm::DateTime).mid(11));
    p->SetItems(QStringLiteral("time_end"), WireDate(QDateTime(dtpEnd->date(), timeEnd->time()),
                                                     TWireDateForm::DateTime).mid(11));
    p->SetItems(QStringLiteral("subj"), r.subj);
    p->SetItems(QStringLiteral("real_how"), r.real_how);
    p->SetItems(QStringLiteral("object_num"), r.object_num);
    p->SetItems(QStringLiteral("done"), ComboGetValue(cbDoneState));
    p->SetItems(QStringLiteral("check_num"), r.check_num);
    p->SetItems(QStringLiteral("optdata"), r.optdata);
    p->SetItems(QStringLiteral("index_card"), edtIndex->text());
    p->SetItems(QStringLiteral("card_number"),
                edtCardNumber->text().isEmpty() ? QStringLiteral("-1") : edtCardNumber->text());
    // The point list is editable: a typed number is sent as typed, the "all" entry as its value.
    QString point = ComboGetValue(cbNumPoint);
    if (cbNumPoint->currentIndex() < 0 || cbNumPoint->currentText() != cbNumPoint->itemText(cbNumPoint->currentIndex()))
        point = cbNumPoint->currentText().trimmed();
    p->SetItems(QStringLiteral("num_point"), point.isEmpty() ? QStringLiteral("-1") : point);
    p->SetItems(QStringLiteral("payform"), ComboGetValue(cbPayform));
    p->SetItems(QStringLiteral("zenk"), r.zenk);
    p->SetItems(QStringLiteral("list_fields"), ListFields());
    p->SetItems(QStringLiteral("transact_num"), r.transact_num);
    if (r.subj_param != QLatin1String("-1") && !r.subj_param.isEmpty())
        p->SetItems(QStringLiteral("subj_param"), r.subj_param);
    if (cbLimit->isChecked()) {
        p->SetItems(QStringLiteral("is_limit"), QStringLiteral("1"));
        p->SetItems(QStringLiteral("num_limit"), edtLimit->Wire());
    }
    if (chkId->isChecked())
        p->SetItems(QStringLiteral("subdealers"), QStringLiteral("all"));
    else if (!edtId->Wire().isEmpty())
        p->SetItems(QStringLiteral("subdealers"), edtId->Wire());
    return p;
}

bool TfmOpSelfOperation::BuildRequest(TListRequest& request)
{
    QString limit, ids;
    if (cbLimit->isChecked() && !edtLimit->Take(limit))
        return false;
    if (!chkId->isChecked() && !edtId->Take(ids))
        return false;
    request.Title = QStringLiteral("Получение статистики по своим транзакциям");
    request.Cmd = GridKeyName;
    request.Script = kMunicipal;
    request.Params = FilterParams();
    request.Tries = 1;
    request.WaitMs = 0;
    return true;
}

void TfmOpSelfOperation::AfterFill()
{
    OperationList::TakeOfferedColumns(*this, GridKeyName, FAllFields, FAllFieldsCaption);
    OperationList::InstallDoneColors(*Grid(), OperationList::TDoneColors(), nullptr);
    updateRowActions();
    showSelectedCount();
    if (!HasRows())
        return;

    // Each block's sums over every row and over the successful ones; one unreadable amount leaves the panel.
    const TMemTable& t = *FDataSet;
    const int fType = t.FindField(QStringLiteral("typelocal")), fDone = t.FindField(QStringLiteral("done"));
    const int fSum = t.FindField(QStringLiteral("sum")), fDComiss = t.FindField(QStringLiteral("dcomiss"));
    const int fPComiss = t.FindField(QStringLiteral("pcomiss")), fItogo = t.FindField(QStringLiteral("itogo"));
    const QString output = LangText(QStringLiteral("message217")), input = LangText(QStringLiteral("message218"));
    struct TSums
    {
        Currency Sum, DComiss, PComiss, Itogo;
    };
    TSums outAll, outOk, inAll, inOk;
    for (int row = 0; row < t.RecordCount(); ++row) {
        const QString type = fType >= 0 ? t.Cell(row, fType).toString() : QString();
        const bool isOut = type == output, isIn = type == input;
        if (!isOut && !isIn)
            continue;
        const auto sum = Amount(t, row, fSum), dcomiss = Amount(t, row, fDComiss);
        const auto pcomiss = Amount(t, row, fPComiss), itogo = Amount(t, row, fItogo);
        if (!sum || !dcomiss || !pcomiss || !itogo)
            return;
        const bool ok = fDone >= 0 && t.Cell(row, fDone).toString().trimmed() == QLatin1String("1");
        for (TSums* s : {isOut ? &outAll : &inAll, ok ? (isOut ? &outOk : &inOk) : nullptr}) {
            if (!s)
                continue;
            s->Sum += *sum;
            s->DComiss += *dcomiss;
            s->PComiss += *pcomiss;
            s->Itogo += *itogo;
        }
    }
    auto lines = [](const TSums& o, const TSums& i) {
        return std::array<Currency, 8>{o.Sum, o.DComiss, o.PComiss, o.Sum - o.DComiss, o.Itogo,
                                       i.Sum, i.DComiss, i.Itogo};
    };
    const auto all = lines(outAll, inAll), ok = lines(outOk, inOk);
    for (size_t i = 0; i < all.size(); ++i) {
        lblTotals[i]->setText(OperationList::FormatTotal(all[i]));
        lblTotalsFail[i]->setText(OperationList::FormatTotal(all[i] - ok[i]));
    }
}

QStringList TfmOpSelfOperation::TotalsTexts() const
{
    QStringList out;
    for (QLabel* l : lblTotals)
        out << l->text().trimmed();
    for (QLabel* l : lblTotalsFail)
        out << l->text().trimmed();
    return out;
}

void TfmOpSelfOperation::updateRowActions()
{
    const bool rows = HasRows();
    for (QAction* a : {miDetails, miAnnul, miPrint, miSuccess, miRefuse, miMass, miChangeResult})
        a->setEnabled(rows);
}

QMenu* TfmOpSelfOperation::PopupMenu()
{
    if (FMassRun->Running())
        return nullptr;
    updateRowActions();
    if (HasRows()) {
        const QString done = CurrentValue(QStringLiteral("done")).trimmed();
        const bool inProcess = done == QLatin1String("0");
        miSuccess->setEnabled(inProcess);
        miRefuse->setEnabled(inProcess);
        miChangeResult->setEnabled(inProcess);
        miAnnul->setEnabled(!inProcess && !done.isEmpty());
    }
    return pmGrid;
}

void TfmOpSelfOperation::RowDoubleClicked()
{
    miDetailsClick();
}

void TfmOpSelfOperation::setDone(int row, const QString& done)
{
    const int field = FDataSet->FindField(QStringLiteral("done"));
    if (field < 0 || row < 0 || row >= FDataSet->RecordCount())
        return;
    const int current = FDataSet->RecNo();
    FDataSet->SetRecNo(row);
    FDataSet->Edit();
    FDataSet->SetValue(field, done);
    FDataSet->Post();
    if (current != row && current >= 0 && current < FDataSet->RecordCount())
        FDataSet->SetRecNo(current);
}

// ---- Actions on the current row ------------------------------------------------------------------------

void TfmOpSelfOperation::miDetailsClick()
{
    if (!HasRows() || FDataSet->FindField(QStringLiteral("transact")) < 0
        || FDataSet->FindField(QStringLiteral("typelocal")) < 0)
        return;
    TFace::ShowParamsFinOperation(CurrentValue(QStringLiteral("transact")), 1, QStringLiteral("-1"),
                                  CurrentValue(QStringLiteral("typelocal")));
}

void TfmOpSelfOperation::miSuccessClick()
{
    if (!HasRows() || FMassRun->Running())
        return;
    const int row = FDataSet->RecNo();
    const QString transact = CurrentValue(QStringLiteral("transact"));
    TfmOpSelfOperSetDate dialog(this);
    if (!dialog.Execute())
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("transact"), transact);
    p->SetItems(QStringLiteral("2410"), transact);
    p->SetItems(QStringLiteral("date_out"), WireDate(dialog.GetCloseDate()));
    p->SetItems(QStringLiteral("ok"), QStringLiteral("1"));
    if (SendOneCommand({kCompleteTitle, QStringLiteral("set_self_status"), kMunicipal, p, 1, 0}))
        setDone(row, QStringLiteral("1"));
}

void TfmOpSelfOperation::miRefuseClick()
{
    if (!HasRows() || FMassRun->Running())
        return;
    const int row = FDataSet->RecNo();
    if (Dialogs.Status(CurrentValue(QStringLiteral("transact")), this))
        setDone(row, QStringLiteral("-1"));
}

void TfmOpSelfOperation::miChangeResultClick()
{
    if (!HasRows() || FMassRun->Running())
        return;
    const QString transact = CurrentValue(QStringLiteral("transact"));
    TfmOpSelfSelectResult dialog(this);
    if (!dialog.Execute(transact))
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("transact"), transact);
    p->SetItems(QStringLiteral("result"), dialog.GetResultValue());
    if (SendOneCommand({QStringLiteral("Смена результата незавершенной транзакции"),
                        QStringLiteral("set_result_transact"), kMunicipal, p, 1, 0},
                       nullptr, nullptr, {false, true}))
        Refresh();
}

void TfmOpSelfOperation::miAnnulClick()
{
    if (!HasRows() || FMassRun->Running())
        return;
    if (ShowConfirm(LangText(QStringLiteral("message212"))) != 1)
        return;
    Dialogs.Annul(FDataSet, TAnulateType::atOneTransact, true, Currency(), this);
}

void TfmOpSelfOperation::btnFindClick()
{
    if (FMassRun->Running() || Running())
        return;
    if (!GetFmSearchTransact(&FZenkList, nullptr, nullptr, FTypeLocal, nullptr, this))
        return;
    btnDelFind->setEnabled(true);
    miDelFind->setEnabled(true);
    Refresh();
}

void TfmOpSelfOperation::btnDelFindClick()
{
    if (FMassRun->Running() || Running())
        return;
    FTypeLocal.Reset();
    btnDelFind->setEnabled(false);
    miDelFind->setEnabled(false);
    Refresh();
}

void TfmOpSelfOperation::miColumnsClick()
{
    if (FMassRun->Running() || Running())
        return;
    OperationList::EditColumns(*this, FAllFields, FAllFieldsCaption, GridKeyName, [this] { return FDataSet->Active(); });
}

void TfmOpSelfOperation::btnIdClick()
{
    OperationList::PickSubdealers(*this, *edtId);
}

void TfmOpSelfOperation::miPrintClick()
{
    ShowInfo(QStringLiteral("Код не реализован"));
}

void TfmOpSelfOperation::miExportClick()
{
    ShowInfo(QStringLiteral("Код не реализован."));
}

// ---- Mass completion -----------------------------------------------------------------------------------

void TfmOpSelfOperation::MassShow()
{
    Grid()->SetCheckColumnVisible(true);
    pMassQR->show();
    showSelectedCount();
}

void TfmOpSelfOperation::MassHide()
{
    if (FMassRun->Running())
        return;
    Grid()->SetCheckColumnVisible(false);
    pMassQR->hide();
}

void TfmOpSelfOperation::showSelectedCount()
{
    lblMassRQSelCount->setText(QStringLiteral("Выбрано %1 из %2 транзакций")
                                   .arg(FDataSet->Active() ? FDataSet->MarkedCount() : 0)
                                   .arg(FDataSet->Active() ? FDataSet->RecordCount() : 0));
}

void TfmOpSelfOperation::SelectAllInProcess()
{
    FMassRun->ChangeMarks([this](TMemTable& table) {
        for (int row = 0; row < table.RecordCount(); ++row)
            if (Value(row, QStringLiteral("done")).trimmed() == QLatin1String("0"))
                table.SetMarked(row, true);
    });
    showSelectedCount();
}

void TfmOpSelfOperation::SelectNone()
{
    if (!FDataSet->Active() || FMassRun->Running())
        return;
    FDataSet->SetAllMarked(false);
    showSelectedCount();
}

bool TfmOpSelfOperation::MassRun(bool success)
{
    if (FMassRun->Running() || Running() || !HasRows())
        return false;
    if (!FDlgStatus)
        FDlgStatus = std::make_unique<TfmDlgStatus>(this);
    FDlgStatus->FTransact = CurrentValue(QStringLiteral("transact"));
    FDlgStatus->SetNeedBack(true);
    FDlgStatus->FResult.clear();
    ExecModal(*FDlgStatus);
    const QString result = FDlgStatus->FResult;
    const QString comment = FDlgStatus->mCommentPay->toPlainText();
    if (result.isEmpty())
        return false;

    QPointer<TfmOpSelfOperation> alive(this);
    const bool completed = FMassRun->Run(
        [&](const TMassRun::TStep& step) {
            const QString transact = Value(step.Row, QStringLiteral("transact"));
            // A row without a transaction of its own ends a success run there, without a word.
            if (success && transact == QLatin1String("-1")) {
                StopRun();
                return;
            }
            FMassRun->AddLine(QStringLiteral("%1 из %2. Транзакция %3%4. ")
                                  .arg(step.Ordinal)
                                  .arg(step.Count)
                                  .arg(success ? QStringLiteral(" ") : QString(), transact));
            IHybridArrayPtr p = CreateHybridArray();
            p->SetItems(QStringLiteral("transact"), transact);
            p->SetItems(QStringLiteral("ok"), success ? QStringLiteral("1") : QStringLiteral("0"));
            p->SetItems(QStringLiteral("result"), result);
            if (!success)
                p->SetItems(QStringLiteral("comment_pay"), comment);
            QString err;
            if (SendOneCommand({kCompleteTitle, QStringLiteral("set_self_status"), kMunicipal, p, 1, 0}, nullptr, &err,
                               {false, false}))
                setDone(step.Row, success ? QStringLiteral("1") : QStringLiteral("-2"));
            else
                FMassRun->AppendToLine(err);
        },
        LangText(success ? QStringLiteral("message214") : QStringLiteral("message216")),
        QStringLiteral("Операция завершена."));
    if (alive)
        showSelectedCount();
    return completed;
}

bool TfmOpSelfOperation::CanChange()
{
    return TListScreen::CanChange() && !FMassRun->Running();
}

bool TfmOpSelfOperation::StopsForClose()
{
    return FMassRun->Running();
}

void TfmOpSelfOperation::StopForClose()
{
    FMassRun->Stop();
}

void TfmOpSelfOperation::closeEvent(QCloseEvent* event)
{
    // A window closed during a mass run stops it and closes once the run has ended.
    if (FMassRun->Running()) {
        FMassRun->StopAndCloseList();
        event->ignore();
        return;
    }
    TListScreen::closeEvent(event);
}
