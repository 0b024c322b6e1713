/*
 * Builds a transaction out of one or more postings, each edited in its own collapsible band, and
 * sends them as one command. Prepare loads the statuses and currencies, then adds an empty band or
 * one band per posting of an existing transaction. Edits in a band run handlers under Guard, which
 * reload the account lists and end in SetZenkInfo, the preview of both balances. Server answers
 * are cached for the dialog's lifetime, and a band's controls are found by object name, so the
 * names are part of the logic. Saving checks each band in screen order and joins their texts into
 * one parameter.
 */
#include "operations/management/FreeTransact.h"

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AccountText.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

using listload::Column;
using picklists::LangText;

const QString kFin = QStringLiteral("semtra/fin.py");
const QString kStatistics = QStringLiteral("semtra/statistics.py");
const QString kNotFin = QStringLiteral("semtra/notfin_service.py");
const QString kZenk = QStringLiteral("semtra/zenk.py");
const QString kSubdealer = QStringLiteral("semtra/subdealer.py");
const QString kTag = QStringLiteral("free_transact");


// SetZenkInfo paints a side teal when the amount is added to its balance and purple when it is
// taken away.
const QColor kTeal(0, 128, 128);
const QColor kPurple(128, 0, 128);

// A null table or a missing column reads as empty text, so callers need no test of their own; the
// row is passed on as given and must exist.
QString CellText(const IDataSetPtr& table, int row, const QString& field)
{
    const int c = table ? table->GetHeader()->IndexOf(field) : -1;
    return c < 0 ? QString() : table->GetItem(row, c).toString();
}

// Gives the first row whose account matches exactly, or -1 for a null table, an empty account, a
// missing column or no match. Callers test for -1 before reading a row.
int FindZenkRow(const IDataSetPtr& table, const QString& zenk)
{
    if (!table || zenk.isEmpty())
        return -1;
    const int c = table->GetHeader()->IndexOf(QStringLiteral("zenk"));
    for (int row = 0; c >= 0 && row < table->GetRowCount(); ++row)
        if (table->GetItem(row, c).toString() == zenk)
            return row;
    return -1;
}

// A typed or answered amount, either separator accepted.
Currency ReadMoney(const QString& text)
{
    // Text that does not parse counts as zero, so a balance cell that is empty still gives a
    // number to calculate with.
    return Currency::parse(text).value_or(Currency());
}

// The sign is a two-character code: "10", "01" and "11" have their own words, and "00" falls to
// the last line with everything else.
QString SignWords(const QString& sign)
{
    if (sign == QLatin1String("10"))
        return QStringLiteral("Счет активный");
    if (sign == QLatin1String("01"))
        return QStringLiteral("Счет пассивный");
    if (sign == QLatin1String("11"))
        return QStringLiteral("Балансовый счёт");
    return QStringLiteral("Счёт без признака");
}

void SetColored(QLabel* label, const QString& text, const QColor& color)
{
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

// The first character of a text that code page 1251 cannot carry.
QString FirstUnencodable(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units. Taking the pair together
        // lets the error message quote the whole character instead of an unprintable half.
        QString one = text.mid(i, text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
        if (!Cp1251::canEncode(one))
            return one;
    }
    // Empty means that each character can be encoded.
    return QString();
}

} // namespace

// ---- Band --------------------------------------------------------------------------------------------------

TFreeTransactBand::TFreeTransactBand(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FHeader = new QToolButton(this);
    FHeader->setObjectName(QStringLiteral("band_header"));
    FHeader->setCheckable(true);
    // Set before the signal is connected, so SetExpanded does not run here; the arrow below and
    // the visible panel already match the expanded state.
    FHeader->setChecked(true);
    FHeader->setArrowType(Qt::DownArrow);
    FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = FHeader->font();
    f.setBold(true);
    FHeader->setFont(f);
    FPanel = new QFrame(this);
    FPanel->setObjectName(kTag);
    FPanel->setFrameShape(QFrame::StyledPanel);
    FPanel->setAutoFillBackground(true);
    layout->addWidget(FHeader);
    layout->addWidget(FPanel);
    connect(FHeader, &QToolButton::toggled, this, [this](bool on) { SetExpanded(on); });
}

// Serves both a click on the header and calls from code, such as ShowErrorAbr opening a collapsed
// band. The signals are blocked because setChecked would otherwise emit toggled and enter this
// method again.
void TFreeTransactBand::SetExpanded(bool expanded)
{
    const QSignalBlocker blocker(FHeader);
    FHeader->setChecked(expanded);
    FHeader->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    FPanel->setVisible(expanded);
}

// The header's checked state is the only record of whether the band is open.
bool TFreeTransactBand::Expanded() const
{
    return FHeader->isChecked();
}

// ---- Dialog ------------------------------------------------------------------------------------------------

TfmFreeTransact::TfmFreeTransact(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

TfmFreeTransact::~TfmFreeTransact() = default;

// Does nothing without the API object or its log, so the steps may be traced at any moment of the
// dialog's life.
void TfmFreeTransact::Trace(const char* step)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(QLatin1String(step));
}

// Builds the frame of the window and the empty caches, but no band: bands need the currencies that
// Prepare loads.
void TfmFreeTransact::FormCreate()
{
    Trace("FFT007");
    setObjectName(QStringLiteral("fmFreeTransact"));
    setWindowTitle(QStringLiteral("Свободная транзакция"));
    resize(900, 640);
    // Answers are stored here by position; FZenksIndex and FCheckIndex map a request's key to that
    // position, so the same question is asked once per dialog.
    FZenksResArray = CreateResultCmdCollection(4);
    FCheckResArray = CreateResultCmdCollection(4);
    FCurr = CreateHybridArray();
    // Without a user key FMyID stays empty, and IsMe then answers false for each owner.
    if (dmApi && dmApi->UserKey)
        FMyID = dmApi->UserKey->GetID();

    auto* root = new QVBoxLayout(this);
    auto* banner = new QLabel(QStringLiteral("В одной транзакции может быть несколько проводок. Сумма и комментарий к "
                                             "транзакции будут взяты из первой проводки."),
                              this);
    banner->setObjectName(QStringLiteral("lblInfo"));
    banner->setWordWrap(true);
    root->addWidget(banner);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Транзакция:"), this), 0, 0);
    edtTransact = new QLineEdit(this);
    edtTransact->setObjectName(QStringLiteral("edtTransact"));
    edtTransact->setReadOnly(true);
    edtTransact->setMinimumWidth(140);
    head->addWidget(edtTransact, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата:"), this), 0, 2);
    // Both empty until set: the save asks for them.
    dtpDate = NewDateField(this, "dtpDate", QStringLiteral("Дата"));
    dtpDate->setCalendarPopup(true);
    dtpDate->SetOptional(true);
    head->addWidget(dtpDate, 0, 3);
    dtpTime = NewDateField(this, "dtpTime", QStringLiteral("Время"), TDateField::TKind::Time);
    dtpTime->SetOptional(true);
    head->addWidget(dtpTime, 0, 4);
    btnEditDate = new QToolButton(this);
    btnEditDate->setObjectName(QStringLiteral("btnEditDate"));
    btnEditDate->setToolTip(QStringLiteral("Текущая дата и время"));
    btnEditDate->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    head->addWidget(btnEditDate, 0, 5);
    // Two rows, so that the editor fits a small screen: the transaction and its time, then its status and templates.
    head->addWidget(new QLabel(QStringLiteral("Статус завершения:"), this), 1, 0);
    cbDone = new QComboBox(this);
    cbDone->setObjectName(QStringLiteral("cbDone"));
    cbDone->setMinimumWidth(160);
    head->addWidget(cbDone, 1, 1);
    btnCreateTemplate = new QPushButton(QStringLiteral("Создать шаблон"), this);
    btnCreateTemplate->setObjectName(QStringLiteral("btnCreateTemplate"));
    btnCreateTemplate->setEnabled(false);
    btnFromTemplate = new QPushButton(QStringLiteral("Подставить все\nиз шаблона"), this);
    btnFromTemplate->setObjectName(QStringLiteral("btnFromTemplate"));
    btnFromTemplate->setEnabled(false);
    auto* templates = new QHBoxLayout;
    templates->addWidget(btnCreateTemplate);
    templates->addWidget(btnFromTemplate);
    head->addLayout(templates, 1, 2, 1, 4);
    head->setColumnStretch(1, 1);
    root->addLayout(head);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbBands"));
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    FBandsLayout = new QVBoxLayout(list);
    FBandsLayout->setContentsMargins(2, 2, 2, 2);
    // The stretch stays the last item and keeps the bands together at the top; AddItem inserts in
    // front of it.
    FBandsLayout->addStretch(1);
    scroll->setWidget(list);
    root->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout;
    btnAddTransact = new QPushButton(QStringLiteral("Добавить проводку"), this);
    btnAddTransact->setObjectName(QStringLiteral("btnAddTransact"));
    btnAddTransact->setAutoDefault(false);
    // Hidden until AddItem has added the first band.
    btnAddTransact->setVisible(false);
    bottom->addWidget(btnAddTransact);
    bottom->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Enter presses Save, since the two buttons beside it are not auto-default.
    btnSave->setDefault(true);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnSave);
    root->addLayout(bottom);

    // Handlers run through Guard because an exception must not travel out through Qt's signal
    // delivery.
    connect(btnEditDate, &QToolButton::clicked, this, [this] { Guard([this] { btnEditDateClick(); }); });
    connect(btnAddTransact, &QPushButton::clicked, this, [this] { Guard([this] { AddItem(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Guard([this] { btnSaveClick(); }); });
    // Nothing is sent: the operator leaves the dialog as with its close box.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Trace("FFT008");
}

// EAbort ends a handler silently, because the code that raised it has already shown the reason, as
// GetDataFromZenk does. Other standard exceptions become an error message and the dialog stays
// open.
void TfmFreeTransact::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TfmFreeTransact::resizeEvent(QResizeEvent* event)
{
    Trace("FFT009");
    QDialog::resizeEvent(event);
    Trace("FFT010");
}

// Must run before the dialog is shown. The order matters: a band copies the currencies into its
// own choice when it is built, so FCurr has to be loaded before AddItem. False means that the
// reason was shown and the dialog should not open.
bool TfmFreeTransact::Prepare(const QString& transactNum, TOperationType mode, bool allSubdealers)
{
    Trace("FFT000");
    QString err;
    bool ok = false;
    try {
        // An exception from the load is turned into err, so both kinds of failure leave through
        // the same message below.
        ok = TLocalData::LoadToComboBox(cbDone, QStringLiteral("create_free_transact"), false, err,
                                        QStringLiteral("done"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok) {
        ShowError(err);
        return false;
    }
    // No status is preselected; btnSaveClick refuses to save until the operator picks one.
    cbDone->setCurrentIndex(-1);
    Trace("FFT001");
    IHybridArrayPtr curr;
    // If the currencies cannot be loaded, the empty array from FormCreate stays, so BuildBand can
    // still walk it without a null test.
    if (TLocalData::LoadCurr(curr, false, QString()) && curr)
        FCurr = curr;
    Trace("FFT002");
    FOperationType = mode;
    // No number means a new transaction, which starts with one empty posting.
    if (transactNum.isEmpty()) {
        Trace("FFT005");
        AddItem();
        Trace("FFT006");
        return true;
    }
    Trace("FFT003");
    if (!CloneFreeTransact(transactNum, allSubdealers))
        return false;
    Trace("FFT004");
    return true;
}

// Copies the postings of an existing transaction into bands, in the order of the answer's rows.
// Its date and status are not taken over, so the operator sets them anew before saving.
bool TfmFreeTransact::CloneFreeTransact(const QString& transactNum, bool allSubdealers)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_num"), transactNum);
    params->SetItems(QStringLiteral("archive"), QStringLiteral("0"));
    params->SetItems(QStringLiteral("subdealers"), allSubdealers ? QStringLiteral("all") : QStringLiteral("-1"));
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    if (!picklists::Send(QStringLiteral("Получение параметров финансовой операции"),
                         QStringLiteral("getparams_finoperation"), kStatistics, params, 2, 100, res, err)
        || !res->GetTableByName(QStringLiteral("kernel_entry"), table, err)) {
        ShowError(err);
        return false;
    }
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString amount = FormatAmountText(CellText(table, row, QStringLiteral("debet_amount")));
        // The currency is left empty on purpose: AddItem selects the debit account, and
        // OnChangeZenk then takes the currency from it.
        AddItem(amount, QString(), CellText(table, row, QStringLiteral("purpose")),
                CellText(table, row, QStringLiteral("credit_zenk")), CellText(table, row, QStringLiteral("debet_zenk")));
    }
    return true;
}

// The word is a piece of the object names: "debit" turns "combo_box_%1_zenk" into
// "combo_box_debit_zenk". A changed word here makes the literal names used elsewhere miss their
// controls.
QString TfmFreeTransact::SideName(TSide side) const
{
    return side == sdDebit ? QStringLiteral("debit") : QStringLiteral("credit");
}

// Returns a reference so that callers can assign or reset the table in place; asking for a band
// that has none yet creates a null entry. SetZenkInfo reads the maps with value() instead, which
// adds nothing.
IDataSetPtr& TfmFreeTransact::SideTable(TFreeTransactBand* band, TSide side)
{
    return side == sdDebit ? FDebetZenksTable[band] : FCreditZenksTable[band];
}

// The empty test comes first because FMyID may be empty too, and two empty IDs would otherwise
// match.
bool TfmFreeTransact::IsMe(const QString& uid) const
{
    return !uid.isEmpty() && uid.compare(FMyID, Qt::CaseInsensitive) == 0;
}

// Creates the controls of one posting and wires them. The handlers receive only the band and the
// side and look the controls up by the names given here, so renaming a control means changing its
// lookups as well.
void TfmFreeTransact::BuildBand(TFreeTransactBand* band)
{
    QFrame* panel = band->Panel();
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    auto named = [](QWidget* w, const QString& tag) {
        w->setObjectName(tag);
        return w;
    };
    auto label = [panel](const QString& text) { return new QLabel(text, panel); };

    grid->addWidget(named(label(QStringLiteral("Сумма/Валюта:")), QStringLiteral("label_amount")), 0, 0);
    auto* amount = new TAmountField(QStringLiteral("Сумма"), panel);
    named(amount, QStringLiteral("amount_edit"));
    auto* curr = new QComboBox(panel);
    named(curr, QStringLiteral("curr_combo_box"));
    // The item shows the currency's name and carries its code as data: the filters use the code,
    // while SelectCurrencyOf searches by the shown text.
    for (const QString& code : FCurr->GetNames())
        ComboAddItem(curr, FCurr->GetItems(code).toString(), code);
    // Adding the first item selects it, so the choice is emptied again. No signal is connected
    // yet, so OnChangeCurr does not run.
    curr->setCurrentIndex(-1);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(amount, 1);
    amountRow->addWidget(curr);
    grid->addLayout(amountRow, 0, 1);

    // Builds the same three grid rows for either side: owner, account and preview. Debit starts at
    // row 1 and takes rows 1 to 3, credit starts at row 4 and takes 4 to 6, and the purpose
    // follows in row 7.
    auto side = [&](TSide s, int row) {
        const QString n = SideName(s);
        grid->addWidget(label(s == sdDebit ? QStringLiteral("Дебет:") : QStringLiteral("Кредит:")), row, 0);
        auto* me = new QCheckBox(QStringLiteral("Я"), panel);
        named(me, QStringLiteral("check_box_%1_active").arg(n));
        // An owner's user ID is digits; the side's caption names it in a refusal.
        auto* uid = new TAmountField(s == sdDebit ? QStringLiteral("Дебет") : QStringLiteral("Кредит"), panel,
                                     TAmountField::TKind::Code);
        uid->SetOptional(true);
        named(uid, QStringLiteral("combo_edit_%1_user_id").arg(n));
        QAction* pick = uid->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                       QLineEdit::TrailingPosition);
        pick->setObjectName(QStringLiteral("btn_%1_user_pick").arg(n));
        auto* name = new QLabel(panel);
        named(name, QStringLiteral("label_%1_user_name").arg(n));
        QFont italic = name->font();
        italic.setItalic(true);
        name->setFont(italic);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* owner = new QHBoxLayout;
        owner->addWidget(me);
        owner->addWidget(uid);
        owner->addWidget(name, 1);
        grid->addLayout(owner, row, 1);
        QLabel* zenkCaption = label(QStringLiteral("Счет:"));
        grid->addWidget(zenkCaption, row + 1, 0);
        auto* zenk = new QComboBox(panel);
        named(zenk, QStringLiteral("combo_box_%1_zenk").arg(n));
        zenk->setMinimumContentsLength(40);
        // Together with the minimum length, this keeps the width of the choice fixed, so a long
        // account text does not stretch the band.
        zenk->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* edit = new QToolButton(panel);
        named(edit, QStringLiteral("btn_%1_edt").arg(n));
        edit->setText(QStringLiteral("..."));
        auto* sign = new QLabel(panel);
        named(sign, s == sdDebit ? QStringLiteral("lbl_debit_zenk_addition") : QStringLiteral("lbl_credit_zenk_addition"));
        // Hidden, but not idle: its text stores the side's sign code ("10", "01" and so on), which
        // SetZenkInfo reads. A handler that changes the account must keep this text in step.
        sign->setVisible(false);
        auto* zenkRow = new QHBoxLayout;
        zenkRow->addWidget(zenk, 1);
        zenkRow->addWidget(edit);
        zenkRow->addWidget(sign);
        grid->addLayout(zenkRow, row + 1, 1);
        MarkRequired(zenk, true, zenkCaption);
        // Both sides are captioned "Счет": a refusal names the side, as the window's own texts do.
        SetRequiredName(zenk, s == sdDebit ? QStringLiteral("Счет дебета") : QStringLiteral("Счет кредита"));
        auto* info = new QLabel(panel);
        named(info, QStringLiteral("label_%1_zenk_info").arg(n));
        grid->addWidget(info, row + 2, 1);

        // Uses clicked and not toggled, so a setChecked from code does not run the handler;
        // AddItem depends on this when it sets the box after the owner.
        connect(me, &QCheckBox::clicked, this, [this, band, s] { Guard([&] { OnClickCheckBox(band, s); }); });
        // Unlike the check box, textChanged also fires on setText. AddItem, OnClickUsers and
        // OnClickCheckBox use this to load the account list; OnClickZenkEdit and OnExchange block
        // it.
        connect(uid, &QLineEdit::textChanged, this, [this, band, s] { Guard([&] { OnChangeUsers(band, s); }); });
        connect(pick, &QAction::triggered, this, [this, band, s] { Guard([&] { OnClickUsers(band, s); }); });
        connect(zenk, &QComboBox::currentIndexChanged, this, [this, band, s] { Guard([&] { OnChangeZenk(band, s); }); });
        connect(edit, &QToolButton::clicked, this, [this, band, s] { Guard([&] { OnClickZenkEdit(band, s); }); });
    };
    // The swap button is created between the two calls, which also puts it between the sides in
    // the tab order.
    side(sdDebit, 1);
    auto* exchange = new QToolButton(panel);
    named(exchange, QStringLiteral("btn_exchange"));
    exchange->setToolTip(QStringLiteral("Поменять счета местами"));
    exchange->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    grid->addWidget(exchange, 3, 2);
    side(sdCredit, 4);

    grid->addWidget(named(label(QStringLiteral("Назначение:")), QStringLiteral("label_appointment")), 7, 0,
                    Qt::AlignTop);
    auto* purpose = new QPlainTextEdit(panel);
    named(purpose, QStringLiteral("appointment_edit"));
    purpose->setFixedHeight(54);
    grid->addWidget(purpose, 7, 1);

    auto* moves = new QVBoxLayout;
    auto button = [&](const QString& tag, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(panel);
        named(b, tag);
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        moves->addWidget(b);
        return b;
    };
    QToolButton* up = button(QStringLiteral("btn_up"), QStringLiteral("Переместить проводку вверх"), QStyle::SP_ArrowUp);
    QToolButton* down =
        button(QStringLiteral("btn_down"), QStringLiteral("Переместить проводку вниз"), QStyle::SP_ArrowDown);
    QToolButton* del = button(QStringLiteral("btn_del"), QStringLiteral("Удалить проводку"), QStyle::SP_TrashIcon);
    moves->addStretch(1);
    // Spans rows 0 to 7, so the buttons stand beside the whole posting.
    grid->addLayout(moves, 0, 3, 8, 1);
    grid->setColumnStretch(1, 1);

    connect(amount, &QLineEdit::textChanged, this, [this, band] { Guard([&] { SetZenkInfo(band); }); });
    connect(curr, &QComboBox::currentIndexChanged, this, [this, band] { Guard([&] { OnChangeCurr(band); }); });
    connect(exchange, &QToolButton::clicked, this, [this, band] { Guard([&] { OnExchange(band); }); });
    connect(up, &QToolButton::clicked, this, [this, band] { Guard([&] { OnUp(band); }); });
    connect(down, &QToolButton::clicked, this, [this, band] { Guard([&] { OnDown(band); }); });
    connect(del, &QToolButton::clicked, this, [this, band] { Guard([&] { OnClickDel(band); }); });
}

// Adds a band at the end and fills in whatever values are given; with none it is an empty posting.
// A side whose account cannot be checked is left blank after its error message, and the rest of
// the band is still filled.
TFreeTransactBand* TfmFreeTransact::AddItem(const QString& amount, const QString& currCode, const QString& purpose,
                                            const QString& credit, const QString& debit)
{
    auto* band = new TFreeTransactBand(FBandsLayout->parentWidget());
    BuildBand(band);
    // Goes in before the stretch while FBands gets it at the end, so position i in the layout and
    // index i in FBands are the same band. OnUp and OnDown rely on this.
    FBandsLayout->insertWidget(FBandsLayout->count() - 1, band);
    FBands.append(band);
    band->SetExpanded(true);
    btnAddTransact->setVisible(true);
    ReDrawNums();

    if (!amount.isEmpty()) {
        // The preview is held back here, since the accounts are not set yet; OnChangeZenk below
        // computes it once they are.
        const QSignalBlocker blocker(GetControl<QLineEdit>(band, QStringLiteral("amount_edit")));
        GetControl<QLineEdit>(band, QStringLiteral("amount_edit"))->setText(amount);
    }
    if (!purpose.isEmpty())
        GetControl<QPlainTextEdit>(band, QStringLiteral("appointment_edit"))->setPlainText(purpose);
    if (!currCode.isEmpty()) {
        auto* curr = GetControl<QComboBox>(band, QStringLiteral("curr_combo_box"));
        const QSignalBlocker blocker(curr);
        ComboSetValue(curr, currCode);
    }
    // Debit goes first: selecting its account sets the band's currency, and that currency filters
    // the credit list loaded in the second pass. A credit account in another currency is then not
    // in the list and stays unselected.
    const std::pair<TSide, QString> sides[] = {{sdDebit, debit}, {sdCredit, credit}};
    for (const auto& [s, zenk] : sides) {
        if (zenk.isEmpty())
            continue;
        const QString n = SideName(s);
        QString uid, sign;
        if (!GetUIDByZenk(zenk, uid, sign))
            continue;
        auto* uidEdit = GetControl<QLineEdit>(band, QStringLiteral("combo_edit_%1_user_id").arg(n));
        auto* me = GetControl<QCheckBox>(band, QStringLiteral("check_box_%1_active").arg(n));
        // Runs OnChangeUsers at once, which loads this owner's accounts and clears the sign label.
        // The sign and the account therefore have to be set after this line.
        uidEdit->setText(uid);
        me->setChecked(IsMe(uid));
        uidEdit->setEnabled(!me->isChecked());
        auto* signLabel = GetControl<QLabel>(band, s == sdDebit ? QStringLiteral("lbl_debit_zenk_addition")
                                                                : QStringLiteral("lbl_credit_zenk_addition"));
        signLabel->setText(sign);
        auto* list = GetControl<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(n));
        {
            // The selection is made silently and OnChangeZenk is called below only if the account
            // was found in the list.
            const QSignalBlocker blocker(list);
            ComboSetValue(list, zenk);
        }
        if (list->currentIndex() >= 0)
            OnChangeZenk(band, s);
    }
    // Repeated because the header now can show the accounts, amount and currency filled in since
    // the first call.
    ReDrawNums();
    return band;
}

// Writes each band's number and, once both accounts, the amount and the currency are there, a
// summary that can be read with the band collapsed. GetParamsFreeTransact takes the part before
// the first colon to name the posting, so "# 2: ..." must keep its colon right after the number.
void TfmFreeTransact::ReDrawNums()
{
    const bool many = FBands.size() > 1;
    for (int i = 0; i < FBands.size(); ++i) {
        TFreeTransactBand* band = FBands[i];
        QString header = QStringLiteral("# ") + QString::number(i + 1);
        const QString debit = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_debit_zenk")));
        const QString credit = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_credit_zenk")));
        const QString amount = GetControl<QLineEdit>(band, QStringLiteral("amount_edit"))->text();
        const QString curr = GetControl<QComboBox>(band, QStringLiteral("curr_combo_box"))->currentText();
        if (!debit.isEmpty() && !credit.isEmpty() && !amount.isEmpty() && !curr.isEmpty())
            header += QStringLiteral(": Дт. ") + debit + QStringLiteral(" - ") + QStringLiteral("Кт. ") + credit
                      + QStringLiteral("   ") + amount + QStringLiteral(" ") + curr;
        band->Header()->setText(header);
        // With a single band there is nothing to move, and the disabled delete button keeps the
        // last posting in place.
        for (const char* tag : {"btn_del", "btn_up", "btn_down"})
            GetControl<QToolButton>(band, QLatin1String(tag))->setEnabled(many);
    }
}

// ---- Accounts ---------------------------------------------------------------------------------------------

bool TfmFreeTransact::CheckZenk(const QString& zenk, IResultCMDPtr& res, QString& err)
{
    // The answer is reused for the dialog's lifetime, so a change of the account on the server is
    // not noticed until the dialog is opened again.
    const QString id = QStringLiteral("check_zenk:") + zenk;
    if (FCheckIndex.contains(id)) {
        res = FCheckResArray->GetItemByIndex(FCheckIndex.value(id));
        return true;
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), zenk);
    if (!picklists::Send(QStringLiteral("Проверка существования счета ") + zenk, QStringLiteral("check_zenk"), kNotFin,
                         params, 2, 100, res, err))
        return false;
    // Only successful answers are stored; after a failure the next call asks the server again.
    FCheckIndex.insert(id, FCheckResArray->Add(res));
    return true;
}

// Shows the error itself, so callers only have to skip the account on false. The owner and the
// sign come from the same cached answer.
bool TfmFreeTransact::GetUIDByZenk(const QString& zenk, QString& uid, QString& sign)
{
    IResultCMDPtr res;
    QString err;
    if (!CheckZenk(zenk, res, err)) {
        ShowError(err);
        return false;
    }
    uid = res->GetAnswerValue(QStringLiteral("uid"));
    sign = res->GetAnswerValue(QStringLiteral("activity_passivity"));
    return true;
}

// For callers that cannot go on without the answer: after the message it aborts the running
// handler, so the returned result needs no test.
IResultCMDPtr TfmFreeTransact::GetDataFromZenk(const QString& zenk)
{
    IResultCMDPtr res;
    QString err;
    if (!CheckZenk(zenk, res, err)) {
        ShowError(err);
        Abort();
    }
    return res;
}

bool TfmFreeTransact::GetListZenksSubdialer(TFreeTransactBand* band, TSide side, const QString& uid,
                                            QLabel* signLabel, const QString& select, const QString& currFilter,
                                            QLabel* nameLabel)
{
    // Fills one side's account choice with the accounts of the given owner and, when asked,
    // selects one of them, sets its sign and names the owner. Selecting takes both an account and
    // a sign label; a null label leaves that part alone.
    if (side != sdDebit && side != sdCredit)
        throw std::logic_error("Unknown zenk type: " + SideName(side).toStdString() + ".");
    auto* list = GetControl<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(SideName(side)));
    const bool mine = IsMe(uid);
    const QString cmd = mine ? QStringLiteral("getlist_zenk") : QStringLiteral("sub_getlist_zenk");
    // Held to the end of the method, so clearing, filling and selecting do not start OnChangeZenk.
    // Callers therefore refresh the sign and the preview themselves.
    const QSignalBlocker blocker(list);
    list->clear();
    // The key joins command and owner, and leaves the currency out: the cached answer holds the
    // owner's full list, so switching the currency filters it again without a new request.
    const QString id = cmd + u':' + uid;
    IResultCMDPtr res;
    if (FZenksIndex.contains(id)) {
        res = FZenksResArray->GetItemByIndex(FZenksIndex.value(id));
    } else {
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("stat_code"), QStringLiteral("-1"));
        // The operator's own list is fetched with a different command that takes no owner.
        if (!mine)
            params->SetItems(QStringLiteral("uid"), uid);
        QString err;
        if (!picklists::Send(QStringLiteral("Получение списка счетов"), cmd, mine ? kZenk : kSubdealer, params, 2, 100,
                             res, err)) {
            ShowError(err);
            return false;
        }
        FZenksIndex.insert(id, FZenksResArray->Add(res));
    }
    IDataSetPtr table;
    QString err;
    if (!res->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return false;
    }
    // The whole table is kept, including rows the currency filter hides; SetZenkInfo takes
    // balances and precision from it.
    SideTable(band, side) = table;
    for (int row = 0; row < table->GetRowCount(); ++row) {
        // An empty filter lets each account through.
        if (!currFilter.isEmpty()
            && CellText(table, row, QStringLiteral("curr_code")).compare(currFilter, Qt::CaseInsensitive) != 0)
            continue;
        const QString zenk = CellText(table, row, QStringLiteral("zenk"));
        // The account number travels as the item's data and is what ComboGetValue returns, while
        // SelectCurrencyOf takes the currency from the beginning of the shown text.
        ComboAddItem(list,
                     AccountItemText(CellText(table, row, QStringLiteral("curr")), zenk,
                                     CellText(table, row, QStringLiteral("summ")), CellText(table, row, QStringLiteral("name"))),
                     zenk);
    }
    list->setCurrentIndex(-1);
    if (!select.isEmpty() && signLabel) {
        ComboSetValue(list, select);
        QString sign;
        if (list->currentIndex() >= 0) {
            const int row = FindZenkRow(table, select);
            // The list's own column is preferred because it costs no request. If it is missing or
            // empty, the account check supplies the sign, and a failure there aborts the handler.
            if (table->GetHeader()->IndexOf(QStringLiteral("activity_passivity")) >= 0)
                sign = CellText(table, row, QStringLiteral("activity_passivity"));
            if (sign.isEmpty())
                sign = GetDataFromZenk(select)->GetAnswerValue(QStringLiteral("activity_passivity"));
        }
        // If the account is not in the filtered list the sign becomes empty, which makes
        // SetZenkInfo clear the preview.
        signLabel->setText(sign);
    }
    if (nameLabel)
        nameLabel->setText(res->GetAnswerValue(QStringLiteral("user_name")));
    return true;
}

// Runs on each keystroke in the owner field. The old accounts are dropped at once, since they
// belong to the previous owner, but the server is asked only when the ID is complete.
void TfmFreeTransact::OnChangeUsers(TFreeTransactBand* band, TSide side)
{
    const QString n = SideName(side);
    auto* list = GetControl<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(n));
    {
        const QSignalBlocker blocker(list);
        list->clear();
    }
    auto* name = GetControl<QLabel>(band, QStringLiteral("label_%1_user_name").arg(n));
    const QString uid = TypedUid(band, side);
    // An ID has 15 characters: after the 14th only the name is cleared, and the 15th loads the
    // list.
    if (uid.size() != 15) {
        name->clear();
        return;
    }
    const QString filter = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("curr_combo_box")));
    if (!GetListZenksSubdialer(band, side, uid, nullptr, QString(), filter, name))
        return;
    // The new list has no account selected yet, so the old sign must go; SetZenkInfo then finds it
    // empty and clears the preview.
    GetControl<QLabel>(band, side == sdDebit ? QStringLiteral("lbl_debit_zenk_addition")
                                             : QStringLiteral("lbl_credit_zenk_addition"))
        ->clear();
    SetZenkInfo(band);
}

QString TfmFreeTransact::TypedUid(TFreeTransactBand* band, TSide side) const
{
    return GetControl<TAmountField>(band, QStringLiteral("combo_edit_%1_user_id").arg(SideName(side)))->Wire();
}

void TfmFreeTransact::OnClickUsers(TFreeTransactBand* band, TSide side)
{
    QString ids, names;
    if (!pickers::GetSubdialer(false, ids, names, this))
        return;
    const QString n = SideName(side);
    // Setting the text runs OnChangeUsers, which loads the accounts and rewrites the name label.
    // The picked name is therefore written after it.
    GetControl<QLineEdit>(band, QStringLiteral("combo_edit_%1_user_id").arg(n))->setText(ids);
    if (!ids.isEmpty() && !names.isEmpty())
        GetControl<QLabel>(band, QStringLiteral("label_%1_user_name").arg(n))->setText(names);
}

// Ticking the box puts the operator's own ID into the owner field and locks it; unticking empties
// and unlocks it. The account list follows through OnChangeUsers, which reacts to the changed
// text.
void TfmFreeTransact::OnClickCheckBox(TFreeTransactBand* band, TSide side)
{
    const QString n = SideName(side);
    auto* me = GetControl<QCheckBox>(band, QStringLiteral("check_box_%1_active").arg(n));
    auto* uid = GetControl<QLineEdit>(band, QStringLiteral("combo_edit_%1_user_id").arg(n));
    // Needed here because OnChangeUsers returns early for an empty ID and does not reach its own
    // clearing of the sign.
    if (!me->isChecked())
        GetControl<QLabel>(band, side == sdDebit ? QStringLiteral("lbl_debit_zenk_addition")
                                                 : QStringLiteral("lbl_credit_zenk_addition"))
            ->clear();
    uid->setText(me->isChecked() ? FMyID : QString());
    uid->setEnabled(!me->isChecked());
    SetZenkInfo(band);
}

// The debit account decides the currency of the posting. The currency is the text before the first
// space of the chosen item, so "USD ..." selects the entry "USD"; if there is no such entry the
// choice becomes empty.
void TfmFreeTransact::SelectCurrencyOf(TFreeTransactBand* band)
{
    auto* list = GetControl<QComboBox>(band, QStringLiteral("combo_box_debit_zenk"));
    auto* curr = GetControl<QComboBox>(band, QStringLiteral("curr_combo_box"));
    const QString shortName = list->currentText().section(u' ', 0, 0);
    // OnChangeCurr would clear the signs and reload both account lists while the caller is still
    // working with them.
    const QSignalBlocker blocker(curr);
    curr->setCurrentIndex(curr->findText(shortName));
}

// Lets the operator enter an account number directly: the server names its owner, and the owner,
// list, selection and sign of this side are then set to match.
void TfmFreeTransact::OnClickZenkEdit(TFreeTransactBand* band, TSide side)
{
    const QString n = SideName(side);
    auto* list = GetControl<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(n));
    QString zenk;
    if (!GetValueWithOld(LangText(QStringLiteral("message444")), LangText(QStringLiteral("message445")), false, zenk,
                         QString(), ComboGetValue(list)))
        return;
    // A number of another length, such as 19 characters, is refused with a message; an empty one
    // just ends the method.
    if (zenk.size() != 20) {
        if (!zenk.isEmpty())
            ShowError(QStringLiteral("Ошибка: Номер счета должен состоять из 20 цифр. (Введенный номер счета: ") + zenk
                      + QStringLiteral(")"));
        return;
    }
    QString uid, sign;
    if (!GetUIDByZenk(zenk, uid, sign))
        return;
    auto* signLabel = GetControl<QLabel>(band, side == sdDebit ? QStringLiteral("lbl_debit_zenk_addition")
                                                               : QStringLiteral("lbl_credit_zenk_addition"));
    const QString filter = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("curr_combo_box")));
    // Given the sign label and the account, this call also selects the account and stores its
    // sign, within the currency chosen at this moment.
    if (!GetListZenksSubdialer(band, side, uid, signLabel, zenk, filter,
                               GetControl<QLabel>(band, QStringLiteral("label_%1_user_name").arg(n))))
        return;
    if (side == sdDebit)
        SelectCurrencyOf(band);
    auto* uidEdit = GetControl<QLineEdit>(band, QStringLiteral("combo_edit_%1_user_id").arg(n));
    auto* me = GetControl<QCheckBox>(band, QStringLiteral("check_box_%1_active").arg(n));
    {
        // Without the block, setText would run OnChangeUsers, which empties the list and loses the
        // account just selected.
        const QSignalBlocker b1(uidEdit), b2(me);
        uidEdit->setText(uid);
        me->setChecked(IsMe(uid));
        uidEdit->setEnabled(!me->isChecked());
    }
    SetZenkInfo(band);
}

// The debit side leads: choosing its account sets the currency and filters the credit list again.
// Choosing a credit account changes only its own sign and the preview.
void TfmFreeTransact::OnChangeZenk(TFreeTransactBand* band, TSide side)
{
    const QString n = SideName(side);
    auto* list = GetControl<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(n));
    if (side == sdDebit && list->currentIndex() >= 0) {
        SelectCurrencyOf(band);
        const QString creditUid = TypedUid(band, sdCredit);
        if (!creditUid.isEmpty()) {
            // Read before the reload, which empties the list. The account is selected again if it
            // passes the new currency filter; otherwise credit is left without an account or a
            // sign.
            const QString kept = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_credit_zenk")));
            auto* creditSign = GetControl<QLabel>(band, QStringLiteral("lbl_credit_zenk_addition"));
            creditSign->clear();
            GetListZenksSubdialer(band, sdCredit, creditUid, creditSign, kept,
                                  ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("curr_combo_box"))), nullptr);
        }
    }
    auto* sign = GetControl<QLabel>(band, side == sdDebit ? QStringLiteral("lbl_debit_zenk_addition")
                                                          : QStringLiteral("lbl_credit_zenk_addition"));
    const QString zenk = ComboGetValue(list);
    // No account means no sign. Otherwise the account check answers, from the cache when the
    // account has been seen before.
    sign->setText(zenk.isEmpty() ? QString()
                                 : GetDataFromZenk(zenk)->GetAnswerValue(QStringLiteral("activity_passivity")));
    SetZenkInfo(band);
}

// Signs and previews belong to the accounts of the old currency, so they are cleared first. Each
// side with an owner is then filtered again and gets its sign back only if its account is in the
// new currency.
void TfmFreeTransact::OnChangeCurr(TFreeTransactBand* band)
{
    for (const char* tag : {"lbl_debit_zenk_addition", "lbl_credit_zenk_addition", "label_debit_zenk_info",
                            "label_credit_zenk_info"})
        GetControl<QLabel>(band, QLatin1String(tag))->clear();
    const QString filter = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("curr_combo_box")));
    for (TSide side : {sdDebit, sdCredit}) {
        const QString n = SideName(side);
        const QString uid = TypedUid(band, side);
        if (uid.isEmpty())
            continue;
        // Must be read before GetListZenksSubdialer clears the list.
        const QString kept = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(n)));
        GetListZenksSubdialer(band, side, uid,
                              GetControl<QLabel>(band, side == sdDebit ? QStringLiteral("lbl_debit_zenk_addition")
                                                                       : QStringLiteral("lbl_credit_zenk_addition")),
                              kept, filter, nullptr);
    }
    SetZenkInfo(band);
}

// ---- Preview -----------------------------------------------------------------------------------------------

void TfmFreeTransact::SetZenkInfo(TFreeTransactBand* band)
{
    // Computes what both balances will be after the posting and shows it under the accounts. The
    // signs come from the hidden labels, the balances from the tables kept by
    // GetListZenksSubdialer. Handlers call it last, when the band's controls agree again.
    auto* debitInfo = GetControl<QLabel>(band, QStringLiteral("label_debit_zenk_info"));
    auto* creditInfo = GetControl<QLabel>(band, QStringLiteral("label_credit_zenk_info"));
    auto* exchange = GetControl<QToolButton>(band, QStringLiteral("btn_exchange"));
    const QString dSign = GetControl<QLabel>(band, QStringLiteral("lbl_debit_zenk_addition"))->text();
    const QString cSign = GetControl<QLabel>(band, QStringLiteral("lbl_credit_zenk_addition"))->text();
    const QString amountText = GetControl<TAmountField>(band, QStringLiteral("amount_edit"))->Wire();
    auto* curr = GetControl<QComboBox>(band, QStringLiteral("curr_combo_box"));
    // With a sign, the amount or the currency missing there is nothing to calculate, so old
    // results are removed and the swap is switched off.
    if (dSign.isEmpty() || cSign.isEmpty() || amountText.isEmpty() || ComboGetValue(curr).isEmpty()) {
        debitInfo->clear();
        creditInfo->clear();
        exchange->setEnabled(false);
        return;
    }
    const IDataSetPtr debitTable = FDebetZenksTable.value(band);
    const IDataSetPtr creditTable = FCreditZenksTable.value(band);
    const int dRow =
        FindZenkRow(debitTable, ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_debit_zenk"))));
    const int cRow =
        FindZenkRow(creditTable, ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_credit_zenk"))));
    // An account whose row is not found counts with a zero balance. The two members hold the
    // values of the band computed last, not of each band.
    FDebetZenk = dRow >= 0 ? ReadMoney(CellText(debitTable, dRow, QStringLiteral("summ"))) : Currency();
    FCreditZenk = cRow >= 0 ? ReadMoney(CellText(creditTable, cRow, QStringLiteral("summ"))) : Currency();
    int precision = 2;
    bool ok = false;
    // The credit account's precision is used; the debit account's counts only if the credit row
    // was not found. Text that is not a number leaves the default of 2.
    if (cRow >= 0) {
        const int p = CellText(creditTable, cRow, QStringLiteral("precision")).toInt(&ok);
        if (ok)
            precision = p;
    } else if (dRow >= 0) {
        const int p = CellText(debitTable, dRow, QStringLiteral("precision")).toInt(&ok);
        if (ok)
            precision = p;
    }
    const Currency a = ReadMoney(amountText);
    debitInfo->clear();
    creditInfo->clear();

    // A debit raises an active account ("10") and lowers a passive one ("01"); a credit does the
    // opposite. For "10|10" with balances 500 and 300 and an amount of 100, debit becomes 600 and
    // credit 200; for "10|01" both rise, to 600 and 400.
    const QString pair = dSign + u'|' + cSign;
    // Each side's direction: +1 adds the amount, -1 takes it away.
    int dDir = 0, cDir = 0;
    if (pair == QLatin1String("10|10"))
        dDir = 1, cDir = -1;
    else if (pair == QLatin1String("01|01"))
        dDir = -1, cDir = 1;
    else if (pair == QLatin1String("10|01"))
        dDir = 1, cDir = 1;
    else if (pair == QLatin1String("01|10"))
        dDir = -1, cDir = -1;
    else if (pair == QLatin1String("11|00") || pair == QLatin1String("00|11"))
        dDir = -1, cDir = 1;
    // Zero means that the pair is in none of the branches, for example "11|11". The message names
    // both signs, and the previews stay cleared.
    if (dDir == 0) {
        ShowError(QStringLiteral("Не предусмотрено системой! (Debet zenk: ") + dSign + QStringLiteral(", Credit zenk: ")
                  + cSign + QStringLiteral(")"));
        return;
    }
    // An amount shows its two decimals at least, whole or not; a currency of finer units keeps its own.
    const int shown = std::clamp(precision, 2, 4);
    // The same amount is used for both sides; only the direction decides the sign shown before it
    // and whether it is added to or taken from the balance.
    auto text = [&](const QString& sign, int dir, Currency balance) {
        return SignWords(sign) + QStringLiteral(". Планируемый результат: ") + (dir > 0 ? u'+' : u'-')
               + FormatAmount(a, shown) + QStringLiteral(", итог ")
               + FormatAmount(dir > 0 ? balance + a : balance - a, shown) + u' ' + curr->currentText();
    };
    SetColored(debitInfo, text(dSign, dDir, FDebetZenk), dDir > 0 ? kTeal : kPurple);
    SetColored(creditInfo, text(cSign, cDir, FCreditZenk), cDir > 0 ? kTeal : kPurple);
    // The header repeats the accounts, amount and currency, so it is renewed together with the
    // preview.
    ReDrawNums();
    exchange->setEnabled(true);
}

// ---- Band moves and the swap -------------------------------------------------------------------------------

void TfmFreeTransact::OnUp(TFreeTransactBand* band)
{
    // The first band, and one not in the list (-1), stay where they are.
    const int i = int(FBands.indexOf(band));
    if (i <= 0)
        return;
    FBands.move(i, i - 1);
    // List and layout are changed together, to keep their positions equal. A band at 2 goes to 1,
    // and its former neighbour above moves down to 2.
    FBandsLayout->removeWidget(band);
    FBandsLayout->insertWidget(i - 1, band);
    ReDrawNums();
}

void TfmFreeTransact::OnDown(TFreeTransactBand* band)
{
    const int i = int(FBands.indexOf(band));
    if (i < 0 || i + 1 >= FBands.size())
        return;
    FBands.move(i, i + 1);
    FBandsLayout->removeWidget(band);
    // After the removal the neighbour below has moved up to i, so i + 1 is the place right after
    // it. Moving band 0 of three: band 1 slides to 0 and this one is put at 1, still before the
    // stretch.
    FBandsLayout->insertWidget(i + 1, band);
    ReDrawNums();
}

void TfmFreeTransact::OnClickDel(TFreeTransactBand* band)
{
    // Leaves if the band is already out of the list, so a second click before its deletion does
    // nothing.
    if (!FBands.removeOne(band))
        return;
    // Both tables are keyed by the band's address; an entry left behind could be taken for that of
    // a later band at the same address.
    FDebetZenksTable.remove(band);
    FCreditZenksTable.remove(band);
    FBandsLayout->removeWidget(band);
    band->hide();
    // The click being handled came from a button inside this band, so the band may be destroyed
    // only after the handler has returned. It is hidden first because the deletion waits for the
    // event loop.
    band->deleteLater();
    ReDrawNums();
}

// Swaps debit and credit: the owners change places, both lists are loaded for their new owners,
// and the former accounts are then selected crosswise. The currency stays as it is and filters
// both lists.
void TfmFreeTransact::OnExchange(TFreeTransactBand* band)
{
    auto* dMe = GetControl<QCheckBox>(band, QStringLiteral("check_box_debit_active"));
    auto* cMe = GetControl<QCheckBox>(band, QStringLiteral("check_box_credit_active"));
    auto* dUid = GetControl<QLineEdit>(band, QStringLiteral("combo_edit_debit_user_id"));
    auto* cUid = GetControl<QLineEdit>(band, QStringLiteral("combo_edit_credit_user_id"));
    auto* dList = GetControl<QComboBox>(band, QStringLiteral("combo_box_debit_zenk"));
    auto* cList = GetControl<QComboBox>(band, QStringLiteral("combo_box_credit_zenk"));
    auto* dSign = GetControl<QLabel>(band, QStringLiteral("lbl_debit_zenk_addition"));
    auto* cSign = GetControl<QLabel>(band, QStringLiteral("lbl_credit_zenk_addition"));
    // Each value is read before the first change, because the steps below overwrite the controls
    // and empty the lists.
    const bool dMeWas = dMe->isChecked(), cMeWas = cMe->isChecked();
    const QString dUidWas = dUid->text(), cUidWas = cUid->text();
    const QString dZenk = ComboGetValue(dList), cZenk = ComboGetValue(cList);
    const QString dSignWas = dSign->text(), cSignWas = cSign->text();

    {
        // Otherwise the new IDs would run OnChangeUsers, which clears the signs and recalculates
        // the preview in the middle of the swap.
        const QSignalBlocker b1(dMe), b2(cMe), b3(dUid), b4(cUid);
        dMe->setChecked(cMeWas);
        cMe->setChecked(dMeWas);
        dUid->setEnabled(!cMeWas);
        cUid->setEnabled(!dMeWas);
        dUid->setText(cUidWas);
        cUid->setText(dUidWas);
    }
    const QString filter = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("curr_combo_box")));
    auto reload = [&](TSide side, QComboBox* list) {
        const QString uid = TypedUid(band, side);
        if (uid.isEmpty()) {
            // A side without an owner has no accounts. Its table is dropped as well, so the
            // preview cannot find a balance of the previous owner.
            const QSignalBlocker blocker(list);
            list->clear();
            SideTable(band, side).reset();
            return;
        }
        GetListZenksSubdialer(band, side, uid, nullptr, QString(), filter,
                              GetControl<QLabel>(band, QStringLiteral("label_%1_user_name").arg(SideName(side))));
    };
    reload(sdDebit, dList);
    reload(sdCredit, cList);
    {
        // Blocked so that the new debit account does not run OnChangeZenk, which would choose the
        // currency and reload the credit list again.
        const QSignalBlocker b1(dList), b2(cList);
        ComboSetValue(cList, dZenk);
        ComboSetValue(dList, cZenk);
        // An index below zero means that an account was not chosen or is not in the list of its
        // new side; the message tells the two cases apart by the values read at the start.
        if (dList->currentIndex() < 0 || cList->currentIndex() < 0) {
            ComboSetValue(cList, cZenk);
            ComboSetValue(dList, dZenk);
            ShowError(dZenk.isEmpty() || cZenk.isEmpty() ? QStringLiteral("Не выбран один или оба счета!")
                                                         : QStringLiteral("Невозможно поменять счета местами!"));
            return;
        }
    }
    // A sign belongs to the account and so moves with it; this spares another account check.
    dSign->setText(cSignWas);
    cSign->setText(dSignWas);
    SetZenkInfo(band);
}

// ---- Saving ------------------------------------------------------------------------------------------------

QColor TfmFreeTransact::PanelColor(TFreeTransactBand* band)
{
    return band->Panel()->palette().color(QPalette::Window);
}

// Opens the band before painting it, so a collapsed posting shows where the refusal comes from.
// The colour stays until the next save attempt, when GetParamsFreeTransact sets it back.
void TfmFreeTransact::ShowErrorAbr(TFreeTransactBand* band, const QString& text)
{
    band->SetExpanded(true);
    QPalette p = band->Panel()->palette();
    p.setColor(QPalette::Window, ErrorColor());
    band->Panel()->setPalette(p);
    ShowError(text);
}

// Checks one band and writes it as the text the server takes. The first failing check marks the
// band, shows its message and returns false, and posting is then left untouched.
bool TfmFreeTransact::GetParamsFreeTransact(TFreeTransactBand* band, QString& posting)
{
    // Removes the mark of an earlier refusal before the checks start, so a corrected band does not
    // stay coloured.
    QPalette p = band->Panel()->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Button));
    band->Panel()->setPalette(p);
    const QString debit = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_debit_zenk")));
    const QString credit = ComboGetValue(GetControl<QComboBox>(band, QStringLiteral("combo_box_credit_zenk")));
    auto* amountField = GetControl<TAmountField>(band, QStringLiteral("amount_edit"));
    const QString purpose = GetControl<QPlainTextEdit>(band, QStringLiteral("appointment_edit"))->toPlainText();
    if (debit.isEmpty()) {
        ShowErrorAbr(band, QStringLiteral("Необходимо заполнить поля: \"Счет\" для Дебета проводки!"));
        return false;
    }
    if (credit.isEmpty()) {
        ShowErrorAbr(band, QStringLiteral("Необходимо заполнить поля: \"Счет\" для Кредита проводки!"));
        return false;
    }
    if (debit.compare(credit, Qt::CaseInsensitive) == 0) {
        ShowErrorAbr(band, QStringLiteral("Счет кредита проводки совпадает со счетом дебета: выберите для кредита "
                                          "другой счет!"));
        return false;
    }
    if (amountField->text().isEmpty()) {
        ShowErrorAbr(band, QStringLiteral("Необходимо заполнить поля: \"Сумма\"!"));
        return false;
    }
    QString amount;
    QString amountError;
    // Read delivers the amount in the form that goes into the posting, or the reason why the typed
    // text is refused; the text is then selected, so typing replaces it.
    if (!amountField->Read(amount, amountError)) {
        ShowErrorAbr(band, amountError);
        amountField->setFocus(Qt::OtherFocusReason);
        amountField->selectAll();
        return false;
    }
    // An amount that does not parse also falls to zero here and is refused with it.
    if (Currency::parse(amount).value_or(Currency()) == Currency()) {
        // A posting of nothing moves nothing: the server would book it as done.
        ShowErrorAbr(band, QStringLiteral("Поле \"Сумма\" должно содержать сумму, отличную от нуля."));
        amountField->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (purpose.isEmpty()) {
        ShowErrorAbr(band, QStringLiteral("Необходимо заполнить поля: \"Назначение\"!"));
        return false;
    }
    // The purpose travels in code page 1251: a character it lacks would reach the server replaced.
    QByteArray bytes;
    // The edit field gives bare line feeds; they are made CR LF pairs before encoding, so the
    // bytes sent already contain them.
    const QString lines = purpose.split(u'\n').join(QStringLiteral("\r\n"));
    if (!Cp1251::fromUnicode(lines, bytes)) {
        ShowErrorAbr(band, QStringLiteral("Поле \"Назначение\" проводки ") + band->Header()->text().section(u':', 0, 0)
                               + QStringLiteral(" содержит символ, который нельзя передать: \"")
                               + FirstUnencodable(lines) + QStringLiteral("\". Замените его."));
        return false;
    }
    // The fields are split by colons and the postings by semicolons. Base64 contains neither, so a
    // purpose may hold both without breaking the format. Debit D, credit C, amount 100.00 and the
    // purpose "Test" give "D:C:100.00:VGVzdA==:1".
    posting = debit + u':' + credit + u':' + amount + u':' + QString::fromLatin1(bytes.toBase64()) + QStringLiteral(":1");
    return true;
}

// Goes through the bands in screen order, which matters because the banner says that the amount
// and comment of the transaction come from the first posting. It stops at the first refused band,
// so the operator gets one message at a time, and postings is set only when all have passed.
bool TfmFreeTransact::GetParamsFreeTransacts(QString& postings)
{
    QStringList items;
    for (TFreeTransactBand* band : FBands) {
        QString one;
        if (!GetParamsFreeTransact(band, one))
            return false;
        items.append(one);
    }
    postings = items.join(u';');
    return true;
}

void TfmFreeTransact::btnEditDateClick()
{
    const QDateTime now = QDateTime::currentDateTime();
    dtpDate->setDate(now.date());
    // Rebuilt from hours, minutes and seconds to drop the milliseconds: 14:05:09.731 becomes
    // 14:05:09.
    dtpTime->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The checks go from the dialog's own fields to the bands, and the request is sent only after all
// have passed. Each refusal returns with the dialog open and the entries kept.
void TfmFreeTransact::btnSaveClick()
{
    QDate day;
    QDateTime time;
    // A field whose text cannot be read stops the save here; one left empty passes and is caught
    // by the validity test below.
    if (!dtpDate->Take(day) || !dtpTime->Take(time))
        return;
    if (!day.isValid() || !time.isValid()) {
        ShowError(QStringLiteral("Необходимо установить \"Дату\" и \"Время\" для свободной транзакции."));
        return;
    }
    if (cbDone->currentIndex() < 0) {
        ShowError(QStringLiteral("Необходимо выбрать статус завершения!"));
        return;
    }
    // An owner's ID that is not digits is refused by its side before the postings are read.
    for (TFreeTransactBand* band : FBands)
        for (TSide side : {sdDebit, sdCredit}) {
            QString uid;
            if (!GetControl<TAmountField>(band, QStringLiteral("combo_edit_%1_user_id").arg(SideName(side)))->Take(uid))
                return;
        }
    QString postings;
    if (!GetParamsFreeTransacts(postings))
        return;
    // Each accepted band adds some text, so this is empty only if there are no bands at all.
    if (postings.isEmpty()) {
        ShowError(QStringLiteral("Необходимо заполнить поля хотя бы одной проводки."));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    // The day comes from one field and only the time of day from the other; whatever date the time
    // field carries is ignored.
    params->SetItems(QStringLiteral("date_inout"), WireDate(QDateTime(day, time.time()), TWireDateForm::DateTime));
    params->SetItems(QStringLiteral("done"), ComboGetValue(cbDone));
    params->SetItems(QStringLiteral("postings"), postings);
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Свободная транзакция"), QStringLiteral("create_free_transact"), kFin, params, 2,
                         100, res, err)) {
        // The dialog stays open after a failed request, so the operator can correct the postings
        // and save again.
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    // Closes with OK only after the server has accepted the transaction, which is what
    // EditFreeTransact reports as true.
    accept();
}

// True only if the transaction was saved. When Prepare fails, the dialog is not shown at all, and
// its own message has already told the reason.
bool EditFreeTransact(const QString& transactNum, TOperationType mode, bool allSubdealers, QWidget* parent)
{
    TfmFreeTransact dialog(parent);
    if (!dialog.Prepare(transactNum, mode, allSubdealers))
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
