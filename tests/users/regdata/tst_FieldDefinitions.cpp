// The field-definition dialogs against the stand-in server, through the older command path: the list, a
// field chosen, a field deleted, and the definition dialog's lists and inputs.
#include "core/service/GridFill.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AmountField.h"
#include "tests/support/TypedText.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/regdata/DlgFieldCreate.h"
#include "users/regdata/DlgFieldSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FieldDefinitions {

using namespace standin;
using testsupport::ServiceFixture;
using usertest::OwnParams;
using usertest::RequestsOf;

namespace {

// Flattens each row to "data=text", so one comparison checks the stored code, the caption and the
// row order together: code 1 with caption Платеж gives "1=Платеж".
QStringList ComboItems(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemData(i).toString() + QLatin1Char('=') + combo->itemText(i));
    return out;
}

// A double click on a cell: the row becomes current, then the view reports the double click.
void DoubleClick(TGrid& grid, int row, int field)
{
    // The field number goes through ColumnOfField, so callers count fields as the table does and
    // need not know the model's column layout.
    const QModelIndex index = grid.Model()->index(row, TMemTableModel::ColumnOfField(field));
    // visualRect is in viewport coordinates, so the click goes to the viewport, and the grid must
    // already be shown and laid out for the rectangle to be usable. mouseClick only sends a press
    // and a release, which is why doubleClicked is emitted by hand afterwards.
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, grid.View()->visualRect(index).center());
    emit grid.View()->doubleClicked(index);
}

} // namespace

// QtTest runs init and cleanup around each test function and each data row, so every run starts
// with its own server, login and message recorder. The request and message counts below rely on
// that.
class TestFieldDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The test keeps its own pointer to the installed recorder: it queues answers there before
        // a click and reads afterwards what was shown.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_fixture = std::make_unique<ServiceFixture>();
        m_fixture->LogIn();
        Server& server = *m_fixture->server;
        // getlist_field is left out here because the tests need different replies to it: the
        // fixture, an empty table or a refusal. It has to be registered before TfmDlgFieldSelect
        // is constructed, since the constructor already requests the list.
        for (const char* cmd : {"getlist_field_class", "getlist_type_keyboard", "delete_field"})
            server.onCommandFixture(QString::fromLatin1(cmd),
                                    QStringLiteral("standin/users/") + QString::fromLatin1(cmd) + QStringLiteral(".xml"));
    }

    void cleanup()
    {
        // The fixture goes while the recorder is still installed, so a message raised during its
        // teardown would still be recorded.
        m_fixture.reset();
        ui::setMessageService(nullptr);
    }

    void listIsLoadedAndAFieldChosen()
    {
        Server& server = *m_fixture->server;
        server.onCommandFixture(QStringLiteral("getlist_field"), QStringLiteral("standin/users/getlist_field.xml"));
        TfmDlgFieldSelect dialog;
        QCOMPARE(RequestsOf(server, QStringLiteral("getlist_field")).size(), 1);
        TGrid& grid = *dialog.grdFields;
        QCOMPARE(dialog.DataSet()->RecordCount(), 3);
        QStringList captions;
        for (int field = 0; field < grid.FieldCount(); ++field)
            captions.append(grid.ColumnCaption(field));
        QCOMPARE(captions, (QStringList{"Номер поля", "Англ.название", "Название", "Регулярное выражение",
                                        "Тип клавиатуры", "Маска ввода", "Раздел"}));
        // Cell takes a zero-based row and then a field in the order of the captions above, so (1,
        // 5) is the input mask of the second row and (2, 6) the section of the third.
        QCOMPARE(dialog.DataSet()->Cell(0, 0), QVariant(qlonglong(101)));
        QCOMPARE(dialog.DataSet()->Cell(1, 5).toString(), QStringLiteral("(XXX) XXX-XX-XX"));
        QCOMPARE(dialog.DataSet()->Cell(2, 6).toString(), QStringLiteral("Клиент"));

        dialog.resize(900, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // SelectResult is 2 while nothing is chosen and 1 after a choice.
        QCOMPARE(dialog.SelectResult(), 2);
        Screenshot(&dialog, QStringLiteral("field-select"));
        // The click lands on the English name, yet the number and the name are both expected from
        // the row: the choice depends on the row, not on the cell.
        DoubleClick(grid, 1, 1);
        QCOMPARE(dialog.SelectResult(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.FieldNumber(), QStringLiteral("102"));
        QCOMPARE(dialog.FieldName(), QStringLiteral("Телефон"));

        // Shown again, nothing is chosen until the user chooses.
        dialog.show();
        QCOMPARE(dialog.SelectResult(), 2);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, confirmed);
        Server& server = *m_fixture->server;
        server.onCommandFixture(QStringLiteral("getlist_field"), QStringLiteral("standin/users/getlist_field.xml"));
        TfmDlgFieldSelect dialog;
        // Record numbers start at zero, so 1 is the second row, field 102, which the question and
        // the request must both name.
        dialog.DataSet()->SetRecNo(1);
        // The answer must be queued before the click, because the question is asked and answered
        // inside it.
        m_messages->answers.enqueue(confirmed ? ui::Answer::Ok : ui::Answer::Cancel);
        dialog.btnDelete->click();

        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Confirmation);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Удалить поле 102?"));
        const QList<RecordedRequest> deletes = RequestsOf(server, QStringLiteral("delete_field"));
        if (!confirmed) {
            QVERIFY(deletes.isEmpty());
            // The single request is the list loaded by the constructor; the login from init is not
            // part of this count.
            QCOMPARE(server.requestCount(), 1);
            QCOMPARE(m_messages->shown.size(), 1);
            QCOMPARE(dialog.DataSet()->RecordCount(), 3);
            return;
        }
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(OwnParams(deletes[0]), QStringList{"num_field=102"});
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown[1].text, QStringLiteral("Поле удалено."));
        // One load comes from the constructor and the second follows the deletion.
        QCOMPARE(RequestsOf(server, QStringLiteral("getlist_field")).size(), 2);
    }

    void nothingIsChosenWithoutARow()
    {
        // The reply has columns but no rows, so the dialog opens with no record to act on.
        m_fixture->server->onCommand(QStringLiteral("getlist_field"), [](const RecordedRequest&) {
            return usertest::WithTables({usertest::Table(QStringLiteral("fields"), {"num", "eng"}, {})});
        });
        TfmDlgFieldSelect dialog;
        dialog.show();
        emit dialog.grdFields->View()->doubleClicked(QModelIndex());
        dialog.btnSelect->click();
        dialog.btnDelete->click();
        QCOMPARE(dialog.SelectResult(), 2);
        QVERIFY(dialog.isVisible());
        // Only the initial load was sent and no message appeared, so without a row the delete
        // button stops before even asking.
        QCOMPARE(m_fixture->server->requestCount(), 1);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void refusedListIsShown()
    {
        m_fixture->server->onCommand(QStringLiteral("getlist_field"), [](const RecordedRequest&) {
            return Answer::refusal(40, QStringLiteral("Нет прав на справочник полей"));
        });
        TfmDlgFieldSelect dialog;
        // The refusal is reported during construction, before the dialog is shown, and the dialog
        // remains usable with an empty table.
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->lastText(), QStringLiteral("Нет прав на справочник полей"));
        QCOMPARE(dialog.DataSet()->RecordCount(), 0);
    }

    void definitionDialog()
    {
        TfmDlgFieldCreate dialog;
        QCOMPARE(ComboItems(dialog.cbClass), (QStringList{"1=Платеж", "2=Контакты", "3=Клиент"}));
        QCOMPARE(ComboItems(dialog.cbKeyboard), (QStringList{"0=Текстовая", "1=Цифровая"}));

        // Each input carries the form-field name it would be sent under.
        const QList<std::pair<QWidget*, QString>> keywords{
            {dialog.edtEngName, "eng_name"}, {dialog.edtRusName, "rus_name"}, {dialog.cbClass, "class"},
            {dialog.chbHidden, "hidden"},    {dialog.chbVisible, "visible"},  {dialog.edtFormat, "format"},
            {dialog.chbOptional, "optional"}, {dialog.edtRe, "re"},           {dialog.cbKeyboard, "keyboard"},
            {dialog.edtMask, "mask"},        {dialog.edtSize, "size"}};
        for (const auto& [widget, keyword] : keywords)
            QCOMPARE(widget->property(kHelpKeywordProperty).toString(), keyword);

        // The capital Cyrillic Х typed into the mask becomes the Latin X; the small one stays.
        testsupport::TypeText(dialog.edtMask, QStringLiteral("Хх9Х"));
        // The letters look alike: the first and last are now Latin, while the second is still the
        // small Cyrillic one. Retyping this literal by eye can break the comparison.
        QCOMPARE(dialog.edtMask->text(), QStringLiteral("Xх9X"));

        // The button takes its text from the message service's input prompt, so the reply has to
        // be waiting before the click.
        m_messages->inputs.enqueue(QStringLiteral("^[0-9]{10}$"));
        dialog.btnRe->click();
        QCOMPARE(dialog.edtRe->text(), QStringLiteral("^[0-9]{10}$"));

        dialog.show();
        Screenshot(&dialog, QStringLiteral("field-create"));
        dialog.btnSave->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Код не реализован."));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(dialog.isVisible());
        QCOMPARE(RequestsOf(*m_fixture->server, QStringLiteral("getlist_field_class")).size(), 1);
        // The two requests are the class list and the keyboard list that fill the combo boxes.
        QCOMPARE(m_fixture->server->requestCount(), 2);
    }

    void newFieldOpensTheDefinitionThenReloads()
    {
        Server& server = *m_fixture->server;
        server.onCommandFixture(QStringLiteral("getlist_field"), QStringLiteral("standin/users/getlist_field.xml"));
        TfmDlgFieldSelect dialog;
        bool opened = false;
        // Must be set up before the click on btnAdd, which does not return until the modal dialog
        // closes; the callback cancels it to let the test go on. The check is kept in a flag
        // because a QVERIFY inside the lambda would leave only the lambda. The flag also stays
        // false if the dialog never opens.
        WhenModal<TfmDlgFieldCreate>([&opened](TfmDlgFieldCreate* create) {
            opened = create->cbClass->count() == 3;
            create->btnCancel->click();
        });
        dialog.btnAdd->click();
        QVERIFY(opened);
        // The list is loaded again even though the definition was cancelled: once by the
        // constructor, once after the dialog closes.
        QCOMPARE(RequestsOf(server, QStringLiteral("getlist_field")).size(), 2);
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::unique_ptr<ServiceFixture> m_fixture;
};

BREVANTO_QTEST(TestFieldDefinitions)

} // namespace tst_FieldDefinitions

#include "tst_FieldDefinitions.moc"
