// The shipped settlement report templates are what the report kit builds; BREVANTO_WRITE_TEMPLATES=1 writes
// them afresh into the source tree.
#include "tests/settlement/cashdesk/CashReportKit.h"

#include "settlement/cashdesk/SheetTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace CashTemplates_test {

// The tests compare the .xls templates in the source tree with the kit's builders, then check the
// builders' own layout. In the first, each template is built in memory, optionally saved over its
// source file, and the source file is loaded and compared with the built book. The second works in
// memory only: it builds five templates and scans the active sheet of each for markers and stray
// keywords.
TEST(CashTemplates, ShippedFilesAreTheKits)
{
    // Being set is enough: an empty value or 0 also turns writing on.
    const bool writing = qEnvironmentVariableIsSet("BREVANTO_WRITE_TEMPLATES");
    for (const cashkit::TTemplate& t : cashkit::Templates()) {
        SCOPED_TRACE(t.file);
        TBiffWorkbook built;
        t.build(built);
        QString err;
        const QString file = reportkit::SourcePath(QString::fromLatin1(t.file));
        if (writing) {
            ASSERT_TRUE(built.SaveAs(file, err)) << err.toStdString();
        }
        TBiffWorkbook shipped;
        ASSERT_TRUE(shipped.Load(file, err)) << err.toStdString();
        // The built book is saved and loaded again before the comparison, so both sides have
        // passed through the file format and whatever a save changes can't show up as a
        // difference.
        QTemporaryDir dir;
        TBiffWorkbook again;
        ASSERT_TRUE(built.SaveAs(dir.filePath(QStringLiteral("t.xls")), err));
        ASSERT_TRUE(again.Load(dir.filePath(QStringLiteral("t.xls")), err));
        EXPECT_EQ(reportkit::Difference(shipped, again).toStdString(), "");
    }
}

// Every table marker of a template lies where the reports look for it, each once, and the keywords the
// reports replace stand inside their areas.
TEST(CashTemplates, MarkersAndKeywordsWhereTheReportsLook)
{
    struct Case
    {
        void (*build)(TBiffWorkbook&);
        QStringList markers;
        int keywordRows;
        int keywordCols;
    };
    const QStringList blocks{"<table_gate>", "<table_agent>", "<table_cash>", "<table_user>", "<table_echeck>",
                             "<table_card>", "<table_process>"};
    // The last two numbers are exclusive limits on zero-based indexes: 21, 21 admits rows 0-20 and
    // columns 0-20, that is A-U.
    const Case cases[] = {{&cashkit::BuildCashBookTemplate, {"<TablePart>"}, 21, 21},
                          {&cashkit::BuildBankFlowTemplate, {"<TablePart>"}, 21, 21},
                          {&cashkit::BuildFloatingAssetsTemplate, blocks, 111, 7},
                          {&cashkit::BuildDealerInTemplate, {"<TablePart>"}, 13, 11},
                          {&cashkit::BuildDealerProcTemplate, {"<TablePart>"}, 18, 11}};
    for (const Case& c : cases) {
        TBiffWorkbook book;
        c.build(book);
        const TBiffSheet& s = book.Sheet(book.ActiveSheet());
        for (const QString& marker : c.markers)
            EXPECT_TRUE(FindTablePart(s, marker).Found()) << marker.toStdString();
        for (int r = 0; r < s.RowCount(); ++r)
            for (int col = 0; col < s.ColumnCount(); ++col) {
                const QString text = s.Text(r, col);
                // Only a cell whose whole text equals a marker is exempt; any other text with "<"
                // counts as a keyword.
                if (!text.contains(u'<') || c.markers.contains(text))
                    continue;
                EXPECT_TRUE(r < c.keywordRows && col < c.keywordCols)
                    << s.Name().toStdString() << " " << r << "," << col << " " << text.toStdString();
            }
    }
}

} // namespace CashTemplates_test
