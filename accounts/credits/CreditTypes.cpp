/*
 * Edits one credit type in a form and lists the types with their add, edit and delete commands.
 * The list is described by options handed to its base class, with EditTypesCredit as the editing
 * callback. That function builds the form, lets Prepare fill the dictionaries and, in edit mode,
 * the stored values, and then runs the dialog. Saving checks the fields in turn, settles the
 * template text and sends everything as one command. The currency answer kept by Prepare is read
 * again at each currency change to find the number of decimals.
 */
#include "accounts/credits/CreditTypes.h"

#include "accounts/deposits/TypeCombos.h"
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/DocumentFile.h"
#include "shell/dialogs/FileTypes.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include <exception>

// Serves as a marker as well as a display text: btnSaveClick compares the template field with it
// to tell a template already held in FTemplate from a file path.
const QString kTemplateLoaded = QStringLiteral("Шаблон загружен");

namespace {

const QString kBorrowTypesScript = QStringLiteral("semtra/borrow.py");
// The same command name as FCMD; here it selects the keyword lists for the combo boxes, while FCMD
// is used for the template's file types and for saving.
const QString kCmd = QStringLiteral("setparams_borrow_type");
const QString kCurrIn = QStringLiteral("(в валюте счета кредита)");
// 7829367 = $00777777
const QColor kLoadedColor(0x77, 0x77, 0x77);

// Turns a thrown exception into false with its text in err, so Prepare handles both kinds of
// failure in one place.
bool FillKeywords(QComboBox* combo, const QString& param, QString& err)
{
    try {
        return TLocalData::LoadToComboBox(combo, kCmd, false, err, param);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace

// The part after the semicolon is the form for negative amounts, in brackets. A precision of 3
// gives "###,##0.000;(###,##0.000)". Above 6 the thousands grouping is dropped, so 8 gives
// "0.00000000;(0.00000000)".
QString CreditTypeAmountFormat(int precision)
{
    if (precision < 0)
        return QStringLiteral("###,##0.00;(###,##0.00)");
    const QString zeros(precision, u'0');
    if (precision <= 6)
        return QStringLiteral("###,##0.") + zeros + QStringLiteral(";(###,##0.") + zeros + u')';
    return QStringLiteral("0.") + zeros + QStringLiteral(";(0.") + zeros + u')';
}

// ---- One type -------------------------------------------------------------------------------------------

TFmCreditTypes::TFmCreditTypes(const QString& code, const QString& editable, TOperationType mode, QWidget* parent)
    : TEditorDialog(mode, parent)
    , FCode(code)
    , FEditable(editable)
{
    setObjectName(QStringLiteral("FmCreditTypes"));
    setWindowTitle(QStringLiteral("Создание / редактирование типа кредита"));
    auto* info = CreateHeaderBand(QStringLiteral("Снятие активности с типа кредита не прекращает действие текущих "
                                                 "договоров. "),
                                  this, QStringLiteral("lblInfo"));
    info->setWordWrap(true);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtName = Named(new QLineEdit(this), "edtName");
    edtName->setMinimumWidth(300);
    form->addRow(QStringLiteral("Название типа кредита:"), edtName);
    MarkRequired(edtName);
    cbCurrType = Named(new QComboBox(this), "cbCurrType");
    form->addRow(QStringLiteral("Валюта:"), cbCurrType);
    MarkRequired(cbCurrType);

    // The field and label pointers are taken by reference, so each call fills the class members
    // themselves. The caption also goes to the field, where btnSaveClick reads it back for the
    // message about a minimum above its maximum.
    auto amountRow = [this, form](const char* name, const char* labelName, const QString& caption, TAmountField*& edit,
                                  QLabel*& label) {
        edit = NewAmountField(this, name, caption);
        label = Named(new QLabel(kCurrIn, this), labelName);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(label);
        form->addRow(caption + u':', row);
        MarkRequired(edit);
    };
    amountRow("edtAmountMin", "lblCurrMin", QStringLiteral("Минимальная сумма кредита"), edtAmountMin, lblCurrMin);
    amountRow("edtAmountMax", "lblCurrMax", QStringLiteral("Максимальная сумма"), edtAmountMax, lblCurrMax);

    edtPeriodMin = NewAmountField(this, "edtPeriodMin", QStringLiteral("Минимальный период"), TAmountField::TKind::Whole);
    edtPeriodMin->SetRange(Decimal(), Decimal::fromInt(1000000));
    form->addRow(QStringLiteral("Минимальный период:"), edtPeriodMin);
    MarkRequired(edtPeriodMin);
    edtPeriodMax = NewAmountField(this, "edtPeriodMax", QStringLiteral("Максимальный период"), TAmountField::TKind::Whole);
    edtPeriodMax->SetRange(Decimal(), Decimal::fromInt(1000000));
    lblTypeMaxPeriod = Named(new QLabel(this), "lblTypeMaxPeriod");
    auto* maxPeriod = new QHBoxLayout;
    maxPeriod->addWidget(edtPeriodMax, 1);
    maxPeriod->addWidget(lblTypeMaxPeriod);
    form->addRow(QStringLiteral("Максимальный период:"), maxPeriod);
    MarkRequired(edtPeriodMax);
    cbPeriodType = Named(new QComboBox(this), "cbPeriodType");
    form->addRow(QStringLiteral("Тип периода:"), cbPeriodType);
    MarkRequired(cbPeriodType);

    // Rates keep up to four decimals ("0,0125" % a day).
    auto withNote = [this, form](const char* name, const QString& caption, const QString& note) {
        auto* edit = NewAmountField(this, name, caption);
        edit->SetDecimals(4);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(new QLabel(note, this));
        form->addRow(caption + u':', row);
        MarkRequired(edit);
        return edit;
    };
    edtPersent = withNote("edtPersent", QStringLiteral("Проценты по кредиту"), QStringLiteral("% годовых"));
    edtPenalty = withNote("edtPenalty", QStringLiteral("Пени"), QStringLiteral("% за каждый день просрочки"));
    cbPayType = Named(new QComboBox(this), "cbPayType");
    form->addRow(QStringLiteral("Тип платежей:"), cbPayType);
    MarkRequired(cbPayType);
    cbPeriodPay = Named(new QComboBox(this), "cbPeriodPay");
    form->addRow(QStringLiteral("Периодичность платежей:"), cbPeriodPay);
    MarkRequired(cbPeriodPay);

    edtTemplate = Named(new QLineEdit(this), "edtTemplate");
    // The path comes from the file dialog and the marker text from LoadType; typing is shut out so
    // that the field holds one of these or nothing.
    edtTemplate->setReadOnly(true);
    btnTemplate = Named(new QToolButton(this), "btnTemplate");
    btnTemplate->setText(QStringLiteral("..."));
    btnExample = Named(new QPushButton(QStringLiteral("Пример файла"), this), "btnExample");
    btnExample->setAutoDefault(false);
    auto* tmpl = new QHBoxLayout;
    tmpl->addWidget(edtTemplate, 1);
    tmpl->addWidget(btnTemplate);
    tmpl->addWidget(btnExample);
    form->addRow(QStringLiteral("Шаблон договора:"), tmpl);
    MarkRequired(edtTemplate);
    chkIsActiveType = Named(new QCheckBox(QStringLiteral("(разрешено создание кредитов этого типа)"), this),
                            "chkIsActiveType");
    form->addRow(QStringLiteral("Тип кредита активен:"), chkIsActiveType);

    btnSave = LayOutWithSave(form, info);

    // The terms of a type already in use stay as they are.
    const bool terms = FEditable == QLatin1String("1");
    for (QWidget* w : std::initializer_list<QWidget*>{cbPeriodType, edtPersent, cbPayType, cbPeriodPay, edtPenalty,
                                                      cbCurrType})
        w->setEnabled(terms);

    // The handlers are connected before Prepare fills the combo boxes, which is why Prepare and
    // LoadType block signals where a handler must not run early.
    connect(cbCurrType, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { cbCurrTypeChange(); }); });
    connect(cbPeriodType, &QComboBox::currentIndexChanged, this, [this] { cbPeriodTypeChange(); });
    connect(btnTemplate, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnTemplateClick(); }); });
    connect(btnExample, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExampleClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Loads the dictionaries first, because LoadType selects combo box entries by code and needs the
// lists to be there. In any mode other than edit the form is emptied instead. A false result means
// the dialog must not be shown.
bool TFmCreditTypes::Prepare()
{
    QString err;
    {
        // Filling the combo box changes its current index; without the blocker cbCurrTypeChange
        // could run while FResCurr is still being loaded.
        const QSignalBlocker blocker(cbCurrType);
        if (!TLocalData::LoadCurr(cbCurrType, FResCurr, QString(), false))
            return false;
    }
    if (!FillKeywords(cbPeriodType, QStringLiteral("period_type"), err)
        || !FillKeywords(cbPayType, QStringLiteral("pay_type"), err)
        || !FillKeywords(cbPeriodPay, QStringLiteral("period_pay"), err)) {
        ShowError(err);
        return false;
    }
    // Filling the lists may have left an entry selected, so the combo boxes are set to -1 and the
    // user has to choose.
    if (OperationType() != otEdit) {
        for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtName, edtPeriodMin, edtPeriodMax, edtPersent})
            e->clear();
        ShowTemplate(QString(), false);
        for (QComboBox* c : {cbPeriodType, cbPayType, cbPeriodPay, cbCurrType}) {
            const QSignalBlocker blocker(c);
            c->setCurrentIndex(-1);
        }
        // The handler that keeps this label in step was blocked just above, and filling the period
        // types may already have put a text here.
        lblTypeMaxPeriod->clear();
        chkIsActiveType->setChecked(false);
    } else {
        // ok stays false unless LoadType runs to its end and returns true, so an action cut short
        // also counts as a failure.
        bool ok = false;
        GuardedAction([this, &ok] { ok = LoadType(); });
        if (!ok)
            return false;
    }
    try {
        FTemplateFilter = SessionFilesInfo().Filter(FCMD, QStringLiteral("template"));
    } catch (const std::exception&) {
        // Without the server's file types any file may be chosen.
        FTemplateFilter.clear();
    }
    return true;
}

// Asks the server for the type numbered FCode and spreads the answer over the form. FCode goes out
// as "type" here but as "num" when saving. Nothing on the form is touched before the request has
// succeeded.
bool TFmCreditTypes::LoadType()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("type"), FCode);
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение параметров типа кредита"), QStringLiteral("getparams_borrow_type"),
                         kBorrowTypesScript, params, 1, 0, res, err)) {
        ShowError(err);
        return false;
    }
    // Reads one value by column name from the answer's params_borrow_type table; it holds res by
    // reference and is used after Send has filled it.
    auto v = [&res](const char* key) {
        return res->GetTableValue(QLatin1String(key), QStringLiteral("params_borrow_type"));
    };
    const QString name = v("name");
    edtName->setText(name);
    // Numbers arrive in the server's notation, so they go in through SetWireText, the counterpart
    // of the Wire() calls in btnSaveClick.
    edtAmountMax->SetWireText(v("amount_max"));
    edtAmountMin->SetWireText(v("amount_min"));
    edtPeriodMin->SetWireText(v("period_min"));
    edtPeriodMax->SetWireText(v("period_max"));
    edtPenalty->SetWireText(v("penalty"));
    edtPersent->SetWireText(v("percent"));
    {
        // The currency handler is held back here and called once below, after the combo boxes have
        // their values.
        const QSignalBlocker blocker(cbCurrType);
        ComboSetValue(cbPeriodType, v("period_type"));
        ComboSetValue(cbPayType, v("pay_type"));
        ComboSetValue(cbPeriodPay, v("period_pay"));
        ComboSetValue(cbCurrType, v("curr"));
    }
    chkIsActiveType->setChecked(v("active") == QLatin1String("1"));
    FTemplate = v("template");
    // Called directly because currentIndexChanged is not sent when the stored value is already the
    // selected one. A second run does no harm, as the handler just copies a text.
    cbPeriodTypeChange();
    cbCurrTypeChange();
    // The field shows the marker, not the template's content. With an empty template the field
    // stays blank, and saving will then ask for a file.
    if (!FTemplate.isEmpty())
        ShowTemplate(kTemplateLoaded, true);
    return true;
}

// Grey marks a template the server already holds, black a chosen path. The colour is for the eye
// alone: btnSaveClick decides by the text.
void TFmCreditTypes::ShowTemplate(const QString& text, bool loaded)
{
    edtTemplate->setText(text);
    QPalette p = edtTemplate->palette();
    p.setColor(QPalette::Text, loaded ? kLoadedColor : QColor(Qt::black));
    edtTemplate->setPalette(p);
}

// Puts the currency's name beside both amount limits and looks up its number of decimals in the
// currency list that Prepare keeps in FResCurr. The precision stays -1, which means the
// two-decimal default, when no currency is chosen, its row or a needed column is absent, or the
// value is not a number of zero or more.
void TFmCreditTypes::cbCurrTypeChange()
{
    const QString text = cbCurrType->currentText();
    // With nothing selected the label falls back to the general note, the same text it was created
    // with.
    lblCurrMin->setText(text.isEmpty() ? kCurrIn : text);
    lblCurrMax->setText(text.isEmpty() ? kCurrIn : text);
    int precision = -1;
    const QString code = ComboGetValue(cbCurrType);
    IDataSetPtr table;
    QString err;
    if (FResCurr && !code.isEmpty() && listload::FirstTable(FResCurr, table, err)) {
        const int cCode = listload::Column(table, QStringLiteral("code"));
        const int cPrecision = listload::Column(table, QStringLiteral("precision"));
        // The column checks sit in the loop condition, so a list without the code or precision
        // column is simply not searched.
        for (int r = 0; cCode >= 0 && cPrecision >= 0 && r < table->GetRowCount(); ++r) {
            if (listload::Cell(table, r, cCode) != code)
                continue;
            bool ok = false;
            const int p = listload::Cell(table, r, cPrecision).trimmed().toInt(&ok);
            if (ok && p >= 0)
                precision = p;
            // The first row with the code settles the matter, even if its precision cannot be
            // read.
            break;
        }
    }
    FAmountFormat = CreditTypeAmountFormat(precision);
    edtAmountMin->update();
    edtAmountMax->update();
}

void TFmCreditTypes::cbPeriodTypeChange() { lblTypeMaxPeriod->setText(cbPeriodType->currentText()); }

void TFmCreditTypes::btnTemplateClick()
{
    // File dialog filters separate masks by spaces, so "*.doc;*.rtf" becomes "*.doc *.rtf". The
    // replacement works on a copy, leaving FTemplateFilter as it was loaded.
    const QString masks = FTemplateFilter.isEmpty() ? QStringLiteral("*") : QString(FTemplateFilter).replace(u';', u' ');
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Шаблон договора"), QString(),
                                                     QStringLiteral("Шаблоны договора (") + masks + u')', false, this);
    // A cancelled dialog returns an empty name and the earlier template stays. A chosen path
    // overwrites the marker text, so saving will read the file instead of sending FTemplate; the
    // file is not opened before that.
    if (!chosen.isEmpty())
        ShowTemplate(chosen, false);
}

// Fetches and decodes the example before asking where to put it, so a failed request or an
// unreadable answer never leads to a file dialog. Cancelling that dialog ends the action without a
// message.
void TFmCreditTypes::btnExampleClick()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("example_type"), QStringLiteral("borrow_contract"));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Пример файла шаблона кредита"), QStringLiteral("get_file_example"),
                         QStringLiteral("semtra/register.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    QByteArray body;
    if (!DecodeBase64Document(res->GetAnswerValue(QStringLiteral("file")), body, err)) {
        ShowError(DocumentSaveError(err));
        return;
    }
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить как"), QString(),
                                                     QStringLiteral("Все файлы (*)"), true, this);
    if (chosen.isEmpty())
        return;
    if (!WriteDocumentFile(chosen, body, err)) {
        ShowError(DocumentSaveError(err));
        return;
    }
    ShowInfo(QStringLiteral("Файл успешно сохранен!"));
}

// Runs the checks from cheap to costly and stops at the first failure, with the form left as it is
// for correction. The order is empty fields, the template, the six numbers, then the two ranges;
// the request is built after the last of them.
void TFmCreditTypes::btnSaveClick()
{
    if (edtName->text().trimmed().isEmpty())
        return ShowError(QStringLiteral("Отсутствует название типа кредита."));
    if (edtPersent->text().trimmed().isEmpty())
        return ShowError(QStringLiteral("Отсутствует вознаграждение."));
    // Tests for an empty field alone; whether the text is a valid number is left to Take further
    // down.
    if (edtPeriodMax->text().trimmed().isEmpty())
        return ShowError(QStringLiteral("Недопустимые символы в поле \"Максимальный период\"."));
    if (edtPeriodMin->text().trimmed().isEmpty())
        return ShowError(QStringLiteral("Недопустимые символы в поле \"Минимальный период\"."));
    if (ComboGetValue(cbPeriodType).isEmpty())
        return ShowError(QStringLiteral("Недопустимый тип периода."));
    QString templ;
    // An unchanged template goes back as the text LoadType received. Any other text in the field
    // is treated as a file path.
    if (edtTemplate->text() == kTemplateLoaded) {
        templ = FTemplate;
    } else {
        const QString path = edtTemplate->text();
        if (path.isEmpty())
            return ShowError(QStringLiteral("Необходимо указать путь к файлу шаблона договора."));
        // isFile is false for a folder as well as for a missing path, so both end here.
        if (!QFileInfo(path).isFile())
            return ShowError(QStringLiteral("Файл не найден."));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return ShowError(QStringLiteral("Файл не найден."));
        const QByteArray bytes = file.readAll();
        // readAll reports no errors of its own, so a failed read also shows up as empty bytes and
        // is stopped here.
        if (bytes.isEmpty())
            return ShowError(QStringLiteral("Файл шаблона пуст."));
        // The channel sends texts in 1251: read the bytes as 1251 so that they go out as they are.
        templ = Cp1251::toUnicode(bytes);
    }
    QString wire;
    // Take serves as the check for each field and its output in wire is not used afterwards; the
    // request reads the fields again through Wire().
    for (TAmountField* field : {edtAmountMin, edtAmountMax, edtPeriodMin, edtPeriodMax, edtPersent, edtPenalty})
        if (!field->Take(wire))
            return;
    // A minimum above its maximum is no range: both fields are named and the minimum takes the focus.
    for (const auto& [low, high] : {std::pair{edtAmountMin, edtAmountMax}, std::pair{edtPeriodMin, edtPeriodMax}})
        if (*low->Value() > *high->Value()) {
            ShowError(QStringLiteral("Значение поля \"%1\" больше значения поля \"%2\".")
                          .arg(low->Caption(), high->Caption()));
            low->setFocus(Qt::OtherFocusReason);
            low->selectAll();
            return;
        }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("active"), chkIsActiveType->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    params->SetItems(QStringLiteral("amount_max"), edtAmountMax->Wire());
    params->SetItems(QStringLiteral("amount_min"), edtAmountMin->Wire());
    params->SetItems(QStringLiteral("curr"), ComboGetValue(cbCurrType));
    params->SetItems(QStringLiteral("name"), edtName->text());
    // Identifies the type to change; it is the code given to the constructor, empty for a new
    // type.
    params->SetItems(QStringLiteral("num"), FCode);
    params->SetItems(QStringLiteral("pay_type"), ComboGetValue(cbPayType));
    params->SetItems(QStringLiteral("penalty"), edtPenalty->Wire());
    params->SetItems(QStringLiteral("percent"), edtPersent->Wire());
    params->SetItems(QStringLiteral("period_max"), edtPeriodMax->Wire());
    params->SetItems(QStringLiteral("period_min"), edtPeriodMin->Wire());
    params->SetItems(QStringLiteral("period_pay"), ComboGetValue(cbPeriodPay));
    params->SetItems(QStringLiteral("period_type"), ComboGetValue(cbPeriodType));
    params->SetItems(QStringLiteral("template"), templ);
    Save({QStringLiteral("Добавление/редактирование кредита"), FCMD, kBorrowTypesScript, params, 1, 0});
}

// Has the signature the list expects for its EditType option, so the list opens this form for its
// rows. When Prepare fails, the form is never shown and the caller gets the same false as for an
// edit that was not saved.
bool EditTypesCredit(const QString& Code, const QString& Editable, TOperationType Mode, QWidget* parent)
{
    TFmCreditTypes dialog(Code, Editable, Mode, parent);
    if (!dialog.Prepare())
        return false;
    return dialog.Edit();
}

// ---- The list -------------------------------------------------------------------------------------------

TFmCreditTypeList::TFmCreditTypeList(QWidget* parent)
    : TTypeListDialog({.ObjectName = "FmCreditTypeList",
                       .Title = QStringLiteral("Список типов кредитов"),
                       .Size = QSize(760, 420),
                       .Note = QStringLiteral("Для запрета создания кредита того или иного типа\nв параметрах "
                                              "кредита необходимо снять активность."),
                       .NoteOnTop = true,
                       .FetchTitle = QStringLiteral("Получение списка типов кредитов"),
                       .Command = QStringLiteral("getlist_borrow_type"),
                       .Script = kBorrowTypesScript,
                       .HiddenColumns = {"period_min", "period_max", "period_type_text", "period_pay_text",
                                         "amount_min", "amount_max"},
                       .KeepRowAfterEdit = true,
                       .EditType = EditTypesCredit,
                       .DeleteTitle = QStringLiteral("Удаление типа кредита"),
                       .DeleteCommand = QStringLiteral("delete_borrow_type")},
                      parent)
{
    // Whether credits of a type may be created and whether its terms may still change read as a yes or a no.
    for (const char* flag : {"active", "edit"})
        codenames::ShowCodeWords(*DBGrid, QLatin1String(flag), TCodeWords::YesNo());
}

// The constructor just describes the list; fetching and showing are left to ShowTypeList, whose
// result is passed on.
bool LoadCreditTypeList(QWidget* parent)
{
    TFmCreditTypeList dialog(parent);
    return ShowTypeList(dialog);
}
