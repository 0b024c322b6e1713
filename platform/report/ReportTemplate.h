#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

// A report template of ours, read from XML. Lengths are millimetres, font sizes points.
//
// <report name="..." paper="A4" orientation="portrait" margins="left top right bottom"
//         font="DejaVu Sans" font-size="10">            (or width="..." height="..." instead of paper)
//   <band type="title|pageheader|masterdata|footer|summary|pagefooter" height="12" source="name">
//     <text x y w h font font-size bold italic underline align="left|center|right|justify"
//           valign="top|center|bottom" wrap="1" grow="0" border="ltrb" border-width="0.2"
//           format="date:dd.MM.yyyy|number:2|money:2">Фамилия: [source.column] [variable]</text>
//     <line x1 y1 x2 y2 width="0.2"/>
//     <image x y w h src="file.png"/>       (a file beside the template)  or  field="source.column"
//     <check x y w h field="source.column"/>  (a crossed box when the value is true or "1")
//   </band>
// </report>
//
// In texts, [source.column] is a column of a data source, [name] a variable, and [Page],
// [TotalPages] and [Line] (the row number within a master data band) are built in;
// "[[" stands for "[". The page header repeats at the top of every page, the page footer
// at the bottom; the title prints once at the start, the summary once at the end; a
// master data band prints once per row of its source; the other bands print once, in order.

enum class TReportBandType { Title, PageHeader, MasterData, Footer, Summary, PageFooter };

struct TReportFont
{
    QString family;
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Text of a field: literal pieces and references.
struct TReportSegment
{
    bool reference = false;
    QString text;  // the literal, or the reference's name as written
};

enum class TReportItemKind { Text, Line, Image, Check };

struct TReportItem
{
    TReportItemKind kind = TReportItemKind::Text;
    QRectF rect;  // within the band
    // Text
    QList<TReportSegment> segments;
    TReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = true;
    bool grow = false;
    QString border;  // sides out of "ltrb"
    double borderWidth = 0.2;
    QString format;
    // Line
    QLineF line;
    double lineWidth = 0.2;
    // Image (a file read with the template) or image and check fields
    QImage image;
    QString field;
};

struct TReportBand
{
    TReportBandType type = TReportBandType::MasterData;
    double height = 0;
    QString source;
    QList<TReportItem> items;
};

struct TReportTemplate
{
    QString name;
    QPageLayout layout;
    TReportFont font;
    QList<TReportBand> bands;

    QSizeF PageSizeMm() const { return layout.fullRect(QPageLayout::Millimeter).size(); }
    QMarginsF MarginsMm() const { return layout.margins(QPageLayout::Millimeter); }

    // Images named by the template are read from baseDir and must lie inside it.
    static bool Parse(const QByteArray& xml, const QString& baseDir, TReportTemplate& result, QString& error);
    static bool Load(const QString& path, TReportTemplate& result, QString& error);
};
