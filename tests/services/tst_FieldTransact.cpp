// The field editor and the list-choice editor over the model of a loaded form: numbering of a new field,
// the options its type allows, the choices of one field, the language switch and the choice checks.
#include "core/answers/AnswerParser.h"
#include "core/service/MultiLangText.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/forms/FieldItemCollection.h"
#include "services/forms/FieldTransact.h"
#include "services/forms/TransactFields.h"
#include "shell/dialogs/AmountField.h"
#include "tests/shell/DialogScript.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/LanguageFlagCheck.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "shell/dialogs/CheckListCombo.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FieldTransact {

using testsupport::DialogScript;

namespace {

// Gives null when the file cannot be opened. The parser's error text is dropped, so a broken
// answer shows up only in the checks that use it.
IResultCMDPtr Fixture(const QString& cmd)
{
    QFile f(standin::Server::fixturesFolder() + QStringLiteral("/standin/services/") + cmd + QStringLiteral(".xml"));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    IResultCMDPtr res;
    QString err;
    ParseXML(cmd, CreateHybridArray(), QString(), f.readAll(), res, err);
    return res;
}

// Accepts the null that Fixture may return and passes it on as a null table.
IDataSetPtr FirstTable(const IResultCMDPtr& answer)
{
    IDataSetPtr t;
    QString err;
    if (answer)
        answer->GetTableByIndex(0, t, err);
    return t;
}

// A loaded form cut to its first `fields` fields, with the dictionaries the form editor holds.
struct Form
{
    // Loads the whole form and deletes from the end, so the remaining fields keep their numbers 1
    // to `fields`. A form that is already that short stays as loaded.
    explicit Form(int fields = 3)
    {
        QString err;
        model.Load(Fixture(QStringLiteral("getparams_transact")), err);
        while (model.FieldCount() > fields)
            model.DeleteField(model.FieldCount());
        typeTable = FirstTable(Fixture(QStringLiteral("getlist_field_type")));
        types = LoadCodeNames(typeTable, QStringLiteral("num"), QStringLiteral("name"));
        groups = LoadCodeNames(FirstTable(Fixture(QStringLiteral("getlist_transact_form_field_group"))),
                               QStringLiteral("code"), QStringLiteral("name"));
        tabs = LoadCodeNames(FirstTable(Fixture(QStringLiteral("getlist_transact_form_field_tab"))),
                             QStringLiteral("code"), QStringLiteral("name"));
    }
    // Opens the editor in the order it needs: current row, Prepare, then PrepareShow. Gives null
    // when Prepare refuses, so a test can check a refusal by the pointer alone. The dialog is not
    // shown or run; tests drive its widgets directly.
    std::unique_ptr<TfmFieldTransact> Editor(TOperationType mode, int number = 0)
    {
        // Field numbers start at 1 and table rows at 0: editing field 3 makes row 2 current.
        // Adding needs no current row, so otAdd leaves it alone.
        if (mode == otEdit)
            model.Fields().SetRecNo(number - 1);
        auto dialog = std::make_unique<TfmFieldTransact>(model.Fields(), model.Choices(), types, mode, typeTable,
                                                         QString::number(number), groups, tabs);
        if (!dialog->Prepare())
            return nullptr;
        dialog->PrepareShow();
        return dialog;
    }
    // Takes the row from 0, unlike Editor's number: row 3 is the fourth field.
    QString Cell(int row, const QString& field) const
    {
        return model.Fields().Cell(row, model.Fields().FieldByName(field)).toString();
    }

    // The editor works on this model's own tables, which is why the tests can read its results
    // back through Cell.
    TTransactFields model;
    // The whole type dictionary; `types` holds just the num and name pairs drawn from it. The
    // editor is given both.
    IDataSetPtr typeTable;
    IHybridArrayPtr types, groups, tabs;
};

// Typing, as keys with their text (the test library's key clicks know ASCII only).
void Type(QWidget* w, const QString& text)
{
    // Each character goes as a key press with key code 0 and only its text set, which is enough
    // for a line edit. Sending it straight to the widget needs neither focus nor a shown window,
    // and it is handled before the next character.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Finds a language by its exact menu caption, such as "EN"; null when no entry has it.
QAction* Item(TfmFieldTransact& d, const QString& caption)
{
    for (QAction* a : d.LanguageMenu()->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Uses the grid's shown rows as row numbers in the choices table, so the resulting list checks
// both which rows pass the grid's filter and their order.
QStringList ShownChoiceCodes(const TGrid& grid, const TMemTable& choices)
{
    QStringList out;
    for (int r : grid.ShownRows())
        out << choices.Cell(r, choices.FieldByName(QStringLiteral("num"))).toString();
    return out;
}

} // namespace

// Each test builds its own Form, works the editor through its widgets and then reads the model's
// cells, so no test depends on rows another has changed. Messages go to a recorder instead of
// boxes that would wait for a user.
class TestFieldTransact : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls this before each test and each data row, so lastText() cannot return a message left
    // by an earlier one.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs after a failed test too, so the recorder does not stay installed past its test.
    void cleanup() { ui::setMessageService(nullptr); }

    void newFieldIsNumberedAfterTheLastAndWritesTheShownMaximum()
    {
        Form form;
        auto d = form.Editor(otAdd);
        QVERIFY(d);
        // The form was cut to three fields, so the next number is 4.
        QCOMPARE(d->edtNumber->text(), QStringLiteral("4"));
        QCOMPARE(d->cbType->currentData().toString(), QStringLiteral("STRING"));
        QCOMPARE(d->cbTab->currentData().toString(), QStringLiteral("1"));
        QCOMPARE(d->cbGroup->currentData().toString(), QStringLiteral("4"));
        QVERIFY(d->edtSizeMax);
        QCOMPARE(d->edtSizeMax->text(), QStringLiteral("255"));
        QCOMPARE(d->edtSizeMin->text(), QStringLiteral("0"));
        QVERIFY(!d->edtMask);   // a string has no mask
        // A new string field starts with four symbol sets ticked. The button joins their captions
        // with "; ", while the saved cell further down holds their codes joined by commas.
        QCOMPARE(d->clbSymbols->Button()->text(),
                 QStringLiteral("Английский алфавит (латиница); Русский алфавит (кириллица); Цифры; Специальные символы"));

        Type(d->edtName, QStringLiteral("Лицевой счет"));
        d->btnSave->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(form.model.FieldCount(), 4);
        QCOMPARE(form.Cell(3, "f_field"), QStringLiteral("4"));
        // With leading zeros the order as text equals the order as numbers: "0004" comes before
        // "0010", where "4" would come after "10". The document built below carries the plain 4.
        QCOMPARE(form.Cell(3, "f_sort"), QStringLiteral("0004"));
        QCOMPARE(form.Cell(3, "f_custom_size_max"), QStringLiteral("255"));
        QCOMPARE(form.Cell(3, "f_custom_size_min"), QStringLiteral("0"));
        QCOMPARE(form.Cell(3, "f_custom_symbol_set"), QStringLiteral("latin,cyrillic,numbers,special"));
        // The cell holds visibility while the editor's box says hidden, so the two are opposites:
        // an unticked box is stored as "1", a ticked one as "0".
        QCOMPARE(form.Cell(3, "f_visible_conditions"), QStringLiteral("1"));
        QCOMPARE(form.Cell(3, "f_default_type"), QStringLiteral("no"));
        QCOMPARE(form.Cell(3, "f_param"), QString());
        QCOMPARE(TMultiLangText::FromJson(form.Cell(3, "f_name")).Text("ru"), QStringLiteral("Лицевой счет"));
        // A hint left empty is still stored with a key for each of the two languages, not as an
        // empty string.
        QCOMPARE(form.Cell(3, "f_hint"), QStringLiteral("{\"en\":\"\",\"ru\":\"\"}"));

        QString doc, err;
        QStringList warnings;
        QVERIFY(form.model.CurFieldsTransact(doc, err, warnings));
        QVERIFY(doc.contains(QStringLiteral("<colvalues><f_field>4</f_field><f_sort>4</f_sort>")));
    }

    void editShowsTheRowAndWritesItBack()
    {
        Form form;
        // Field 3 is row 2, the row the cells below are read from.
        auto d = form.Editor(otEdit, 3);
        QVERIFY(d);
        QCOMPARE(d->edtNumber->text(), QStringLiteral("3"));
        QCOMPARE(d->edtName->text(), QStringLiteral("Номер договора"));
        QCOMPARE(d->edtExample->text(), QStringLiteral("AB-12345"));
        QCOMPARE(d->edtSizeMin->text(), QStringLiteral("5"));
        QCOMPARE(d->edtSizeMax->text(), QStringLiteral("20"));
        QCOMPARE(d->clbSymbols->Button()->text(), QStringLiteral("Английский алфавит (латиница); Цифры"));
        QVERIFY(d->chkObligatory->isChecked());

        // A length is a whole number: a fraction is refused with the box named and nothing is written.
        d->edtSizeMax->setText(QStringLiteral("2,5"));
        d->btnSave->click();
        // The cell keeps the loaded 20, so the refused text did not reach the table.
        QCOMPARE(form.Cell(2, "f_custom_size_max"), QStringLiteral("20"));
        QVERIFY(m_messages->lastText().contains(QStringLiteral("\"Длина строки макс.\"")));
        d->edtSizeMax->setText(QStringLiteral("30"));
        d->chkHidden->setChecked(true);
        // Chosen by its data, so the test does not depend on the order of the entries or on their
        // captions.
        d->cbDefaultType->setCurrentIndex(d->cbDefaultType->findData(QStringLiteral("template")));
        // isHidden() is used because the editor is never shown: isVisible() would be false for
        // both boxes and tell nothing.
        QVERIFY(!d->edtDefaultValue->isHidden());
        QVERIFY(d->cbDefaultStatic->isHidden());
        d->edtDefaultValue->setText(QStringLiteral("user.phone"));
        d->btnSave->click();
        // Still three rows: the save rewrote the current one instead of adding another.
        QCOMPARE(form.model.FieldCount(), 3);
        QCOMPARE(form.Cell(2, "f_custom_size_max"), QStringLiteral("30"));
        QCOMPARE(form.Cell(2, "f_custom_size_min"), QStringLiteral("5"));
        QCOMPARE(form.Cell(2, "f_visible_conditions"), QStringLiteral("0"));
        QCOMPARE(form.Cell(2, "f_default_type"), QStringLiteral("template"));
        QCOMPARE(form.Cell(2, "f_default_value"), QStringLiteral("user.phone"));
        QCOMPARE(form.Cell(2, "f_sort"), QStringLiteral("0003"));
        // A value the test never touched must survive the rewriting of the row.
        QCOMPARE(form.Cell(2, "f_custom_example"), QStringLiteral("AB-12345"));
    }

    // An option that the type lacks is a null pointer, not a hidden box. The pointers change with
    // the type, so they must be read again after each switch and not kept from before.
    void optionsFollowTheType()
    {
        Form form;
        auto d = form.Editor(otEdit, 1);   // a phone: mask, no length
        QVERIFY(d->edtMask);
        QCOMPARE(d->edtMask->text(), QStringLiteral("+7 (XXX) XXX-XX-XX"));
        QVERIFY(d->chkNeedMask && !d->chkNeedMask->isChecked());
        QVERIFY(!d->edtSizeMax);
        QVERIFY(!d->grdChoices);

        // Changing the index switches the options at once, with no save in between.
        d->cbType->setCurrentIndex(d->cbType->findData(QStringLiteral("SELECT")));
        QVERIFY(!d->edtMask);
        QVERIFY(d->chkCustom);
        QVERIFY(d->grdChoices);

        // A type the dictionary does not list leaves the box as it was.
        d->cbType->addItem(QStringLiteral("Неизвестный"), QStringLiteral("NOPE"));
        d->cbType->setCurrentIndex(d->cbType->count() - 1);
        QVERIFY(d->grdChoices);
        QVERIFY(d->chkCustom);
    }

    void choicesOfTheFieldOnly()
    {
        // Four fields are needed here: field 2 owns the three choices listed below, and field 4
        // owns one that must stay out of reach.
        Form form(4);
        auto d = form.Editor(otEdit, 2);
        QVERIFY(d->grdChoices);
        QCOMPARE(ShownChoiceCodes(*d->grdChoices, form.model.Choices()),
                 QStringList({"basic", "premium", "other"}));

        // A new choice is written on this field; delete removes the current one.
        DialogScript script;
        // The script is queued before the click, because the click opens the dialog and the steps
        // have to be ready by then. The cast relies on the add button opening the choice editor
        // and nothing else.
        script.then([](QDialog& dialog) {
            auto& c = static_cast<TfmFieldItemCollection&>(dialog);
            c.edtCode->setText(QStringLiteral("vip"));
            c.edtValue->setText(QStringLiteral("{\"ru\":\"ВИП\"}"));
            c.edtNextField->setText(QStringLiteral("1"));
            c.btnSave->click();
            return c.result();
        });
        d->btnChoiceAdd->click();
        QCOMPARE(ShownChoiceCodes(*d->grdChoices, form.model.Choices()),
                 QStringList({"basic", "premium", "other", "vip"}));
        QCOMPARE(form.model.ChoiceRows(2).size(), size_t(4));
        const TMemTable& choices = form.model.Choices();
        // A new choice is appended, so it is the last row of the whole table, behind field 4's
        // choice too.
        const int last = choices.RecordCount() - 1;
        QCOMPARE(choices.Cell(last, choices.FieldByName("next_field")).toString(), QStringLiteral("1"));

        // Row 0 is "basic", the first choice of field 2, so it is the one to go.
        form.model.Choices().SetRecNo(0);
        d->btnChoiceDelete->click();
        QCOMPARE(ShownChoiceCodes(*d->grdChoices, form.model.Choices()), QStringList({"premium", "other", "vip"}));

        // Field 4's choice is not this editor's to delete, even when it is the table's current row.
        form.model.Choices().SetRecNo(form.model.ChoiceRows(4).front());
        d->btnChoiceDelete->click();
        QCOMPARE(form.model.ChoiceRows(4).size(), size_t(1));
    }

    void languageSwitchWritesTheNewFieldAndKeepsEachText()
    {
        Form form;
        auto d = form.Editor(otAdd);
        Type(d->edtName, QStringLiteral("Имя"));
        QCOMPARE(d->CurrentLanguage(), QStringLiteral("RU"));
        // A new field has no row to keep its texts in, so the switch first saves it and turns the
        // editor to otEdit. The later save then updates that fourth row; had the mode stayed
        // otAdd, it would add a fifth.
        Item(*d, QStringLiteral("EN"))->trigger();
        QCOMPARE(d->CurrentLanguage(), QStringLiteral("EN"));
        QCOMPARE(d->Mode(), otEdit);
        QCOMPARE(form.model.FieldCount(), 4);   // written at once
        // The box is empty because no English text exists yet; the Russian one is kept and returns
        // on switching back.
        QCOMPARE(d->edtName->text(), QString());
        QCOMPARE(d->btnLang->text(), QStringLiteral("EN"));
        // The language's picture, not only its caption: beside it on the language button, alone on the flags.
        QVERIFY(testsupport::ShowsLanguageFlag(d->btnLang, 1));
        QVERIFY(testsupport::ShowsLanguageFlag(d->btnNameLang, 1) && testsupport::ShowsLanguageFlag(d->btnHintLang, 1));

        Type(d->edtName, QStringLiteral("Name"));
        Item(*d, QStringLiteral("RU"))->trigger();
        QCOMPARE(d->edtName->text(), QStringLiteral("Имя"));
        d->btnSave->click();
        QCOMPARE(form.model.FieldCount(), 4);   // the same row, not a second one
        const TMultiLangText name = TMultiLangText::FromJson(form.Cell(3, "f_name"));
        QCOMPARE(name.Text("ru"), QStringLiteral("Имя"));
        QCOMPARE(name.Text("en"), QStringLiteral("Name"));
    }

    // A stored size that is no whole number stops the opening: read as 0 it would be saved as 0, a field that
    // admits no characters. An empty size is none and opens.
    void sizeThatIsNoWholeNumberStopsTheOpening_data()
    {
        // An empty message marks a row whose size is acceptable, where the editor has to open.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("fraction as maximum") << "f_custom_size_max" << "20.5"
                                             << "Поле \"Длина строки макс.\": \"20.5\" не является допустимым целым значением.";
        QTest::newRow("text as minimum") << "f_custom_size_min" << "abc"
                                         << "Поле \"Длина строки мин.\": \"abc\" не является допустимым целым значением.";
        QTest::newRow("empty maximum") << "f_custom_size_max" << "" << "";
        QTest::newRow("whole number with blanks") << "f_custom_size_min" << " 7 " << "";
    }

    // Puts the value straight into the table, past the editor's own check on saving, as if it had
    // been loaded that way. It then goes through SetFieldsTransact, so the whole path of opening
    // is tested.
    void sizeThatIsNoWholeNumberStopsTheOpening()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        Form form;
        TMemTable& fields = form.model.Fields();
        // Row 2 is field 3, the same field that is named "3" in the call below.
        fields.SetRecNo(2);
        fields.Edit();
        fields.SetValue(fields.FieldByName(column), stored);
        fields.Post();
        DialogScript script;
        // Leaves the dialog as it is and hands back its unaccepted result, so an opened editor
        // ends without saving.
        script.then([](QDialog& d) { return d.result(); });
        const bool shown = SetFieldsTransact(fields, form.model.Choices(), form.types, otEdit, form.typeTable,
                                             QStringLiteral("3"), form.groups, form.tabs);
        // False in both cases, since an opened editor is not accepted either. What tells them
        // apart is whether a dialog was shown and whether a message was recorded.
        QVERIFY(!shown);
        if (message.isEmpty()) {
            QCOMPARE(script.shown.size(), 1);
            QVERIFY(m_messages->shown.isEmpty());
        } else {
            QVERIFY(script.shown.isEmpty());
            QCOMPARE(m_messages->lastText(), message);
        }
        // Holds for the rows that open as well: " 7 " keeps its blanks, because opening alone must
        // not tidy the stored text.
        QCOMPARE(form.Cell(2, column), stored);   // nothing written
    }

    void modeOtherThanAddOrEditIsRefused()
    {
        Form form;
        // Prepare refuses the mode, so Editor gives null before PrepareShow is reached.
        QVERIFY(!form.Editor(otClone));
        QCOMPARE(m_messages->lastText(),
                 QStringLiteral("Теоретически этого не может быть. Не удалось определить тип операции!"));
        QVERIFY(!SetFieldsTransact(form.model.Fields(), form.model.Choices(), form.types, otDelete, form.typeTable,
                                   QStringLiteral("1"), form.groups, form.tabs));
    }

    void choiceEditorNeedsCodeAndValue()
    {
        Form form(4);
        TfmFieldItemCollection c(form.model.Choices(), QStringLiteral("2"), otAdd);
        QCOMPARE(c.edtMasterValue->text(), QStringLiteral("2"));
        QVERIFY(c.edtMasterValue->isReadOnly());
        // The code is checked before the value, so with both boxes empty the message names the
        // code.
        c.btnSave->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Необходимо заполнить поле: Код"));
        c.edtCode->setText(QStringLiteral("x"));
        c.btnSave->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Необходимо заполнить поле: Значение"));
        // A dialog's result is Rejected from the start, so this shows that neither refused save
        // accepted it.
        QCOMPARE(c.result(), int(QDialog::Rejected));   // still open

        // Edit mode starts from the current choice.
        form.model.Choices().SetRecNo(1);
        // Row 1 is "premium", the second choice of field 2, which leads on to field 4.
        TfmFieldItemCollection e(form.model.Choices(), QStringLiteral("2"), otEdit);
        QCOMPARE(e.edtCode->text(), QStringLiteral("premium"));
        QCOMPARE(e.edtNextField->text(), QStringLiteral("4"));
        e.edtNextField->clear();
        // Writes without going through the save button. The cleared next field has to be stored as
        // empty text, not as the old 4, and in the same row, so the count stays at 4.
        e.WriteChoice();
        QCOMPARE(form.model.Choices().Cell(1, 3).toString(), QString());
        QCOMPARE(form.model.Choices().RecordCount(), 4);
    }

    void helpButtonsShowTheirTexts()
    {
        Form form;
        auto d = form.Editor(otEdit, 1);
        // Field 1 is the phone, whose type has a mask, so its help button is there. It is looked
        // up by object name.
        d->findChild<QAbstractButton*>(QStringLiteral("btnHelpMask"))->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Описание формата масок"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
    }

private:
    // Shared with the message service while a test runs, so the test can read what was shown; init
    // replaces it each time.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestFieldTransact)

} // namespace tst_FieldTransact

#include "tst_FieldTransact.moc"
