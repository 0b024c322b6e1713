// The ATM incassation orders on the demo set as a new user meets them: amounts shown as money, the totals of
// the ticked orders, a print whose order sum is the sum of its own cassettes, and the rests editor opened from
// the list (empty comments) and from the rests list by a double-click.

#include "core/service/PrintDataSources.h"
#include "network/incass/Incass2OrderList.h"
#include "network/incass/Incass2RestCassete.h"
#include "network/incass/Incass2RestList.h"
#include "network/incass/IncassKit.h"
#include "network/incass/IncassRest.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "shell/ModalRunner.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/FormLoad.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_IncassDemo {

namespace {

// Empty when the variable is not set, which turns off the screenshots and the PDF part of the
// orders test.
QString ShotsDir()
{
    return qEnvironmentVariable("BREVANTO_SHOTS");
}

// Creates the folder with its parents when needed and saves the widget as name plus .png. Callers
// show the widget and wait for it to be exposed first.
void Shot(QWidget& w, const QString& name)
{
    if (ShotsDir().isEmpty())
        return;
    QDir().mkpath(ShotsDir());
    w.grab().save(QDir(ShotsDir()).filePath(name + QStringLiteral(".png")));
}

// Turns displayed money back into a number by dropping no-break and ordinary spaces, so "150 000"
// is read as 150000. Text that can't be parsed gives -1, which matches none of the positive
// amounts expected here.
Currency Money(const QString& shown)
{
    QString plain = shown;
    plain.remove(QChar(0x00A0)).remove(u' ');
    return Currency::parse(plain).value_or(Currency::fromInt(-1));
}

// The grid's text of the order's amount.
QString ShownAmount(TfmIncass2OrderList& s, const QString& code)
{
    // The row is found by the order's code, and the grid's column is mapped to the model's column.
    // DisplayRole gives the formatted text the user sees, not the stored value.
    const int row = s.FindRow(QStringLiteral("code"), code);
    const int column = TMemTableModel::ColumnOfField(s.Grid()->FindColumn(QStringLiteral("full_amount")));
    return s.Grid()->Model()->index(row, column).data(Qt::DisplayRole).toString();
}

// PrintSources, PrintClick and RestsClick are given no order code, so the tests choose the order
// by making its row current first.
void MakeCurrent(TfmIncass2OrderList& s, const QString& code)
{
    s.Grid()->View()->setCurrentIndex(s.Grid()->Model()->index(s.FindRow(QStringLiteral("code"), code), 1));
}

} // namespace

class TestIncassDemo : public QObject
{
    Q_OBJECT
private slots:
    // The runner set in restsEditorFromTheList captures that test's local counters by reference,
    // so it must not outlive the test. This also runs when a check fails.
    void cleanup() { SetModalRunner({}); }

    void ordersShowTheirCassettesSums()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));
        TfmIncass2OrderList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.DataSet()->RecordCount(), 12);

        // Money as the program writes money: grouped, with the program's separator.
        QCOMPARE(Money(ShownAmount(s, QStringLiteral("501"))), Currency::fromInt(150000));
        // Money would hide the grouping, so the raw text is checked as well: it must not contain a
        // dot.
        QVERIFY2(!ShownAmount(s, QStringLiteral("501")).contains(u'.'), qPrintable(ShownAmount(s, QStringLiteral("501"))));

        // The ticked orders' totals.
        s.DataSet()->SetAllMarked(true);
        QCOMPARE(s.Totals().AllAmount, Currency::fromInt(2401500));
        // The label is compared with the same sum as Totals(), so both the calculation and its
        // display are covered.
        QCOMPARE(Money(s.lblAllAmount->text()), Currency::fromInt(2401500));
        s.resize(1300, 700);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        Shot(s, QStringLiteral("incass-orders"));
        // Unticked again so that the prints below start with no order marked, only a current one.
        s.DataSet()->SetAllMarked(false);

        // Each order's print: its sum is what its own cassettes hold, and the request named that order.
        for (const QString& code : {QStringLiteral("501"), QStringLiteral("508"), QStringLiteral("511")}) {
            MakeCurrent(s, code);
            const QList<TReportDataSourcePtr> sources = s.PrintSources(false);
            // Every pass adds a request, so the last one has to carry the code of the order just
            // made current.
            QCOMPARE(testsupport::RequestsOf(*demo.f.server, QStringLiteral("getparams_incass_atm_order"))
                         .last()
                         .param(QStringLiteral("incass_atm")),
                     code);
            const TReportDataSourcePtr& cassettes = sources.at(0);
            // Without rows the loop below would check nothing, and row 0 read after it would not
            // exist.
            QVERIFY(cassettes->RowCount() > 0);
            Currency loaded;
            for (int row = 0; row < cassettes->RowCount(); ++row) {
                QCOMPARE(cassettes->Value(row, QStringLiteral("mOrderNumber")).toString(), code);
                loaded += Money(cassettes->Value(row, QStringLiteral("mNominalSum")).toString());
            }
            // Three figures must agree: the sum of mNominalSum over the rows, mSumma as read from
            // the first row, and the amount shown in the order list.
            QCOMPARE(Money(cassettes->Value(0, QStringLiteral("mSumma")).toString()), loaded);
            QCOMPARE(Money(ShownAmount(s, code)), loaded);
        }

        // The loading order of 501 as printed.
        if (!ShotsDir().isEmpty()) {
            MakeCurrent(s, QStringLiteral("501"));
            const QString pdf = QDir(ShotsDir()).filePath(QStringLiteral("incass-load-order.pdf"));
            // Sends the report to a PDF file in place of the usual display. The path is captured
            // by reference and stays alive while PrintClick runs in this block.
            demo.f.api->Print->ShowReport = [&pdf](TReport& report, QString& err) { return report.ExportToPdf(pdf, err); };
            QDir().mkpath(demo.f.api->PathReport);
            // The file name is appended to PathReport directly, so that path has to end with a
            // separator. QFile::copy does not overwrite a template already there.
            QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/Incass3LoadOrder.fr3"),
                        demo.f.api->PathReport + QStringLiteral("Incass3LoadOrder.fr3"));
            s.PrintClick(false);
            // Waits for pdftoppm to finish. With -singlefile only one page is written and no page
            // number is added, giving incass-load-order.png.
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                           QStringLiteral("-singlefile"), pdf,
                                                           QDir(ShotsDir()).filePath(QStringLiteral("incass-load-order"))});
        }
        QVERIFY2(demo.Errors().isEmpty(), qPrintable(demo.Errors().join(u'|')));
    }

    void restsEditorFromTheList()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));

        // New rests: nothing pre-filled in the comments, no stray label.
        {
            TfmIncass2Rest d;
            d.SetEmpty();
            // The widget's object name is the failure message, so a failed check tells which field
            // was filled.
            for (QPlainTextEdit* memo : {d.mRRComment, d.mValidatorComment, d.mCRComment, d.mComment, d.mCardComment})
                QVERIFY2(memo->toPlainText().isEmpty(), qPrintable(memo->objectName()));
            for (QLabel* label : {d.lblRRInfo, d.lblValidatorInfo, d.lblCRInfo, d.lblIncassCards})
                QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
        }

        // From the order list: the ATM's rests, comments as the server gave them.
        TfmIncass2OrderList s(nullptr);
        testsupport::Loaded(s);
        MakeCurrent(s, QStringLiteral("501"));
        // A double click on a cassette opens the cassette counts dialog.
        int editors = 0, cassettes = 0;
        // Stands in for running dialogs modally and is entered again while the editor is open: the
        // double click below opens the cassette dialog, which is counted and rejected at once.
        // Each editor is counted, shown, clicked and then rejected as well.
        SetModalRunner([&](QDialog& dialog) {
            if (qobject_cast<TfmIncass2RestCassete*>(&dialog))
                ++cassettes;
            auto* editor = qobject_cast<TfmIncass2Rest*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            ++editors;
            editor->resize(1180, 860);
            editor->show();
            if (!QTest::qWaitForWindowExposed(editor))
                return int(QDialog::Rejected);
            Shot(*editor, QStringLiteral("incass-rests"));
            QTableView* view = editor->grdCassettes->View();
            const QPoint cell = view->visualRect(view->model()->index(1, 1)).center();
            // The single click makes the cell the one last pressed, which Qt's item view expects
            // before it takes a double click there. Events go to the viewport because visualRect
            // uses its coordinates.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            return int(QDialog::Rejected);
        });
        s.RestsClick();
        QCOMPARE(editors, 1);
        QCOMPARE(cassettes, 1);

        // A double click on a record of the rests list opens it in the editor.
        TfmIncass2RestList rests(nullptr);
        testsupport::Loaded(rests);
        rests.resize(1100, 600);
        // The list must be on screen before rows have usable rectangles and mouse events can reach
        // them.
        rests.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rests));
        QVERIFY(rests.HasRows());
        const QString code = rests.Value(0, QStringLiteral("code"));
        QTableView* view = rests.Grid()->View();
        const QModelIndex first = view->model()->index(0, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        // The same runner is still set, so this second editor raises the count from one to two.
        QCOMPARE(editors, 2);
        // Counted over the whole session: of the two editors opened, just one asked for a record
        // by code_rest, and it named the code of the row double-clicked.
        QCOMPARE(testsupport::RequestsOf(*demo.f.server, QStringLiteral("getparams_incass_atm_rest")).size(), 1);
        QCOMPARE(testsupport::RequestsOf(*demo.f.server, QStringLiteral("getparams_incass_atm_rest")).last().param(QStringLiteral("code_rest")),
                 code);
        QVERIFY(demo.Errors().isEmpty());
    }
};

BREVANTO_QTEST(TestIncassDemo)

} // namespace tst_IncassDemo

#include "tst_IncassDemo.moc"
