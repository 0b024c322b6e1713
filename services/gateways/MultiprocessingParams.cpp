/*
 * Shows a modal dialog that adds, copies or edits a payment gateway and sends the result to the
 * server. Prepare must run before the dialog is shown: it fills the account and protocol lists
 * and, where a gateway is known, has LoadGateway request its settings. The answer sets the fixed
 * fields and yields one row of controls for each authorization parameter, so that tab depends on
 * the chosen protocol. Saving runs the other way: CollectParams gathers the controls into one bag,
 * and btnSaveClick sends it. File parameters travel as base64 and live on disk in between, in a
 * temporary folder owned by the dialog.
 */
#include "services/gateways/MultiprocessingParams.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/ErrorTexts.h"
#include "services/tariffs/CommissionBlock.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reading and both save requests go to this one script; the command name passed beside it tells
// them apart.
const QString kParamsScript = QStringLiteral("semtra/module.py");
// These properties tie an input to its parameter: the code it is sent under, whether it holds a
// file, and that file's full path. The visible text of a file input is just a name, so the path
// has to be kept apart.
const char* const kCodeProperty = "paramCode";
const char* const kFileProperty = "paramFile";
const char* const kPathProperty = "paramPath";

// An open eye: the control that shows a masked value.
QIcon RevealIcon()
{
    // The lids are quadratic curves, which reach half way to their control point: from y = 8
    // towards 1 the upper one peaks at 4.5, and the lower one bottoms at 11.5. The pupil of radius
    // 2.5 around y = 8 spans 5.5 to 10.5 and so fits between them.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    QPainterPath eye;
    eye.moveTo(1, 8);
    eye.quadTo(8, 1, 15, 8);
    eye.quadTo(8, 15, 1, 8);
    painter.drawPath(eye);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    return QIcon(pixmap);
}

// A column that the answer lacks reads as an empty string, so callers can ask for optional columns
// without checking the header first.
QString cell(const IDataSetPtr& table, int row, const QString& column)
{
    const int c = table->GetHeader()->IndexOf(column);
    return c < 0 ? QString() : listload::Cell(table, row, c);
}

} // namespace

// ---- Export terms --------------------------------------------------------------------------------------------

void TGatewayExportTerms::AddTo(const IHybridArrayPtr& bag) const
{
    // The prefix separates the two sets of terms in one bag: with "export_comiss" the percent goes
    // out as "export_comiss_percent", with "export_compensation" as "export_compensation_percent".
    const QString p = Prefix + QLatin1Char('_');
    const TCommissionBlock& b = *Block;
    bag->SetItems(p + QStringLiteral("access"), b.ByFormula() ? QStringLiteral("1") : QStringLiteral("0"));
    bag->SetItems(p + QStringLiteral("percent"), b.edtPersent->WireText());
    bag->SetItems(p + QStringLiteral("percent_rule"), ComboGetValue(b.cbPercentRule));
    bag->SetItems(p + QStringLiteral("percent_type"), ComboGetValue(b.cbPercentType));
    bag->SetItems(p + QStringLiteral("rounding"), ComboGetValue(b.cbRound));
    bag->SetItems(p + QStringLiteral("plusmoney"), b.edtPlus->WireText());
    // An unticked limit is sent as "0", whatever text is still in its field.
    bag->SetItems(p + QStringLiteral("minlimit"), b.chkMin->isChecked() ? b.edtMin->WireText() : QStringLiteral("0"));
    bag->SetItems(p + QStringLiteral("maxlimit"), b.chkMax->isChecked() ? b.edtMax->WireText() : QStringLiteral("0"));
}

// The lookup passed in takes a full wire name, prefix included, and returns the stored text.
// LoadGateway passes one that reads the first row of the "params" table.
void TGatewayExportTerms::Load(const std::function<QString(const QString&)>& value)
{
    // The block reads by wire name; the gateway record has no comment or currency for it.
    Block->Read([&](const QString& wire) {
        // Answered here without asking the lookup, since buildTerms hides both fields and the user
        // could neither see nor change what was put there.
        if (wire == Block->WireName(QStringLiteral("comment")) || wire == Block->WireName(QStringLiteral("curr")))
            return QString();
        return value(wire);
    });
}

// ---- The dialog ----------------------------------------------------------------------------------------------

TfmMultiprocessingParams::TfmMultiprocessingParams(TOperationType mode, const QString& how, QWidget* parent)
    : QDialog(parent)
    , FMode(mode)
    , FHow(how)
{
    // The order of building matters: the export tab creates the blocks whose lists
    // loadKeywordCombos fills, and updateExportEnabling needs the finished controls. Accounts,
    // protocols and gateway values are not loaded here but in Prepare.
    setObjectName(QStringLiteral("fmMultiprocessingParams"));
    setWindowTitle(QStringLiteral("Добавление/редактирование обработчика"));
    lblHeader = CreateHeaderBand(QStringLiteral("Настройка параметров обработчика (шлюза)"), this);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    auto* lblNameHint = new QLabel(
        QStringLiteral("Удобное название, которое может включать в себя протокол, номер точки или договора и т.п."),
        this);
    lblNameHint->setObjectName(QStringLiteral("lblNameHint"));
    lblNameHint->setWordWrap(true);
    cbProtocol = new QComboBox(this);
    cbProtocol->setObjectName(QStringLiteral("cbProtocol"));
    chkActive = new QCheckBox(QStringLiteral("Мультипроцессинг активен"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Название обработчика:"), edtName);
    top->addRow(QString(), lblNameHint);
    top->addRow(QStringLiteral("Протокол:"), cbProtocol);
    top->addRow(QString(), chkActive);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    auto* tsFinance = new QWidget;
    tsFinance->setObjectName(QStringLiteral("tsFinance"));
    auto account = [tsFinance](const char* name) {
        auto* c = new QComboBox(tsFinance);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    cbZenkOut = account("cbZenkOut");
    cbZenkIn = account("cbZenkIn");
    cbZenkProfit = account("cbZenkProfit");
    cbZenkLoss = account("cbZenkLoss");
    chkRegistry = new QCheckBox(QStringLiteral("Отправлять ежедневные реестры:"), tsFinance);
    chkRegistry->setObjectName(QStringLiteral("chkRegistry"));
    chkRegistry->setChecked(true);
    edtRegistryEmail = new QLineEdit(tsFinance);
    edtRegistryEmail->setObjectName(QStringLiteral("edtRegistryEmail"));
    // textEdited fires for the user's typing but not for setText. Typing an address ticks the box
    // and emptying the field unticks it, while LoadGateway, which uses setText, has to set the box
    // itself.
    connect(edtRegistryEmail, &QLineEdit::textEdited, this,
            [this](const QString& text) { chkRegistry->setChecked(!text.isEmpty()); });
    auto* finance = new QFormLayout(tsFinance);
    AddRequiredRow(finance, QStringLiteral("Счет для зачислений:"), cbZenkOut);
    AddRequiredRow(finance, QStringLiteral("Счет для списаний:"), cbZenkIn);
    AddRequiredRow(finance, QStringLiteral("Счет учета прибыли:"), cbZenkProfit);
    AddRequiredRow(finance, QStringLiteral("Счет учета убытков:"), cbZenkLoss);
    finance->addRow(chkRegistry, edtRegistryEmail);
    pcMain->addTab(tsFinance, QStringLiteral("Финансовые параметры"));

    auto* tsExport = new QWidget;
    tsExport->setObjectName(QStringLiteral("tsExport"));
    buildExportTab(tsExport);
    pcMain->addTab(tsExport, QStringLiteral("Экспорт"));

    auto* tsParams = new QWidget;
    tsParams->setObjectName(QStringLiteral("tsParams"));
    sbParams = new QScrollArea(tsParams);
    sbParams->setObjectName(QStringLiteral("sbParams"));
    pnlParams = new QWidget;
    pnlParams->setObjectName(QStringLiteral("pnlParams"));
    pnlParams->setMinimumSize(650, 10);
    sbParams->setWidget(pnlParams);
    // The parameter rows are placed by fixed coordinates and buildParamControls sizes the panel to
    // fit them. If the scroll area resized the panel to its own viewport, rows below the visible
    // part could not be scrolled to.
    sbParams->setWidgetResizable(false);
    auto* paramsLayout = new QVBoxLayout(tsParams);
    paramsLayout->addWidget(sbParams);
    pcMain->addTab(tsParams, QStringLiteral("Авторизационные параметры"));

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(top);
    layout->addWidget(pcMain, 1);
    layout->addLayout(buttons);
    resize(900, 680);

    // Runs once all tabs exist. The second call is needed because the enabling requests made
    // during building were skipped by the guard in updateExportEnabling.
    loadKeywordCombos();
    updateExportEnabling();
}

// FTempFiles holds just the paths that writeTempFile created, so a file the user picked from disk
// is not deleted here.
TfmMultiprocessingParams::~TfmMultiprocessingParams()
{
    for (const QString& file : std::as_const(FTempFiles))
        if (QFileInfo::exists(file))
            QFile::remove(file);
    // The folder goes with the QTemporaryDir.
}

// Builds one titled set of terms inside `parent`. The caller must set terms.Prefix first, because
// the wire names and object names are derived from it. `secondRule` is the text of the percent
// rule with value "1", the one point where the two rule lists differ.
void TfmMultiprocessingParams::buildTerms(TGatewayExportTerms& terms, QWidget* parent, const QString& caption,
                                          bool reward, const QString& secondRule)
{
    TCommissionBlockSetup setup;
    setup.Prefix = terms.Prefix;
    setup.Stem = reward ? QStringLiteral("Compensation") : QStringLiteral("Comiss");
    setup.Reward = reward;
    // Gives the block's "active" field the wire name ending in "_access", the same name that
    // TGatewayExportTerms::AddTo writes, so that loading and saving meet on one key.
    setup.Names.insert(QStringLiteral("active"), terms.Prefix + QStringLiteral("_access"));
    terms.Group = new QGroupBox(caption, parent);
    terms.Group->setObjectName(terms.Prefix + QStringLiteral("_group"));
    terms.Block = new TCommissionBlock(setup, terms.Group);
    terms.Block->SetCaption(caption);
    // Neither a comment nor a currency of the additional sum belongs to a gateway's terms.
    terms.Block->cbPlusCurr->hide();
    terms.Block->edtComent->hide();
    for (QLabel* label : terms.Block->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Комментарий пользователю:"))
            label->hide();
    {
        // Clearing and refilling a combo emits index changes; they are held back until the new
        // list is complete, so no listener sees the list half filled.
        const QSignalBlocker block(terms.Block->cbPercentRule);
        terms.Block->cbPercentRule->clear();
        ComboAddItem(terms.Block->cbPercentRule, QStringLiteral("от суммы платежа"), QStringLiteral("0"));
        ComboAddItem(terms.Block->cbPercentRule, secondRule, QStringLiteral("1"));
        terms.Block->cbPercentRule->setCurrentIndex(0);
    }
    auto* layout = new QVBoxLayout(terms.Group);
    layout->addWidget(terms.Block);
    // Switching the way the terms are set affects chkExcess, which is available just while the
    // commission is set by formula.
    connect(terms.Block->rbFormula, &QRadioButton::toggled, this, [this] { updateExportEnabling(); });
}

void TfmMultiprocessingParams::buildExportTab(QWidget* tab)
{
    chkExport = new QCheckBox(
        QStringLiteral("Разрешить другим пользователям (моим субагентам, а также другим банкам и т.д.) проводить свои "
                       "платежи через этот обработчик. Если эту опцию не включить, то будут проходить только платежи "
                       "с этого ID."),
        tab);
    chkExport->setObjectName(QStringLiteral("chkExport"));
    // A check box cannot wrap its text, so the long caption moves to a word-wrapped label beside
    // it. The box's own text is emptied to avoid showing it twice, and the accessible name keeps
    // it readable for screen readers.
    auto* exportLabel = new QLabel(chkExport->text(), tab);
    exportLabel->setWordWrap(true);
    exportLabel->setBuddy(chkExport);
    chkExport->setText(QString());
    chkExport->setAccessibleName(exportLabel->text());

    Comiss.Prefix = QStringLiteral("export_comiss");
    buildTerms(Comiss, tab, QStringLiteral("Взимать с них за это комиссию"), false,
               QStringLiteral("от суммы комиссии с нас"));
    // The three choices and chkExcess are children of the commission block's formula panel, so
    // they are hidden or disabled together with it.
    rgAddHowComission = new QGroupBox(QStringLiteral("Комиссия за экспорт шлюза"), Comiss.Block->pnlFormula);
    rgAddHowComission->setObjectName(QStringLiteral("rgAddHowComission"));
    auto* rg = new QVBoxLayout(rgAddHowComission);
    const QString choices[3] = {
        QStringLiteral("Добавлять комиссию за экспорт шлюза к сумме комиссии с клиента"),
        QStringLiteral("Комиссия за экспорт шлюза включена"),
        QStringLiteral("Комиссии за экспорт шлюза быть не может, возникновение считать фатальной ошибкой"),
    };
    for (int i = 0; i < 3; ++i) {
        rbAddHowComission[i] = new QRadioButton(choices[i], rgAddHowComission);
        rbAddHowComission[i]->setObjectName(QStringLiteral("rbAddHowComission%1").arg(i));
        rg->addWidget(rbAddHowComission[i]);
        connect(rbAddHowComission[i], &QRadioButton::toggled, this, [this] { updateExportEnabling(); });
    }
    // The middle choice is the default. This line already fires the toggled handler while
    // chkExcess and the second set of terms do not exist yet, which is why updateExportEnabling
    // checks for them.
    rbAddHowComission[1]->setChecked(true);
    chkExcess = new QCheckBox(
        QStringLiteral("В случае превышения комиссии шлюза комиссии с клиента - увеличить комиссию с клиента"),
        Comiss.Block->pnlFormula);
    chkExcess->setObjectName(QStringLiteral("chkExcess"));
    // The cast is unchecked: the formula panel must keep a grid layout. Taking rowCount before
    // adding puts the two new widgets below the existing rows; with 5 rows they land in rows 5 and
    // 6, each across both columns.
    auto* formula = static_cast<QGridLayout*>(Comiss.Block->pnlFormula->layout());
    const int row = formula->rowCount();
    formula->addWidget(rgAddHowComission, row, 0, 1, 2);
    formula->addWidget(chkExcess, row + 1, 0, 1, 2);

    // The prefix has to be set before buildTerms here too. The reward flag picks the other stem,
    // and this set gets no extra choices in its formula panel.
    Compensation.Prefix = QStringLiteral("export_compensation");
    buildTerms(Compensation, tab, QStringLiteral("Выплачивать им за это вознаграждение"), true,
               QStringLiteral("от суммы вознаграждения нам"));

    auto* head = new QHBoxLayout;
    head->addWidget(chkExport, 0, Qt::AlignTop);
    head->addWidget(exportLabel, 1);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addLayout(head);
    layout->addWidget(Comiss.Group);
    layout->addWidget(Compensation.Group);
    layout->addStretch();
    auto* scroll = new QScrollArea(tab);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    connect(chkExport, &QCheckBox::toggled, this, [this] { updateExportEnabling(); });
}

// Derives the enabled state of the export controls from the ticks alone, so it can be called at
// any time and repeatedly. It changes no values: terms typed in stay in place when export is
// switched off.
void TfmMultiprocessingParams::updateExportEnabling()
{
    if (!chkExport || !Compensation.Group || !chkExcess)
        return;   // still being built
    const bool on = chkExport->isChecked();
    Comiss.Group->setEnabled(on);
    Compensation.Group->setEnabled(on);
    // Raising the client's commission makes sense only with the second choice, so the box is tied
    // to it. A tick may remain while the box is disabled; CollectParams therefore tests the choice
    // again.
    chkExcess->setEnabled(Comiss.Block->ByFormula() && rbAddHowComission[1]->isChecked());
}

// Stops at the first list that fails and shows one message, rather than repeating it for each
// remaining list. In that case the default selections below are not made either.
void TfmMultiprocessingParams::loadKeywordCombos()
{
    const std::pair<QComboBox*, QString> lists[] = {
        {Comiss.Block->cbPercentType, QStringLiteral("export_comiss_percent_type")},
        {Compensation.Block->cbPercentType, QStringLiteral("export_compensation_percent_type")},
        {Comiss.Block->cbRound, QStringLiteral("export_comiss_rounding")},
        {Compensation.Block->cbRound, QStringLiteral("export_compensation_rounding")},
    };
    for (const auto& [combo, param] : lists) {
        QString err;
        bool ok = false;
        // The constructor calls this, so an exception escaping from here would abort the creation
        // of the dialog. It is turned into the same error text as an ordinary failure.
        try {
            ok = TLocalData::LoadToComboBox(combo, KeywordsCmd, false, err, param);
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
        if (!ok) {
            ShowError(err);
            return;
        }
    }
    // Setting index 0 on an empty combo would select nothing, so empty lists are passed over.
    for (QComboBox* c : {Comiss.Block->cbPercentType, Compensation.Block->cbPercentType, Comiss.Block->cbRound,
                         Compensation.Block->cbRound, Comiss.Block->cbPercentRule, Compensation.Block->cbPercentRule})
        if (c->count() > 0)
            c->setCurrentIndex(0);
}

// Fills the four account lists with the same accounts. If the accounts can't be had, it returns
// without a message and leaves the lists as they were.
void TfmMultiprocessingParams::loadAccounts()
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    IHybridArrayPtr map;
    QString err;
    if (!dmApi->LoadDB->LoadZenks(map, err, QString(), QStringLiteral("-1"), QString()) || !map)
        return;
    for (QComboBox* combo : {cbZenkOut, cbZenkIn, cbZenkProfit, cbZenkLoss}) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const QString& zenk : map->GetNames()) {
            // The map goes from account to its text. Account "15" with the text "Main" is shown as
            // "15 - Main", and an account whose text equals its number is shown once. The value
            // stored with the item is the bare account, which is what gets sent.
            const QString text = map->GetItems(zenk).toString();
            ComboAddItem(combo, text == zenk ? zenk : zenk + QStringLiteral(" - ") + text, zenk);
        }
        // Qt selects the first item added to an empty combo. Resetting the index leaves the
        // account unchosen, so the user has to decide on one instead of saving the first by
        // accident.
        combo->setCurrentIndex(-1);
    }
}

// Rebuilds the protocol list and selects `protocol` if one is given; otherwise nothing is
// selected, which showEvent and CollectParams read as "not chosen yet". When no protocols could be
// loaded the list stays empty.
void TfmMultiprocessingParams::loadProtocols(const QString& protocol)
{
    if (dmApi && dmApi->LoadDB)
        dmApi->LoadDB->LoadProtocolMultiProcessing(FProtocols);
    const QSignalBlocker block(cbProtocol);
    cbProtocol->clear();
    if (FProtocols)
        for (const QString& code : FProtocols->GetNames())
            ComboAddItem(cbProtocol, code + QStringLiteral(" - ") + FProtocols->GetItems(code).toString(), code);
    cbProtocol->setCurrentIndex(-1);
    if (!protocol.isEmpty())
        ComboSetValue(cbProtocol, protocol);
}

// Call it once, before the dialog is shown: each call would add another protocolChanged
// connection. The lists come first, because LoadGateway reads the protocol from cbProtocol and
// selects accounts by value, which needs the items in place.
void TfmMultiprocessingParams::Prepare(const QString& protocol)
{
    edtName->clear();
    loadAccounts();
    loadProtocols(protocol);
    // An existing gateway keeps its protocol; just a new one may choose.
    cbProtocol->setEnabled(FMode == otAdd);
    connect(cbProtocol, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { protocolChanged(); }); });
    // Editing loads the gateway at once, and so does adding with both a protocol and a gateway
    // given, which is a copy. In the remaining case the tabs stay disabled until protocolChanged
    // enables them.
    if (FMode == otEdit || (FMode == otAdd && !protocol.isEmpty() && !FHow.isEmpty()))
        LoadGateway();
    else
        pcMain->setEnabled(false);
}

// Draws the user to the protocol list when nothing is chosen, by focus and background colour.
// protocolChanged removes the colour again.
void TfmMultiprocessingParams::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ComboGetValue(cbProtocol).isEmpty()) {
        cbProtocol->setFocus();
        cbProtocol->setStyleSheet(QStringLiteral("QComboBox { background-color: #EDC5B6; }"));
    }
}

void TfmMultiprocessingParams::protocolChanged()
{
    // An index below 0 means the selection was dropped, and there is no protocol to ask the server
    // about.
    if (FMode != otAdd || cbProtocol->currentIndex() < 0)
        return;
    // The old rows must go before the new ones come. buildParamControls appends and starts at the
    // top again, so leftovers would lie under the new rows and CollectParams would send the
    // previous protocol's parameters too.
    clearParamControls();
    LoadGateway();
    cbProtocol->setStyleSheet(QString());
    pcMain->setEnabled(true);
}

// Requests the settings and spreads three tables over the dialog: "zenks" to the accounts,
// "params" to the fixed fields, "fhf" to the authorization rows. Each table is handled separately,
// so a missing one is reported and the others are still used. It doesn't remove existing parameter
// rows; a caller that reloads must do that first.
void TfmMultiprocessingParams::LoadGateway()
{
    IHybridArrayPtr bag = CreateHybridArray();
    // Without a gateway number the request carries the protocol alone, as when a protocol is
    // chosen for a blank new gateway.
    if (!FHow.isEmpty())
        bag->SetItems(QStringLiteral("how"), FHow);
    bag->SetItems(QStringLiteral("protocol"), ComboGetValue(cbProtocol));
    IResultCMDPtr res;
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("Получение настроек мультипроцессинга"),
                                    QStringLiteral("getparams_multiprocessing"), kParamsScript, bag, 1, 0, res, err)) {
        // Without dmApi the call was never made and `err` is empty, hence the separate text.
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }

    IDataSetPtr zenks;
    if (res->GetTableByName(QStringLiteral("zenks"), zenks, err)) {
        const std::pair<const char*, QComboBox*> accounts[] = {
            {"zenk_out", cbZenkOut}, {"zenk_in", cbZenkIn}, {"zenk_profit", cbZenkProfit}, {"zenk_loss", cbZenkLoss}};
        // Each row names one account in "param". A row with param "ZENK_IN" and value "15" selects
        // account 15 in cbZenkIn, since the names are compared without regard to case; rows with
        // other names are ignored.
        for (int row = 0; row < zenks->GetRowCount(); ++row) {
            const QString param = cell(zenks, row, QStringLiteral("param"));
            for (const auto& [name, combo] : accounts)
                if (param.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    ComboSetValue(combo, cell(zenks, row, QStringLiteral("value")));
        }
    } else {
        ShowError(err);
    }

    IDataSetPtr params;
    if (!res->GetTableByName(QStringLiteral("params"), params, err)) {
        // The fixed fields are filled just when editing. A copy thus takes over the accounts and
        // the authorization parameters, but not the name, the active flag, the registry address or
        // the export terms.
        ShowError(err);
    } else if (FMode == otEdit && params->GetRowCount() > 0) {
        auto value = [&params](const QString& name) { return cell(params, 0, name); };
        edtName->setText(value(QStringLiteral("name")));
        chkActive->setChecked(value(QStringLiteral("active")) == QLatin1String("1"));
        const QString email = value(QStringLiteral("registry_email"));
        edtRegistryEmail->setText(email);
        chkRegistry->setChecked(!email.isEmpty());
        if (value(QStringLiteral("export_active")) == QLatin1String("1")) {
            chkExport->setChecked(true);
            // The terms must be loaded before ByFormula is asked below, because loading is what
            // sets the block's mode.
            Comiss.Load(value);
            chkExcess->setChecked(value(QStringLiteral("export_comiss_excess_how_comission")) == QLatin1String("1"));
            if (Comiss.Block->ByFormula()) {
                // Maps the stored text to a choice: empty is the first, "0" the second, "1" the
                // third. Another value leaves the current choice as it is. CollectParams applies
                // the same mapping in reverse, so the two must be changed together.
                const QString add = value(QStringLiteral("export_comiss_add_how_comission"));
                if (add.isEmpty())
                    rbAddHowComission[0]->setChecked(true);
                else if (add == QLatin1String("0"))
                    rbAddHowComission[1]->setChecked(true);
                else if (add == QLatin1String("1"))
                    rbAddHowComission[2]->setChecked(true);
            }
            Compensation.Load(value);
        } else {
            chkExport->setChecked(false);
        }
        // setChecked emits nothing when the state stays the same, so the enabled states are
        // brought up to date explicitly.
        updateExportEnabling();
    }

    IDataSetPtr fhf;
    if (res->GetTableByName(QStringLiteral("fhf"), fhf, err))
        buildParamControls(fhf);
    else
        ShowError(err);
}

// Both lists refer to the same inputs, so they are emptied together; FParamInputs holds plain
// pointers that would dangle after the deletion. A QPointer whose widget is already gone yields
// null, and deleting null does nothing.
void TfmMultiprocessingParams::clearParamControls()
{
    for (const QPointer<QWidget>& w : std::as_const(FParamControls))
        delete w.data();
    FParamControls.clear();
    FParamInputs.clear();
}

// Turns "Keys|*.key; *.pem|All|*.*" into "Keys (*.key *.pem);;All (*.*)". The text is split at "|"
// and taken in pairs of label and patterns, with ";" between patterns becoming a space.
QString TfmMultiprocessingParams::QtFileFilter(const QString& windowsFilter)
{
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        filters.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    // An odd number of parts leaves one without a partner. It is passed on as it stands, so a bare
    // "*.pem" remains a usable filter, while an empty one adds nothing and an empty input gives an
    // empty result.
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
        filters.append(parts.last().trimmed());
    return filters.join(QStringLiteral(";;"));
}

// Empty until the first file parameter has been written, because the folder is created on demand.
QString TfmMultiprocessingParams::TempFolder() const
{
    return FTempDir && FTempDir->isValid() ? FTempDir->path() : QString();
}

// Decodes a stored file parameter to disk and returns its path, so that the input can treat it
// like a file picked by the user. On failure it shows the error and returns an empty string.
QString TfmMultiprocessingParams::writeTempFile(const QString& base64, const QString& code, const QString& filter)
{
    if (!FTempDir) {
        QString base = PathTemporary();
        if (base.isEmpty())
            base = QDir::tempPath() + QLatin1Char('/');
        QDir().mkpath(base);
        // QTemporaryDir makes the folder readable by the user alone.
        FTempDir = std::make_unique<QTemporaryDir>(base + QStringLiteral("gateway-XXXXXX"));
    }
    if (!FTempDir->isValid()) {
        ShowError(QStringLiteral("Не удалось создать папку временных файлов: ") + TemporaryDirErrorText(*FTempDir));
        return QString();
    }
    // The server's code and filter name the file: only plain letters, digits, "_" and "-" reach the name.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString base = code;
    base.replace(unsafe, QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("file");
    // Takes the first plain extension of the filter: "Keys|*.pem;*.key" gives ".pem". A wildcard
    // such as "*.*" doesn't match, and the file then gets no extension.
    const QRegularExpressionMatch ext =
        QRegularExpression(QStringLiteral("\\*\\.([A-Za-z0-9]{1,10})(?:[;|]|$)")).match(filter);
    const QString suffix = ext.hasMatch() ? QLatin1Char('.') + ext.captured(1) : QString();
    QString path = FTempDir->filePath(base + suffix);
    // Different codes can become the same name after the replacement: "a.b" and "a b" both give
    // "a_b". The second file is then called "a_b_2", so neither overwrites the other.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = FTempDir->filePath(base + QLatin1Char('_') + QString::number(n) + suffix);
    TOwnerOnlyFile file(path);
    QString reason;
    // The steps depend on each other and the chain stops at the first that fails. The path is
    // recorded only after Commit, so FTempFiles lists completed files.
    if (!file.Open(reason) || !file.Write(QByteArray::fromBase64(base64.toLatin1()), reason) || !file.Commit(reason)) {
        ShowError(QStringLiteral("Не удалось записать временный файл: ") + path);
        return QString();
    }
    FTempFiles.append(path);
    return path;
}

// Lays out one row per parameter, 33 pixels apart: the third row (i = 2) has its label at y = 66,
// its input at 71 and its help button at 69. Widgets are shown explicitly, since children added to
// a panel that is already visible stay hidden otherwise.
void TfmMultiprocessingParams::buildParamControls(const IDataSetPtr& fhf)
{
    for (int i = 0; i < fhf->GetRowCount(); ++i) {
        const QString code = cell(fhf, i, QStringLiteral("code"));
        const QString name = cell(fhf, i, QStringLiteral("name"));
        const QString value = cell(fhf, i, QStringLiteral("value"));
        const QString description = cell(fhf, i, QStringLiteral("description"));
        const bool isFile = cell(fhf, i, QStringLiteral("type_value")).compare(QLatin1String("file"),
                                                                                Qt::CaseInsensitive) == 0;
        auto* label = new QLabel(name + (cell(fhf, i, QStringLiteral("obligatory")) == QLatin1String("1")
                                             ? QStringLiteral("* :")
                                             : QStringLiteral(": ")),
                                 pnlParams);
        label->setGeometry(10, i * 33, 230, 33);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->show();
        // Every widget of a row is recorded for clearParamControls; just the inputs also go to
        // FParamInputs, which CollectParams walks.
        FParamControls.append(label);

        auto* edit = new QLineEdit(pnlParams);
        edit->setObjectName(QStringLiteral("param_") + code);
        edit->setProperty(kCodeProperty, code);
        edit->setProperty(kFileProperty, isFile);
        edit->setGeometry(250, i * 33 + 5, 345, edit->sizeHint().height());
        if (isFile) {
            // The stored content is put into a file first, so the input holds a path in either
            // case and CollectParams can read a kept file and a newly chosen one the same way.
            if (!value.isEmpty())
                SetParamFile(edit, writeTempFile(value, code, cell(fhf, i, QStringLiteral("adv"))));
            // A typed name is the path itself.
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                edit->setProperty(kPathProperty, text);
                edit->setToolTip(text);
            });
            const QString filter = QtFileFilter(cell(fhf, i, QStringLiteral("adv")));
            QAction* browse = edit->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                              QLineEdit::TrailingPosition);
            browse->setObjectName(QStringLiteral("browse"));
            // The input is the context object, so the connection ends when clearParamControls
            // deletes it. The file dialog starts from the current path, and cancelling it leaves
            // the input untouched.
            connect(browse, &QAction::triggered, edit, [this, edit, filter] {
                const QString chosen = QFileDialog::getOpenFileName(this, QString(), ParamFilePath(edit), filter);
                if (!chosen.isEmpty())
                    SetParamFile(edit, chosen);
            });
        } else {
            // Authorization values are the protocol's secrets: shown masked, readable on demand.
            edit->setText(value);
            edit->setEchoMode(QLineEdit::Password);
            QAction* reveal = edit->addAction(RevealIcon(), QLineEdit::TrailingPosition);
            reveal->setObjectName(QStringLiteral("reveal"));
            reveal->setCheckable(true);
            reveal->setToolTip(QStringLiteral("Показать значение"));
            connect(reveal, &QAction::toggled, edit, [edit, reveal](bool shown) {
                edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
                reveal->setToolTip(shown ? QStringLiteral("Скрыть значение") : QStringLiteral("Показать значение"));
            });
        }
        edit->show();
        FParamControls.append(edit);
        FParamInputs.append(edit);

        if (!description.isEmpty()) {
            auto* info = new QToolButton(pnlParams);
            info->setObjectName(QStringLiteral("info_") + code);
            info->setText(QStringLiteral("?"));
            info->setGeometry(610, i * 33 + 3, 30, 25);
            // The description is captured by value, because the button outlives this loop's
            // variables.
            connect(info, &QToolButton::clicked, this, [description] { ShowInfo(description); });
            info->show();
            FParamControls.append(info);
        }
    }
    // Height is 33 per row plus 10: three rows give 109. The width of 650 holds the help button,
    // which ends at x = 640.
    pnlParams->resize(650, qMax(10, int(fhf->GetRowCount()) * 33 + 10));
}

// Shows just the file name and keeps the full path in the property that ParamFilePath reads.
// setText doesn't emit textEdited, so the handler for typed paths can't replace the path with the
// bare name.
void TfmMultiprocessingParams::SetParamFile(QLineEdit* edit, const QString& path)
{
    edit->setProperty(kPathProperty, path);
    edit->setText(QFileInfo(path).fileName());
    // The dialog's own temporary folder is nobody's business; a chosen file's place is the operator's.
    edit->setToolTip(FTempFiles.contains(path) ? QString() : path);
}

QString TfmMultiprocessingParams::ParamFilePath(const QLineEdit* edit) const
{
    return edit->property(kPathProperty).toString();
}

// Finds an input by the parameter's code; null when the current protocol has no such parameter, so
// callers must check.
QLineEdit* TfmMultiprocessingParams::ParamInput(const QString& code) const
{
    for (QLineEdit* e : FParamInputs)
        if (e->property(kCodeProperty).toString() == code)
            return e;
    return nullptr;
}

// Reads a file into base64 text: the three bytes "abc" become "YWJj". False means the file could
// not be read and saving must stop. No file name and an empty file both succeed with an empty
// value, the latter after a notice.
bool TfmMultiprocessingParams::fileValue(const QString& fileName, QString& value)
{
    value.clear();
    if (fileName.isEmpty())
        return true;
    QFile file(fileName);
    // The isFile check rejects folders and missing paths, which matters because the path may have
    // been typed by hand.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Не удалось прочитать файл: ") + fileName);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        ShowInfo(QStringLiteral("Пустой файл: %1").arg(QFileInfo(fileName).fileName()));
        return true;
    }
    value = QString::fromLatin1(bytes.toBase64());
    return true;
}

// Fills the bag from the controls, or returns false at the first obstacle. The bag may be partly
// filled by then, so the caller must discard it.
bool TfmMultiprocessingParams::CollectParams(const IHybridArrayPtr& bag)
{
    const QString protocol = ComboGetValue(cbProtocol);
    if (protocol.isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать протокол."));
        return false;
    }
    if (!RequiredFilled(this))
        return false;
    bag->SetItems(QStringLiteral("name"), edtName->text());
    // When copying, FHow is the gateway the values came from. Leaving it out of the bag keeps the
    // new gateway from being sent under the number of its source.
    if (FMode == otEdit)
        bag->SetItems(QStringLiteral("how"), FHow);
    bag->SetItems(QStringLiteral("protocol"), protocol);
    bag->SetItems(QStringLiteral("zenk_out"), ComboGetValue(cbZenkOut));
    bag->SetItems(QStringLiteral("zenk_in"), ComboGetValue(cbZenkIn));
    bag->SetItems(QStringLiteral("zenk_profit"), ComboGetValue(cbZenkProfit));
    bag->SetItems(QStringLiteral("zenk_loss"), ComboGetValue(cbZenkLoss));
    // An unticked box stops the registries: the address is not sent then.
    bag->SetItems(QStringLiteral("registry_email"), chkRegistry->isChecked() ? edtRegistryEmail->text() : QString());
    bag->SetItems(QStringLiteral("active"), chkActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    bag->SetItems(QStringLiteral("export_active"), chkExport->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Off is sent as "2", not "0". The tick counts only together with the second choice, as it can
    // survive under a disabled box after another choice is made.
    bag->SetItems(QStringLiteral("export_comiss_excess_how_comission"),
                  chkExcess->isChecked() && rbAddHowComission[1]->isChecked() ? QStringLiteral("1")
                                                                              : QStringLiteral("2"));
    // The first choice is sent as an empty string, the counterpart of the mapping in LoadGateway.
    QString add;
    if (rbAddHowComission[1]->isChecked())
        add = QStringLiteral("0");
    else if (rbAddHowComission[2]->isChecked())
        add = QStringLiteral("1");
    bag->SetItems(QStringLiteral("export_comiss_add_how_comission"), add);
    // Both blocks must accept their input before either is written, so the bag doesn't get one set
    // of terms without the other.
    if (!Comiss.Block->Take() || !Compensation.Block->Take())
        return false;
    Comiss.AddTo(bag);
    Compensation.AddTo(bag);

    for (QLineEdit* edit : std::as_const(FParamInputs)) {
        const QString code = edit->property(kCodeProperty).toString();
        QString value = edit->text();
        // For a file input the text is just the shown name; fileValue replaces it with the
        // content. An unreadable file ends the save before anything is sent.
        if (edit->property(kFileProperty).toBool() && !fileValue(ParamFilePath(edit), value))
            return false;
        bag->SetItems(code, value);
    }
    return true;
}

// On a failed check or a failed first request it returns without accept, so the dialog stays open
// with all input kept and the user can try again.
void TfmMultiprocessingParams::btnSaveClick()
{
    IHybridArrayPtr bag = CreateHybridArray();
    if (!CollectParams(bag))
        return;
    IResultCMDPtr res;
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("Сохранение настроек мультипроцессинга"),
                                    QStringLiteral("setparams_multiprocessing"), kParamsScript, bag, 1, 0, res, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }
    // A new gateway gets its number from the answer to the first request. It is put into the bag
    // before the second one, which then refers to the saved gateway instead of a nameless one.
    bag->SetItems(QStringLiteral("how"), res->GetAnswerValue(QStringLiteral("how")));
    IResultCMDPtr update;
    // The save stands either way; a refused configuration request leaves the gateway on its old settings,
    // which the user must hear about.
    if (!dmApi->SendCMDUI(QStringLiteral("Запрос config_update на шлюзе"), QStringLiteral("setparams_multiprocessing"),
                          kParamsScript, bag, 1, 0, update, err))
        ShowError(err);
    accept();
}

// Entry point for callers; returns true only after a successful save. Editing needs both the
// protocol and the gateway number, so it stops with a message if either is missing.
bool GetParamMultiprocessing(const QString& protocol, const QString& how, TOperationType mode, QWidget* parent)
{
    if (mode != otAdd && protocol.isEmpty()) {
        ShowError(QStringLiteral("Не удалось получить номер протокола."));
        return false;
    }
    if (mode != otAdd && how.isEmpty()) {
        ShowError(QStringLiteral("Не удалось получить номер обработчика."));
        return false;
    }
    // Adding without a protocol starts blank, so a gateway number passed along is dropped. Adding
    // with both keeps the number and makes Prepare load that gateway as the model for the new one.
    TfmMultiprocessingParams dialog(mode, mode == otAdd && protocol.isEmpty() ? QString() : how, parent);
    dialog.Prepare(protocol);
    return ExecModal(dialog) == QDialog::Accepted;
}
