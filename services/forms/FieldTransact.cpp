/*
 * Edits one field of a form: its name and hint by language, its type, the options that type
 * allows, its default value and the choices of a list. SetFieldsTransact calls Prepare,
 * PrepareShow and then the modal run, in that order, since Prepare fills the combos with the type
 * signal held and PrepareShow builds what depends on them. Values live in members such as FName,
 * FHint and FSizeMax as well as in boxes, because the option widgets can be destroyed and rebuilt
 * when the type or language changes. SetDataInDataSet writes boxes and members to the field's
 * record, both on saving and before another language is shown.
 */
#include "services/forms/FieldTransact.h"

#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/forms/FieldItemCollection.h"
#include "services/forms/TransactFields.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/LanguageFlags.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <utility>

namespace {

// The codes go into f_custom_symbol_set and the captions into the list, paired by index. A further
// class needs an entry at the same place in both arrays and a higher bound in the constructor's
// loop.
const char* const kSymbolCodes[] = {"latin", "cyrillic", "numbers", "special"};
const char* const kSymbolCaptions[] = {"Английский алфавит (латиница)", "Русский алфавит (кириллица)", "Цифры",
                                       "Специальные символы"};

QToolButton* fieldHelpButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("?"));
    QObject::connect(b, &QToolButton::clicked, parent, [text] {
        if (!text.isEmpty())
            ShowInfo(text);
    });
    return b;
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget* w : widgets) {
        layout->addWidget(w, first ? 1 : 0);
        first = false;
    }
    return box;
}

void fillCombo(QComboBox* combo, const IHybridArrayPtr& lookup)
{
    // Each entry shows the looked-up text and carries its code as data, which selectValue and
    // comboValue work with. A null lookup leaves the combo empty, not with its former entries.
    combo->clear();
    if (!lookup)
        return;
    for (const QString& code : lookup->GetNames())
        combo->addItem(lookup->GetItems(code).toString(), code);
}

void selectValue(QComboBox* combo, const QString& value)
{
    // findData gives -1 for a code that is not listed, which clears the selection; comboValue then
    // reads it as an empty string.
    combo->setCurrentIndex(combo->findData(value));
}

QString comboValue(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// Text that is not an int, including an empty one, gives 0: " 12 " gives 12, "12a" gives 0.
// Prepare uses sizeProblem to catch such sizes before they are read this way.
int wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Why a stored size cannot be read (empty when it can): a value read as 0 would be saved as 0, a field that
// admits no characters. An empty value is no stored size.
QString sizeProblem(const QString& text, const QString& caption)
{
    bool ok = false;
    // The comma runs toInt for its effect on ok and then yields ok. An empty text passes before
    // that: "" and "40" give no problem, "4x" gives the message.
    if (text.trimmed().isEmpty() || (text.trimmed().toInt(&ok), ok))
        return QString();
    return QStringLiteral("Поле \"%1\": \"%2\" не является допустимым целым значением.").arg(caption, text);
}

// A stored text that is not a multilingual object is kept as the text of the current language.
TMultiLangText readLangText(const QString& text, const QString& language)
{
    TMultiLangText t;
    QString error;
    if (!t.Parse(text, error))
        t.SetText(language, text);
    return t;
}

QString stripAccelerator(QString caption)
{
    if (caption.startsWith(u'&'))
        caption.remove(0, 1);
    return caption;
}

} // namespace

TfmFieldTransact::TfmFieldTransact(TMemTable& fields, TMemTable& choices, const IHybridArrayPtr& types,
                                   TOperationType mode, const IDataSetPtr& typeTable, const QString& number,
                                   const IHybridArrayPtr& groups, const IHybridArrayPtr& tabs, QWidget* parent)
    : QDialog(parent), FFields(fields), FChoices(choices), FTypes(types), FGroups(groups), FTabs(tabs),
      FTypeTable(typeTable), FMode(mode), FNumber(number)
{
    setObjectName(QStringLiteral("fmFieldTransact"));
    setWindowTitle(QStringLiteral("Добавление поля"));
    resize(595, 663);
    pmLang = new QMenu(this);
    pmLang->setObjectName(QStringLiteral("pmLang"));
    // The language buttons share the one pmLang menu, so a pick from whichever button goes to the
    // same actions and changes the whole dialog.
    const auto langButton = [this](const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setMenu(pmLang);
        b->setPopupMode(QToolButton::InstantPopup);
        return b;
    };

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    // ---- "Главное"
    auto* tsMain = new QWidget;
    tsMain->setObjectName(QStringLiteral("tsMain"));
    auto* mainForm = new QFormLayout;
    edtName = new QLineEdit(tsMain);
    edtName->setObjectName(QStringLiteral("edtName"));
    btnNameLang = langButton(QStringLiteral("btnNameLang"));
    edtExample = new QLineEdit(tsMain);
    edtExample->setObjectName(QStringLiteral("edtExample"));
    chkObligatory = new QCheckBox(tsMain);
    chkObligatory->setObjectName(QStringLiteral("chkObligatory"));
    cbType = new QComboBox(tsMain);
    cbType->setObjectName(QStringLiteral("cbType"));
    edtNumber = new QLineEdit(tsMain);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setReadOnly(true);
    cbTab = new QComboBox(tsMain);
    cbTab->setObjectName(QStringLiteral("cbTab"));
    cbGroup = new QComboBox(tsMain);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    edtAlias = new QLineEdit(tsMain);
    edtAlias->setObjectName(QStringLiteral("edtAlias"));
    AddRequiredRow(mainForm, QStringLiteral("Название поля:"), row(tsMain, {edtName, btnNameLang}));
    mainForm->addRow(QStringLiteral("Пример заполнения:"), edtExample);
    mainForm->addRow(QStringLiteral("Обязательно к заполнению:"), chkObligatory);
    mainForm->addRow(QStringLiteral("Тип поля:"), cbType);
    MarkRequired(cbType);
    mainForm->addRow(QStringLiteral("Код поля:"), edtNumber);
    MarkRequired(edtNumber);
    mainForm->addRow(QStringLiteral("Вкладка, на которой расположено поле:"), cbTab);
    mainForm->addRow(QStringLiteral("Группа, на которой расположено поле:"), cbGroup);
    mainForm->addRow(QStringLiteral("Псевдоним:"), edtAlias);
    gbOptions = new QGroupBox(tsMain);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    // CreateDynamicGroup fetches this layout through gbOptions->layout() and adds its panels
    // there, so it has to exist before the first type is shown.
    new QVBoxLayout(gbOptions);
    auto* mainLayout = new QVBoxLayout(tsMain);
    mainLayout->addLayout(mainForm);
    mainLayout->addWidget(gbOptions);
    mainLayout->addStretch();
    pcMain->addTab(tsMain, QStringLiteral("Главное"));

    // ---- "Дополнительно"
    auto* tsExtra = new QWidget;
    tsExtra->setObjectName(QStringLiteral("tsExtra"));
    auto* extraForm = new QFormLayout(tsExtra);
    cbDefaultType = new QComboBox(tsExtra);
    cbDefaultType->setObjectName(QStringLiteral("cbDefaultType"));
    // The data strings are the values stored in f_default_type; DefaultTypeChanged, FillFromRow
    // and SetDataInDataSet compare against them, so they must change together.
    cbDefaultType->addItem(QStringLiteral("Нет"), QStringLiteral("no"));
    cbDefaultType->addItem(QStringLiteral("Информация о клиенте (только для владельцев кошельков):"),
                           QStringLiteral("template"));
    cbDefaultType->addItem(QStringLiteral("Статическое значение"), QStringLiteral("static"));
    edtDefaultValue = new QLineEdit(tsExtra);
    edtDefaultValue->setObjectName(QStringLiteral("edtDefaultValue"));
    cbDefaultStatic = new QComboBox(tsExtra);
    cbDefaultStatic->setObjectName(QStringLiteral("cbDefaultStatic"));
    cbDefaultStatic->addItem(QStringLiteral("user_data.address.index"), QStringLiteral("user_data.address.index"));
    chkReadOnly = new QCheckBox(tsExtra);
    chkReadOnly->setObjectName(QStringLiteral("chkReadOnly"));
    chkHidden = new QCheckBox(tsExtra);
    chkHidden->setObjectName(QStringLiteral("chkHidden"));
    edtRegexp = new QLineEdit(tsExtra);
    edtRegexp->setObjectName(QStringLiteral("edtRegexp"));
    cbRegexpType = new QComboBox(tsExtra);
    cbRegexpType->setObjectName(QStringLiteral("cbRegexpType"));
    cbRegexpType->addItem(QStringLiteral("Сгенерировано и не является точным описанием значения"), QStringLiteral("0"));
    cbRegexpType->addItem(QStringLiteral("Сгенерировано и является точным описанием значения поля"), QStringLiteral("1"));
    cbRegexpType->addItem(QStringLiteral("Регулярное выражение предоставлено оператором"), QStringLiteral("2"));
    // Shown as the form has it; no column of the field carries it.
    edtBarcodeRegexp = new QLineEdit(tsExtra);
    edtBarcodeRegexp->setObjectName(QStringLiteral("edtBarcodeRegexp"));
    memHint = new QPlainTextEdit(tsExtra);
    memHint->setObjectName(QStringLiteral("memHint"));
    btnHintLang = langButton(QStringLiteral("btnHintLang"));
    clbSymbols = new TCheckListCombo(tsExtra);
    clbSymbols->setObjectName(QStringLiteral("clbSymbols"));
    clbSymbols->SetEmptyText(QStringLiteral("Любые символы"));
    for (int i = 0; i < 4; ++i) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kSymbolCaptions[i]), clbSymbols->List());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, QString::fromLatin1(kSymbolCodes[i]));
    }
    // The checked classes read joined by "; ".
    const auto symbolsText = [this] {
        QStringList checked;
        for (int i = 0; i < clbSymbols->List()->count(); ++i)
            if (clbSymbols->List()->item(i)->checkState() == Qt::Checked)
                checked << clbSymbols->List()->item(i)->text();
        const QString text = checked.isEmpty() ? QStringLiteral("Любые символы") : checked.join(QStringLiteral("; "));
        clbSymbols->Button()->setText(text);
        clbSymbols->Button()->setToolTip(text);
    };
    // Connected after the items are made, so building them does not trigger it; the direct call
    // that follows sets the first text.
    connect(clbSymbols->List(), &QListWidget::itemChanged, this, symbolsText);
    symbolsText();

    extraForm->addRow(QStringLiteral("Тип значения по-умолчания:"), cbDefaultType);
    extraForm->addRow(QString(), edtDefaultValue);
    extraForm->addRow(QString(), cbDefaultStatic);
    extraForm->addRow(QStringLiteral("Только для чтения:"),
                      row(tsExtra, {chkReadOnly, fieldHelpButton(this, QStringLiteral("btnHelpReadOnly"),
                                                            QStringLiteral("Поле будет показано пользователю, но изменить "
                                                                           "значение, заданное по-умолчанию, он не сможет."))}));
    extraForm->addRow(QStringLiteral("Скрытое поле:"),
                      row(tsExtra, {chkHidden, fieldHelpButton(this, QStringLiteral("btnHelpHidden"),
                                                          QStringLiteral("Поле не будет показано пользователю, но будет "
                                                                         "передано поставщику услуг. Данная опция доступна "
                                                                         "только для полей, имеющих значение по-умолчанию"))}));
    extraForm->addRow(QStringLiteral("Регулярное выражение:"), edtRegexp);
    extraForm->addRow(QStringLiteral("Тип регулярного выражения:"), cbRegexpType);
    extraForm->addRow(QStringLiteral("Регулярка для определения оператора по штрихкоду:"),
                      row(tsExtra, {edtBarcodeRegexp,
                                    fieldHelpButton(this, QStringLiteral("btnHelpBarcode"),
                                               QStringLiteral("Когда клиент поднесет квитанцию к штрих-коду устройства "
                                                              "самообслуживания, то будет инициировано начало платежа в "
                                                              "адрес данного оператора, если штрих-код подойдет под данное "
                                                              "регулярное выражение."))}));
    extraForm->addRow(QStringLiteral("Инструкция"), row(tsExtra, {memHint, btnHintLang}));
    extraForm->addRow(QStringLiteral("Допустимые символы:"), clbSymbols);
    pcMain->addTab(tsExtra, QStringLiteral("Дополнительно"));

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnLang = langButton(QStringLiteral("btnLang"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLang);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMain, 1);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TfmFieldTransact::btnSaveClick);
    // textEdited fires only for typing, so filling the box from code leaves FName alone. The hint
    // box has no such signal: textChanged also fires for setPlainText, hence the FFilling test.
    connect(edtName, &QLineEdit::textEdited, this, [this](const QString& text) { FName.SetText(FLang, text); });
    connect(memHint, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling)
            FHint.SetText(FLang, memHint->toPlainText());
    });
    // FHoldType keeps the type handler quiet while code fills or selects the combo; otherwise the
    // options could be rebuilt from members that are not loaded yet.
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FHoldType)
            TypeChanged();
    });
    connect(cbDefaultType, &QComboBox::currentIndexChanged, this, &TfmFieldTransact::DefaultTypeChanged);
    connect(cbRegexpType, &QComboBox::currentIndexChanged, this, &TfmFieldTransact::DefaultTypeChanged);
}

bool TfmFieldTransact::Prepare()
{
    // A pick from the menu passes true, so the boxes are stored before the language changes.
    const auto pick = [this](QAction* item) { SetItemLang(item, true); };
    if (dmApi) {
        dmApi->LoadLanguage(pmLang, QStringLiteral("FormTransact"), pick);
    } else {
        for (const QString& caption : {QStringLiteral("RU"), QStringLiteral("EN")}) {
            QAction* item = pmLang->addAction(caption);
            item->setData(caption == QLatin1String("RU") ? 0 : 1);   // the built-in pictures
            connect(item, &QAction::triggered, this, [pick, item] { pick(item); });
        }
    }
    if (FMode == otAdd) {
        // A new field takes the number after the count: with 4 records it becomes "5".
        FNumber = QString::number(FFields.RecordCount() + 1);
    } else if (FMode != otEdit) {
        ShowError(QStringLiteral("Теоретически этого не может быть. Не удалось определить тип операции!"));
        return false;
    }
    FHoldType = true;
    fillCombo(cbType, FTypes);
    fillCombo(cbTab, FTabs);
    fillCombo(cbGroup, FGroups);
    for (QComboBox* combo : {cbType, cbTab, cbGroup})
        if (const int i = combo->findData(QStringLiteral("STRING")); i >= 0)
            combo->setCurrentIndex(i);
    FHoldType = false;
    // The sizes are checked before FillFromRow reads them with wholeNumber. A refusal here makes
    // Prepare return false, and SetFieldsTransact then never shows the dialog.
    if (FMode == otEdit)
        for (const auto& [column, caption] : {std::pair{"f_custom_size_min", "Длина строки мин."},
                                              std::pair{"f_custom_size_max", "Длина строки макс."}}) {
            const QString problem =
                sizeProblem(FieldText(FFields, QString::fromLatin1(column)), QString::fromUtf8(caption));
            if (!problem.isEmpty()) {
                ShowError(problem);
                return false;
            }
        }
    // This fills the boxes for the first language, which in edit mode also loads the record; false
    // keeps it from writing the still unfilled boxes into the table.
    if (!pmLang->actions().isEmpty())
        SetItemLang(pmLang->actions().first(), false);
    return true;
}

void TfmFieldTransact::PrepareShow()
{
    // TypeChanged builds the options here because Prepare held the combo's signal and loaded the
    // record after the last rebuild.
    TypeChanged();
    DefaultTypeChanged();
    if (FName.IsEmpty())
        FName = TMultiLangText::WithLanguages({QStringLiteral("ru"), QStringLiteral("en")});
    if (FHint.IsEmpty())
        FHint = TMultiLangText::WithLanguages({QStringLiteral("ru"), QStringLiteral("en")});
}

void TfmFieldTransact::ShowLanguage(int ImageIndex)
{
    ::ShowLanguage(btnLang, FLang, ImageIndex, TLanguageButton::Caption);
    for (QToolButton* b : {btnNameLang, btnHintLang})
        ::ShowLanguage(b, FLang, ImageIndex, TLanguageButton::Flag);
}

// Switches the dialog to the language of a menu item. Storing comes first because ResetControls
// then clears the boxes and FillFromRow reads them back from the record; if the save is refused,
// the old language and the typed text stay. A new field becomes a record at this point:
// SetDataInDataSet turns FMode to otEdit, so the test further down sees otEdit and reloads it.
void TfmFieldTransact::SetItemLang(QAction* item, bool picked)
{
    if (!item)
        return;
    if (picked && !SetDataInDataSet())
        return;
    FLang = stripAccelerator(item->text());
    ShowLanguage(LanguageImageIndex(item));
    ResetControls();
    if (FMode == otEdit) {
        FillFromRow();
        // FillFromRow has just replaced the sizes, mask and flags, so the option widgets made in
        // ResetControls are built again from them. At opening, PrepareShow does this.
        if (picked)
            CreateDynamicGroup();
    }
}

// Puts the boxes to their starting values without touching FName, FHint or the type. The rebuild
// inside it can set FSizeMax from 0 to 255 by way of the size box, which is why FillFromRow,
// reading the sizes again, has to come after.
void TfmFieldTransact::ResetControls()
{
    FFilling = true;
    edtNumber->setText(FNumber);
    edtName->clear();
    edtExample->clear();
    chkObligatory->setChecked(false);
    selectValue(cbTab, QStringLiteral("1"));
    selectValue(cbGroup, QStringLiteral("4"));
    CreateDynamicGroup();
    selectValue(cbDefaultType, QStringLiteral("no"));
    cbDefaultStatic->setCurrentIndex(-1);
    chkReadOnly->setChecked(false);
    chkHidden->setChecked(false);
    edtRegexp->clear();
    selectValue(cbRegexpType, QStringLiteral("2"));
    // The classes of the table's current row are checked; none is unchecked.
    const QStringList codes = FieldText(FFields, QStringLiteral("f_custom_symbol_set")).split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < clbSymbols->List()->count(); ++i)
        if (codes.contains(clbSymbols->List()->item(i)->data(Qt::UserRole).toString()))
            clbSymbols->List()->item(i)->setCheckState(Qt::Checked);
    FFilling = false;
}

// Loads the current record into boxes and members. FFilling stops the hint box from writing its
// text back to FHint as if typed, and FHoldType stops the type combo from rebuilding the options;
// SetItemLang or PrepareShow does that once afterwards.
void TfmFieldTransact::FillFromRow()
{
    const auto text = [this](const char* field) { return FieldText(FFields, QString::fromLatin1(field)); };
    FFilling = true;
    if (!text("f_name").isEmpty())
        FName = readLangText(text("f_name"), FLang);
    if (!text("f_hint").isEmpty())
        FHint = readLangText(text("f_hint"), FLang);
    edtName->setText(FName.Text(FLang));
    edtExample->setText(text("f_custom_example"));
    chkObligatory->setChecked(text("f_obligatory") == QLatin1String("1"));
    selectValue(cbTab, text("f_tab"));
    selectValue(cbGroup, text("f_group"));
    selectValue(cbDefaultType, text("f_default_type"));
    // One column serves two controls: f_default_value goes to the text box for template and
    // selects an entry for static; with "no" it is not read.
    if (text("f_default_type") == QLatin1String("template"))
        edtDefaultValue->setText(text("f_default_value"));
    else if (text("f_default_type") == QLatin1String("static"))
        selectValue(cbDefaultStatic, text("f_default_value"));
    // "latin,numbers" checks the first and third items. Matching is by the code in the item's
    // data, not by its caption, and items absent from the column keep their state.
    const QStringList codes = text("f_custom_symbol_set").split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < clbSymbols->List()->count(); ++i)
        if (codes.contains(clbSymbols->List()->item(i)->data(Qt::UserRole).toString()))
            clbSymbols->List()->item(i)->setCheckState(Qt::Checked);
    chkReadOnly->setChecked(text("f_access") == QLatin1String("1"));
    // The column says when the field is visible, so the box is its reverse: "0" checks it.
    // SetDataInDataSet writes it the same way round.
    chkHidden->setChecked(text("f_visible_conditions") == QLatin1String("0"));
    edtRegexp->setText(text("f_custom_regexp"));
    if (text("f_custom_regexp_source").isEmpty())
        cbRegexpType->setCurrentIndex(-1);
    else
        selectValue(cbRegexpType, text("f_custom_regexp_source"));
    edtAlias->setText(text("f_alias"));
    if (!FHint.IsEmpty())
        memHint->setPlainText(FHint.Text(FLang));
    // Sizes, mask and flags have a control only while the chosen type's options include one, and
    // FLineBreak has no control at all. Keeping them in members lets a save write them back even
    // when nothing on screen holds them.
    FSizeMin = wholeNumber(text("f_custom_size_min"));
    FSizeMax = wholeNumber(text("f_custom_size_max"));
    FMask = text("f_custom_mask");
    FNeedMask = text("f_need_mask") == QLatin1String("1");
    FLineBreak = wholeNumber(text("f_custom_linebreak"));
    FCustom = text("f_custom_custom") == QLatin1String("1");
    FHoldType = true;
    selectValue(cbType, text("f_type_field"));
    FHoldType = false;
    FFilling = false;
}

// Rebuilds gbOptions for the chosen type from the flags in that type's row of FTypeTable. With no
// table, no chosen type or no matching row it returns before the deletion, so the former options
// stay.
void TfmFieldTransact::CreateDynamicGroup()
{
    const QString code = comboValue(cbType);
    if (!FTypeTable || code.isEmpty())
        return;
    int typeRow = -1;
    for (int r = 0; r < FTypeTable->GetRowCount() && typeRow < 0; ++r) {
        FTypeTable->GotoIndex(r);
        if (FTypeTable->FindField(QStringLiteral("num")) && FTypeTable->GetFieldByName(QStringLiteral("num")).toString() == code)
            typeRow = r;
    }
    if (typeRow < 0)
        return;
    // The flag calls below read the table's current row, so nothing between here and the last of
    // them may move it.
    FTypeTable->GotoIndex(typeRow);
    const auto flag = [this](const char* name) {
        const QString n = QString::fromLatin1(name);
        return FTypeTable->FindField(n) && FTypeTable->GetFieldByName(n).toString() == QLatin1String("1");
    };

    // Only the direct children are deleted; labels, edits and buttons inside a panel go with it,
    // and listing them too would delete them twice.
    for (QWidget* old : gbOptions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    // The widgets behind these pointers are gone, and SetDataInDataSet and CurrentChoiceIsOurs
    // take a null as "not shown for this type".
    edtSizeMin = edtSizeMax = nullptr;
    edtMask = nullptr;
    chkNeedMask = chkCustom = nullptr;
    grdChoices = nullptr;
    btnChoiceAdd = btnChoiceEdit = btnChoiceDelete = nullptr;
    auto* box = gbOptions->layout();
    // Builds one line of options: label, control and, if given, a help button. The control arrives
    // without a parent and the panel becomes its owner, so the next rebuild deletes it as well.
    const auto panel = [this, box](const QString& caption, QWidget* control, QToolButton* help = nullptr) {
        auto* p = new QWidget(gbOptions);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(caption, p);
        label->setMinimumWidth(180);
        l->addWidget(label);
        control->setParent(p);
        l->addWidget(control, 1);
        if (help) {
            help->setParent(p);
            l->addWidget(help);
        }
        p->setFixedHeight(27);
        box->addWidget(p);
    };

    if (flag("custom_size")) {
        // The boxes show 0 for a negative minimum and 255 for a maximum that is not positive; while they are
        // shown the field takes what they show.
        const auto sizeBox = [this](const char* name, const QString& caption, int value, int& kept) {
            auto* s = NewAmountField(nullptr, name, caption, TAmountField::TKind::Whole);
            s->SetRange(Decimal(), Decimal::fromInt(INT_MAX));
            s->SetValue(*Decimal::fromInt(value));
            // SetValue ran before the connection below, so the member is brought in line with the
            // box here. kept refers to FSizeMin or FSizeMax, so the reference the lambda captures
            // stays valid after sizeBox returns.
            kept = value;
            // What reads as a length is kept for the field; the rest waits for the save to refuse it.
            connect(s, &QLineEdit::textChanged, this, [s, &kept] {
                QString wire, error;
                // raw() counts in units of 1/Scale, so a typed 12 is 12 * Scale there and the
                // division gives 12 again. Text that cannot be read leaves the last good value in
                // the member.
                if (s->Read(wire, error))
                    kept = int(s->Value()->raw() / Decimal::Scale);
            });
            return s;
        };
        edtSizeMin = sizeBox("edtSizeMin", QStringLiteral("Длина строки мин."), std::max(FSizeMin, 0), FSizeMin);
        // A stored maximum of 0 or -1 turns into 255 here, and a save then writes 255; 40 stays
        // 40. For a type without custom_size the stored number is kept.
        edtSizeMax = sizeBox("edtSizeMax", QStringLiteral("Длина строки макс."), FSizeMax > 0 ? FSizeMax : 255, FSizeMax);
        panel(QStringLiteral("Длина строки мин.:"), edtSizeMin);
        panel(QStringLiteral("Длина строки макс.:"), edtSizeMax);
    }
    if (flag("custom_mask")) {
        edtMask = new QLineEdit(FMask);
        edtMask->setObjectName(QStringLiteral("edtMask"));
        // FMask follows the typing, so a mask survives a change to a type without one and back.
        connect(edtMask, &QLineEdit::textEdited, this, [this](const QString& t) { FMask = t; });
        panel(QStringLiteral("Маска ввода:"), edtMask,
              fieldHelpButton(this, QStringLiteral("btnHelpMask"), QStringLiteral("Описание формата масок")));
        chkNeedMask = new QCheckBox;
        chkNeedMask->setObjectName(QStringLiteral("chkNeedMask"));
        chkNeedMask->setChecked(FNeedMask);
        connect(chkNeedMask, &QCheckBox::toggled, this, [this](bool on) { FNeedMask = on; });
        panel(QStringLiteral("Включить символы маски:"), chkNeedMask,
              fieldHelpButton(this, QStringLiteral("btnHelpNeedMask"),
                         QStringLiteral("Если включена данная опция, то в протокол пойдут и подставленные символы в маску, "
                                        "и символы маски. Например, при маске \"+X (XXX) XXX-XX-XX\" в запросе на платеж "
                                        "будет значение \"+7 (900) 123-45-67\" (опция включена) или \"79031234567\" "
                                        "(опция выключена)")));
    }
    if (flag("list")) {
        if (flag("custom_custom")) {
            chkCustom = new QCheckBox;
            chkCustom->setObjectName(QStringLiteral("chkCustom"));
            chkCustom->setChecked(FCustom);
            connect(chkCustom, &QCheckBox::toggled, this, [this](bool on) { FCustom = on; });
            panel(QStringLiteral("Доступность ввода значения:"), chkCustom);
        }
        if (flag("custom_list")) {
            auto* p = new QWidget(gbOptions);
            p->setObjectName(QStringLiteral("pnlChoices"));
            p->setFixedHeight(160);
            auto* l = new QHBoxLayout(p);
            l->setContentsMargins(0, 0, 0, 0);
            grdChoices = new TGrid(p);
            grdChoices->setObjectName(QStringLiteral("grdChoices"));
            grdChoices->SetTable(&FChoices);
            // FChoices can hold the choices of other fields too; a row shows only if its field
            // column, trimmed, equals FNumber. For field "5" a row with " 5" is shown and one with
            // "15" is not. Without that column no row is shown.
            grdChoices->SetRowFilter([this](int r) {
                const int f = FChoices.FindField(QStringLiteral("field"));
                return f >= 0 && FChoices.Cell(r, f).toString().trimmed() == FNumber;
            });
            connect(grdChoices->View(), &QTableView::doubleClicked, this, [this] { EditChoice(); });
            const std::pair<const char*, int> widths[] = {{"num", 90}, {"value", 230}, {"field", 50}, {"next_field", 110}};
            for (const auto& [name, width] : widths)
                if (const int f = grdChoices->FindColumn(QString::fromLatin1(name)); f >= 0)
                    grdChoices->SetColumnWidth(f, width);
            auto* buttons = new QVBoxLayout;
            const auto button = [p, buttons](const QString& name, const QString& caption) {
                auto* b = new QPushButton(caption, p);
                b->setObjectName(name);
                buttons->addWidget(b);
                return b;
            };
            btnChoiceAdd = button(QStringLiteral("btnChoiceAdd"), QStringLiteral("Добавить"));
            btnChoiceEdit = button(QStringLiteral("btnChoiceEdit"), QStringLiteral("Изменить"));
            btnChoiceDelete = button(QStringLiteral("btnChoiceDelete"), QStringLiteral("Удалить"));
            buttons->addStretch();
            connect(btnChoiceAdd, &QPushButton::clicked, this, &TfmFieldTransact::AddChoice);
            connect(btnChoiceEdit, &QPushButton::clicked, this, &TfmFieldTransact::EditChoice);
            connect(btnChoiceDelete, &QPushButton::clicked, this, &TfmFieldTransact::DeleteChoice);
            l->addWidget(grdChoices, 1);
            l->addLayout(buttons);
            box->addWidget(p);
        }
    }
}

void TfmFieldTransact::TypeChanged()
{
    CreateDynamicGroup();
    edtRegexp->setPlaceholderText(QString());
    // A new field starts with the four classes checked, and choosing another type checks them
    // again. In edit mode the record's own set stays.
    if (FMode == otAdd)
        for (int i = 0; i < clbSymbols->List()->count(); ++i)
            clbSymbols->List()->item(i)->setCheckState(Qt::Checked);
}

// At most one of the two value controls is visible, and both are hidden for "no" or no selection.
// Hiding does not clear them; SetDataInDataSet reads just the one that belongs to the type.
void TfmFieldTransact::DefaultTypeChanged()
{
    const QString type = comboValue(cbDefaultType);
    edtDefaultValue->setVisible(type == QLatin1String("template"));
    cbDefaultStatic->setVisible(type == QLatin1String("static"));
}

// The table's current record can belong to another field and be filtered out of the grid. This
// test keeps EditChoice and DeleteChoice from acting on a choice the user cannot see; a null grid,
// where the type has no list of its own, fails it as well.
bool TfmFieldTransact::CurrentChoiceIsOurs() const
{
    return grdChoices && FChoices.Active() && FChoices.RecNo() >= 0 && grdChoices->RowShown(FChoices.RecNo()) &&
           !grdChoices->ShownRows().empty();
}

// The new choice gets FNumber as its field, so it passes the grid's filter.
void TfmFieldTransact::AddChoice() { EditItemCollection(FChoices, FNumber, otAdd, this); }

void TfmFieldTransact::EditChoice()
{
    if (CurrentChoiceIsOurs())
        EditItemCollection(FChoices, FNumber, otEdit, this);
}

void TfmFieldTransact::DeleteChoice()
{
    if (CurrentChoiceIsOurs())
        FChoices.Delete();
}

// Checks the input, then writes boxes and members into the record. The checks that can refuse come
// before Edit or Append, so a refusal leaves no record half written.
bool TfmFieldTransact::SetDataInDataSet()
{
    if (FMode != otAdd && FMode != otEdit) {
        ShowError(QStringLiteral("Неизвестный тип операции. Продолжение операции редактирования полей транзакции "
                                 "невозможно."));
        return false;
    }
    if (edtNumber->text().isEmpty()) {
        RefuseTypedField(edtNumber, QStringLiteral("Не заполнено поле \"Код поля\"."));
        return false;
    }
    QString wire;
    // A box that does not exist for this type is null and is passed over. wire only serves the
    // call to Take; the values written come from FSizeMin and FSizeMax.
    for (TAmountField* size : {edtSizeMin, edtSizeMax})
        if (size && !size->Take(wire))
            return false;
    if (FMode == otEdit && FFields.RecNo() >= 0)
        FFields.Edit();
    else
        FFields.Append();
    const auto set = [this](const char* field, const QString& value) {
        const int f = FFields.FindField(QString::fromLatin1(field));
        if (f >= 0)
            FFields.SetValue(f, value);
    };
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // f_sort is the number padded to four digits, so that text order follows number order: "7"
    // becomes "0007" and sorts before "0010", while a bare "7" would come after "10". This holds
    // up to 9999; a longer number is left at its full length.
    const QString number = edtNumber->text();
    set("f_field", number);
    set("f_sort", number.rightJustified(4, u'0'));
    set("f_param", QString());
    set("f_name", FName.ToJson());
    set("f_custom_example", edtExample->text());
    set("f_obligatory", flag(chkObligatory->isChecked()));
    set("f_tab", comboValue(cbTab));
    set("f_group", comboValue(cbGroup));
    set("f_type_field", comboValue(cbType));
    // A combo without a selection is stored like "no", with the value emptied, so a value left in
    // a hidden control does not reach the record.
    const QString defaultType = comboValue(cbDefaultType);
    if (defaultType == QLatin1String("template")) {
        set("f_default_type", defaultType);
        set("f_default_value", edtDefaultValue->text());
    } else if (defaultType == QLatin1String("static")) {
        set("f_default_type", defaultType);
        set("f_default_value", comboValue(cbDefaultStatic));
    } else {
        set("f_default_type", QStringLiteral("no"));
        set("f_default_value", QString());
    }
    set("f_access", flag(chkReadOnly->isChecked()));
    set("f_visible_conditions", chkHidden->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    set("f_custom_regexp", edtRegexp->text());
    set("f_custom_regexp_source", comboValue(cbRegexpType));
    // The codes are joined in list order, for instance "latin,numbers"; with nothing checked the
    // column becomes empty.
    QStringList symbols;
    for (int i = 0; i < clbSymbols->List()->count(); ++i)
        if (clbSymbols->List()->item(i)->checkState() == Qt::Checked)
            symbols << clbSymbols->List()->item(i)->data(Qt::UserRole).toString();
    set("f_custom_symbol_set", symbols.join(u','));
    set("f_hint", FHint.ToJson());
    set("f_alias", edtAlias->text());
    set("f_custom_size_min", QString::number(FSizeMin));
    set("f_custom_size_max", QString::number(FSizeMax));
    set("f_custom_mask", FMask);
    set("f_need_mask", flag(FNeedMask));
    set("f_custom_linebreak", QString::number(FLineBreak));
    set("f_custom_custom", flag(FCustom));
    FFields.Post();
    // The record exists from here on. Without this a new field would be appended again by the save
    // that follows a language change.
    FMode = otEdit;
    return true;
}

void TfmFieldTransact::btnSaveClick()
{
    if (SetDataInDataSet())
        accept();
}

bool SetFieldsTransact(TMemTable& fields, TMemTable& choices, const IHybridArrayPtr& types, TOperationType mode,
                       const IDataSetPtr& typeTable, const QString& number, const IHybridArrayPtr& groups,
                       const IHybridArrayPtr& tabs, QWidget* parent)
{
    // Prepare can refuse, and then the dialog is never shown; PrepareShow needs the type and
    // defaults that Prepare selected.
    TfmFieldTransact dialog(fields, choices, types, mode, typeTable, number, groups, tabs, parent);
    if (!dialog.Prepare())
        return false;
    dialog.PrepareShow();
    return ExecModal(dialog) == QDialog::Accepted;
}
