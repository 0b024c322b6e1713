// The manual PIN entry and the PIN dictionaries against the stand-in: the pickers fill and empty the caller's
// lists, the custom-field rows follow the chosen nominal, the entry's request and its refusal, and the service
// editor's field rows.
#include "cards/pins/PinEditors.h"
#include "cards/pins/PinLoad.h"
#include "cards/pins/PinPickers.h"
#include "core/ThreadLog.h"
#include "core/service/dmApi.h"
#include "shell/Pickers.h"
#include "tests/cards/PinsTesting.h"
#include "tests/standin/Demo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PinLoad {

using namespace cardstest;

namespace {

// Group headers are included along with the lines that can be chosen, so row numbers in the result
// match those given to PickLine.
QStringList Lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TPinPicker* Picker(TfmPinLoad& d, TPinPicker::TKind kind)
{
    return d.Choice()->Picker(kind);
}

// Emitent 1, service 21 and the nominal of `nominalLine` through the pickers.
void Choose(TfmPinLoad& d, int nominalLine = 1)
{
    // The order is forced by the form: without an emitent the service button opens the emitent
    // picker, and without a service the nominal button opens the service picker.
    d.btnEmitent->click();
    Picker(d, TPinPicker::TKind::Emitent)->PickLine(0);
    d.btnService->click();
    Picker(d, TPinPicker::TKind::Service)->PickLine(1);
    d.btnNominal->click();
    Picker(d, TPinPicker::TKind::Nominal)->PickLine(nominalLine);
}

QStringList Texts(const QList<QLineEdit*>& edits)
{
    QStringList out;
    for (const QLineEdit* e : edits)
        out << e->text();
    return out;
}

} // namespace

// Most tests drive TfmPinLoad through its buttons and pickers and then compare three things: the
// requests the server recorded, the boxes shown and what is left in the fields. Others do the same
// with the service and nominal editors. Every test builds its own session and forms, so a fixture
// swapped halfway through one does not reach the next.
class TestPinLoad : public QObject
{
    Q_OBJECT

private slots:
    void pickersFillAndEmptyTheCallersLists()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoad d;
        testsupport::Loaded(d);
        // The service picker needs an emitent: the emitent picker opens instead.
        d.btnService->click();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("I:") + LangMessage(QStringLiteral("message257"))});
        TPinPicker* emitents = Picker(d, TPinPicker::TKind::Emitent);
        QVERIFY(emitents && emitents->isVisible());
        QCOMPARE(Lines(emitents->lbList), (QStringList{"Связьком", "Телеком-Юг", "Игровые карты"}));
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_emitent")).last().param(QStringLiteral("country")), QStringLiteral("643"));
        emitents->PickLine(0);
        QVERIFY(!emitents->isVisible());
        // A pick replaces the contents of the caller's combo box with that single line: the name
        // as its text and the code as its data, which later requests are built from.
        QCOMPARE(d.cbEmitent->count(), 1);
        QCOMPARE(d.cbEmitent->currentText(), QStringLiteral("Связьком"));
        QCOMPARE(d.cbEmitent->currentData().toString(), QStringLiteral("1"));

        // An emitent is chosen by now but no service, so the nominal button falls back one step
        // and opens the service picker.
        d.btnNominal->click();
        QCOMPARE(t.boxes().last(), QStringLiteral("I:") + LangMessage(QStringLiteral("message262")));
        TPinPicker* services = Picker(d, TPinPicker::TKind::Service);
        QVERIFY(services && services->isVisible());
        QCOMPARE(Lines(services->lbList), (QStringList{"Связьком", "Мобильная связь", "Домашний телефон"}));
        services->PickLine(0);   // a group header picks nothing
        QCOMPARE(d.cbService->count(), 0);
        services->PickLine(1);
        QCOMPARE(d.cbService->currentData().toString(), QStringLiteral("21"));

        d.btnNominal->click();
        TPinPicker* nominals = Picker(d, TPinPicker::TKind::Nominal);
        // The header of the nominal list is the name of the chosen service, just as the service
        // list is headed by its emitent.
        QCOMPARE(Lines(nominals->lbList), (QStringList{"Мобильная связь", "100 руб.", "300 руб."}));
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_nominal")).last().param(QStringLiteral("service")), QStringLiteral("21"));

        // The same emitent keeps the services; another one empties them; a service choice empties the nominals.
        d.btnEmitent->click();
        emitents->PickLine(0);
        QCOMPARE(d.cbService->count(), 1);
        // No nominal has been picked yet, so one is put in by hand. Without it the count of 0
        // after the service choice would prove nothing.
        d.cbNominal->addItem(QStringLiteral("x"), QStringLiteral("11"));
        d.btnService->click();
        services->PickLine(2);
        QCOMPARE(d.cbNominal->count(), 0);
        d.btnEmitent->click();
        emitents->PickLine(2);
        QCOMPARE(d.cbService->count(), 0);
        d.btnService->click();
        // The same picker object now has to show the services of the new emitent. Lines kept from
        // the first one would show up here.
        QCOMPARE(Lines(services->lbList), (QStringList{"Игровые карты", "Игровая валюта"}));
    }

    void pickerDeletesAfterConfirmation()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoad d;
        testsupport::Loaded(d);
        d.btnEmitent->click();
        TPinPicker* emitents = Picker(d, TPinPicker::TKind::Emitent);
        // With no current line the method returns before asking, so not even a confirmation
        // appears.
        emitents->DeleteClick();   // no line chosen
        QCOMPARE(t.boxes(), QStringList());
        emitents->lbList->setCurrentRow(1);
        // The answer is queued before the click because the confirmation is asked and answered
        // inside DeleteClick.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        emitents->DeleteClick();
        QVERIFY(!emitents->isVisible());
        QCOMPARE(t.sent(QStringLiteral("delete_pin_emitent")).size(), 0);
        // Cancelling has closed the picker, so it is opened again and the line chosen anew. This
        // time no answer is queued, and the recording service's own reply lets the deletion go
        // ahead.
        d.btnEmitent->click();
        emitents->lbList->setCurrentRow(1);
        // Counted after the picker was reopened, so that only a fetch made by the deletion itself
        // can raise the number.
        const qsizetype fetched = t.sent(QStringLiteral("getlist_pin_emitent")).size();
        emitents->DeleteClick();
        QCOMPARE(t.sent(QStringLiteral("delete_pin_emitent")).last().param(QStringLiteral("num_emitent")), QStringLiteral("2"));
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Эмитент удален"));
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_emitent")).size(), fetched + 1);
        // After a deletion the picker stays open with a fresh list, unlike after a cancelled one.
        QVERIFY(emitents->isVisible());
    }

    void addPincodeSendsTheFieldsAndKeepsThemOnARefusal()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoad d;
        testsupport::Loaded(d);
        // The accounts have to be in the combo box before anything is sent, because the chosen one
        // goes out as the zenk parameter.
        QVERIFY(pinstest::AccountsLoaded(d.cbZenk));
        Choose(d);
        // Choosing the nominal is what asks for the service's fields. The answer creates one edit
        // for each field, and these are the rows in FieldEdits.
        QCOMPARE(t.sent(QStringLiteral("getparams_pin_service")).last().param(QStringLiteral("num_nominal")), QStringLiteral("11"));
        QCOMPARE(d.FieldEdits.size(), 2);
        // Each edit carries the code of its field in the tag property, and that code becomes the
        // parameter name in add_pincode.
        QCOMPARE(d.FieldEdits[1]->property("tag").toInt(), 2102);
        QCOMPARE(d.lblCurr->text(), QStringLiteral("руб."));

        // A price of 0 sends nothing.
        d.FieldEdits[0]->setText(QStringLiteral("48213 590264"));
        d.FieldEdits[1]->setText(QStringLiteral("kvm&362"));
        // The dealer price is filled in, so the price left untouched is what the refusal is about.
        d.edtPriceDealer->setText(QStringLiteral("95,5"));
        d.btnAdd->click();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:") + LangMessage(QStringLiteral("message259"))});
        QCOMPARE(t.sent(QStringLiteral("add_pincode")).size(), 0);

        // Numbers lose their blanks and get a decimal point on the way out: "1 234,50" is sent as
        // 1234.50 and "12 345" as 12345. The fields themselves keep the typed form.
        d.edtPrice->setText(QStringLiteral("1 234,50"));
        d.edtNumShopPin->setText(QStringLiteral("12 345"));
        d.btnAdd->click();
        const auto r = t.sent(QStringLiteral("add_pincode")).last();
        QCOMPARE(r.param(QStringLiteral("emitent")), QStringLiteral("1"));
        QCOMPARE(r.param(QStringLiteral("service")), QStringLiteral("21"));
        QCOMPARE(r.param(QStringLiteral("nominal")), QStringLiteral("11"));
        QCOMPARE(r.param(QStringLiteral("active")), QStringLiteral("1"));
        QCOMPARE(r.param(QStringLiteral("zenk")), QStringLiteral("100200300"));
        QCOMPARE(r.param(QStringLiteral("shop")), QStringLiteral("5"));
        QCOMPARE(r.param(QStringLiteral("num_shop_pin")), QStringLiteral("12345"));
        QCOMPARE(r.param(QStringLiteral("price")), QStringLiteral("1234.50"));
        QCOMPARE(r.param(QStringLiteral("price_dealer")), QStringLiteral("95.5"));
        // Custom fields are not treated as numbers. The blank in the code and the ampersand in the
        // password must arrive unchanged, and an unescaped ampersand would cut the value short.
        QCOMPARE(r.param(QStringLiteral("2101")), QStringLiteral("48213 590264"));
        QCOMPARE(r.param(QStringLiteral("2102")), QStringLiteral("kvm&362"));
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Пин-код добавлен"));
        // Success empties only what belongs to a single code. The price stays, so the next code of
        // the same nominal can be entered straight away.
        QCOMPARE(Texts(d.FieldEdits), (QStringList{QString(), QString()}));
        QCOMPARE(d.edtPrice->text(), QStringLiteral("1 234,50"));

        // The request log never holds the code or its password.
        dmApi->Log()->Flush();
        QFile log(dmApi->Log()->CurrentFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The masked field and the readable num_shop_pin show that the request really was logged,
        // which gives the negative checks below their meaning.
        QVERIFY(logged.contains(QStringLiteral("2101=***")));
        QVERIFY(logged.contains(QStringLiteral("num_shop_pin=12345")));
        // Only a part of each value is searched for. The blank or the ampersand could be written
        // in an escaped form, and a search for the whole value would then miss it.
        QVERIFY(!logged.contains(QStringLiteral("590264")));
        QVERIFY(!logged.contains(QStringLiteral("kvm")));

        // A refusal keeps what was typed.
        t.f.server->onCommandFixture(QStringLiteral("add_pincode"), kFolder + "single/refused.xml");
        // New values are typed because the successful entry emptied the fields. They differ from
        // the first pair, so the comparison below cannot be met by old text.
        d.FieldEdits[0]->setText(QStringLiteral("48213 590265"));
        d.FieldEdits[1]->setText(QStringLiteral("kvm363"));
        d.btnAdd->click();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Недостаточно прав для операции"));
        QCOMPARE(Texts(d.FieldEdits), (QStringList{"48213 590265", "kvm363"}));
    }

    // A PIN's field holding a character 1251 has no byte for is not sent as "?": nothing goes out, the box names
    // the character, and what was typed stays; 1251's own letters go as they are.
    void aCharacterOutside1251IsRefusedBeforeAddPincode()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoad d;
        testsupport::Loaded(d);
        QVERIFY(pinstest::AccountsLoaded(d.cbZenk));
        Choose(d);
        // Everything else in the form is valid, so the unsuitable character is the only possible
        // reason for a refusal.
        d.edtPrice->setText(QStringLiteral("100"));
        d.edtPriceDealer->setText(QStringLiteral("95,5"));
        d.edtNumShopPin->setText(QStringLiteral("1"));
        const struct
        {
            const char* what;
            QString typed;
            // The first character that 1251 lacks is the one expected in the box: for "Zäö-ß" that
            // is ä, although ö and ß are missing too. The emoji takes two QChar units, so finding
            // it proves it was not cut in half.
            QString character;
        } cases[] = {
            {"Latin-1", QStringLiteral("Zäö-ß"), QStringLiteral("ä")},
            {"Greek", QStringLiteral("Ωμέγα"), QStringLiteral("Ω")},
            {"emoji", QStringLiteral("ok \U0001F600"), QStringLiteral("\U0001F600")},
            {"replacement character", QStringLiteral("12\uFFFD34"), QStringLiteral("\uFFFD")},
        };
        for (const auto& c : cases) {
            // The count is taken anew in each round, so a request slipping out for one case is
            // reported under that case's name.
            const qsizetype sent = t.sent(QStringLiteral("add_pincode")).size();
            d.FieldEdits[0]->setText(QStringLiteral("48213 590264"));
            d.FieldEdits[1]->setText(c.typed);
            d.btnAdd->click();
            QVERIFY2(t.sent(QStringLiteral("add_pincode")).size() == sent, c.what);
            QVERIFY2(t.boxes().last().startsWith(QStringLiteral("E:")) && t.boxes().last().contains(c.character),
                     qPrintable(QLatin1String(c.what) + u' ' + t.boxes().last()));
            QCOMPARE(d.FieldEdits[1]->text(), c.typed);
        }
        // The numero sign is not a letter but has its own byte in 1251, so it has to pass along
        // with the Cyrillic text.
        d.FieldEdits[1]->setText(QStringLiteral("кв№362"));
        d.btnAdd->click();
        QCOMPARE(t.sent(QStringLiteral("add_pincode")).last().param(QStringLiteral("2102")), QStringLiteral("кв№362"));
    }

    void fieldRowsFollowTheChosenNominal()
    {
        Session t;
        // The pair overrides one answer of the usual set: this service has three fields in place
        // of two.
        pinstest::Serve(*t.f.server, {{QStringLiteral("getparams_pin_service"), QStringLiteral("single/getparams_pin_service_three.xml")}});
        TfmPinLoad d;
        testsupport::Loaded(d);
        QVERIFY(pinstest::AccountsLoaded(d.cbZenk));
        Choose(d);
        QCOMPARE(d.FieldEdits.size(), 3);
        QCOMPARE(d.gbFields->findChildren<QLabel*>().size(), 3);
        // Another service without fields: no rows, and the request holds the fixed fields only.
        t.f.server->onCommandFixture(QStringLiteral("getparams_pin_service"), kFolder + "single/getparams_pin_service_nofields.xml");
        // The other emitent brings its own service and nominal, so the choice has to walk through
        // all three pickers again.
        d.btnEmitent->click();
        Picker(d, TPinPicker::TKind::Emitent)->PickLine(2);
        d.btnService->click();
        Picker(d, TPinPicker::TKind::Service)->PickLine(1);
        QCOMPARE(d.FieldEdits.size(), 3);   // kept until a nominal is chosen
        d.btnNominal->click();
        Picker(d, TPinPicker::TKind::Nominal)->PickLine(1);
        QCOMPARE(d.FieldEdits.size(), 0);
        // The edits must have left the group box as well as the list. Any still parented there
        // would be found by findChildren and would stay in the form.
        QCOMPARE(d.gbFields->findChildren<QLineEdit*>().size(), 0);
        QCOMPARE(d.cbNominal->currentData().toString(), QStringLiteral("15"));
        d.edtPrice->setText(QStringLiteral("250"));
        d.edtPriceDealer->setText(QStringLiteral("240"));
        d.chkActive->setChecked(false);
        d.btnAdd->click();
        const auto r = t.sent(QStringLiteral("add_pincode")).last();
        QCOMPARE(r.param(QStringLiteral("active")), QStringLiteral("0"));
        // The names are compared from emitent to the very end, so a field code left over from the
        // earlier service would show up after price_dealer. num_shop_pin is in the request
        // although the test never typed one.
        QStringList names = r.names();
        const int first = int(names.indexOf(QStringLiteral("emitent")));
        QVERIFY(first >= 0);
        QCOMPARE(names.mid(first), (QStringList{"emitent", "service", "nominal", "active", "zenk", "shop", "num_shop_pin",
                                                "price", "price_dealer"}));
    }

    void serviceEditorFields()
    {
        Session t;
        pinstest::Serve(*t.f.server, {{QStringLiteral("getparams_pin_service"), QStringLiteral("single/getparams_pin_service_three.xml")}});
        // A service number opens that service for editing and loads its fields while the editor is
        // being built, so the warning is already recorded on the next line.
        TfmPinServiceCreate editor(nullptr, 21);
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("W:") + LangMessage(QStringLiteral("message292"))});
        QCOMPARE(editor.edtName->text(), QStringLiteral("Мобильная связь"));
        QCOMPARE(editor.cbEmitent->currentData().toString(), QStringLiteral("1"));
        QCOMPARE(editor.FieldCodes(), (QStringList{"2101", "2102", "2103"}));
        // Removing the middle one keeps the numbers in place.
        editor.sgFields->setCurrentCell(1, 1);
        editor.DeleteFieldClick();
        // The first column is a running number and not part of the field. After the removal row 1
        // shows 2 again, but now holds what used to be the third field.
        QCOMPARE(editor.FieldCodes(), (QStringList{"2101", "2103"}));
        QCOMPARE(editor.sgFields->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(editor.sgFields->item(1, 0)->text(), QStringLiteral("2"));
        QCOMPARE(editor.sgFields->item(1, 2)->text(), QStringLiteral("Серийный номер"));
        editor.sgFields->setCurrentCell(1, 1);
        // The selection moves with the row, so repeated clicks carry the same field upwards. At
        // row 0 the click changes nothing.
        editor.UpClick();
        QCOMPARE(editor.FieldCodes(), (QStringList{"2103", "2101"}));
        QCOMPARE(editor.sgFields->currentRow(), 0);
        editor.UpClick();   // the first row stays
        QCOMPARE(editor.FieldCodes(), (QStringList{"2103", "2101"}));

        // The field picker is replaced by a function that answers at once. Its true means a field
        // was chosen, and the editor adds number and name as a last row.
        pickers::EntryPoints().SelectField = [](QString& number, QString& name, QWidget*) {
            number = QStringLiteral("2200");
            name = QStringLiteral("Срок действия");
            return true;
        };
        editor.AddFieldClick();
        // The entry points are shared by the whole process, so they are reset as soon as the click
        // is done and other tests do not get this answer.
        pickers::EntryPoints() = {};
        QCOMPARE(editor.FieldCodes(), (QStringList{"2103", "2101", "2200"}));
        QCOMPARE(editor.sgFields->item(2, 0)->text(), QStringLiteral("3"));

        // A refusal keeps the editor open.
        t.f.server->onCommandFixture(QStringLiteral("change_pin_service"), kFolder + "single/refused.xml");
        editor.SaveClick();
        // The codes go out in the order of the rows, so the move up and the added field are both
        // visible in this one value.
        QCOMPARE(t.sent(QStringLiteral("change_pin_service")).last().param(QStringLiteral("fields")), QStringLiteral("2103,2101,2200"));
        QCOMPARE(t.sent(QStringLiteral("change_pin_service")).last().param(QStringLiteral("num_service")), QStringLiteral("21"));
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Недостаточно прав для операции"));
        // Rejected is also the result a dialog starts with, so this shows that saving did not
        // accept the editor.
        QCOMPARE(editor.result(), int(QDialog::Rejected));

        // A new service with no fields sends "fields" empty, and closes on success.
        TfmPinServiceCreate fresh(nullptr, 0);
        // The list is empty here, and removing a field from it must do no harm.
        fresh.DeleteFieldClick();
        fresh.edtName->setText(QStringLiteral("Новый"));
        fresh.SaveClick();
        const auto r = t.sent(QStringLiteral("add_pin_service")).last();
        // Presence and value are checked apart: the parameter has to be sent even though it is
        // empty. num_service must be absent, since a new service has no number yet.
        QVERIFY(r.has(QStringLiteral("fields")));
        QCOMPARE(r.param(QStringLiteral("fields")), QString());
        QVERIFY(!r.has(QStringLiteral("num_service")));
        QCOMPARE(fresh.result(), int(QDialog::Accepted));
    }

    void onlyViewDisablesTheService()
    {
        Session t;
        // Whether a service may only be viewed is decided by the server's answer, which is the
        // only thing that differs from the usual set. The editor then shows an information box
        // where an editable service gave a warning.
        pinstest::Serve(*t.f.server, {{QStringLiteral("getparams_pin_service"), QStringLiteral("single/getparams_pin_service_onlyview.xml")}});
        TfmPinServiceCreate editor(nullptr, 21);
        QVERIFY(!editor.gbMain->isEnabled());
        QVERIFY(!editor.gbFields->isEnabled());
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("I:") + LangMessage(QStringLiteral("message291"))});
    }

    void nominalEditorSavesNothing()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        // The editor is given the nominal's number together with the code and name of its service.
        // The amount is shown with a decimal comma.
        TfmPinNominalCreate editor(nullptr, 11, QStringLiteral("21"), QStringLiteral("Мобильная связь"));
        QCOMPARE(editor.edtNominal->text(), QStringLiteral("100,00"));
        editor.SaveClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Код не реализован!"));

        // All currencies come fresh from the server, not from what was cached before.
        t.f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        // Opening the editor may already have asked for currencies, so the check is that the click
        // adds a request, not that there is exactly one.
        const int before = t.sent(QStringLiteral("getlist_curr")).size();
        editor.btnAllCurr->click();
        QVERIFY(t.sent(QStringLiteral("getlist_curr")).size() > before);
        QCOMPARE(editor.cbCurr->count(), 4);   // the four of the full answer
    }

    // The demo answers each service with its own fields and each list for what was asked.
    void demoServicesAndFields()
    {
        // This test does not use the Session of the others. It installs the demo answers on a bare
        // fixture, logs in and sets the message service itself, so it also has to take that
        // service away again.
        testsupport::ServiceFixture f;
        QVERIFY(standin::installDemo(*f.server, standin::DemoUser()));
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        {
            // The inner block destroys the form before the boxes are examined and the message
            // service is removed, so anything shown while closing is still recorded.
            TfmPinLoad d;
            testsupport::Loaded(d);
            d.btnEmitent->click();
            // The service without fields comes first and emitent 1 after it. Going from no rows to
            // two in the same form shows that the demo answers for the service asked about and
            // does not repeat one fixed reply.
            Picker(d, TPinPicker::TKind::Emitent)->PickLine(2);
            d.btnService->click();
            QCOMPARE(Lines(Picker(d, TPinPicker::TKind::Service)->lbList), (QStringList{"Игровые карты", "Игровая валюта"}));
            Picker(d, TPinPicker::TKind::Service)->PickLine(1);
            d.btnNominal->click();
            QCOMPARE(Lines(Picker(d, TPinPicker::TKind::Nominal)->lbList), (QStringList{"Игровая валюта", "1000 кристаллов"}));
            Picker(d, TPinPicker::TKind::Nominal)->PickLine(1);
            QCOMPARE(d.FieldEdits.size(), 0);
            Choose(d);
            QCOMPARE(d.FieldEdits.size(), 2);
        }
        // No box at all: the pickers were used in the required order, and no demo request ended in
        // an error.
        QCOMPARE(testsupport::Boxes(*messages), QStringList());
        ui::setMessageService(nullptr);
    }
};

BREVANTO_QTEST(TestPinLoad)

} // namespace tst_PinLoad

#include "tst_PinLoad.moc"
