// The territory directory and the registration form parameters: their grids and the documents they save.
#include "access/rights/AdmRegistrationParams.h"
#include "access/rights/AdmTerritory.h"
#include "core/dictionaries/LocalData.h"
#include "shell/Pickers.h"
#include "tests/support/SessionKit.h"
#include "tests/access/rights/RightsTesting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QXmlStreamReader>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Territories {

using namespace rightstest;

namespace {

// Holds all five characters that XML escapes (double quote, ampersand, apostrophe, less-than and
// greater-than) next to Cyrillic letters, so one name exercises each escape in a saved document.
const QString kName = QStringLiteral("Дом \"Лес\" & 'Сад' <1>");

// The attribute values of the first "row" element of a document.
QStringList rowValues(const QString& document)
{
    QXmlStreamReader reader(document);
    // Each call steps into the next child element, so the first one enters the root and the second
    // reaches its first child. With an empty root the second call meets the closing tag and ends
    // the loop.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("row")) {
            QStringList values;
            // Values come unescaped and in document order. Callers rely on that order: in a
            // country row index 1 is name and index 3 is eng_name.
            for (const QXmlStreamAttribute& a : reader.attributes())
                values << a.value().toString();
            return values;
        }
    }
    // A document without a row gives an empty list, which differs from any expected list of
    // values.
    return {};
}

QString xmlField(const standin::RecordedRequest& r, const char* name)
{
    return r.param(QLatin1String(name));
}

} // namespace

// Each slot builds its own session and form, so recorded requests and message boxes start afresh
// and exact counts can be compared. The session is declared before the form: locals are destroyed
// in reverse order, so the form goes while its session still exists. Most slots edit grid cells
// directly, save, and compare the XML that was recorded as sent.
class TestTerritories : public QObject
{
    Q_OBJECT

private slots:
    void countriesDocumentByteForByteAndReadBack()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        TTerritoryPage* page = s.Page(TTerritoryPage::Countries);
        QVERIFY(page->Refresh());
        QCOMPARE(page->DataRows(), 3);
        // Setting the text of a grid item stands in for typing. The page notices the change and
        // puts "*" on the row, and that mark is what brings the row into the saved document.
        page->Grid()->item(1, 2)->setText(kName);
        QCOMPARE(page->Mark(1), QStringLiteral("*"));
        QCOMPARE(page->Grid()->item(1, 3)->background().color(), QColor(0xFF, 0xFF, 0xC4));
        // Changed, then marked for deletion: one row with remove "1".
        page->Grid()->setCurrentCell(2, 1);
        page->Grid()->item(2, 4)->setText(QStringLiteral("Germany!"));
        page->MarkDeleted();
        QCOMPARE(page->Mark(2), QStringLiteral("-"));
        // Only the two marked rows are written, in grid order; row 0 is untouched and left out.
        // The deleted row still carries its edited eng_name, and remove is the one attribute that
        // tells deletion from change.
        const QString expected = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?><request>"
            "<row code=\"112\" name=\"Дом &quot;Лес&quot; &amp; &apos;Сад&apos; &lt;1&gt;\" iso_code=\"BY\" "
            "eng_name=\"Belarus\" active=\"1\" bank_out=\"0\" terminal=\"1\" western=\"1\" id_owner=\"0\" remove=\"0\" />"
            "<row code=\"276\" name=\"Германия\" iso_code=\"DE\" eng_name=\"Germany!\" active=\"0\" bank_out=\"0\" "
            "terminal=\"0\" western=\"1\" id_owner=\"0\" remove=\"1\" />"
            "</request>");
        QCOMPARE(page->SaveDocument(), expected);
        // Parses the expected literal itself, which shows that its escapes really stand for the
        // typed name and not merely that two strings agree.
        QCOMPARE(rowValues(expected).at(1), kName);
        QVERIFY(page->Save());
        QCOMPARE(xmlField(t.sent(QStringLiteral("adm_setlist_countries")).last(), "xml"), expected);
        QVERIFY(t.boxes().contains(QStringLiteral("I:Страны сохранены.")));
        // The page is reloaded without asking; the marks are gone.
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_countries")).size(), 2);
        QCOMPARE(page->Mark(1), QString());
    }

    // The codes of a changed row are whole numbers read by the amount rule: the number meant goes in the
    // document, anything else is refused naming the column, nothing is sent and the typed text stays.
    void codesAreWholeNumbers()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        s.ShowPage(TTerritoryPage::Regions);
        TTerritoryPage* countries = s.Page(TTerritoryPage::Countries);
        TTerritoryPage* regions = s.Page(TTerritoryPage::Regions);
        QVERIFY(countries->Refresh());
        // Index 0 is the entry without a country, so 1 is the first real choice. Choosing it also
        // loads the region grid, which the region cases below edit.
        regions->CountryList()->setCurrentIndex(1);
        const struct
        {
            TTerritoryPage* page;
            int column;   // grid column
            const char* typed;
            const char* sent;   // the attribute written; nullptr: refused with `box`
            const char* box;
        } cases[] = {
            {countries, 1, "1 500", "code=\"1500\"", nullptr},
            {countries, 1, "сто", nullptr, "E:В поле \"Междунар. код\" должно быть целое число, а не \"сто\"."},
            {countries, 1, "1,5", nullptr, "E:В поле \"Междунар. код\" должно быть целое число, а не \"1,5\"."},
            {countries, 1, "1 234,560,00", nullptr,
             "E:В поле \"Междунар. код\" должно быть целое число, а не \"1 234,560,00\"."},
            {countries, 1, "", nullptr, "E:Заполните поле \"Междунар. код\"."},
            {countries, 9, "1500.5", nullptr, "E:В поле \"ID ОМЦ\" должно быть целое число, а не \"1500.5\"."},
            {countries, 9, "", "id_owner=\"\"", nullptr},
            {regions, 5, "1 500,50", nullptr, "E:В поле \"Внутр.код\" должно быть целое число, а не \"1 500,50\"."},
            {regions, 5, "79", "codes=\"79\"", nullptr},
        };
        for (const auto& c : cases) {
            const QString row = QStringLiteral("column %1, typed \"%2\"").arg(c.column).arg(QString::fromUtf8(c.typed));
            const QString cmd = c.page == countries ? QStringLiteral("adm_setlist_countries")
                                                    : QStringLiteral("adm_setlist_region");
            // Successful cases of the same command add up in the record, so each case compares
            // with the count just before its own save.
            const qsizetype before = t.sent(cmd).size();
            c.page->Grid()->item(0, c.column)->setText(QString::fromUtf8(c.typed));
            QCOMPARE(c.page->Mark(0), QStringLiteral("*"));
            // Drops the boxes of earlier cases, because a refusal is compared below with a list of
            // exactly one box.
            t.messages->shown.clear();
            const bool saved = c.page->Save();
            if (c.sent) {
                QVERIFY2(saved && t.sent(cmd).size() == before + 1, qPrintable(row + t.boxes().join(u'|')));
                QVERIFY2(xmlField(t.sent(cmd).last(), "xml").contains(QString::fromUtf8(c.sent)), qPrintable(row));
                // A successful save reloads the page, so the next case starts from the answer's
                // values and needs no undo.
                continue;
            }
            QVERIFY2(!saved && t.sent(cmd).size() == before, qPrintable(row));
            QCOMPARE(t.boxes(), QStringList{QString::fromUtf8(c.box)});
            QCOMPARE(c.page->Grid()->item(0, c.column)->text(), QString::fromUtf8(c.typed));
            // A refused save also moves the current cell to the offending column, so the user
            // lands where the correction is needed.
            QCOMPARE(c.page->Grid()->currentRow(), 0);
            QCOMPARE(c.page->Grid()->currentColumn(), c.column);
            // Works on row 0, which the refused save has just made current. Without it the bad
            // text would stay in the marked row and could stop a later case that edits another
            // column, such as column 9 after column 1.
            c.page->UndoRow();
        }
    }

    void charactersOutsideTheCodePageArriveExactly()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        TTerritoryPage* page = s.Page(TTerritoryPage::Countries);
        QVERIFY(page->Refresh());
        // Mixes characters that windows-1251 lacks (the accented o, a Chinese character and an
        // emoji) with guillemets and Cyrillic letters that it has.
        const QString name = QStringLiteral("C\u00F4te d'Ivoire \u4E2D\U0001F600 «Ёж»");
        page->Grid()->item(0, 4)->setText(name);
        QVERIFY(page->Save());
        const QString sent = xmlField(t.sent(QStringLiteral("adm_setlist_countries")).last(), "xml");
        // Characters missing from the code page become decimal references: U+00F4 is 244 and
        // U+4E2D is 20013. The emoji is two UTF-16 units but must give the single reference
        // 128512, not one for each surrogate. Characters the code page has stay as they are.
        QVERIFY(sent.contains(QStringLiteral("eng_name=\"C&#244;te d&apos;Ivoire &#20013;&#128512; «Ёж»\"")));
        // The search starts at the root element because the XML declaration has question marks of
        // its own. One after that point would mean a character was lost in conversion.
        QVERIFY(!sent.mid(sent.indexOf(QStringLiteral("<request>"))).contains(u'?'));
        QCOMPARE(rowValues(sent).at(3), name);
    }

    void regionAndCitySavesAndARefusalKeepsTheBatch()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        s.ShowPage(TTerritoryPage::Regions);
        TTerritoryPage* regions = s.Page(TTerritoryPage::Regions);
        // Choosing a country loads its regions at once, so the grid can be edited without calling
        // Refresh.
        regions->CountryList()->setCurrentIndex(1);
        regions->Grid()->item(1, 3)->setText(QStringLiteral("Петербург"));
        QVERIFY(regions->Save());
        QCOMPARE(xmlField(t.sent(QStringLiteral("adm_setlist_region")).last(), "xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><request>"
                                "<row code=\"78\" country=\"643\" status=\"г.\" name=\"Петербург\" "
                                "name_v=\"Санкт-Петербурга\" codes=\"78\" control=\"1\" remove=\"0\" /></request>"));
        QVERIFY(t.boxes().contains(QStringLiteral("I:Регионы сохранены.")));
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_region")).size(), 2);   // the country chosen, then the reload

        s.ShowPage(TTerritoryPage::Cities);
        TTerritoryPage* cities = s.Page(TTerritoryPage::Cities);
        // The order matters: choosing the country fills the region list, and only then is there a
        // region at index 1 to choose, which loads the cities.
        cities->CountryList()->setCurrentIndex(1);
        cities->RegionList()->setCurrentIndex(1);
        cities->Grid()->item(0, 3)->setText(QStringLiteral("495, 499"));
        QVERIFY(cities->Save());
        // The last three values are the country, the region and the remove flag. Country and
        // region come from the territory the rows were loaded for, not from grid cells.
        QCOMPARE(rowValues(xmlField(t.sent(QStringLiteral("adm_setlist_city")).last(), "xml")),
                 (QStringList{"1", "Москва", "495, 499", "1", "643", "77", "0"}));
        // Taken after the reload that followed the successful save, so any further load would have
        // to come from the refused one.
        const int loads = t.sent(QStringLiteral("adm_getlist_city")).size();

        // Refused: the error box, and every edit, new row and mark stays for another try.
        t.refuse(QStringLiteral("adm_setlist_city"));
        cities->Grid()->item(0, 2)->setText(QStringLiteral("Москва-сити"));
        cities->Grid()->setCurrentCell(1, 1);
        cities->MarkDeleted();
        // The new row lands at index 2, after the two loaded cities. The batch now holds an edit,
        // a deletion and an addition, one of each kind that has to survive the refusal.
        cities->AddRow();
        cities->Grid()->item(2, 2)->setText(QStringLiteral("Троицк"));
        // Kept from before the refused save, so the comparison at the end covers every attribute
        // of every marked row and not just the cells looked at one by one.
        const QString batch = cities->SaveDocument();
        QVERIFY(!cities->Save());
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Операция запрещена."));
        // A refusal must not reload the page, since a reload would wipe the edits the user still
        // wants to send.
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_city")).size(), loads);
        QCOMPARE(cities->DataRows(), 3);
        QCOMPARE((QStringList{cities->Mark(0), cities->Mark(1), cities->Mark(2)}), (QStringList{"*", "-", "*"}));
        QCOMPARE(cities->Grid()->item(0, 2)->text(), QStringLiteral("Москва-сити"));
        QCOMPARE(cities->SaveDocument(), batch);
    }

    void newRowLineUndoAndNothingMarked()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        TTerritoryPage* page = s.Page(TTerritoryPage::Countries);
        QVERIFY(page->Refresh());
        // The grid keeps one line below the data rows. With three countries that line is row 3,
        // and typing into it turns it into a fourth, marked data row.
        page->Grid()->item(3, 2)->setText(QStringLiteral("Новая"));   // the new-row line
        QCOMPARE(page->DataRows(), 4);
        QCOMPARE(page->Mark(3), QStringLiteral("*"));
        // Cells the user did not type in get defaults: the code is "0", the first flag is ticked
        // and the next one is clear.
        QCOMPARE(page->Grid()->item(3, 1)->text(), QStringLiteral("0"));
        QCOMPARE(page->Grid()->item(3, 5)->checkState(), Qt::Checked);
        QCOMPARE(page->Grid()->item(3, 6)->checkState(), Qt::Unchecked);
        page->Grid()->setCurrentCell(3, 2);
        // Undo on a row that never came from the server removes it altogether, so the count drops
        // from 4 back to 3.
        page->UndoRow();
        QCOMPARE(page->DataRows(), 3);
        // With no marked row left, Save returns false and shows an error instead of sending an
        // empty document.
        QVERIFY(!page->Save());
        QVERIFY(t.sent(QStringLiteral("adm_setlist_countries")).isEmpty());
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Нет отмеченных записей для сохранения."));
        // An answer row is filled again from the answer.
        page->Grid()->item(0, 2)->setText(QStringLiteral("Русь"));
        page->Grid()->setCurrentCell(0, 2);
        page->UndoRow();
        QCOMPARE(page->Grid()->item(0, 2)->text(), QStringLiteral("Россия"));
        QCOMPARE(page->Mark(0), QString());
    }

    void refreshWithMarksAsksFirst()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        TTerritoryPage* page = s.Page(TTerritoryPage::Countries);
        QVERIFY(page->Refresh());
        page->Grid()->item(0, 4)->setText(QStringLiteral("Russian Federation"));
        // The answer is queued before the call because the question is asked and answered inside
        // Refresh itself.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        // Cancel makes Refresh return false with the mark kept and no second request sent.
        QVERIFY(!page->Refresh());
        QCOMPARE(page->Mark(0), QStringLiteral("*"));
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_countries")).size(), 1);
        // No Cancel is waiting this time, so the reload goes ahead and the edit is dropped with
        // its mark.
        QVERIFY(page->Refresh());
        QCOMPARE(page->Mark(0), QString());
    }

    void regionsNeedACountryAndCitiesSendTheirChoice()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        s.ShowPage(TTerritoryPage::Regions);
        TTerritoryPage* regions = s.Page(TTerritoryPage::Regions);
        // Three countries plus the leading entry that stands for no choice.
        QCOMPARE(regions->CountryList()->count(), 4);
        // Without a country the page asks for one with an information box, and Refresh returns
        // false.
        QVERIFY(!regions->Refresh());
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Выберите страну."));
        regions->CountryList()->setCurrentIndex(1);   // choosing refreshes
        QCOMPARE(t.params(QStringLiteral("adm_getlist_region")), QStringList{"country=643"});
        QCOMPARE(regions->DataRows(), 2);
        regions->Grid()->item(0, 3)->setText(QStringLiteral("Москва и область"));
        // The edited row carries country 643 although the country is chosen in the list above the
        // grid and not in the row.
        QVERIFY(regions->SaveDocument().contains(
            QStringLiteral("<row code=\"77\" country=\"643\" status=\"г.\" name=\"Москва и область\" name_v=\"Москвы\" "
                           "codes=\"77\" control=\"1\" remove=\"0\" />")));

        s.ShowPage(TTerritoryPage::Cities);
        TTerritoryPage* cities = s.Page(TTerritoryPage::Cities);
        cities->CountryList()->setCurrentIndex(1);
        // The two regions of the chosen country plus the leading entry without a region.
        QCOMPARE(cities->RegionList()->count(), 3);
        cities->RegionList()->setCurrentIndex(1);
        QCOMPARE(t.params(QStringLiteral("adm_getlist_city")), (QStringList{"country=643", "region=77"}));
        QCOMPARE(cities->Grid()->item(1, 3)->text(), QStringLiteral("499"));
    }

    // A batch belongs to the territory its rows were loaded for: a change of choice with marked rows asks, Cancel
    // puts the previous choice back, and the rows go out under their own country and region whatever the lists
    // show at save time.
    void aBatchStaysWithTheTerritoryItWasLoadedFor()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        s.ShowPage(TTerritoryPage::Regions);
        TTerritoryPage* regions = s.Page(TTerritoryPage::Regions);
        regions->CountryList()->setCurrentIndex(1);   // Россия
        regions->Grid()->item(0, 3)->setText(QStringLiteral("Москва и область"));
        // Changing the index runs the question at once, inside the list's change signal, so the
        // answer has to be waiting already.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        regions->CountryList()->setCurrentIndex(2);   // Беларусь, cancelled
        // The list had already moved to the second country when the question was asked, so Cancel
        // has to set it back. Otherwise it would name a country other than the one the rows belong
        // to.
        QCOMPARE(ComboGetValue(regions->CountryList()), QStringLiteral("643"));
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_region")).size(), 1);
        QVERIFY(regions->Save());
        QCOMPARE(rowValues(xmlField(t.sent(QStringLiteral("adm_setlist_region")).last(), "xml")).at(1),
                 QStringLiteral("643"));
        // The save above reloaded the grid and cleared the marks. A fresh edit is needed, or the
        // next change of country would have nothing to ask about.
        regions->Grid()->item(0, 3)->setText(QStringLiteral("Москва и область"));
        t.messages->answers.enqueue(ui::Answer::Ok);
        regions->CountryList()->setCurrentIndex(2);
        QCOMPARE(t.params(QStringLiteral("adm_getlist_region")), QStringList{"country=112"});
        QCOMPARE(regions->Mark(0), QString());

        s.ShowPage(TTerritoryPage::Cities);
        TTerritoryPage* cities = s.Page(TTerritoryPage::Cities);
        cities->CountryList()->setCurrentIndex(1);
        cities->RegionList()->setCurrentIndex(1);   // Москва
        // Region loads are counted from here because both the regions page and the region list of
        // the cities page send this command. City loads come from one page only, so they are
        // compared with plain numbers.
        const int regionLoads = t.sent(QStringLiteral("adm_getlist_region")).size();
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_city")).size(), 1);
        cities->Grid()->item(0, 3)->setText(QStringLiteral("495, 499"));
        // Cancelled changes of country and of region: nothing is fetched and the lists show the rows' territory.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        cities->CountryList()->setCurrentIndex(2);
        t.messages->answers.enqueue(ui::Answer::Cancel);
        cities->RegionList()->setCurrentIndex(2);
        QCOMPARE(ComboGetValue(cities->CountryList()), QStringLiteral("643"));
        QCOMPARE(ComboGetValue(cities->RegionList()), QStringLiteral("77"));
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_region")).size(), regionLoads);
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_city")).size(), 1);
        QCOMPARE(cities->Mark(0), QStringLiteral("*"));
        // A confirmed change of country refills the regions and reloads the cities: the old rows are gone.
        t.messages->answers.enqueue(ui::Answer::Ok);
        cities->CountryList()->setCurrentIndex(2);
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_region")).size(), regionLoads + 1);
        // The cities are reloaded for the new country in the same step, with region 77 again the
        // one sent.
        QCOMPARE(t.params(QStringLiteral("adm_getlist_city")), (QStringList{"country=112", "region=77"}));
        QCOMPARE(cities->Mark(0), QString());
        // A change whose reload fails leaves the rows in the grid: they are still saved under their own country.
        cities->Grid()->item(1, 3)->setText(QStringLiteral("017"));
        // The user agrees to lose the edit but the load is refused. The grid still holds the rows
        // of country 112 while the list was moved on to another country.
        t.refuse(QStringLiteral("adm_getlist_city"));
        t.messages->answers.enqueue(ui::Answer::Ok);
        cities->CountryList()->setCurrentIndex(3);   // Германия
        QCOMPARE(cities->Mark(1), QStringLiteral("*"));
        QVERIFY(cities->Save());
        // The fifth value is 112, the country of the last successful load. Taking it from the list
        // at save time would file the city under the wrong country.
        QCOMPARE(rowValues(xmlField(t.sent(QStringLiteral("adm_setlist_city")).last(), "xml")),
                 (QStringList{"2", "Зеленоград", "017", "0", "112", "77", "0"}));
        // The form is shown only when pictures are wanted; every check above runs on a form that
        // was never made visible.
        if (testsupport::ScreenShotsWanted()) {
            s.show();
            testsupport::ScreenShot(QStringLiteral("territory-cities"));
            s.ShowPage(TTerritoryPage::Regions);
            testsupport::ScreenShot(QStringLiteral("territory-regions"));
        }
    }

    void registrationParamsShowMoveAndSave()
    {
        Session t;
        TfmAdmRegistrationParams d;
        d.ShowClick();
        QCOMPARE(t.params(QStringLiteral("adm_getlist_regparams")).last(), QStringLiteral("usertype=1"));
        QCOMPARE(d.ViewMain->rowCount(), 5);
        QCOMPARE(d.ViewMain->item(0, d.cGroup)->text(), QStringLiteral("Физ.лица - Общие сведения"));
        QCOMPARE(d.ViewMain->item(2, d.cControl)->text(), QStringLiteral("Дата"));
        // Locking shows in two places, the background of the group cell and the editable flag of
        // the expression cell. Both are read, because a move has to carry them together.
        const auto grey = [&](int row) { return d.ViewMain->item(row, d.cGroup)->background().color() == QColor(0xD8, 0xD8, 0xD8); };
        const auto editable = [&](int row) { return bool(d.ViewMain->item(row, d.cRe)->flags() & Qt::ItemIsEditable); };
        QVERIFY(grey(1) && !editable(1) && !grey(2) && editable(2));

        // The grey row moves down and stays grey and locked; the row it passed stays editable.
        d.ViewMain->setCurrentCell(1, d.cGroup);
        d.DownClick();
        // Colour and flags belong to the row's data and not to its position, so they must travel
        // with the swapped texts.
        QVERIFY(!grey(1) && editable(1) && grey(2) && !editable(2));
        QCOMPARE(d.ViewMain->item(1, d.cName)->text(), QStringLiteral("Дата рождения"));
        QCOMPARE(d.ViewMain->item(2, d.cEdit)->text(), QStringLiteral("0"));
        // The order number follows the position, row index plus one. The row that moved up from
        // index 2 to 1 therefore now reads 2 instead of 3.
        QCOMPARE(d.ViewMain->item(1, d.cSort)->text(), QStringLiteral("2"));
        // The selection follows the moved row, so repeated clicks keep moving the same one.
        QCOMPARE(d.ViewMain->currentRow(), 2);

        d.ViewMain->item(3, d.cRe)->setText(QStringLiteral("<a & \"b\" 'c'>"));
        QString document;
        QVERIFY(d.BuildDocument(document));
        // Unlike the territory pages, this document lists every row, changed or not, and has no
        // remove flag. Group and kind are shown as text but written as numbers: the group shown in
        // row 0 becomes 11 and the kind "Дата" becomes 2.
        QCOMPARE(document,
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><request>"
                                "<row field=\"1\" group=\"11\" sort=\"1\" control=\"1\" needly=\"1\" re=\"^[А-Яа-яЁё-]+$\" all_country=\"1\"/>"
                                "<row field=\"5\" group=\"11\" sort=\"2\" control=\"2\" needly=\"1\" re=\"\" all_country=\"1\"/>"
                                "<row field=\"2\" group=\"11\" sort=\"3\" control=\"1\" needly=\"1\" re=\"\" all_country=\"1\"/>"
                                "<row field=\"10\" group=\"12\" sort=\"4\" control=\"1\" needly=\"1\" "
                                "re=\"&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt;\" all_country=\"0\"/>"
                                "<row field=\"20\" group=\"13\" sort=\"5\" control=\"3\" needly=\"0\" re=\"\" all_country=\"0\"/>"
                                "</request>"));
        d.SaveClick();
        const auto saved = t.sent(QStringLiteral("adm_set_regparams"));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].param(QStringLiteral("fields")), document);
        QCOMPARE(saved[0].param(QStringLiteral("usertype")), QStringLiteral("1"));
        QVERIFY(t.boxes().contains(QStringLiteral("I:Параметры регистрации сохранены.")));
    }

    void upTheExpressionDialogAndARefusedSave()
    {
        Session t;
        TfmAdmRegistrationParams d;
        d.ShowClick();
        const auto name = [&](int row) { return d.ViewMain->item(row, d.cName)->text(); };
        const auto editable = [&](int row) { return bool(d.ViewMain->item(row, d.cRe)->flags() & Qt::ItemIsEditable); };
        const QString first = name(1), second = name(2);
        d.ViewMain->setCurrentCell(2, d.cGroup);
        d.UpClick();
        QCOMPARE((QStringList{name(1), name(2)}), (QStringList{second, first}));
        QCOMPARE(d.ViewMain->currentRow(), 1);
        // The numbers stay with the positions, so row 1 still reads 2 after the swap.
        QCOMPARE(d.ViewMain->item(1, d.cSort)->text(), QStringLiteral("2"));
        QVERIFY(editable(1) && !editable(2));
        d.ViewMain->setCurrentCell(0, d.cGroup);
        d.UpClick();   // the top row stays
        QCOMPARE(name(1), second);

        // The expression dialog: an invalid expression cannot be confirmed; a valid one goes into an editable
        // row and is offered again next time; a locked row keeps its own.
        ModalScript modal;
        QString offered;
        const auto type = [&](const QString& expression, bool expectOk) {
            // The handler runs later, when RegExpClick opens the dialog. By then the parameters of
            // the outer lambda are gone, so they are copied, while the text that was offered is
            // written back through a reference.
            return [&, expression, expectOk](QDialog& dialog) {
                auto* input = qobject_cast<TfmRegExpInput*>(&dialog);
                if (!input)
                    return int(QDialog::Rejected);
                offered = input->edtExpression->text();
                input->edtExpression->setText(expression);
                if (input->btnOk->isEnabled() != expectOk)
                    return int(QDialog::Rejected);
                return expectOk ? int(QDialog::Accepted) : int(QDialog::Rejected);
            };
        };
        // The three handlers are used up in order, one for each RegExpClick below.
        modal.then(type(QStringLiteral("[0-9"), false));
        modal.then(type(QStringLiteral("^[0-9]{10}$"), true));
        modal.then(type(QStringLiteral("^x$"), true));
        d.ViewMain->setCurrentCell(1, d.cGroup);
        d.RegExpClick();
        // The rejected dialog leaves the expression of the row empty.
        QCOMPARE(d.ViewMain->item(1, d.cRe)->text(), QString());
        d.RegExpClick();
        QCOMPARE(d.ViewMain->item(1, d.cRe)->text(), QStringLiteral("^[0-9]{10}$"));
        const QString locked = d.ViewMain->item(2, d.cRe)->text();
        d.ViewMain->setCurrentCell(2, d.cGroup);
        d.RegExpClick();
        // The third dialog opened with the expression confirmed last, although the current row is
        // now another one. Its own confirmed text "^x$" is not written, because the row is locked.
        QCOMPARE(offered, QStringLiteral("^[0-9]{10}$"));
        QCOMPARE(d.ViewMain->item(2, d.cRe)->text(), locked);
        QCOMPARE(modal.shown, 3);

        // A refused save is an error, and the rows stay as edited.
        t.refuse(QStringLiteral("adm_set_regparams"));
        d.SaveClick();
        // The request does go out; it is the server that refuses it, unlike the saves stopped
        // beforehand for a missing group or kind.
        QCOMPARE(t.sent(QStringLiteral("adm_set_regparams")).size(), 1);
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Операция запрещена."));
        QCOMPARE(d.ViewMain->item(1, d.cRe)->text(), QStringLiteral("^[0-9]{10}$"));

        // A number the answer spoils is named in Russian.
        t.variant(QStringLiteral("adm_getlist_regparams"), QStringLiteral("regparams_bad_group"));
        d.ShowClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:\"1x\" не является целым числом"));
    }

    void registrationRowsWithoutGroupOrKindStopTheSave()
    {
        Session t;
        // Replaces the field picker with a function that returns a fixed field, so AddFieldClick
        // gets its choice without a dialog. The entry points are shared beyond this form, which is
        // why the replacement is cleared again further down.
        pickers::EntryPoints().SelectField = [](QString& number, QString& name, QWidget*) {
            number = QStringLiteral("44");
            name = QStringLiteral("ИНН");
            return true;
        };
        TfmAdmRegistrationParams d;
        d.ShowClick();
        d.AddFieldClick();
        QCOMPARE(d.ViewMain->rowCount(), 6);
        // A new row starts with a default kind but no group, so the group is what the first save
        // stops at.
        QCOMPARE(d.ViewMain->item(5, d.cControl)->text(), QStringLiteral("Поле ввода"));
        d.SaveClick();
        QVERIFY(t.sent(QStringLiteral("adm_set_regparams")).isEmpty());
        // Messages count rows from 1, so index 5 is named as row 6.
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Не выбрана группа в строке 6"));
        d.ViewMain->item(5, d.cGroup)->setText(QStringLiteral("Банк - Банковские реквизиты"));
        // The group is valid now, which leaves the kind as the only reason to stop: a text outside
        // the known kinds cannot be turned into a number.
        d.ViewMain->item(5, d.cControl)->setText(QStringLiteral("Что-то ещё"));
        d.SaveClick();
        QVERIFY(t.sent(QStringLiteral("adm_set_regparams")).isEmpty());
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Не выбран тип поля в строке 6"));
        pickers::EntryPoints().SelectField = {};

        // Removing every row leaves a document without rows.
        while (d.ViewMain->rowCount() > 0)
            d.RemoveClick();
        QString document;
        QVERIFY(d.BuildDocument(document));
        // With no rows the root is still written as an opening and a closing tag.
        QCOMPARE(document, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><request></request>"));
    }
};

BREVANTO_QTEST(TestTerritories)

} // namespace tst_Territories

#include "tst_Territories.moc"
