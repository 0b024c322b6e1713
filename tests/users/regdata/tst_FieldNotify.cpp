// The notification-form settings of a NOTIFY field against the stand-in server: the field list of the
// form, the value read and written with one separator, and the checks of "Ок".
#include "platform/Codepage.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/SelectForms.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/regdata/FieldNotify.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FieldNotify {

using namespace standin;
using testsupport::ServiceFixture;
using usertest::RequestsOf;
using usertest::Table;
using usertest::WithTables;

namespace {

// Builds the stored form of one field value: the text as code page 1251 bytes, then Base64, so
// "Иван" gives "yOLg7Q==". The conversion is the lossy one, so expected values must be made from
// text that 1251 can hold.
QString B64(const QString& text)
{
    return QString::fromLatin1(Cp1251::fromUnicodeLossy(text).toBase64());
}

// Lists the captions the form shows, one per block in the order of Blocks(). They are the rus_name
// values the server sent, so comparing the whole list checks the number and the order of the
// blocks as well.
QStringList Placeholders(const TFmFieldNotify& form)
{
    QStringList out;
    for (const TNotifyFieldBlock* block : form.Blocks())
        out.append(block->edtField->placeholderText());
    return out;
}

// Goes through the blocks in the same order as Placeholders(), so an index means the same field in
// both lists. A blank field gives an empty string and keeps its place.
QStringList Texts(const TFmFieldNotify& form)
{
    QStringList out;
    for (const TNotifyFieldBlock* block : form.Blocks())
        out.append(block->edtField->text());
    return out;
}

// The fields of form 7001 come from the fixture; 7002 has four fields and 7003 two.
void ServeForms(Server& server)
{
    // The answer depends on the payform parameter of the request. A number other than these two
    // gets a form_fields table with its columns and no rows.
    server.onCommand(QStringLiteral("get_form_fields"), [](const RecordedRequest& r) {
        const QString form = r.param(QStringLiteral("payform"));
        QList<QStringList> rows;
        if (form == QLatin1String("7002"))
            rows = {{"a", "Поле А"}, {"b", "Поле Б"}, {"c", "Поле В"}, {"d", "Поле Г"}};
        else if (form == QLatin1String("7003"))
            rows = {{"x", "Икс"}, {"y", "Игрек"}};
        return WithTables({Table(QStringLiteral("form_fields"), {"name", "rus_name"}, rows)});
    });
    // The picker's list; PickForm() searches its num column. The numbers match those served above,
    // so a form picked here can have its fields fetched.
    server.onCommand(QStringLiteral("getlist_how_operators"), [](const RecordedRequest&) {
        return WithTables({Table(QStringLiteral("how_operators"), {"num", "name", "how"},
                                 {{"7002", "Четыре поля", "1"}, {"7003", "Два поля", "1"}})});
    });
}

// The forms picker, answered with the form of that number.
void PickForm(const QString& number)
{
    // Has to be set up before the click that opens the picker, because that click stays in the
    // picker's modal loop. The number is captured by value since the callback runs after
    // PickForm() has returned.
    WhenModal<TFmSelectForms>([number](TFmSelectForms* picker) {
        TMemTable& table = *picker->DataSet();
        // The search does not stop at the first match, and with no match the current record stays
        // where it was; OK is clicked in either case.
        for (int row = 0; row < table.RecordCount(); ++row)
            if (table.Cell(row, table.FieldByName(QStringLiteral("num"))).toString() == number)
                table.SetRecNo(row);
        picker->btnOk->click();
    });
}

} // namespace

// Each test gets its own recorder of messages and its own server. The dialog is driven in two
// ways: GetNotifyForm() runs it modally with a WhenModal callback acting inside, or a
// TFmFieldNotify on the stack is used without a modal loop, so that OK can be clicked several
// times. The outcome is read from the form, the recorded messages and the requests the server
// kept.
class TestFieldNotify : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The recorder is in place before the login, so a message raised while logging in is
        // recorded too.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_fixture = std::make_unique<ServiceFixture>();
        m_fixture->LogIn();
    }

    void cleanup()
    {
        m_fixture.reset();
        ui::setMessageService(nullptr);
    }

    void valueFormat_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "" << QStringList{} << "";
        QTest::newRow("form only") << "7001" << "7001" << QStringList{} << "7001";
        // The Base64 alphabet has no colon, so splitting the stored value at ":" gives the number
        // 7001 and three parts; the first, "yOLg7Q==", decodes to "Иван".
        QTest::newRow("three fields") << "7001:yOLg7Q==:Kzc5MDAxMjM0NTY3:aXZhbkBleGFtcGxlLnJ1" << "7001"
                                      << QStringList{"Иван", "+79001234567", "ivan@example.ru"}
                                      << "7001:Иван:+79001234567:ivan@example.ru";
    }

    void valueFormat()
    {
        QFETCH(QString, value);
        QFETCH(QString, form);
        QFETCH(QStringList, fields);
        QFETCH(QString, shown);
        QString gotForm;
        QStringList gotFields;
        SplitNotifyValue(value, gotForm, gotFields);
        QCOMPARE(gotForm, form);
        QCOMPARE(gotFields, fields);
        QCOMPARE(NotifyValueText(value), shown);
        if (!form.isEmpty())
            QCOMPARE(MakeNotifyValue(form, fields), value);
    }

    // Three field values read back into their own fields and are written again with ":" between them.
    void threeFieldsRoundTrip()
    {
        Server& server = *m_fixture->server;
        server.onCommandFixture(QStringLiteral("get_form_fields"), QStringLiteral("standin/users/get_form_fields.xml"));
        const QString stored = QStringLiteral("7001:yOLg7Q==:Kzc5MDAxMjM0NTY3:aXZhbkBleGFtcGxlLnJ1");
        // What the dialog showed, read inside its modal loop and checked after it.
        QString shownForm;
        QStringList shownPlaceholders, shownTexts;
        bool buttonsDisabled = false, formFocused = false;
        // QCOMPARE and QVERIFY return from the function they stand in. Inside this callback a
        // failure would leave the dialog open and its modal loop running, so the callback only
        // collects.
        WhenModal<TFmFieldNotify>([&](TFmFieldNotify* form) {
            shownForm = form->ceForms->text();
            shownPlaceholders = Placeholders(*form);
            shownTexts = Texts(*form);
            // The emptiness test comes first so that a dialog without blocks fails the later check
            // instead of indexing an empty list.
            buttonsDisabled = !form->Blocks().isEmpty() && !form->Blocks()[0]->btnAdd->isEnabled() &&
                              !form->Blocks()[0]->btnDelete->isEnabled();
            formFocused = form->focusWidget() == form->ceForms;
            if (form->Blocks().size() > 1)
                form->Blocks()[1]->edtField->setText(QStringLiteral("+79990000000"));
            Screenshot(form, QStringLiteral("field-notify"));
            form->btnOk->click();
            // A refused OK leaves the dialog visible. Rejecting it then ends the modal loop, and
            // the check on GetNotifyForm() fails instead of the run hanging.
            if (form->isVisible())
                form->reject();
        });
        QString result;
        QVERIFY(GetNotifyForm(stored, otEdit, result));
        QCOMPARE(shownForm, QStringLiteral("7001"));
        QCOMPARE(shownPlaceholders, (QStringList{"Номер счета", "Телефон", "Адрес почты"}));
        QCOMPARE(shownTexts, (QStringList{"Иван", "+79001234567", "ivan@example.ru"}));
        QVERIFY(buttonsDisabled);
        QVERIFY(formFocused);
        QCOMPARE(result, QStringLiteral("7001:") + B64("Иван") + ":" + B64("+79990000000") + ":" + B64("ivan@example.ru"));
        QCOMPARE(result.split(QLatin1Char(':')).size(), 4);

        const QList<RecordedRequest> requests = RequestsOf(server, QStringLiteral("get_form_fields"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QStringLiteral("/semtra/direct.py"));
        QCOMPARE(requests[0].param(QStringLiteral("payform")), QStringLiteral("7001"));
        QVERIFY(m_messages->shown.isEmpty());

        // Opened again on what it wrote, the dialog shows the same values.
        WhenModal<TFmFieldNotify>([&](TFmFieldNotify* form) {
            shownTexts = Texts(*form);
            form->reject();
        });
        QString again;
        // Rejecting gives false, yet the result parameter still holds the value the dialog was
        // opened with.
        QVERIFY(!GetNotifyForm(result, otEdit, again));
        QCOMPARE(again, result);
        QCOMPARE(shownTexts, (QStringList{"Иван", "+79990000000", "ivan@example.ru"}));
    }

    void okChecksTheFields()
    {
        Server& server = *m_fixture->server;
        ServeForms(server);
        TFmFieldNotify form(otEdit);
        // The form has four fields and the value carries two, so the last two blocks start blank.
        // The server's answers must be registered by now, since the blocks are built from the
        // fetched list.
        form.SetValue(QStringLiteral("7002:") + B64("а") + ":" + B64("б"));
        form.show();
        form.activateWindow();
        // A widget has the keyboard focus only in the active window, so the focus checks below
        // need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(Texts(form), (QStringList{"а", "б", "", ""}));

        // An empty field before the last one is refused and marked.
        form.btnOk->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Необходимо заполнить или удалить поле."));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(form.Blocks()[2]->edtField->palette().color(QPalette::Base), QColor(255, 255, 196));
        QVERIFY(form.Blocks()[2]->edtField->hasFocus());
        QVERIFY(form.result() != QDialog::Accepted);

        // A character 1251 has no byte for is refused naming the field as shown, before a "?" could stand for it.
        form.Blocks()[2]->edtField->setText(QStringLiteral("в"));
        form.Blocks()[1]->edtField->setText(QStringLiteral("Łódź"));
        form.btnOk->click();
        QVERIFY(form.result() != QDialog::Accepted);
        // The caption at index 1 is "Поле Б", so the text begins with: Поле "Поле Б" содержит
        // символ "Ł" (U+0141). The first character of "Łódź" that cannot be encoded is the one
        // named.
        QVERIFY2(m_messages->lastText().startsWith(QStringLiteral("Поле \"") + Placeholders(form)[1]
                                                   + QStringLiteral("\" содержит символ \"Ł\" (U+0141)")),
                 qPrintable(m_messages->lastText()));
        QCOMPARE(form.Blocks()[1]->edtField->palette().color(QPalette::Base), QColor(255, 255, 196));
        QVERIFY(form.Blocks()[1]->edtField->hasFocus());
        QCOMPARE(form.Blocks()[1]->edtField->text(), QStringLiteral("Łódź"));
        form.Blocks()[1]->edtField->setText(QStringLiteral("б"));

        // An empty last field is left out.
        form.btnOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The fourth field adds neither a value nor a trailing ":", so three parts follow the
        // number.
        QCOMPARE(form.Value(), QStringLiteral("7002:") + B64("а") + ":" + B64("б") + ":" + B64("в"));
    }

    void noFormAsksFirst()
    {
        TFmFieldNotify form(otAdd);
        form.SetValue(QString());
        form.show();
        QCOMPARE(m_fixture->server->requestCount(), 0);
        QVERIFY(form.Blocks().isEmpty());
        m_messages->answers.enqueue(ui::Answer::Cancel);
        form.btnOk->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Не выбрана форма. Продолжить?"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Confirmation);
        QVERIFY(form.result() != QDialog::Accepted);
        // No answer is queued for this second question; the recorder's own reply lets OK go on,
        // and the accepted value is empty.
        form.btnOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Value(), QString());
    }

    void choosingAFormReplacesItsFields()
    {
        Server& server = *m_fixture->server;
        ServeForms(server);
        TFmFieldNotify form(otEdit);
        form.SetValue(QStringLiteral("7002:") + B64("один"));
        form.show();
        QCOMPARE(form.Blocks().size(), 4);

        // The same form again keeps what was entered and fetches nothing.
        form.Blocks()[1]->edtField->setText(QStringLiteral("два"));
        const int before = int(RequestsOf(server, QStringLiteral("get_form_fields")).size());
        PickForm(QStringLiteral("7002"));
        form.btnForms->click();
        QCOMPARE(Texts(form), (QStringList{"один", "два", "", ""}));
        QCOMPARE(int(RequestsOf(server, QStringLiteral("get_form_fields")).size()), before);

        // Another form brings only its own fields, empty.
        PickForm(QStringLiteral("7003"));
        // The texts "один" and "два" must not move over to the new blocks, although both forms
        // have a first and a second field.
        form.btnForms->click();
        QCOMPARE(form.ceForms->text(), QStringLiteral("7003"));
        QCOMPARE(Placeholders(form), (QStringList{"Икс", "Игрек"}));
        QCOMPARE(Texts(form), (QStringList{"", ""}));
        QCOMPARE(RequestsOf(server, QStringLiteral("get_form_fields")).last().param(QStringLiteral("payform")),
                 QStringLiteral("7003"));
    }

    void failedFieldListIsShown()
    {
        m_fixture->server->onCommand(QStringLiteral("get_form_fields"), [](const RecordedRequest&) {
            return Answer::refusal(12, QStringLiteral("Форма не найдена"));
        });
        TFmFieldNotify form(otEdit);
        // The list is fetched inside SetValue(), so the refusal is reported although the form is
        // never shown, and no blocks are built.
        form.SetValue(QStringLiteral("7009:") + B64("x"));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Форма не найдена"));
        QVERIFY(form.Blocks().isEmpty());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::unique_ptr<ServiceFixture> m_fixture;
};

BREVANTO_QTEST(TestFieldNotify)

} // namespace tst_FieldNotify

#include "tst_FieldNotify.moc"
