// The PIN import wizard against the stand-in, page by page: the mapping of a file, the nominal page that a
// fixed nominal never shows, the load and its refusal, the saved templates, a load of 100,000 PINs, the size
// limit and the pages' steady size.
#include "cards/pins/PinCommon.h"
#include "cards/pins/PinLoadWizard.h"
#include "cards/pins/PinPickers.h"
#include "core/ThreadLog.h"
#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "tests/cards/PinsTesting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

#include <QTimer>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PinLoadWizard {

using namespace cardstest;

namespace {

// An expected error box as boxes() lists it: the prefix "E:" and then the catalogue text. Going
// through LangMessage keeps the tests free of the wording, so Msg("message278") still matches when
// the catalogue's text is edited.
QString Msg(const char* name)
{
    return QStringLiteral("E:") + LangMessage(QLatin1String(name));
}

// Texts in list order, so that comparing the whole list catches an extra, lacking or moved entry
// as well as a wrong one.
QStringList Items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Opens the picker from its own button on the mapping page and takes the given line. The tests go
// in the order emitent, service, nominal, because each choice narrows the next one: the nominal
// request, for example, carries the code of the chosen service.
void Pick(TfmPinLoadWizard& w, TPinPicker::TKind kind, int line)
{
    switch (kind) {
    case TPinPicker::TKind::Emitent: w.Choice()->OpenEmitent(w.btnEmitent); break;
    case TPinPicker::TKind::Service: w.Choice()->OpenService(w.btnService); break;
    case TPinPicker::TKind::Nominal: w.Choice()->OpenNominal(w.btnNominal); break;
    }
    w.Choice()->Picker(kind)->PickLine(line);
}

// Up to the mapping page with a sample file in the chosen layout.
void ToMapping(TfmPinLoadWizard& w, const char* file, bool attributes)
{
    // A QVERIFY or QCOMPARE that fails in here returns from this helper only, and the calling test
    // goes on with its next line. So after a failure reported here, later messages of the same
    // test may be mere consequences.
    w.show();
    w.next();
    // The file page holds Next back until a file has been taken. Checking it on both sides of
    // LoadFile shows that the load is what releases it.
    QVERIFY(!w.button(QWizard::NextButton)->isEnabled());
    QVERIFY(w.LoadFile(pinstest::SampleFile(file)));
    QVERIFY(w.button(QWizard::NextButton)->isEnabled());
    w.next();
    // The variant page is passed with its initial choice, which asks for no template. The page
    // after it sets the layout, and that must be chosen before the mapping page opens, since the
    // mapping lists are filled with the names the layout yields.
    QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pVariant));
    w.next();
    (attributes ? w.rbAttr : w.rbElem)->setChecked(true);
    w.next();
    QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pMapping));
}

// Selects by the item's data, not by its text. findData gives -1 for an unknown value and
// setCurrentIndex(-1) then empties the choice, so a wrong value in a test shows up as an unset
// list and not as the earlier choice silently kept.
void Select(QComboBox* combo, const QString& value)
{
    combo->setCurrentIndex(combo->findData(value));
}

// A cell of the preview as the grid shows it.
QString Cell(const TfmPinLoadWizard& w, int row, int column)
{
    // Row and column count from 0 and hidden columns count too, so column 9 here is not the ninth
    // visible one. data() without a role gives the display text, that is the formatted amount and
    // not the value from the file.
    return w.sgPreview->model()->index(row, column).data().toString();
}

// An attribute-layout file of `count` PINs under a wrapper, with two custom-field values each.
QString WriteCodes(const QString& path, int count)
{
    // An empty string tells the caller that the file could not be opened. On success the local
    // QFile flushes and closes when the function returns, so the caller is free to read the whole
    // file by the returned path.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codes>\n <batch>\n");
    QByteArray line;
    for (int i = 0; i < count; ++i) {
        // Each serial is padded to ten digits: i = 0 gives "0003767342" with the paycode "48213
        // 590264". Serials and paycodes are distinct across the file, while passwords repeat after
        // 9973 records. The Cyrillic letters are why the line goes through toUtf8(), matching the
        // declared encoding.
        line = QStringLiteral("  <codedata service_id=\"98\" serialno=\"%1\" paycode=\"48213 %2\" "
                              "paypassword=\"кв%3\" price=\"100.00\"/>\n")
                   .arg(3767342 + i, 10, 10, QLatin1Char('0'))
                   .arg(590264 + i)
                   .arg(i % 9973)
                   .toUtf8();
        out.write(line);
    }
    out.write(" </batch>\n</codes>\n");
    return path;
}

} // namespace

// Each test makes its own Session, has the server's answers set up and only then creates a wizard,
// so that the wizard's first requests already find their answers. Requests and boxes are counted
// per Session, which is why the counts below start from nothing in every test.
class TestPinLoadWizard : public QObject
{
    Q_OBJECT

private slots:
    // The whole walk from file to last page. Next is pressed with something still lacking before
    // each group of choices, which fixes the order in which the mapping page complains: message278
    // with nothing picked, message280 once emitent and service are there, message281 once the
    // nominal has its source.
    void mapsAFileAndLoadsIt()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoadWizard w;
        // The accounts arrive on their own after the wizard is created. Waiting for them here
        // keeps the later steps from having to wait, and the box counts from depending on timing.
        QVERIFY(pinstest::AccountsLoaded(w.cbZenk));
        ToMapping(w, "codes_attributes.xml", true);
        QCOMPARE(Items(w.cbNominalElem), (QStringList{"service_id", "serialno", "paycode", "paypassword", "price"}));
        QCOMPARE(w.cbShop->currentText(), QStringLiteral("Центральный склад"));

        w.next();
        QCOMPARE(t.boxes(), QStringList{Msg("message278")});
        Pick(w, TPinPicker::TKind::Emitent, 0);
        Pick(w, TPinPicker::TKind::Service, 1);
        w.next();
        QCOMPARE(t.boxes().last(), Msg("message280"));
        // In the source lists "2" means that the value comes from the file and "1" that it is
        // fixed. The switch swaps the controls of the row: the list of file names appears and the
        // fixed choice goes.
        Select(w.cbNominalSrc, QStringLiteral("2"));
        QVERIFY(!w.cbNominal->isVisibleTo(&w) && w.cbNominalElem->isVisibleTo(&w));
        Select(w.cbNominalElem, QStringLiteral("service_id"));
        w.next();
        QCOMPARE(t.boxes().last(), Msg("message281"));
        Select(w.cbShopPinElem, QStringLiteral("serialno"));
        Select(w.cbPriceElem, QStringLiteral("price"));
        // A fixed dealer price with a group blank and the decimal comma.
        Select(w.cbPriceDealerSrc, QStringLiteral("1"));
        w.edtPriceDealer->setText(QStringLiteral("1 234,50"));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pNominals));
        // The result holds the amount in the server's form: "1 234,50" loses its group blank and
        // gets a decimal point, giving "1234.50".
        QCOMPARE(w.Result().val_price_dealer, QStringLiteral("1234.50"));
        QCOMPARE(w.Result().zenk, QStringLiteral("100200300"));
        // With the nominal read from the file there is no single nominal to name, so the custom
        // fields are asked for by service alone. A fixed nominal does send "num_nominal", as the
        // test of the fixed nominal checks.
        QVERIFY(!t.sent(QStringLiteral("getparams_pin_service")).last().has(QStringLiteral("num_nominal")));
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_nominal")).last().param(QStringLiteral("service")), QStringLiteral("21"));

        // One row per distinct nominal of the file, each to be matched.
        QCOMPARE(w.NominalLists.size(), 2);
        QCOMPARE(w.NominalLabels[1]->text(), QStringLiteral("99 *"));
        w.next();
        QCOMPARE(t.boxes().last(), Msg("message286"));
        Select(w.NominalLists[0], QStringLiteral("11"));
        Select(w.NominalLists[1], QStringLiteral("12"));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pFields));
        QCOMPARE(w.FieldNames.size(), 2);
        // The tag ties a field's list to the field's number. The same 2102 comes back twice
        // further on: as the user data of preview column 13 and as the "num" of a field element in
        // the loaded document.
        QCOMPARE(w.FieldNames[1]->property("tag").toString(), QStringLiteral("2102"));
        w.next();
        QCOMPARE(t.boxes().last(), Msg("message285"));
        Select(w.FieldNames[0], QStringLiteral("paycode"));
        Select(w.FieldNames[1], QStringLiteral("paypassword"));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pPreview));
        // Twelve columns are there for every load and each custom field adds one, so two fields
        // make 14 and take columns 12 and 13. With a service that has no fields the preview stays
        // at 12.
        QCOMPARE(w.sgPreview->model()->columnCount(), 14);
        QCOMPARE(w.sgPreview->model()->rowCount(), 3);
        QVERIFY(w.sgPreview->isColumnHidden(1));
        QCOMPARE(w.sgPreview->model()->headerData(13, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("2102"));
        // The preview names the nominal matched on the earlier page and does not show the code
        // that stands in the file.
        QCOMPARE(Cell(w, 2, 9), QStringLiteral("300 руб."));
        // The file's "100.00" shown as an amount.
        QCOMPARE(Cell(w, 0, 11), QStringLiteral("100,00"));
        // Markup characters appear here as plain text. They must be escaped again on the way out,
        // which the check of the loaded document does with the same value.
        QCOMPARE(Cell(w, 2, 13), QStringLiteral("Ё&\"ж"));

        // A refused load stays on the page.
        t.f.server->onCommandFixture(QStringLiteral("addlist_pincode"), kFolder + "single/refused.xml");
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pPreview));
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Недостаточно прав для операции"));
        t.f.server->onCommandFixture(QStringLiteral("addlist_pincode"), kFolder + "addlist_pincode.xml");
        w.chkActive->setChecked(false);
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pTemplate));
        const auto load = t.sent(QStringLiteral("addlist_pincode")).last();
        QCOMPARE(load.param(QStringLiteral("active")), QStringLiteral("0"));
        QCOMPARE(load.param(QStringLiteral("zenk")), QStringLiteral("100200300"));
        const QString doc = load.param(QStringLiteral("list_pincode"));
        // Compares what was sent with what the writer makes from the wizard's own result, so a
        // difference between the result and the request is caught whatever the sample holds. The
        // checks after it pin the form itself: 14 carriage returns, hence 15 lines, and the
        // escaped field value.
        QCOMPARE(doc, WritePinLoadDocument(w.Result(), false));
        QCOMPARE(doc.count(QLatin1Char('\r')) + 1, 15);
        QVERIFY(doc.contains(QStringLiteral("<field num=\"2102\" value=\"Ё&amp;&quot;ж\"/>")));
        // After the load there is no way back to the preview, where Next would send the same PINs
        // again.
        QVERIFY(!w.button(QWizard::BackButton)->isEnabled());

        // The codes never reach the request log.
        dmApi->Log()->Flush();
        QFile log(dmApi->Log()->CurrentFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(log.readAll()).contains(QStringLiteral("590264")));

        // Saving is offered by default after a mapping made by hand, under a name put together
        // from emitent and service. Nothing follows the second dash here, where the nominals come
        // from the file.
        QVERIFY(w.chkSaveTemplate->isChecked());
        QCOMPARE(w.edtTemplateName->text(), QStringLiteral("Связьком - Мобильная связь - "));
        w.edtTemplateName->setText(QStringLiteral("Связьком, атрибуты"));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pDone));
        const auto saved = t.sent(QStringLiteral("add_pin_template")).last();
        QCOMPARE(saved.param(QStringLiteral("name")), QStringLiteral("Связьком, атрибуты"));
        // Reads the stored text back with the parser that a later load would use. Both nominal
        // matches and the attribute names of both fields must survive the trip, the names in the
        // order of the fields.
        const TParseTemplate back = ParseTemplate(saved.param(QStringLiteral("text")));
        QVERIFY(back.Ok);
        QCOMPARE(back.XmlResult.nominals.size(), 2);
        QCOMPARE(back.XmlResult.field_attr, (QStringList{"paycode", "paypassword"}));

        // Back from the last page and Next again: the template is stored once.
        w.back();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pTemplate));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pDone));
        QCOMPARE(t.sent(QStringLiteral("add_pin_template")).size(), 1);
    }

    // A realistic batch goes to the server in one load; the box shows only the beginning of so large a file and
    // the steps read the file itself, after Back too.
    void loadsAHundredThousandPins()
    {
        Session t;
        // This answer describes a service without custom fields. The fields page therefore has
        // nothing to fill in and Next passes it, although the file carries a paycode and a
        // password in every record.
        pinstest::Serve(*t.f.server, {{QStringLiteral("getparams_pin_service"), QStringLiteral("single/getparams_pin_service_nofields.xml")}});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int count = 100000;
        const QString path = WriteCodes(dir.filePath(QStringLiteral("codes.xml")), count);
        QVERIFY(!path.isEmpty());
        TfmPinLoadWizard w;
        QVERIFY(pinstest::AccountsLoaded(w.cbZenk));
        w.show();
        w.next();
        QVERIFY(w.LoadFile(path));
        QVERIFY(w.mXml->isReadOnly());
        QVERIFY(w.lblFileNote->isVisibleTo(&w));
        // A record takes about 108 characters, so the file holds over ten million. A box with
        // fewer than 100,000 cannot contain it, and it is read-only because editing a mere
        // beginning would not change what is loaded.
        QVERIFY(w.mXml->document()->characterCount() < 100000);
        w.next();
        w.next();
        w.rbAttr->setChecked(true);
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pMapping));
        Pick(w, TPinPicker::TKind::Emitent, 2);
        Pick(w, TPinPicker::TKind::Service, 1);
        // The nominal's source is left as it was, which is the fixed choice. That is why the next
        // step lands on the fields page and skips the page that matches nominals.
        Pick(w, TPinPicker::TKind::Nominal, 1);
        Select(w.cbShopPinElem, QStringLiteral("serialno"));
        Select(w.cbPriceElem, QStringLiteral("price"));
        Select(w.cbPriceDealerSrc, QStringLiteral("1"));
        w.edtPriceDealer->setText(QStringLiteral("95,50"));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pFields));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pPreview));
        QCOMPARE(w.sgPreview->model()->rowCount(), count);
        // The last serial is 3767342 + 99999 = 3867341, padded to "0003867341". Finding it in the
        // last row shows that the rows come from the file and not from the shortened text in the
        // box.
        QCOMPARE(Cell(w, count - 1, 10), QStringLiteral("%1").arg(3767342 + count - 1, 10, 10, QLatin1Char('0')));
        // Back and on again: the file is read anew for the step that gave its parse back.
        w.back();
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pPreview));
        QCOMPARE(w.sgPreview->model()->rowCount(), count);
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pTemplate));
        const auto loads = t.sent(QStringLiteral("addlist_pincode"));
        // One request must carry all the records, and going back and on again must not have sent
        // another. The blank in "<pin " below keeps longer element names that begin alike out of
        // the count.
        QCOMPARE(loads.size(), 1);
        const QString doc = loads.first().param(QStringLiteral("list_pincode"));
        QCOMPARE(doc.count(QStringLiteral("<pin ")), count);
        QVERIFY(doc.contains(QStringLiteral("num_shop_pin=\"%1\"").arg(3767342 + count - 1, 10, 10, QLatin1Char('0'))));
    }

    // A file over [Main] MaxPinFileMB is refused before a byte of it is read, with its name and the limit; the
    // file dialog opens in the data folder's "pins/".
    void refusesAFileOverTheLimit()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile big(dir.filePath(QStringLiteral("huge-codes.xml")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 65 << 20 is 68,157,440 bytes, one megabyte above the 64 that the message must name.
        QVERIFY(big.resize(qint64(65) << 20));   // sparse: nothing is written
        big.close();
        TfmPinLoadWizard w;
        w.show();
        w.next();
        QVERIFY(!w.LoadFile(big.fileName()));
        QCOMPARE(t.boxes().size(), 1);
        const QString said = t.boxes().first();
        QVERIFY2(said.contains(QStringLiteral("huge-codes.xml")) && said.contains(QStringLiteral("64 МБ"))
                     && said.contains(QStringLiteral("MaxPinFileMB")),
                 qPrintable(said));
        QVERIFY(!w.button(QWizard::NextButton)->isEnabled());

        QCOMPARE(TfmPinLoadWizard::PinFolder(), PathData() + QStringLiteral("pins/"));
        QVERIFY(QDir(PathData() + QStringLiteral("pins")).exists());
    }

    // A source choice on the mapping page shows one control of its row and hides the other: neither the page nor
    // the wizard changes its size.
    void theMappingPageKeepsItsSize()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoadWizard w;
        ToMapping(w, "codes_attributes.xml", true);
        // At the smallest size the wizard allows, a page that needs more for one choice would grow it.
        w.resize(w.minimumSizeHint());
        QApplication::processEvents();
        QWidget* page = w.currentPage();
        const QSize wizard = w.size(), pageSize = page->size();
        for (QComboBox* source : {w.cbNominalSrc, w.cbShopPinSrc, w.cbPriceSrc, w.cbPriceDealerSrc}) {
            // The return to "1" at the end makes sure that both directions of the switch are seen,
            // whichever value the list began with.
            for (const char* value : {"1", "2", "1"}) {
                Select(source, QLatin1String(value));
                // Showing or hiding a control only posts a request for a new layout. Without
                // running the events the sizes would be compared before the page had reacted.
                QApplication::processEvents();
                QCOMPARE(w.size(), wizard);
                QCOMPARE(page->size(), pageSize);
                // The page must already hold room for the larger of the two controls. A hint above
                // the page's minimum would mean that this choice asks for more than was set aside.
                QVERIFY(page->minimumSizeHint().width() <= page->minimumWidth());
                QVERIFY(page->minimumSizeHint().height() <= page->minimumHeight());
            }
        }
    }

    // With one nominal picked for the whole file there is nothing to match, so the path is
    // mapping, fields, preview. The element layout is used here, which also takes the mapping
    // through the other way of reading a file.
    void aFixedNominalNeverShowsTheNominalPage()
    {
        Session t;
        pinstest::Serve(*t.f.server, {{QStringLiteral("getparams_pin_service"), QStringLiteral("single/getparams_pin_service_nofields.xml")}});
        TfmPinLoadWizard w;
        QVERIFY(pinstest::AccountsLoaded(w.cbZenk));
        ToMapping(w, "codes_elements.xml", false);
        Pick(w, TPinPicker::TKind::Emitent, 2);
        Pick(w, TPinPicker::TKind::Service, 1);
        Pick(w, TPinPicker::TKind::Nominal, 1);
        Select(w.cbShopPinElem, QStringLiteral("serialno"));
        Select(w.cbPriceSrc, QStringLiteral("1"));
        // The dealer price keeps its initial source, the file, and only needs some element to be
        // chosen. Its values are not looked at in this test, so the paycode will do.
        Select(w.cbPriceDealerElem, QStringLiteral("paycode"));
        // A fixed price of nothing is asked for again.
        QCOMPARE(w.edtPrice->text(), QStringLiteral("0,00"));
        w.next();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Укажите цену больше нуля.")});
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pMapping));
        t.messages->shown.clear();
        // Entering the box selects its zero, so what is typed replaces it.
        QFocusEvent entered(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(w.edtPrice, &entered);
        QApplication::processEvents();
        QTest::keyClicks(w.edtPrice, QStringLiteral("250"));
        QCOMPARE(w.edtPrice->text(), QStringLiteral("250"));
        w.next();
        QCOMPARE(t.boxes(), QStringList());
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pFields));
        QCOMPARE(t.sent(QStringLiteral("getparams_pin_service")).last().param(QStringLiteral("num_nominal")), QStringLiteral("15"));
        QCOMPARE(w.FieldNames.size(), 0);
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pPreview));
        QCOMPARE(w.sgPreview->model()->columnCount(), 12);
        QCOMPARE(Cell(w, 2, 9), QStringLiteral("1000 кристаллов"));
        QCOMPARE(Cell(w, 1, 11), QStringLiteral("250,00"));
        // Two steps back from the preview reach the mapping page, so the fields page is the only
        // one between them.
        w.back();
        w.back();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pMapping));
        QVERIFY(!w.visitedIds().contains(TfmPinLoadWizard::pNominals));
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_nominal")).size(), 1);   // the picker's only
    }

    void aStepWaitsForTheAccountsWithinADeadline()
    {
        Session t;
        pinstest::Serve(*t.f.server, {{QStringLiteral("getparams_pin_service"), QStringLiteral("single/getparams_pin_service_nofields.xml")}});
        // The answer is held for 2500 ms while the step waits 400, so the deadline passes first.
        // The script is set before the wizard exists, because the wizard asks for the accounts
        // without being told to.
        t.f.server->script(QStringLiteral("getlist_zenk"), {standin::Step::stall(2500)});
        TfmPinLoadWizard w;
        w.SetAccountsWait(400);
        ToMapping(w, "codes_elements.xml", false);
        Pick(w, TPinPicker::TKind::Emitent, 2);
        Pick(w, TPinPicker::TKind::Service, 1);
        Pick(w, TPinPicker::TKind::Nominal, 1);
        Select(w.cbShopPinElem, QStringLiteral("serialno"));
        Select(w.cbPriceSrc, QStringLiteral("1"));
        w.edtPrice->setText(QStringLiteral("250"));
        Select(w.cbPriceDealerElem, QStringLiteral("paycode"));
        t.messages->shown.clear();

        // While the step waits, its buttons are off and a second "Далее" runs nothing.
        bool nextWasOff = false, backWasOff = false;
        // Has to be started before next(), which does not return until its wait is over. The wait
        // keeps events running, so the timer fires inside it, at about 100 ms of the 400, and sees
        // the buttons as the user would.
        QTimer::singleShot(100, &w, [&] {
            nextWasOff = !w.button(QWizard::NextButton)->isEnabled();
            backWasOff = !w.button(QWizard::BackButton)->isEnabled();
            w.next();
        });
        w.next();
        QVERIFY(nextWasOff && backWasOff);
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pMapping));
        // One box for two calls of next(): the inner one neither took a step nor complained. The
        // fields request below was not sent either, as the step gave up before reaching it.
        QCOMPARE(t.boxes().size(), 1);
        QVERIFY2(t.boxes().first().contains(QStringLiteral("Список счетов не получен")), qPrintable(t.boxes().first()));
        QVERIFY(w.button(QWizard::NextButton)->isEnabled());
        QCOMPARE(t.sent(QStringLiteral("getparams_pin_service")).size(), 0);

        // Once the accounts are there, the step runs once.
        QVERIFY(pinstest::AccountsLoaded(w.cbZenk));
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pFields));
        QCOMPARE(t.sent(QStringLiteral("getparams_pin_service")).size(), 1);
    }

    // Goes through the template twice: with a file that lacks one of its names, then with a file
    // that has them all. The first pass shows what is preset and what is left open, the second
    // that the choice of the template outlives a change of file.
    void templatesPresetTheMapping()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoadWizard w;
        QVERIFY(pinstest::AccountsLoaded(w.cbZenk));
        w.show();
        w.next();
        QVERIFY(w.LoadFile(pinstest::SampleFile("codes_elements.xml")));
        w.next();
        w.rbTemplate->setChecked(true);
        QCOMPARE(w.cbTemplate->currentData().toString(), QStringLiteral("1"));

        // A broken template stays with its message.
        t.f.server->onCommandFixture(QStringLiteral("getparams_pin_template"), kFolder + "single/getparams_pin_template_broken.xml");
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pVariant));
        QCOMPARE(t.boxes().last(), Msg("message268"));

        t.f.server->onCommandFixture(QStringLiteral("getparams_pin_template"), kFolder + "getparams_pin_template.xml");
        w.next();
        QCOMPARE(t.sent(QStringLiteral("getparams_pin_template")).last().param(QStringLiteral("num_template")), QStringLiteral("1"));
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pFormat));
        QVERIFY(w.rbAttr->isChecked());
        // The element file lacks the template's "price": its list has no choice and Next says so.
        w.rbElem->setChecked(true);
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pMapping));
        QCOMPARE(w.cbEmitent->currentText(), QStringLiteral("Связьком"));
        QCOMPARE(w.cbService->currentData().toString(), QStringLiteral("21"));
        QCOMPARE(w.cbNominalElem->currentText(), QStringLiteral("service_id"));
        QCOMPARE(w.cbShopPinElem->currentText(), QStringLiteral("serialno"));
        QCOMPARE(w.cbPriceElem->currentIndex(), -1);
        QCOMPARE(pins::Value(w.cbPriceDealerSrc), QStringLiteral("1"));
        QCOMPARE(w.edtPriceDealer->text(), QStringLiteral("95,50"));
        QCOMPARE(w.cbShop->currentData().toString(), QStringLiteral("5"));
        QCOMPARE(w.cbZenk->currentIndex(), -1);   // the template's account is not the user's
        // Price and account are both unset at this point, and the price is what the page reports.
        w.next();
        QCOMPARE(t.boxes().last(), Msg("message282"));

        // Back on the attribute file the stored names are all there, nominals and fields included.
        w.back();
        // The three steps lead from mapping over format and variant to the file page. Going
        // forward again passes the variant page with the template still chosen, so its names are
        // applied to the new file.
        w.back();
        w.back();
        QVERIFY(w.LoadFile(pinstest::SampleFile("codes_attributes.xml")));
        w.next();
        w.next();
        w.rbAttr->setChecked(true);
        w.next();
        QCOMPARE(w.cbPriceElem->currentText(), QStringLiteral("price"));
        // Chosen by hand, since the template could not set an account that the user does not have.
        w.cbZenk->setCurrentIndex(0);
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pNominals));
        QCOMPARE(pins::Value(w.NominalLists[0]), QStringLiteral("11"));
        QCOMPARE(pins::Value(w.NominalLists[1]), QStringLiteral("12"));
        w.next();
        QCOMPARE(w.FieldNames[1]->currentText(), QStringLiteral("paypassword"));
        w.next();
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pTemplate));
        // A mapping that came from a template is not offered for saving again: the box is unticked
        // and the name disabled, and Next goes on without storing anything. After a mapping made
        // by hand the box starts ticked.
        QVERIFY(!w.chkSaveTemplate->isChecked() && !w.edtTemplateName->isEnabled());
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pDone));
        QCOMPARE(t.sent(QStringLiteral("add_pin_template")).size(), 0);
    }
};

BREVANTO_QTEST(TestPinLoadWizard)

} // namespace tst_PinLoadWizard

#include "tst_PinLoadWizard.moc"
