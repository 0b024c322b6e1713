// The address editor against the stand-in server's address classifier: the levels a choice refreshes,
// an address shown from its house code, a house added, and the one-line text of an address.
#include "platform/ui/RecordingMessageService.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/Demo.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/regdata/Address.h"
#include "users/regdata/InputAddressElement.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Address {

using namespace standin;
using testsupport::ServiceFixture;
using usertest::OwnParams;
using usertest::RequestsOf;

namespace {

const QString kScript = QStringLiteral("semtra/direct.py");
// Positions in this list and the next are the level numbers, from countries at 0 down to house at
// 10. A level's table and its request parameter share an index, so both lists must change
// together.
const QStringList kLevelTables{"countries", "regions",    "districts",   "areas",       "cities",           "intercitys",
                               "localities", "streets",   "additionals", "additionals_slave", "house"};
const QStringList kLevelParams{"country",  "region",  "district",   "area",      "city",            "intercity",
                               "locality", "street",  "additional", "additional_slave", "house"};

// A small classifier: each element names the element above it.
struct TElement
{
    // Parent holds a bare code without its table, so codes must differ across all tables; Find()
    // without a table takes the first match. A country has an empty Parent, which ends the climb.
    // Postcode is filled for houses only.
    QString Table, Code, Name, Parent, Postcode;
};

// Plays the server's address classifier: List() and Add() answer the two commands and take the
// lock, while the private functions read FElements with the lock already held. A house added by
// Add() appears in later lists.
class TClassifier
{
public:
    TClassifier()
    {
        // Levels can be skipped: Москва (1001) hangs directly under region 77, while Балашиха
        // (5011) has district 501 between it and region 50. House 9001 has a postcode and 9002 has
        // none.
        FElements = {{"countries", "643", "Россия", "", ""},
                     {"countries", "112", "Беларусь", "", ""},
                     {"regions", "77", "г. Москва", "643", ""},
                     {"regions", "50", "Московская обл.", "643", ""},
                     {"regions", "7", "Минская обл.", "112", ""},
                     {"districts", "501", "Восточный округ", "50", ""},
                     {"cities", "1001", "Москва", "77", ""},
                     {"cities", "5011", "Балашиха", "501", ""},
                     {"streets", "5001", "ул. Тверская", "1001", ""},
                     {"streets", "5002", "ул. Арбат", "1001", ""},
                     {"streets", "6001", "ул. Ленина", "5011", ""},
                     {"house", "9001", "д. 7", "5001", "125009"},
                     {"house", "9002", "д. 12", "5001", ""}};
    }

    // "getlist_address": the tables of every level; those at or above the chosen level hold a row that
    // no real list has, so a refill the dialog must not make shows.
    Answer List(const RecordedRequest& request)
    {
        QMutexLocker lock(&FMutex);
        // A house code takes precedence over the levels and gives a different answer: the path to
        // that house and the lists along it. The lock is held during the call, so House() must not
        // take it again, as QMutex is not recursive.
        if (request.has(QStringLiteral("house")))
            return House(request.param(QStringLiteral("house")));
        int chosen = -1;
        QString code;
        // There is no break, so the lowest level present wins: with country=643 and region=50 the
        // result is chosen 1 and code "50".
        for (int i = 0; i < kLevelParams.size() - 1; ++i)
            if (request.has(kLevelParams[i])) {
                chosen = i;
                code = request.param(kLevelParams[i]);
            }
        Answer a;
        for (int i = 0; i < kLevelTables.size(); ++i) {
            QList<QStringList> rows;
            // Each level gets a table, empty if need be. With nothing chosen only countries has
            // rows. With region=50, countries and regions get the wrong row, districts gives 501,
            // cities 5011 and streets 6001, because Rows() takes descendants at any depth; house
            // stays empty, since no house lies under region 50.
            if (chosen < 0 && i == 0)
                rows = Rows(kLevelTables[0], QString());
            else if (chosen >= 0 && i <= chosen)
                rows = {{"0", "Не то"}};
            else if (chosen >= 0)
                rows = Rows(kLevelTables[i], code);
            a.tables.append(LevelTable(kLevelTables[i], rows));
        }
        return a;
    }

    // "add_address": a new house under the street given.
    Answer Add(const RecordedRequest& request)
    {
        QMutexLocker lock(&FMutex);
        // The code is the same for each call, so a test can add one house before codes repeat.
        // With house=15 and street=5001 the new element is "д. 15" under 5001.
        FElements.append({"house", "9003", "д. " + request.param(QStringLiteral("house")),
                          request.param(QStringLiteral("street")), request.param(QStringLiteral("postcode"))});
        return Answer::success().value(QStringLiteral("code"), QStringLiteral("9003"));
    }

private:
    // Answers for one house: the lists of the levels on its path plus the "tree" table that names
    // the code chosen at each level. An unknown code is refused with 3022, which the editor passes
    // over in silence and GetFastFullAddress() reports.
    Answer House(const QString& code)
    {
        const TElement* house = Find(QStringLiteral("house"), code);
        if (!house)
            return Answer::refusal(3022, QStringLiteral("Адрес не найден"));
        // Climbing from 9001 gives house 9001, streets 5001, cities 1001, regions 77 and countries
        // 643. The climb ends after the country, whose empty Parent matches no code.
        QHash<QString, QString> chain; // table -> code
        for (const TElement* e = house; e; e = Find(QString(), e->Parent))
            chain.insert(e->Table, e->Code);
        Answer a;
        QList<QStringList> tree;
        for (int i = 0; i < kLevelTables.size(); ++i) {
            const QString table = kLevelTables[i];
            // A level on the path lists the elements with the same parent as its own: for house
            // 9001, streets gives 5001 and 5002. A country's parent is empty, so all countries are
            // listed. A level off the path gets an empty table here and an empty code in the tree.
            const TElement* own = chain.contains(table) ? Find(table, chain.value(table)) : nullptr;
            a.tables.append(LevelTable(table, own ? Rows(table, own->Parent, true) : QList<QStringList>{}));
            tree.append({table, chain.value(table)});
        }
        a.tables.append(usertest::Table(QStringLiteral("tree"), {"name", "code"}, tree));
        return a;
    }

    // With an empty table the code alone decides. The pointer returned points into FElements and
    // holds until Add() appends to it, which the lock prevents while an answer is being built.
    const TElement* Find(const QString& table, const QString& code) const
    {
        for (const TElement& e : FElements)
            if (e.Code == code && (table.isEmpty() || e.Table == table))
                return &e;
        return nullptr;
    }

    // Climbs the parents, starting above e, so an element is not below itself. Street 6001 passes
    // through 5011, 501, 50 and 643 and is below each of them.
    bool Below(const TElement& e, const QString& ancestor) const
    {
        for (const TElement* p = Find(QString(), e.Parent); p; p = Find(QString(), p->Parent))
            if (p->Code == ancestor)
                return true;
        return false;
    }

    // Elements of a table below `ancestor` (directly under it with `direct`); all of it without one.
    QList<QStringList> Rows(const QString& table, const QString& ancestor, bool direct = false) const
    {
        QList<QStringList> rows;
        for (const TElement& e : FElements) {
            if (e.Table != table)
                continue;
            if (!ancestor.isEmpty() && !(direct ? e.Parent == ancestor : Below(e, ancestor)))
                continue;
            rows.append(table == QLatin1String("house") ? QStringList{e.Code, e.Name, e.Postcode}
                                                        : QStringList{e.Code, e.Name});
        }
        return rows;
    }

    static AnswerTable LevelTable(const QString& name, QList<QStringList> rows)
    {
        const bool house = name == QLatin1String("house");
        if (house)
            for (QStringList& r : rows)
                while (r.size() < 3)
                    r.append(QString());
        return usertest::Table(name, house ? QStringList{"code", "name", "postcode"} : QStringList{"code", "name"},
                               rows);
    }

    QMutex FMutex;
    QList<TElement> FElements;
};

// Gives each item as code=name, for example "77=г. Москва", so a comparison covers the hidden
// code, the text and the order.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemData(i).toString() + QLatin1Char('=') + combo->itemText(i));
    return items;
}

// A choice as the user makes it: the list opens, the item is picked, the list closes.
bool Choose(TFIASComboBox* combo, const QString& code)
{
    // Opening first matters, because the editor compares the value on closing with the one the
    // list opened with, as the last part of choiceRefreshesOnlyTheLevelsBelowIt() checks.
    combo->showPopup();
    const int index = combo->findData(code);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    combo->hidePopup();
    // QComboBox emits activated() for a choice by the user and not for setCurrentIndex(), so the
    // signal is sent by hand. It comes after hidePopup(), and the choice must still be processed
    // once: the tests count the requests.
    emit combo->activated(index);
    return true;
}

} // namespace

class TestAddress : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_fixture = std::make_unique<ServiceFixture>();
        m_fixture->LogIn();
        m_classifier = std::make_shared<TClassifier>();
        // The handlers hold their own reference to the classifier, so it lives as long as they do,
        // whatever happens to m_classifier. The types for a new house come from a stored file, as
        // TClassifier does not answer that command.
        auto classifier = m_classifier;
        m_fixture->server->onCommand(QStringLiteral("getlist_address"),
                                     [classifier](const RecordedRequest& r) { return classifier->List(r); });
        m_fixture->server->onCommand(QStringLiteral("add_address"),
                                     [classifier](const RecordedRequest& r) { return classifier->Add(r); });
        m_fixture->server->onCommandFixture(QStringLiteral("getlist_address_type"),
                                            QStringLiteral("standin/users/getlist_address_type.xml"));
    }

    void cleanup()
    {
        m_fixture.reset();
        ui::setMessageService(nullptr);
    }

    void choiceRefreshesOnlyTheLevelsBelowIt()
    {
        Server& server = *m_fixture->server;
        TFmAddress dialog;
        // No house code is given, so the editor fetches the top level at once, in one request
        // without a level parameter. The third argument allows editing; with false, as in
        // houseCodeShowsTheAddress(), the flat field is disabled.
        dialog.Prepare(QString(), QString(), true, kScript);
        QCOMPARE(server.requestCount(), 1);
        const RecordedRequest first = server.requests().last();
        QCOMPARE(first.path, QStringLiteral("/semtra/direct.py"));
        QCOMPARE(first.cmd(), QStringLiteral("getlist_address"));
        QCOMPARE(first.param(QStringLiteral("lang")), QStringLiteral("ru"));
        QCOMPARE(first.param(QStringLiteral("program")), QStringLiteral("10016"));
        QVERIFY(first.has(QStringLiteral("semtra_protocol_version")));
        for (const QString& level : kLevelParams)
            QVERIFY2(!first.has(level), qPrintable(level));
        QCOMPARE(Items(dialog.cbCountry), (QStringList{"643=Россия", "112=Беларусь"}));
        QVERIFY(dialog.cbCountry->isEnabled());
        QVERIFY(!dialog.cbRegion->isEnabled());
        QCOMPARE(dialog.cbCountry->currentIndex(), -1);

        QVERIFY(Choose(dialog.cbCountry, QStringLiteral("643")));
        QCOMPARE(server.requests().last().param(QStringLiteral("country")), QStringLiteral("643"));
        QCOMPARE(Items(dialog.cbRegion), (QStringList{"77=г. Москва", "50=Московская обл."}));

        // A region: only the lists below regions change.
        QVERIFY(Choose(dialog.cbRegion, QStringLiteral("50")));
        QCOMPARE(server.requests().last().param(QStringLiteral("region")), QStringLiteral("50"));
        // The answer to region=50 carries the row "Не то" in countries and regions. Both lists
        // must still hold their earlier items, and the country its choice.
        QCOMPARE(Items(dialog.cbCountry), (QStringList{"643=Россия", "112=Беларусь"}));
        QCOMPARE(dialog.cbCountry->currentData().toString(), QStringLiteral("643"));
        QCOMPARE(Items(dialog.cbRegion), (QStringList{"77=г. Москва", "50=Московская обл."}));
        QCOMPARE(Items(dialog.cbDistrict), (QStringList{"501=Восточный округ"}));
        QCOMPARE(Items(dialog.cbCity), (QStringList{"5011=Балашиха"}));
        QVERIFY(!dialog.cbArea->isEnabled());

        // A district: "district" with its code, the levels below districts refreshed.
        QVERIFY(Choose(dialog.cbDistrict, QStringLiteral("501")));
        const RecordedRequest district = server.requests().last();
        // After the common parameters are dropped, one remains: the country and region chosen
        // earlier are not sent along.
        QCOMPARE(OwnParams(district, usertest::kChannelParams + QStringList{"semtra_protocol_version", "lang", "program"}),
                 (QStringList{"district=501"}));
        QCOMPARE(Items(dialog.cbDistrict), (QStringList{"501=Восточный округ"}));
        QCOMPARE(Items(dialog.cbStreet), (QStringList{"6001=ул. Ленина"}));

        // Closing a list on the value it opened with, or on the last one processed, sends nothing.
        const int before = server.requestCount();
        QVERIFY(Choose(dialog.cbDistrict, QStringLiteral("501")));
        QVERIFY(Choose(dialog.cbRegion, QStringLiteral("50")));
        QCOMPARE(server.requestCount(), before);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void houseCodeShowsTheAddress_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("known house") << "9001" << true << "";
        QTest::newRow("unknown to the server, silent") << "404" << false << "";
        QTest::newRow("other refusal, shown") << "refused" << false << "Нет доступа к справочнику";
    }

    void houseCodeShowsTheAddress()
    {
        QFETCH(QString, code);
        QFETCH(bool, shown);
        QFETCH(QString, message);
        Server& server = *m_fixture->server;
        // The known house is answered from a stored file in place of the classifier. For "refused"
        // one scripted answer comes first, and the next request falls to the classifier again, so
        // the dialog can still fill its countries.
        if (code == QLatin1String("9001"))
            server.onCommandFixture(QStringLiteral("getlist_address"),
                                    QStringLiteral("standin/users/getlist_address.xml"));
        if (code == QLatin1String("refused"))
            server.script(QStringLiteral("getlist_address"), {Step::retryCode(17, message)});

        TFmAddress dialog;
        dialog.Prepare(code, QStringLiteral("кв. 3"), false, kScript);
        QCOMPARE(RequestsOf(server, QStringLiteral("getlist_address")).first().param(QStringLiteral("house")), code);
        QCOMPARE(dialog.AddressShown(), shown);
        QCOMPARE(dialog.edtHomeOrOffice->text(), QStringLiteral("кв. 3"));
        QVERIFY(!dialog.edtHomeOrOffice->isEnabled());
        if (shown) {
            QCOMPARE(server.requestCount(), 1);
            QCOMPARE(dialog.cbCountry->currentData().toString(), QStringLiteral("643"));
            QCOMPARE(dialog.cbRegion->currentData().toString(), QStringLiteral("77"));
            QCOMPARE(dialog.cbCity->currentText(), QStringLiteral("Москва"));
            QCOMPARE(dialog.cbStreet->currentText(), QStringLiteral("ул. Тверская"));
            QCOMPARE(dialog.cbHouse->currentData().toString(), QStringLiteral("9001"));
            QCOMPARE(dialog.edtPostIndex->text(), QStringLiteral("125009"));
            QVERIFY(!dialog.cbDistrict->isEnabled());
            QCOMPARE(dialog.Address(), code);
        } else {
            // The dialog starts empty and fetches the top level.
            QCOMPARE(server.requestCount(), 2);
            QVERIFY(!server.requests().last().has(QStringLiteral("house")));
            QCOMPARE(dialog.cbCountry->count(), 2);
            QCOMPARE(dialog.cbHouse->count(), 0);
        }
        // The refusal for a missing house passes without a message here, while another refusal
        // reaches the user in the server's own words.
        if (message.isEmpty()) {
            QVERIFY(m_messages->shown.isEmpty());
        } else {
            QCOMPARE(m_messages->shown.size(), 1);
            QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
            QCOMPARE(m_messages->shown[0].text, message);
        }
    }

    void fullAddressText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("text");
        // The postcode comes first, then the names from the country down to the house. Levels off
        // the path leave no gap, and without a postcode the text starts with the country, with no
        // leading comma.
        QTest::newRow("with postcode") << "9001" << true << "125009, Россия, г. Москва, Москва, ул. Тверская, д. 7";
        QTest::newRow("without postcode") << "9002" << true << "Россия, г. Москва, Москва, ул. Тверская, д. 12";
        QTest::newRow("unknown house") << "404" << false << "";
    }

    void fullAddressText()
    {
        QFETCH(QString, code);
        QFETCH(bool, built);
        QFETCH(QString, text);
        // A preset text shows whether a failed call touches its output: it must return false and
        // leave full as it was.
        QString full = QStringLiteral("как было");
        QCOMPARE(GetFastFullAddress(code, kScript, full), built);
        QCOMPARE(full, built ? text : QStringLiteral("как было"));
        const RecordedRequest request = m_fixture->server->requests().last();
        // Unlike the dialog's requests, this one has no lang and program: the filter here does not
        // drop them, and the list still holds the house alone.
        QCOMPARE(OwnParams(request, usertest::kChannelParams + QStringList{"semtra_protocol_version"}),
                 (QStringList{"house=" + code}));
        QCOMPARE(m_messages->shown.size(), built ? 0 : 1);
    }

    void answerWithoutTreeLeavesTheTextUnchanged()
    {
        // Replaces the handler set in init() with an answer that has a level table but no tree.
        // Without the tree there is no telling which elements form the address, so the call must
        // fail and name the missing table.
        m_fixture->server->onCommand(QStringLiteral("getlist_address"), [](const RecordedRequest&) {
            return usertest::WithTables({usertest::Table(QStringLiteral("countries"), {"code", "name"}, {{"1", "X"}})});
        });
        QString full = QStringLiteral("как было");
        QVERIFY(!GetFastFullAddress(QStringLiteral("9001"), kScript, full));
        QCOMPARE(full, QStringLiteral("как было"));
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(m_messages->lastText().endsWith(QStringLiteral("tree")));
    }

    void pickedHouseIsReturnedWithItsText()
    {
        // Set up before GetAddressFromUser(), which does not return until the dialog is closed;
        // the function given here works the open dialog in the meantime.
        WhenModal<TFmAddress>([this](TFmAddress* dialog) {
            // No house yet: "Ок" refuses.
            dialog->btnSave->click();
            QCOMPARE(m_messages->lastText(), QStringLiteral("Отсутствует номер дома."));
            QVERIFY(dialog->isVisible());
            // The first pair is spelled out to fix the element type that the braces after it use.
            // The order is from the top down, as each choice fills the lists below; no district is
            // picked, because region 77 has none.
            for (const auto& [combo, code] : {std::pair{dialog->cbCountry, "643"}, {dialog->cbRegion, "77"},
                                              {dialog->cbCity, "1001"}, {dialog->cbStreet, "5001"},
                                              {dialog->cbHouse, "9002"}})
                QVERIFY(Choose(combo, QString::fromLatin1(code)));
            QCOMPARE(dialog->edtPostIndex->text(), QString());
            dialog->edtHomeOrOffice->setText(QStringLiteral("кв. 5"));
            Screenshot(dialog, QStringLiteral("address"));
            dialog->btnSave->click();
        });
        QString code, full, flat = QStringLiteral("кв. 1");
        QVERIFY(GetAddressFromUser(code, full, flat, true, kScript));
        QCOMPARE(code, QStringLiteral("9002"));
        QCOMPARE(full, QStringLiteral("Россия, г. Москва, Москва, ул. Тверская, д. 12"));
        QCOMPARE(flat, QStringLiteral("кв. 5"));
        // Choosing the house itself sent nothing: its postcode came from the street's answer.
        const QList<RecordedRequest> lists = RequestsOf(*m_fixture->server, QStringLiteral("getlist_address"));
        // Six requests: the top level, then 643, 77, 1001 and 5001, and last the one by house code
        // 9002.
        QCOMPARE(lists.size(), 6);
        QCOMPARE(lists[4].param(QStringLiteral("street")), QStringLiteral("5001"));
        QCOMPARE(lists[5].param(QStringLiteral("house")), QStringLiteral("9002"));
    }

    void houseIsAddedUnderTheLowestFilledLevel()
    {
        Server& server = *m_fixture->server;
        TFmAddress dialog;
        dialog.Prepare(QString(), QString(), true, kScript);

        // Nothing chosen: nothing to add to.
        dialog.btnAddAddress->click();
        // A house needs at least one chosen level to stand under. The editor must stop here,
        // before it asks for the types or opens the second dialog.
        QCOMPARE(m_messages->lastText(),
                 QStringLiteral("Не удалось получить список заполненных параметров. Продолжение операции невозможно!"));
        QVERIFY(RequestsOf(server, QStringLiteral("getlist_address_type")).isEmpty());

        for (const auto& [combo, code] : {std::pair{dialog.cbCountry, "643"}, {dialog.cbRegion, "77"},
                                          {dialog.cbCity, "1001"}, {dialog.cbStreet, "5001"}})
            QVERIFY(Choose(combo, QString::fromLatin1(code)));
        const int messages = int(m_messages->shown.size());

        WhenModal<TFmInputAddressElement>([this, messages](TFmInputAddressElement* input) {
            QCOMPARE(input->cbHouse->count(), 3);
            QCOMPARE(input->cbHouse->currentData().toString(), QStringLiteral("0"));
            QCOMPARE(input->cbStructure->currentText(), QStringLiteral("Не указан"));
            // With nothing filled in, this must be refused and leave the dialog open, so that the
            // same one can be completed below.
            input->btnOk->click();
            QCOMPARE(m_messages->lastText(), QStringLiteral("Не удалось загрузить параметры адреса."));
            QCOMPARE(int(m_messages->shown.size()), messages + 1);
            QVERIFY(input->isVisible());
            input->edtHouse->setText(QStringLiteral("15"));
            input->edtPostCode->setText(QStringLiteral("125010"));
            // The type of the structure is set but its number stays empty, so the request must
            // carry building= together with building_type=1.
            input->cbStructure->setCurrentIndex(input->cbStructure->findData(QStringLiteral("1")));
            input->btnOk->click();
        });
        dialog.btnAddAddress->click();

        const QList<RecordedRequest> adds = RequestsOf(server, QStringLiteral("add_address"));
        QCOMPARE(adds.size(), 1);
        QCOMPARE(adds[0].path, QStringLiteral("/semtra/direct.py"));
        const QStringList own = OwnParams(adds[0], usertest::kChannelParams + QStringList{"semtra_protocol_version"});
        QStringList expected;
        const QHash<QString, QString> chosen{{"country", "643"}, {"region", "77"}, {"city", "1001"}, {"street", "5001"}};
        // Each level gives two entries, chosen or not: country=643 and country_type_info=1, but
        // district= and district_type_info=1. The ten levels make twenty entries before the eight
        // of the house, and the order counts.
        for (int i = 0; i < kLevelParams.size() - 1; ++i)
            expected << kLevelParams[i] + "=" + chosen.value(kLevelParams[i]) << kLevelParams[i] + "_type_info=1";
        expected << "house=15" << "house_type=0" << "housing=" << "housing_type=0" << "building="
                 << "building_type=1" << "postcode=125010" << "postcode_type=0";
        QCOMPARE(own, expected);
        QVERIFY(adds[0].has(QStringLiteral("semtra_protocol_version")));

        // The street's lists were fetched again and the new house is chosen with its postcode.
        const RecordedRequest refresh = RequestsOf(server, QStringLiteral("getlist_address")).last();
        QCOMPARE(refresh.param(QStringLiteral("street")), QStringLiteral("5001"));
        QCOMPARE(dialog.cbHouse->count(), 3);
        QCOMPARE(dialog.cbHouse->currentText(), QStringLiteral("д. 15"));
        QCOMPARE(dialog.edtPostIndex->text(), QStringLiteral("125010"));
        QCOMPARE(dialog.Address(), QStringLiteral("9003"));
        QCOMPARE(int(m_messages->shown.size()), messages + 1);
    }

    // A walk through the demo's classifier as a user makes it: the city stays chosen while the lists below
    // it are opened, and a house picked straight after the city is processed (its postcode shown), which
    // needs codes that differ between the levels.
    void demoClassifierWalkKeepsEachChoice()
    {
        QHash<QString, QString> demo;
        QString error;
        QVERIFY2(demoAnswerFiles(Server::fixturesFolder(), demo, &error), qPrintable(error));
        // A new fixture means a new server, without the handlers init() registered, so the lists
        // come from the demo's file alone.
        m_fixture = std::make_unique<ServiceFixture>();
        m_fixture->LogIn();
        m_fixture->server->onCommandFixture(QStringLiteral("getlist_address"), demo.value(QStringLiteral("getlist_address")));

        TFmAddress dialog;
        dialog.Prepare(QString(), QString(), true, kScript);
        // Finds the item by its visible name and passes its code on to Choose(), so the walk
        // itself needs no codes of the demo. A name that is not listed gives false.
        const auto choose = [&dialog](TFIASComboBox* combo, const QString& name) {
            const int index = combo->findText(name);
            return index >= 0 && Choose(combo, combo->itemData(index).toString());
        };
        QVERIFY(choose(dialog.cbCountry, QStringLiteral("Россия")));
        QVERIFY(choose(dialog.cbRegion, QStringLiteral("г. Москва")));
        QVERIFY(choose(dialog.cbCity, QStringLiteral("Москва")));
        // The street list is opened and closed with nothing picked, which must not disturb the
        // city chosen above it.
        dialog.cbStreet->showPopup();
        dialog.cbStreet->hidePopup();
        QCOMPARE(dialog.cbCity->currentText(), QStringLiteral("Москва"));
        QCOMPARE(dialog.cbStreet->count(), 2);

        QVERIFY(choose(dialog.cbHouse, QStringLiteral("д. 1")));
        QCOMPARE(dialog.edtPostIndex->text(), QStringLiteral("125009"));
        QCOMPARE(dialog.Address(), QStringLiteral("1001"));
        QCOMPARE(dialog.cbCity->currentText(), QStringLiteral("Москва"));
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->lastText()));
    }

    // The demo's classifier names one house in its tree whatever house is asked for: the editor keeps the
    // house it was given (and a house chosen), and never writes the tree's house instead.
    void houseIsKeptWithTheDemoClassifier()
    {
        QHash<QString, QString> demo;
        QString error;
        QVERIFY2(demoAnswerFiles(Server::fixturesFolder(), demo, &error), qPrintable(error));
        QVERIFY(demo.contains(QStringLiteral("getlist_address")));
        m_fixture = std::make_unique<ServiceFixture>();
        m_fixture->LogIn();
        m_fixture->server->onCommandFixture(QStringLiteral("getlist_address"), demo.value(QStringLiteral("getlist_address")));

        struct Case
        {
            const char* code;
            const char* house;   // shown when the editor opens; "" when the classifier has no such house
            const char* text;
        };
        const Case cases[] = {
            {"1001", "д. 1", "125009, Россия, г. Москва, Москва, ул. Тверская, д. 1"},
            {"9002", "д. 12", "Россия, г. Москва, Москва, ул. Тверская, д. 12"},
            {"4242", "", ""},
        };
        for (const Case& c : cases) {
            m_messages->shown.clear();
            const QString given = QString::fromLatin1(c.code);
            const bool known = *c.house != 0;
            QString shown;
            WhenModal<TFmAddress>([&shown, known](TFmAddress* dialog) {
                // Read before anything is changed: this is the house the editor opened with. shown
                // is captured by reference, which holds because the function runs inside the call
                // below, in the same pass of the loop.
                shown = dialog->cbHouse->currentText();
                dialog->edtHomeOrOffice->setText(QStringLiteral("кв. 14"));
                if (known)
                    dialog->btnSave->click();
                else
                    dialog->reject();
            });
            QString code = given, full, flat = QStringLiteral("кв. 1");
            QCOMPARE(GetAddressFromUser(code, full, flat, true, kScript), known);
            QCOMPARE(shown, QString::fromUtf8(c.house));
            QCOMPARE(code, given);
            if (!known) {
                // Told, and nothing changed.
                QCOMPARE(m_messages->lastText(), QStringLiteral("Адрес не найден (4242)."));
                // Cancelling discards the "кв. 14" typed in the dialog.
                QCOMPARE(flat, QStringLiteral("кв. 1"));
                continue;
            }
            QCOMPARE(full, QString::fromUtf8(c.text));
            QCOMPARE(flat, QStringLiteral("кв. 14"));
            QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->lastText()));
        }
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::unique_ptr<ServiceFixture> m_fixture;
    std::shared_ptr<TClassifier> m_classifier;
};

BREVANTO_QTEST(TestAddress)

} // namespace tst_Address

#include "tst_Address.moc"
