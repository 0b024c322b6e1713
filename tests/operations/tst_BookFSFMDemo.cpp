// The financial-monitoring book reached from the main window against the demo data set shows rows; refused
// payments and the municipal registry open over the demo's answers and list without an error box.

#include "operations/OperationsOpeners.h"
#include "operations/reports/BookFSFM.h"
#include "operations/reports/StMunicipal.h"
#include "operations/reports/StNoPay.h"
#include "platform/MemTable.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/support/DemoSession.h"

#include <QComboBox>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_BookFSFMDemo {

// Walks one signed-in session from the main window's menu to the ФСФМ book, then opens two more
// report screens directly and lists their rows. The demo session is logged in and its dictionaries
// are loaded before the window exists, and its error boxes are read once at the end for all the
// screens together.
class TestBookFSFMDemo : public QObject
{
    Q_OBJECT
private slots:
    void fromTheMainWindow();
};

void TestBookFSFMDemo::fromTheMainWindow()
{
    testsupport::DemoSession demo;
    QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
    QString reason;
    QVERIFY2(demo.LogIn(reason), qPrintable(reason));
    QVERIFY2(demo.LoadSessionDictionaries(reason), qPrintable(reason));

    auto w = std::make_unique<TfmMain>();
    w->resize(1300, 800);
    w->show();
    demo.SignIn(*w);
    RegisterOperationsOpeners();

    // Trigger takes the menu's name and the item's caption joined by a slash, so a changed caption
    // breaks this step.
    QVERIFY(w->Trigger(QStringLiteral("pmManagement/Обязательный контроль ФСФМ")));
    auto* book = qobject_cast<TfmBookFSFM*>(w->Screen(QStringLiteral("TfmBookFSFM")));
    QVERIFY(book);
    QVERIFY(book->Refresh());
    QVERIFY(book->DataSet()->RecordCount() > 0);
    actiontest::Shot(*w, QStringLiteral("fsfm-book-demo.png"));

    {
        TfmStNoPay nopay(nullptr);
        nopay.show();
        QVERIFY(nopay.cbPoint->count() > 1);
        nopay.btnShowClick();
        QVERIFY(nopay.sgList->rowCount() > 1);
        TfmStMunicipal municipal(nullptr);
        municipal.show();
        QVERIFY(municipal.cbPayform->count() > 1);
        // Index 1 picks an entry past the first one, which the count check above guarantees to
        // exist.
        municipal.cbPayform->setCurrentIndex(1);
        municipal.btnShowClick();
        QVERIFY(municipal.sgList->rowCount() > 1);
    }
    const QStringList errors = demo.Errors();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // Destroys the window while the demo session it was signed in to is still alive.
    w.reset();
}

BREVANTO_QTEST(TestBookFSFMDemo)

} // namespace tst_BookFSFMDemo

#include "tst_BookFSFMDemo.moc"
