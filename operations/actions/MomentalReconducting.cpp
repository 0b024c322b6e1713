/*
 * Shows the modal window of an instant payment, either a new one or a repeat of an earlier
 * transaction, and sends it to the server. EditMomentalReconducting fills the window in a fixed
 * order: the amount, then the operator's fields from a table into FFields, then the rates into
 * FRates, and for a repeat the old values. Two amount handlers keep the paid and the received sum
 * in step through FPreview. Paying gathers the fixed inputs and FFields into one parameter array,
 * stores the answer in FLast for the receipt and closes the window.
 */
#include "operations/actions/MomentalReconducting.h"

#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

using picklists::LangText;

// The check, the payment and the repeated payment all go to this script; only the command name
// differs. The status query names its own script.
const QString kFin = QStringLiteral("semtra/fin.py");

// The receipt: one page, one text block with the filled template.
const char kCheckReport[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Чек" paper="A4" orientation="portrait" margins="10 10 10 10" font="DejaVu Sans Mono" font-size="10">
  <band type="masterdata" source="frxUserDataSet" height="20">
    <text x="0" y="0" w="190" h="20" grow="1" wrap="1">[frxUserDataSet.check]</text>
  </band>
</report>
)";

QString Shown(Currency c) { return FormatAmount(c); }
// A percent keeps the decimals it has, up to the four of the fixed-point value.
QString ShownPercent(Currency c) { return FormatAmountText(c.toPlainString(), 2, 4); }

// Surrounding blanks are accepted, but an empty text is an error. On failure `value` is 0 and
// `err` quotes the text as it came; on success `err` is left alone.
bool ToInt(const QString& text, int& value, QString& err)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    if (!ok)
        err = QStringLiteral("\"%1\" не является целым числом").arg(text);
    return ok;
}

// A column the table lacks reads as an empty string, so optional columns such as "hint" may be
// missing. A missing "type_field" still stops the form, because ToInt refuses the empty text.
QString Cell(const IDataSetPtr& table, int row, const QString& field)
{
    const int col = table->GetHeader()->IndexOf(field);
    return col < 0 ? QString() : table->GetItem(row, col).toString();
}

// The choices of "type_num_val"/"type_text_val"; a value without a text of its own shows the value.
void FillChoices(QComboBox& list, const QString& values, const QString& texts, const QString& preset, QString& err,
                 bool& ok)
{
    list.clear();
    // Splitting an empty string would give one empty entry, and the list would then show a blank
    // choice; the test keeps it without items instead.
    const QStringList v = values.isEmpty() ? QStringList() : values.split(QLatin1Char('|'));
    const QStringList t = texts.isEmpty() ? QStringList() : texts.split(QLatin1Char('|'));
    for (int k = 0; k < v.size(); ++k)
        list.addItem(k < t.size() ? t[k] : v[k], v[k]);
    // A combo box selects the first item added to an empty list by itself. Resetting the index
    // makes "nothing chosen" the starting state.
    list.setCurrentIndex(-1);
    ok = true;
    // The preset is a position counted from 1, not a value. With three choices "2" selects index
    // 1, while "0" or "4" selects nothing. A preset that is no number sets `ok` to false, and that
    // stops the building of the whole form.
    if (!preset.isEmpty()) {
        int position = 0;
        ok = ToInt(preset, position, err);
        if (ok)
            list.setCurrentIndex(position >= 1 && position <= list.count() ? position - 1 : -1);
    }
}

// Tells which kinds DoInitializeComponent builds through its default branch, as a plain line edit.
// Callers cast the control to QLineEdit on the strength of this answer, so a kind given another
// widget there must be listed here as well, or the cast goes to the wrong type.
bool IsTextEditKind(int kind)
{
    switch (kind) {
    case 2: case 3: case 7: case 8: case 9: case 10: case 12: case 13: case 15: return false;
    default: return true;   // 1, 14, 16 and every other code
    }
}

// Does nothing while there is no dmApi or it has no log, so callers need no test of their own.
void Log(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

} // namespace

// Builds the fixed part of the window only: the rgbFields box stays empty until
// DoInitializeComponent, and the amounts are not linked until ReadFormValues has the rates.
TfmMomentalReconducting::TfmMomentalReconducting(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMomentalReconducting"));
    setWindowTitle(QStringLiteral("Перепроводка платежа"));

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    // Without this a plain frame shows its parent's background and the white set below would not
    // be painted.
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    lblCaption = new QLabel(header);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(lblCaption);

    rgbFields = new QGroupBox(this);
    rgbFields->setObjectName(QStringLiteral("rgbFields"));

    // Every label made here gets an object name along with its text, so it can be found by name
    // like the other controls.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    edtAmount = NewAmountField(this, "edtAmount", QStringLiteral("Сумма платежа"));
    edtAmountWithComiss = NewAmountField(this, "edtAmountWithComiss", QStringLiteral("Поступит"));
    lblCurrShop = label("lblCurrShop", QString());
    RzToolbarButton1 = new QToolButton(this);
    RzToolbarButton1->setObjectName(QStringLiteral("RzToolbarButton1"));
    RzToolbarButton1->setText(QStringLiteral("i"));
    RzToolbarButton1->setToolTip(QStringLiteral("Information"));
    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Локальная дата платежа"));
    dtpBegin->setCalendarPopup(true);
    dtpBegin->setDate(QDate::currentDate());
    edtComment = new QLineEdit(this);
    edtComment->setObjectName(QStringLiteral("edtComment"));
    auto* bottom = new QGridLayout;
    bottom->addWidget(label("lblAmount", QStringLiteral("Сумма платежа:")), 0, 0);
    bottom->addWidget(edtAmount, 0, 1);
    MarkRequired(edtAmount);
    bottom->addWidget(label("lblAmountWithComiss", QStringLiteral("Поступит:")), 1, 0);
    auto* toShop = new QHBoxLayout;
    toShop->addWidget(edtAmountWithComiss, 1);
    toShop->addWidget(lblCurrShop);
    toShop->addWidget(RzToolbarButton1);
    bottom->addLayout(toShop, 1, 1);
    bottom->addWidget(label("lblDate", QStringLiteral("Локальная дата платежа:")), 2, 0);
    bottom->addWidget(dtpBegin, 2, 1, Qt::AlignLeft);
    MarkRequired(dtpBegin);
    bottom->addWidget(label("lblComment", QStringLiteral("Комментарий к платежу:")), 3, 0);
    bottom->addWidget(edtComment, 3, 1);
    bottom->setColumnStretch(1, 1);

    btnGetStateEndOperation = new QPushButton(QStringLiteral("Получить статус последней операции"), this);
    btnGetStateEndOperation->setObjectName(QStringLiteral("btnGetStateEndOperation"));
    btnGetStateEndOperation->hide();
    lblStatus = label("lblStatus", QString());
    lblStatus->hide();

    btnPay = new QPushButton(QStringLiteral("Оплатить"), this);
    btnPay->setObjectName(QStringLiteral("btnPay"));
    // Enter pays. The buttons that switch autoDefault off do so because a focused push button in a
    // dialog would otherwise take over the default role, and Enter would press it instead.
    btnPay->setDefault(true);
    btnCheckPayment = new QPushButton(QStringLiteral("Проверить возможность платежа"), this);
    btnCheckPayment->setObjectName(QStringLiteral("btnCheckPayment"));
    btnCheckPayment->setAutoDefault(false);
    btnCheck = new QToolButton(this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    btnCheck->setText(QStringLiteral("Чек"));
    // The button has no action of its own; a click opens the menu at once.
    btnCheck->setPopupMode(QToolButton::InstantPopup);
    btnCheck->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pmCheck = new QMenu(btnCheck);
    pmCheck->setObjectName(QStringLiteral("pmCheck"));
    mCheckPrint = pmCheck->addAction(QStringLiteral("Печать чека"));
    mCheckPrint->setObjectName(QStringLiteral("mCheckPrint"));
    // A receipt has values only after a payment of this window.
    mCheckPrint->setEnabled(false);
    mCheckTemplate = pmCheck->addAction(QStringLiteral("Настройка шаблона"));
    mCheckTemplate->setObjectName(QStringLiteral("mCheckTemplate"));
    mCheckTemplate->setVisible(false);
    mCheckTemplate->setEnabled(false);
    btnCheck->setMenu(pmCheck);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGetStateEndOperation);
    buttons->addWidget(lblStatus);
    buttons->addStretch(1);
    buttons->addWidget(btnPay);
    buttons->addWidget(btnCheckPayment);
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(rgbFields, 1);
    layout->addLayout(bottom);
    layout->addLayout(buttons);

    // textChanged also comes from setText, not just from typing, so each amount handler sets off
    // the other. The flags inside the handlers end that loop; a signal for typing alone would miss
    // the opening amount set by code.
    connect(edtAmount, &QLineEdit::textChanged, this, &TfmMomentalReconducting::onAmountChanged);
    connect(edtAmountWithComiss, &QLineEdit::textChanged, this, &TfmMomentalReconducting::onAmountWithComissChanged);
    connect(RzToolbarButton1, &QToolButton::clicked, this, &TfmMomentalReconducting::RzToolbarButton1Click);
    connect(btnPay, &QPushButton::clicked, this, &TfmMomentalReconducting::btnPayClick);
    connect(btnCheckPayment, &QPushButton::clicked, this, &TfmMomentalReconducting::btnCheckPaymentClick);
    connect(mCheckPrint, &QAction::triggered, this, &TfmMomentalReconducting::mCheckPrintClick);
    connect(btnGetStateEndOperation, &QPushButton::clicked, this,
            &TfmMomentalReconducting::btnGetStateEndOperationClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, when all fixed controls exist. A failure is only reported to dmApi, so the window
    // opens even if the language file could not be applied. The operator's fields are created
    // later and keep the captions of their table.
    if (dmApi) {
        QString err;
        if (!SetFormLang(this, dmApi->LangFile, {}, err) && !err.isEmpty())
            dmApi->WriteError(err);
    }
}

// Makes one caption and one control per table row and appends them to FFields in row order. That
// order matters later: it gives each field its number in AddFieldValues and its key for the old
// values. The first bad row ends the work with false and a text in `err`; what was built by then
// belongs to rgbFields and goes with the window.
bool TfmMomentalReconducting::DoInitializeComponent(const IDataSetPtr& fields, QString& err)
{
    // No table means a form without fields of its own, which is not an error.
    const int rows = fields ? fields->GetRowCount() : 0;
    for (int i = 0; i < rows; ++i) {
        TFieldControl f;
        if (!ToInt(Cell(fields, i, QStringLiteral("type_field")), f.Kind, err))
            return false;
        // The box has no layout, so rows are placed by hand, 30 pixels apart: the first caption is
        // at 35, the third at 95. Controls sit two pixels lower than their captions.
        const int top = 35 + 30 * i;
        f.Caption = new QLabel(Cell(fields, i, QStringLiteral("rus_name")), rgbFields);
        f.Caption->setObjectName(QStringLiteral("lblField%1").arg(i + 1));
        f.Caption->setGeometry(30, top, 300, 20);
        QFont font = f.Caption->font();
        font.setPointSize(10);
        f.Caption->setFont(font);
        QPalette navy = f.Caption->palette();
        navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        f.Caption->setPalette(navy);
        // The key under which DoWriteOldParams finds the earlier value. The first field has no
        // number, so three rows give param_num, param_num2 and param_num3.
        f.HelpKeyword = i == 0 ? QStringLiteral("param_num") : QStringLiteral("param_num") + QString::number(i + 1);

        const QString preset = Cell(fields, i, QStringLiteral("ftype_default"));
        const QString values = Cell(fields, i, QStringLiteral("type_num_val"));
        const QString texts = Cell(fields, i, QStringLiteral("type_text_val"));
        bool ok = true;
        int controlTop = top + 2;
        int height = 23;
        switch (f.Kind) {
        case 2:
        case 7: {
            auto* date = new TDateField(f.Caption->text(), rgbFields);
            date->setCalendarPopup(true);
            // The first kind starts empty and may stay so.
            if (f.Kind == 2)
                date->SetOptional(true);
            else
                date->setDate(QDate::currentDate());
            f.Control = date;
            break;
        }
        case 3:
            f.Control = new QPlainTextEdit(rgbFields);
            break;
        case 8: {
            auto* list = new QComboBox(rgbFields);
            // The shown text is Russian, but the item data is what AddFieldValues sends, so the
            // data strings are part of the request and must not be translated.
            list->addItem(QStringLiteral("Мужской"), QStringLiteral("male"));
            list->addItem(QStringLiteral("Женский"), QStringLiteral("female"));
            list->setCurrentIndex(-1);
            f.Control = list;
            break;
        }
        case 9:
            f.Control = new QCheckBox(rgbFields);
            break;
        case 10: {
            auto* list = new QComboBox(rgbFields);
            FillChoices(*list, values, texts, preset, err, ok);
            f.Control = list;
            break;
        }
        case 12: {
            // This kind offers a list and a free text in the same place, with a button that swaps
            // them. The list starts visible and the edit hidden, and whichever is not hidden
            // supplies the value. The panel is only the container, so code that needs the input
            // must use f.List or f.Edit and never f.Control.
            auto* panel = new QFrame(rgbFields);
            f.List = new QComboBox(panel);
            f.List->setObjectName(QStringLiteral("cbField%1").arg(i + 1));
            f.List->setGeometry(1, 2, 205, 22);
            FillChoices(*f.List, values, texts, preset, err, ok);
            f.Edit = new QLineEdit(panel);
            f.Edit->setObjectName(QStringLiteral("edField%1").arg(i + 1));
            f.Edit->setGeometry(1, 2, 205, 22);
            f.Edit->hide();
            f.Switch = new QPushButton(QStringLiteral("/"), panel);
            f.Switch->setObjectName(QStringLiteral("btnField%1").arg(i + 1));
            f.Switch->setGeometry(206, 1, 32, 23);
            f.Switch->setAutoDefault(false);
            QFont small = f.Switch->font();
            small.setPointSize(8);
            f.Switch->setFont(small);
            // The lambda takes copies of the two pointers because `f` is local to this pass of the
            // loop. With the panel as context the connection ends together with the widgets it
            // touches.
            QComboBox* list = f.List;
            QLineEdit* edit = f.Edit;
            connect(f.Switch, &QPushButton::clicked, panel, [list, edit] {
                // isHidden gives the widget's own state. isVisible would also be false while the
                // window itself is not on the screen, and so could not tell which of the two is in
                // use.
                const bool showList = list->isHidden();
                list->setVisible(showList);
                edit->setVisible(!showList);
            });
            f.Control = panel;
            // The panel starts two pixels higher than other controls because its list and edit lie
            // two pixels inside it; the inputs of all rows then line up.
            controlTop = top;
            height = 24;
            break;
        }
        case 13: {
            auto* edit = new QLineEdit(rgbFields);
            edit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
            f.Control = edit;
            break;
        }
        case 15: {
            auto* combo = new QComboBox(rgbFields);
            combo->setEditable(true);
            f.Control = combo;
            break;
        }
        // Any code not named above becomes a plain line edit, so an unknown kind is still shown
        // and sent as text.
        default:
            f.Control = new QLineEdit(rgbFields);
            break;
        }
        // Only FillChoices can clear `ok`, and it has put the reason into `err` by then.
        if (!ok)
            return false;
        f.Control->setObjectName(f.Control->objectName().isEmpty() ? QStringLiteral("edtField%1").arg(i + 1)
                                                                   : f.Control->objectName());
        f.Control->setToolTip(Cell(fields, i, QStringLiteral("hint")));
        f.Control->setGeometry(249, controlTop, 239, height);
        // The star is more than decoration: RequiredFieldsGiven finds required fields by it. It is
        // added after the controls are made, so a date field has already received the caption
        // without the star.
        if (Cell(fields, i, QStringLiteral("obligatory")) == QLatin1String("1")) {
            f.Caption->setText(f.Caption->text() + QLatin1Char('*'));
            f.Control->setProperty("tag", 1);
        }
        // The lower edge of the lowest control sets the height of the box and the window. Three
        // plain rows end at 95 + 2 + 23 = 120, which asks for 130 in the box and 395 for the
        // window.
        FMaxBottom = std::max(FMaxBottom, controlTop + height);
        FFields.push_back(f);
    }
    rgbFields->setMinimumHeight(FMaxBottom + 10);
    resize(std::max(width(), 540), FMaxBottom + 275);
    return true;
}

// Takes the currency text and the rates, then switches on the link between the two amounts. A null
// array reads as if every value were missing. On a value that is no number it returns false before
// the link is on, so amounts are never counted with half-read rates.
bool TfmMomentalReconducting::ReadFormValues(const IHybridArrayPtr& values, QString& err)
{
    auto text = [&values](const char* name) {
        return values ? values->GetItems(QLatin1String(name)).toString() : QString();
    };
    lblCurrShop->setText(text("shop_curr_text"));
    // Only an exact "0" lets the dealer commission be counted. A missing value leaves the flag
    // true, and that commission is then 0.
    FRates.ExtProfile = text("ext_profile") != QLatin1String("0");
    const std::pair<const char*, Currency*> amounts[] = {
        {"ext_persent", &FRates.ExtPersent}, {"ext_minlimit", &FRates.ExtMinLimit},
        {"ext_maxlimit", &FRates.ExtMaxLimit}, {"rate", &FRates.Rate},
        {"sys_persent", &FRates.SysPersent}, {"sys_minlimit", &FRates.SysMinLimit},
        {"how_persent", &FRates.HowPersent}};
    for (const auto& [name, target] : amounts) {
        const QString value = text(name);
        // A value the form does not carry counts as 0; one that is there must be a number.
        if (value.trimmed().isEmpty()) {
            *target = Currency();
            continue;
        }
        const std::optional<Currency> parsed = Currency::parse(value);
        if (!parsed) {
            err = QStringLiteral("\"%1\" не является числом (%2)").arg(value, QLatin1String(name));
            return false;
        }
        *target = *parsed;
    }
    // The same number serves the preview here and goes to the server in PaymentParams, so both
    // work in one mode. Without a configuration it is -1.
    FRates.NumPoint = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Place->NumPoint() : -1;
    // Until this point the amount handlers return at once, which is why the opening amount can be
    // set before the rates are known. It has to stay after the loop that fills FRates.
    FLinked = true;
    // An amount given before the rates came is counted now, so that its commissions show from the start.
    onAmountChanged();
    return true;
}

// Puts the values of the earlier payment into the new fields. The match is by position through
// HelpKeyword, not by caption or kind. Lists of kinds 8 and 10 and plain edits are filled; dates,
// memos, check boxes and the other kinds keep their state.
void TfmMomentalReconducting::DoWriteOldParams()
{
    Log(QStringLiteral("DoWriteOldParams"));
    int n = 0;
    for (const TFieldControl& f : FFields) {
        // Each field takes two numbers in the log, one for the caption and one for the control:
        // the first field is 0 and 1, the second 2 and 3.
        Log(QStringLiteral("Component_") + QString::number(n++));   // the caption
        const QString component = QStringLiteral("Component_") + QString::number(n++);
        Log(component);
        const QString v = FOldParams ? FOldParams->GetItems(f.HelpKeyword).toString() : QString();
        if (f.Kind == 8 || f.Kind == 10) {
            Log(component + QStringLiteral(" TRzComboBox"));
            auto* list = static_cast<QComboBox*>(f.Control);
            // The old value may be the code that was sent or the text that was shown, so the code
            // is tried first and the text second. If neither is found the index is -1, which also
            // drops a preset made by FillChoices.
            int index = list->findData(v.trimmed());
            if (index < 0)
                index = list->findText(v);
            list->setCurrentIndex(index);
        } else if (IsTextEditKind(f.Kind)) {
            Log(component + QStringLiteral(" TsEdit.HelpKeyword:") + f.HelpKeyword);
            Log(QStringLiteral("TsEdit.Text: ") + v);
            static_cast<QLineEdit*>(f.Control)->setText(v);
        }
    }
}

// Adds the form's own fields under the keys "1", "2" and so on, by their place in FFields. For
// kinds 1, 2 and 10 in that order the keys "1" and "3" are written: the date is left out, but the
// list keeps its number.
void TfmMomentalReconducting::AddFieldValues(const IHybridArrayPtr& params) const
{
    int n = 0;
    for (const TFieldControl& f : FFields) {
        const QString name = QString::number(++n);
        if (f.Kind == 8 || f.Kind == 10) {
            // With nothing selected the current data is an invalid variant, which turns into an
            // empty string, so the key is still sent.
            params->SetItems(name, static_cast<QComboBox*>(f.Control)->currentData().toString());
        } else if (f.Kind == 15) {
            params->SetItems(name, static_cast<QComboBox*>(f.Control)->currentText());
        } else if (f.Kind == 12) {
            // The companion key with "_type" says where the value came from: "0" for the list, "1"
            // for the typed text. It must be decided by the same test as the value, hence the
            // single variable.
            const bool listShown = !f.List->isHidden();
            params->SetItems(name, listShown ? f.List->currentData().toString() : f.Edit->text());
            params->SetItems(name + QStringLiteral("_type"), listShown ? QStringLiteral("0") : QStringLiteral("1"));
        } else if (IsTextEditKind(f.Kind)) {
            params->SetItems(name, static_cast<QLineEdit*>(f.Control)->text());
        }
        // dates, memos, check boxes and edits with a button only take their place in the numbering
    }
}

void TfmMomentalReconducting::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system also sends show events, for example on restoring a minimized window. Those
    // must not reset a date the user has chosen or forget the last payment.
    if (event->spontaneous())
        return;
    dtpBegin->setDate(QDate::currentDate());
    FLast = TLastPayment();
    FHasLast = false;
}

// Counts what the operator receives from the payment amount. An empty text changes nothing. A text
// that is no amount, or one that cannot be counted, clears the other field, while FPreview keeps
// the last successful result.
void TfmMomentalReconducting::onAmountChanged()
{
    if (!FLinked || amount_change)
        return;
    if (edtAmount->text().isEmpty())
        return;
    const QString wire = edtAmount->Wire();
    const std::optional<Currency> x = wire.isEmpty() ? std::nullopt : Currency::parse(wire);
    const std::optional<TMomentalPreview> p = x ? CountWithComiss(FRates, *x) : std::nullopt;
    if (p)
        FPreview = *p;
    // Raised only around setText. Otherwise onAmountWithComissChanged would count back from the
    // shown value and overwrite the amount while it is being typed.
    with_comiss_change = true;
    edtAmountWithComiss->setText(p ? Shown(p->SumToShop) : QString());
    with_comiss_change = false;
}

// The way back, from the received amount to the payment amount, with the same treatment of empty
// and uncountable text as onAmountChanged.
void TfmMomentalReconducting::onAmountWithComissChanged()
{
    if (!FLinked || with_comiss_change)
        return;
    if (edtAmountWithComiss->text().isEmpty())
        return;
    const QString wire = edtAmountWithComiss->Wire();
    const std::optional<Currency> y = wire.isEmpty() ? std::nullopt : Currency::parse(wire);
    const std::optional<TMomentalPreview> p = y ? CountAmount(FRates, *y) : std::nullopt;
    if (p)
        FPreview = *p;
    amount_change = true;
    // The field gets SumPayment, not SumFromPayer: edtAmount holds what the payment is for, and
    // this is what goes out as "sum". What the payer hands over is seen only in the commission
    // details.
    edtAmount->setText(p ? Shown(p->SumPayment) : QString());
    amount_change = false;
}

// Shows the parts of the last successful count held in FPreview, together with the rates it was
// made with; nothing is counted anew here.
void TfmMomentalReconducting::RzToolbarButton1Click()
{
    IResultCMDPtr forms;
    QString err;
    if (!TLocalData::ReadDirect(TLocalData::PayformFile(), forms, err)) {
        ShowError(err);
        return;
    }
    const QString curr = lblCurrShop->text();
    const TMomentalPreview& p = FPreview;
    auto* info = new TfmDlgShowInfo(this);
    info->lblInfo->setText(LangText(QStringLiteral("info_about_comiss")));
    const QString rur = QStringLiteral(" Rur");
    const QStringList lines = {
        LangText(QStringLiteral("payment_amount")) + QStringLiteral(": ") + Shown(p.SumPayment) + rur,
        LangText(QStringLiteral("payment_transfer")) + QStringLiteral(": ") + Shown(p.SumFromPayer) + rur,
        QString(),
        LangText(QStringLiteral("dealer_comiss")) + QStringLiteral(": ") + Shown(p.ExtComiss) + rur + QStringLiteral(" (")
            + ShownPercent(FRates.ExtPersent) + QStringLiteral("%, ") + LangText(QStringLiteral("not_mean"))
            + Shown(FRates.ExtMinLimit) + rur + QLatin1Char(')'),
        LangText(QStringLiteral("system_comiss")) + QStringLiteral(": ") + Shown(p.SysComiss) + QLatin1Char(' ') + curr
            + QStringLiteral(" (") + ShownPercent(FRates.SysPersent) + QStringLiteral("%, ")
            + LangText(QStringLiteral("not_mean")) + Shown(FRates.SysMinLimit) + rur + QLatin1Char(')'),
        LangText(QStringLiteral("how_comiss")) + QStringLiteral(": ") + Shown(p.HowComiss) + QLatin1Char(' ') + curr
            + QStringLiteral(" (") + ShownPercent(FRates.HowPersent) + QStringLiteral("%)"),
        QString(),
        LangText(QStringLiteral("income_amount")) + QStringLiteral(": ") + Shown(p.SumToShop) + rur,
    };
    info->mInfo->setPlainText(lines.join(QLatin1Char('\n')));
    ExecModal(*info);
}

// Two separate tests: the field must be filled, and then Take must accept its content. The text it
// hands out is dropped, because the requests read the field again through Wire.
bool TfmMomentalReconducting::AmountGiven()
{
    if (!RequireFilled(edtAmount, RequiredCaption(edtAmount)))
        return false;
    QString wire;
    return edtAmount->Take(wire);
}

// Stops at the first required field left empty. Kinds 2, 3, 7, 9 and 13 leave `input` null and are
// passed over, the same kinds that AddFieldValues does not send.
bool TfmMomentalReconducting::RequiredFieldsGiven()
{
    // The form marks its required fields with a "*" at the end of their captions.
    for (const TFieldControl& f : FFields) {
        QString caption = f.Caption ? f.Caption->text().trimmed() : QString();
        if (!caption.endsWith(QLatin1Char('*')))
            continue;
        // The star is cut off so that the message names the field by its bare caption.
        caption.chop(1);
        QWidget* input = nullptr;
        if (f.Kind == 12)
            input = f.List->isHidden() ? static_cast<QWidget*>(f.Edit) : f.List;
        else if (f.Kind == 8 || f.Kind == 10 || f.Kind == 15 || IsTextEditKind(f.Kind))
            input = f.Control;
        if (input && !RequireFilled(input, caption.trimmed()))
            return false;
    }
    return true;
}

// Gathers the request for both a new and a repeated payment. It reads the controls as they are, so
// btnPayClick runs its checks first.
IHybridArrayPtr TfmMomentalReconducting::PaymentParams() const
{
    IHybridArrayPtr params = CreateHybridArray();
    const bool withConfig = dmApi && dmApi->ConfigKRV;
    params->SetItems(QStringLiteral("payform"), FNewFormId);
    params->SetItems(QStringLiteral("sum"), edtAmount->Wire());
    // The day comes from the field and the time from the clock at the moment of sending, so two
    // calls give different values.
    params->SetItems(QStringLiteral("date_pay"),
                     WireDate(QDateTime(dtpBegin->date(), QTime::currentTime()), TWireDateForm::DateTime));
    params->SetItems(QStringLiteral("auto_rate"),
                     QString::number(withConfig ? dmApi->ConfigKRV->Main->AutoRate() : 0));
    params->SetItems(QStringLiteral("num_point"), QString::number(FRates.NumPoint));
    params->SetItems(QStringLiteral("comment"), edtComment->text());
    // Only a repeat names the transaction it replaces; the number goes out under both keys.
    if (FRePay) {
        params->SetItems(QStringLiteral("transact_old"), FTransact_old);
        params->SetItems(QStringLiteral("2410"), FTransact_old);
    }
    AddFieldValues(params);
    return params;
}

// Asks the server whether the payment could pass and shows its answer. Unlike btnPayClick it does
// not insist on the required fields, and it leaves FLast alone, so no receipt can come from a
// check.
void TfmMomentalReconducting::btnCheckPaymentClick()
{
    if (!AmountGiven() || !dtpBegin->Take())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("form"), FTransact_old);
    params->SetItems(QStringLiteral("amount"), edtAmount->Wire());
    params->SetItems(QStringLiteral("date_pay"), WireDate(dtpBegin->date()));
    AddFieldValues(params);
    IResultCMDPtr res;
    QString err;
    if (picklists::Send(QStringLiteral("Проверка возможности прохождения платежа"), QStringLiteral("check_momental"),
                        kFin, params, 1, 0, res, err))
        ShowInfo(res->GetResult_text());
    else
        ShowError(err);
}

// Checks the input, sends the payment, keeps the answer for the receipt and closes the window. The
// checks run from left to right and stop at the first refusal.
void TfmMomentalReconducting::btnPayClick()
{
    if (!AmountGiven() || !dtpBegin->Take() || !RequiredFieldsGiven())
        return;
    // Kept in a variable because the receipt later takes its date from the very array that was
    // sent.
    const IHybridArrayPtr params = PaymentParams();
    IResultCMDPtr res;
    QString err;
    const bool sent = FRePay ? picklists::Send(QStringLiteral("Перепроведение операции моментальной оплатой"),
                                               QStringLiteral("repay_momental"), kFin, params, 1, 0, res, err)
                             : picklists::Send(QStringLiteral("Моментальная оплата"), QStringLiteral("pay_momental"),
                                               kFin, params, 1, 0, res, err);
    // After a refusal the window stays open with all entries, so the user can correct them and try
    // again; FLast is not touched.
    if (!sent) {
        ShowError(err);
        return;
    }
    // Amounts and percents of the receipt come from the server's answer and not from FPreview,
    // which is only a local estimate. The operator's caption and the currency are taken from the
    // window.
    FLast.Transact = QString::number(res->GetTransact());
    FLast.ExtTransact = QString::number(res->GetExt_transact());
    // The receipt shows its amounts, percents and date in the program's form.
    FLast.SummPay = FormatAmountText(res->GetAnswerValue(QStringLiteral("summ_pay")));
    FLast.SummEnd = FormatAmountText(res->GetAnswerValue(QStringLiteral("itogo")));
    FLast.Comiss = FormatAmountText(res->GetAnswerValue(QStringLiteral("dealer_comiss")));
    FLast.Persent = FormatAmountText(res->GetAnswerValue(QStringLiteral("dealer_persent")), 2, 4);
    FLast.SysComiss = FormatAmountText(res->GetAnswerValue(QStringLiteral("sys_comiss")));
    FLast.SysPersent = FormatAmountText(res->GetAnswerValue(QStringLiteral("sys_persent")), 2, 4);
    FLast.Oper = lblCaption->text();
    FLast.Params.clear();
    // Read back from the request, so the receipt carries the moment that was sent; a fresh look at
    // the clock would differ.
    FLast.Date = FormatDateText(params->GetItems(QStringLiteral("date_pay")).toString());
    FLast.Curr = lblCurrShop->text();
    FHasLast = true;
    mCheckPrint->setEnabled(true);
    ShowInfo(res->GetResult_text());
    // The window closes with the payment, so its receipt is offered now, with the payment's values.
    if (ShowConfirm(QStringLiteral("Платеж проведен. Распечатать чек?")) == 1)
        PrintCheck();
    // Reached whether the receipt was printed, declined or failed, since the payment itself is
    // done. This is what makes EditMomentalReconducting return true.
    accept();
}

// showEvent clears the flag, so a window shown again has nothing to print until its next payment.
void TfmMomentalReconducting::mCheckPrintClick()
{
    if (FHasLast)
        PrintCheck();
}

// Fills the template of the current language from FLast and shows the text through a report with a
// single block. Errors are reported here and not returned, so the caller goes on in either case.
void TfmMomentalReconducting::PrintCheck()
{
    const QString lang = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->Lang() : TMainOpt::DefaultLang;
    const QString file = CheckTemplateFile(dmApi ? dmApi->PathSettings : QString(), lang);
    // An exception from the template or the report must not leave this method: the payment has
    // already gone through, and btnPayClick still has to close the window with accept.
    try {
        QString text, err;
        if (!FillCheck(file, FLast, text, err)) {
            ShowError(err);
            return;
        }
        TReport report;
        if (!report.LoadFromXml(QByteArray(kCheckReport), QString(), err)) {
            ShowMessage(err, TMsgDlgType::mtError);
            return;
        }
        // The source name and the "check" key must match the band source and the placeholder in
        // kCheckReport, otherwise the block would not find its text.
        report.AddDataSource(TReportDataSource::FromValues(QStringLiteral("frxUserDataSet"),
                                                           {{QStringLiteral("check"), text}}));
        // A display function set in dmApi->Print takes precedence; without one the report opens
        // its own preview over this window.
        const bool shown = dmApi && dmApi->Print && dmApi->Print->ShowReport ? dmApi->Print->ShowReport(report, err)
                                                                              : report.ShowPreview(this, err);
        if (!shown)
            ShowMessage(err, TMsgDlgType::mtError);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), TMsgDlgType::mtError);
    }
}

void TfmMomentalReconducting::btnGetStateEndOperationClick()
{
    if (!FHasLast) {
        lblStatus->setText(LangText(QStringLiteral("not_payment_before")));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_num"), FLast.Transact);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The order of the three tests matters: the table is read only after a successful request, and
    // its rows are counted only when there is a table. An empty `err` afterwards means an answer
    // without rows, which gets a text of its own.
    if (!picklists::Send(QStringLiteral("Получение статуса и результата транзакции"),
                         QStringLiteral("get_result_finoperation"), QStringLiteral("semtra/statistics.py"), params, 1, 0,
                         res, err)
        || !(table = picklists::AnswerTable(res, QString(), err)) || table->GetRowCount() == 0) {
        ShowError(err.isEmpty() ? LangText(QStringLiteral("message654")) + QStringLiteral("0") : err);
        return;
    }
    const QString result = Cell(table, 0, QStringLiteral("result"));
    lblStatus->setText(Cell(table, 0, QStringLiteral("status_text")) + QStringLiteral(" / ")
                       + Cell(table, 0, QStringLiteral("result_text")));
    QPalette palette = lblStatus->palette();
    // The colour depends on the code alone: "1" is black, "0" dark green, and anything else red,
    // including a missing column.
    palette.setColor(QPalette::WindowText, result == QLatin1String("1")   ? QColor(Qt::black)
                                           : result == QLatin1String("0") ? QColor(Qt::darkGreen)
                                                                          : QColor(Qt::red));
    lblStatus->setPalette(palette);
}

// Prepares the window, runs it and returns true only after a payment went through. Cancelling and
// a failure to build the form both give false, the latter after an error message.
bool EditMomentalReconducting(const QString& operName, const QString& newFormId, const IDataSetPtr& fields,
                              const IHybridArrayPtr& formValues, const QString& transactOld, const QString& amount,
                              const QString& idPay, const IHybridArrayPtr& oldParams, bool rePay,
                              const QString& oldFormCode, const QString& zenkPay, QWidget* parent)
{
    TfmMomentalReconducting w(parent);
    w.FRePay = rePay;
    w.FTransact_old = transactOld;
    w.FNewFormId = newFormId;
    w.FIdPay = idPay;
    w.FOldParams = oldParams;
    if (rePay) {
        w.FOldFormId = oldFormCode;
        w.FZenkPay = zenkPay;
    }
    // Set before the rates are read; ReadFormValues then counts it once, at its end.
    w.edtAmount->SetWireText(amount);
    // A repeat keeps the amount of the original payment, so both fields are closed to the user.
    // Setting text from code still works on a disabled field, so the received sum is shown all the
    // same.
    w.edtAmount->setEnabled(!rePay);
    w.edtAmountWithComiss->setEnabled(!rePay);
    w.lblCaption->setText(QStringLiteral("Перепроводка платежа для оператора: ") + QStringLiteral("\n\r") + operName);
    QString err;
    // Fields come before the old values, since DoWriteOldParams walks through FFields. The && also
    // keeps a second error from replacing the first.
    if (!w.DoInitializeComponent(fields, err) || !w.ReadFormValues(formValues, err)) {
        ShowError(err);
        return false;
    }
    if (rePay) {
        // With the same form the positions of the fields agree and the old values are copied
        // without a question; the codes are compared without regard to case. Between different
        // forms the third value may land in a field of another meaning, so the user decides. Any
        // answer but Yes still opens the window, just without the copied values.
        if (newFormId.compare(oldFormCode, Qt::CaseInsensitive) == 0) {
            if (!oldParams || oldParams->GetCount() == 0)
                Log(QStringLiteral("Old param not found"));
            else
                w.DoWriteOldParams();
        } else if (ui::messages().ask(ui::MessageKind::Information, QStringLiteral("Информация"),
                                      QStringLiteral("Платежные формы отличаются, значения в новую форму будут "
                                                     "скопированы по умолчанию. Продолжить?"),
                                      &w)
                   == ui::Answer::Yes) {
            w.DoWriteOldParams();
        }
    }
    return ExecModal(w) == QDialog::Accepted;
}
