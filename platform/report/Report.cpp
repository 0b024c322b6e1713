/*
 * Turns a template of bands, data sources and variables into pages, and sends them to a painter, a
 * printer, a PDF, an HTML page or a workbook. Prepare decides only which band stands where; Page
 * fills the bands of one page on demand. Loading a template or changing sources or variables drops
 * that plan, and the next output prepares again. The plan keeps row numbers rather than values, so
 * what a source holds must not change between preparing and output. Long jobs report to one
 * installed progress object, which can stop them.
 */
#include "platform/report/Report.h"

#include "platform/ErrorTexts.h"
#include "platform/Variant.h"
#include "platform/report/ReportPreview.h"
#include "platform/workbook/Workbook.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Text is laid out and drawn in hundredths of a millimetre, so that fonts get whole
// pixel sizes fine enough for every device and measuring does not depend on one.
constexpr double TextUnit = 100.0;
constexpr double TextPad = 0.5;  // mm inside a text's frame
// A spreadsheet's default character is about seven pixels at 96 dpi.
constexpr double MmPerCharacter = 7 * 25.4 / 96;
// Rows of a master data band from which its layout shows how far it is.
constexpr int LongLayoutRows = 2000;

// Fill writes these marks because it knows neither number; Page swaps in the real ones once the
// layout is done. The control characters keep them apart from ordinary text. A growing text is
// therefore measured with the mark in it, not with the number.
const QString PagePlaceholder = QStringLiteral("\x01P\x01");
const QString TotalPagesPlaceholder = QStringLiteral("\x01T\x01");

// Points become millimetres (25.4 / 72) and then hundredths: 10 pt gives 10 * 25.4 / 72 * 100 =
// 352.8, so 353 pixels. The lower bound of 1 is needed because Qt takes no pixel size of zero or
// less.
QFont qfont(const TReportFont& f)
{
    QFont font(f.family);
    font.setPixelSize(std::max(1, int(std::lround(f.size * 25.4 / 72.0 * TextUnit))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Hinting would round glyph widths to the device's pixels, and a text could then break into
    // other lines when drawn than when measured.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int textFlags(Qt::Alignment align, bool wrap)
{
    return int(align) | (wrap ? int(Qt::TextWordWrap) : 0);
}

// Measures with the font, unit and padding that PaintPage draws with, so that a grown frame holds
// the lines drawn in it. The box is 1e7 units high, in effect without a limit, and the vertical
// alignment is left out because it would move the text without changing its height. An empty text
// is measured as one space and still takes a line.
double textHeight(const QString& text, const TReportFont& font, double width, bool wrap, Qt::Alignment align)
{
    const QFontMetricsF fm(qfont(font));
    const Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(0.0, width - 2 * TextPad) * TextUnit, 1e7),
                                     textFlags(h | Qt::AlignTop, wrap), text.isEmpty() ? QStringLiteral(" ") : text);
    return r.height() / TextUnit + 2 * TextPad;
}

// Null and invalid values are false. A text is true only as "1" or "true" in any case, so the text
// "2" is false while the number 2 is true. A currency is judged by its raw amount, so that a small
// fraction counts as well.
bool truthy(const QVariant& v)
{
    if (!v.isValid() || Variant::isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (Variant::isCurrency(v))
        return v.value<Currency>().raw() != 0;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d != 0;
}

// Gives nothing for a type not listed, for a number of 9e14 or more in size and for a double that
// is not finite. The callers then fall back to the value's plain text, so an empty result is no
// error.
std::optional<Currency> toCurrency(const QVariant& v)
{
    if (Variant::isCurrency(v))
        return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
        if (std::llabs(v.toLongLong()) < 900000000000000LL)
            return Currency::fromInt(v.toLongLong());
        return std::nullopt;
    case QMetaType::Double: case QMetaType::Float:
        if (std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) < 9e14)
            return Currency::fromDouble(v.toDouble());
        return std::nullopt;
    case QMetaType::QString:
        return Currency::parse(v.toString());
    default:
        return std::nullopt;
    }
}

// A number or money field keeps its value for spreadsheets, shown the way the report shows it; a text that
// is no number stays the text.
void KeepNumber(const QVariant& v, const QString& format, TReportPageItem& item)
{
    // Without a colon the position is -1, and left(-1) returns the whole string, so "money" is
    // understood as well as "money:2".
    const qsizetype colon = format.indexOf(QLatin1Char(':'));
    const QString kind = format.left(colon).trimmed().toLower();
    if (kind != QLatin1String("number") && kind != QLatin1String("money"))
        return;
    const std::optional<Currency> c = toCurrency(v);
    if (!c)
        return;
    // "money:3" gives three decimals and the cell format "#,##0.000"; "number:0" has no fraction
    // part and gives "0". More than four decimals are cut to four.
    const int decimals = std::clamp(colon < 0 ? 2 : format.mid(colon + 1).toInt(), 0, 4);
    const QString fraction = decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString();
    item.value = Variant::fromCurrency(*c);
    item.numberFormat = (kind == QLatin1String("money") ? QStringLiteral("#,##0") : QStringLiteral("0")) + fraction;
}

// Texts are tried against the forms in turn, and a form has to match the whole text: a date
// without a time fails the first two and gets midnight from the third. An invalid result tells
// Format to show the value as it came.
QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd.MM.yyyy HH:mm:ss",
                              "dd.MM.yyyy"}) {
            const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
            if (d.isValid())
                return d;
        }
    }
    return QDateTime();
}

// Expects a comma as the decimal sign. For "-1234567,50" the whole part is "1234567": a space goes
// in at 4, then at 1, and the result is "-1 234 567,50". Working from the right keeps the
// positions still to come valid. The minus is taken off first, or "-123" would become "- 123".
QString groupThousands(const QString& number)
{
    const qsizetype sep = number.indexOf(QLatin1Char(','));
    QString whole = sep < 0 ? number : number.left(sep);
    const QString rest = sep < 0 ? QString() : number.mid(sep);
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative)
        whole.remove(0, 1);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

// Where an item lies in its band before its text grows: a line within the box of its ends.
QRectF ItemBounds(const TReportItem& item)
{
    // normalized() turns round the box of a line drawn upwards or to the left, so that bottom() is
    // its lowest point, which the height of a band is taken from.
    return item.kind == TReportItemKind::Line ? QRectF(item.line.p1(), item.line.p2()).normalized() : item.rect;
}

QString css(double mm)
{
    return QString::number(mm, 'f', 2) + QStringLiteral("mm");
}

QString fileSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// `write` fills a file that takes the place of `path` only once all of it is written, so that a failed export
// leaves an earlier file as it was; `write` gives its own reason when it fails.
bool WriteWholeFile(const QString& path, QString& error, const std::function<bool(QSaveFile&, QString&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Не удалось создать файл %1: %2").arg(path, FileErrorText(file));
        return false;
    }
    if (!write(file, error))
        return false;
    // commit() also fails when an earlier write to the file did, so a writer that does not check
    // each write is still caught here.
    if (!file.commit()) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, FileErrorText(file));
        return false;
    }
    return true;
}

// A static inside a function is made on first use, so the order in which other statics are set up
// does not matter. It is returned by reference so that SetReportProgress can replace it.
std::shared_ptr<IReportProgress>& InstalledProgress()
{
    static std::shared_ptr<IReportProgress> progress;
    return progress;
}

// The installed progress for one job, begun and ended once; the job keeps the one it began with.
class TProgressScope
{
public:
    // The shared pointer copied here keeps the progress object alive until the destructor has
    // called End(), even when SetReportProgress installs another one meanwhile.
    TProgressScope(const QString& what, int count, TReportSteps steps = TReportSteps::Pages)
        : FProgress(InstalledProgress())
    {
        if (FProgress)
            FProgress->Begin(what, count, steps);
    }
    ~TProgressScope()
    {
        if (FProgress)
            FProgress->End();
    }
    // A copy would call End() a second time for a single Begin().
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

    // For PaintPages: false, and Stopped() from then on, when the user stopped the job.
    bool Next(int page, int pages)
    {
        // The flag is only ever set, so a later yes from the progress cannot revive a stopped job.
        // With no progress installed nothing sets it, and the job runs to its end.
        if (FProgress && !FProgress->Page(page, pages))
            FStopped = true;
        return !FStopped;
    }
    bool Stopped() const { return FStopped; }

private:
    std::shared_ptr<IReportProgress> FProgress;
    bool FStopped = false;
};

} // namespace

// A null pointer turns progress off: jobs started after that run silently and cannot be stopped.
void SetReportProgress(std::shared_ptr<IReportProgress> progress)
{
    InstalledProgress() = std::move(progress);
}

// The file is read into a local template first, so a failed load leaves the earlier template and
// its prepared pages as they were. After a good load the plan has to go, because it holds indexes
// into the old template's bands.
bool TReport::LoadFromFile(const QString& path, QString& error)
{
    TReportTemplate t;
    if (!TReportTemplate::Load(path, t, error))
        return false;
    m_template = t;
    m_loaded = true;
    Unprepare();
    return true;
}

// Keeps to the same order as LoadFromFile: parse aside, then swap, then drop the plan.
bool TReport::LoadFromXml(const QByteArray& xml, const QString& baseDir, QString& error)
{
    TReportTemplate t;
    if (!TReportTemplate::Parse(xml, baseDir, t, error))
        return false;
    m_template = t;
    m_loaded = true;
    Unprepare();
    return true;
}

// Names are unique without regard to case: adding "orders" after "Orders" replaces that source in
// its place. Resolve takes the first source of a name and Prepare the last, and the two agree only
// because of this. A null source is ignored and leaves the prepared pages alone.
void TReport::AddDataSource(const TReportDataSourcePtr& source)
{
    if (!source)
        return;
    for (auto& s : m_sources)
        if (s->Name().compare(source->Name(), Qt::CaseInsensitive) == 0) {
            s = source;
            Unprepare();
            return;
        }
    m_sources.append(source);
    Unprepare();
}

// The plan refers to sources by their index in this list, so it cannot outlive the list.
void TReport::ClearDataSources()
{
    m_sources.clear();
    Unprepare();
}

// Names are stored in lower case, the form Resolve looks them up in, and setting a name again
// replaces its value. The layout is dropped because a new value can change the height of a growing
// text.
void TReport::SetVariable(const QString& name, const QVariant& value)
{
    m_variables.insert(name.toLower(), value);
    Unprepare();
}

void TReport::ClearVariables()
{
    m_variables.clear();
    Unprepare();
}

// Looks in a fixed order: Line, then variables, then "Source.Column". Variables win over both
// others: one called "line" hides the row counter, and one with a dot in its name hides a column.
// A name with neither a variable nor a dot is an error, as is an unknown source.
bool TReport::Resolve(const QString& name, const Context& ctx, QVariant& value, QString& error) const
{
    if (name.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0 && !m_variables.contains(QStringLiteral("line"))) {
        value = ctx.line;
        return true;
    }
    auto var = m_variables.constFind(name.toLower());
    if (var != m_variables.constEnd()) {
        value = *var;
        return true;
    }
    // Only the first dot splits the name: "Orders.Unit.Price" asks the source "Orders" for the
    // column "Unit.Price".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        error = QStringLiteral("Переменная отчёта не задана: ") + name;
        return false;
    }
    const QString sourceName = name.left(dot).trimmed();
    const QString column = name.mid(dot + 1).trimmed();
    for (const auto& s : m_sources) {
        if (s->Name().compare(sourceName, Qt::CaseInsensitive) != 0)
            continue;
        // The source the band runs over gives its current row; another one is read at row 0, which
        // lets a title or a list row show fields of a source with a single row. The call is made
        // whatever RowCount() says, so a source has to cope with row 0 while it is empty.
        value = s->Value(s.get() == ctx.source ? ctx.row : 0, column);
        return true;
    }
    error = QStringLiteral("Источник данных отчёта не найден: ") + sourceName;
    return false;
}

// A format is a kind and, after the first colon, an argument: "date:HH:mm" is the kind "date" with
// the argument "HH:mm", since later colons stay in the argument. A null value gives an empty text,
// a value that cannot be read as the kind asked for is shown unformatted, and an unknown kind
// falls through to the defaults by type.
QString TReport::Format(const QVariant& value, const QString& format) const
{
    if (!value.isValid() || Variant::isNull(value))
        return QString();
    const qsizetype colon = format.indexOf(QLatin1Char(':'));
    const QString kind = format.left(colon).trimmed().toLower();
    const QString arg = colon < 0 ? QString() : format.mid(colon + 1);

    if (kind == QLatin1String("date")) {
        const QDateTime d = toDateTime(value);
        return d.isValid() ? d.toString(arg.isEmpty() ? QStringLiteral("dd.MM.yyyy") : arg) : value.toString();
    }
    if (kind == QLatin1String("number") || kind == QLatin1String("money")) {
        // No argument means two decimals, and one that is not a number counts as 0.
        const int decimals = std::clamp(arg.isEmpty() ? 2 : arg.toInt(), 0, 4);
        const std::optional<Currency> c = toCurrency(value);
        if (!c)
            return value.toString();
        // groupThousands finds the end of the whole part by the comma passed here, so the two have
        // to change together.
        const QString text = c->toString(decimals, QLatin1Char(','));
        return kind == QLatin1String("money") ? groupThousands(text) : text;
    }

    if (Variant::isCurrency(value))
        return value.value<Currency>().toPlainString(QLatin1Char(','));
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    // Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 shows as 0,3 rather
    // than 0,30000000000000004.
    case QMetaType::Double: case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    default: return value.toString();
    }
}

// Builds what one band shows for one row, with positions still relative to the band; Page moves
// them to their place. The height starts at the template's and only goes up. A growing text does
// not push the items below it down. The only failure is a reference that cannot be resolved;
// `instance` is then partly filled, and both callers drop it.
bool TReport::Fill(const TReportBand& band, const Context& ctx, Instance& instance, QString& error) const
{
    instance = Instance();
    instance.height = band.height;
    for (const TReportItem& item : band.items) {
        TReportPageItem p;
        p.kind = item.kind;
        p.band = band.type;
        p.rect = item.rect;
        switch (item.kind) {
        case TReportItemKind::Text: {
            p.font = item.font;
            p.align = item.align;
            p.wrap = item.wrap;
            p.border = item.border;
            p.borderWidth = item.borderWidth;
            for (const TReportSegment& s : item.segments) {
                if (!s.reference) {
                    p.text += s.text;
                } else if (s.text.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0) {
                    // Tested before Resolve, so a variable cannot take over the names Page and
                    // TotalPages.
                    p.text += PagePlaceholder;
                } else if (s.text.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0) {
                    p.text += TotalPagesPlaceholder;
                } else {
                    QVariant v;
                    if (!Resolve(s.text, ctx, v, error))
                        return false;
                    p.text += Format(v, item.format);
                    // The typed value is kept for workbook cells, and only when the whole text is
                    // one reference: a caption followed by an amount has to stay text. Without a
                    // format the value goes along as it is; with one, KeepNumber decides.
                    if (item.segments.size() == 1 && item.format.isEmpty() && !Variant::isNull(v))
                        p.value = v;
                    else if (item.segments.size() == 1 && !Variant::isNull(v))
                        KeepNumber(v, item.format, p);
                }
            }
            // Measured once all segments are joined. A frame only grows: a text that needs 4 mm in
            // a frame of 5 mm keeps the 5 mm.
            if (item.grow) {
                const double needed = textHeight(p.text, p.font, p.rect.width(), p.wrap, p.align);
                if (needed > p.rect.height())
                    p.rect.setHeight(needed);
            }
            break;
        }
        case TReportItemKind::Line:
            p.line = item.line;
            p.lineWidth = item.lineWidth;
            // The box makes the line count towards the band's height; the line itself is drawn
            // from p.line.
            p.rect = ItemBounds(item);
            break;
        case TReportItemKind::Image:
            p.image = item.image;
            // A value that is neither an image nor bytes leaves the template's own picture in
            // place. Bytes that hold no readable picture give a null image, which painting and the
            // HTML export pass over.
            if (!item.field.isEmpty()) {
                QVariant v;
                if (!Resolve(item.field, ctx, v, error))
                    return false;
                if (v.typeId() == QMetaType::QImage)
                    p.image = v.value<QImage>();
                else if (v.typeId() == QMetaType::QByteArray)
                    p.image = QImage::fromData(v.toByteArray());
            }
            break;
        case TReportItemKind::Check: {
            p.borderWidth = item.borderWidth;
            QVariant v;
            if (!Resolve(item.field, ctx, v, error))
                return false;
            p.checked = truthy(v);
            break;
        }
        }
        // A grown text, or an item that hangs below the band's edge, moves the band's end down, so
        // that the next band starts under it.
        instance.height = std::max(instance.height, p.rect.bottom());
        instance.items.append(p);
    }
    return true;
}

namespace {

// Whether a band's height depends on what it holds.
bool Grows(const TReportBand& band)
{
    return std::any_of(band.items.begin(), band.items.end(),
                       [](const TReportItem& item) { return item.kind == TReportItemKind::Text && item.grow; });
}

// The height of a band whose items do not grow, as filling it would make it.
double FixedHeight(const TReportBand& band)
{
    // Has to follow the height rule of Fill, since Prepare uses this number instead of filling: a
    // band of 6 mm with an item that ends at 7.5 mm is 7.5 mm high in both.
    double height = band.height;
    for (const TReportItem& item : band.items)
        height = std::max(height, ItemBounds(item).bottom());
    return height;
}

} // namespace

// The pages go together with the flag, so Page gives empty pages until the next Prepare.
void TReport::Unprepare()
{
    m_prepared = false;
    m_pages.clear();
}

// Sorts the bands by role, then stacks the body bands down the page and starts a new page when one
// does not fit. The plan grows in a local list and is moved into m_pages at the very end, so an
// error or a stop leaves the report unprepared rather than half laid out. Each call starts afresh;
// EnsurePrepared is the way to reuse a layout.
bool TReport::Prepare(QString& error)
{
    m_stopped = false;
    Unprepare();
    if (!m_loaded) {
        error = QStringLiteral("Шаблон отчёта не загружен");
        return false;
    }

    const TReportBand* title = nullptr;
    const TReportBand* header = nullptr;
    const TReportBand* footer = nullptr;
    QList<const TReportBand*> body, summaries;
    // The first title, page header and page footer count, and further ones are ignored. The other
    // bands keep the template's order, except that summaries go behind all of them wherever they
    // stand in the template.
    for (const TReportBand& b : m_template.bands) {
        switch (b.type) {
        case TReportBandType::Title: if (!title) title = &b; break;
        case TReportBandType::PageHeader: if (!header) header = &b; break;
        case TReportBandType::PageFooter: if (!footer) footer = &b; break;
        case TReportBandType::Summary: summaries.append(&b); break;
        default: body.append(&b); break;
        }
    }
    body += summaries;

    const QSizeF page = m_template.PageSizeMm();
    const QMarginsF margins = m_template.MarginsMm();
    const double footerHeight = footer ? footer->height : 0;
    // Body bands end where the footer begins: a page of 297 mm with a bottom margin of 10 mm and a
    // footer of 12 mm gives 275.
    const double bottom = page.height() - margins.bottom() - footerHeight;
    // Heights are added up as doubles, so a page filled exactly can come out a hair too long; this
    // much is let through instead of starting a new page.
    constexpr double eps = 1e-6;

    // Only where each band goes is kept: the pages are filled as they are drawn. A band is filled here when its
    // height depends on what it holds, and once in any case, so that a reference that cannot be resolved fails
    // now rather than on a page. The height of a band that does not grow is the template's, found once.
    std::vector<double> fixedHeights;
    // Shares its index with m_template.bands; -1 marks a band that has to be measured for each
    // row.
    for (const TReportBand& b : m_template.bands)
        fixedHeights.push_back(Grows(b) ? -1 : FixedHeight(b));
    std::vector<bool> filledOnce(fixedHeights.size(), false);
    QList<TPagePlan> pages;
    double y = 0, bodyTop = 0;
    // The band's index comes from subtracting pointers, so `band` has to point into
    // m_template.bands itself and not at a copy. A source of -1 stands for a band without rows of
    // its own.
    const auto at = [&](const TReportBand* band, int source = -1, int row = 0) {
        return TPlacedBand{int(band - m_template.bands.constData()), source, row, 0};
    };
    // A band of fixed height is filled the first time only: of 5000 rows one is filled, and the
    // other 4999 take the height from the list. A growing band is filled for every row, so its
    // layout takes time in step with the data.
    const auto measure = [&](const TPlacedBand& placed, double& height) {
        const size_t band = size_t(placed.band);
        height = fixedHeights[band];
        if (height >= 0 && filledOnce[band])
            return true;
        Instance in;
        if (!Fill(m_template.bands[placed.band], ContextOf(placed), in, error))
            return false;
        filledOnce[band] = true;
        height = in.height;
        return true;
    };
    const auto add = [&](TPlacedBand placed, double top) {
        placed.top = top;
        pages.last().bands.append(placed);
    };
    // The title goes above the page header, and on the first page only. `y` is left at the first
    // free place, and bodyTop remembers that place so that `place` can tell whether the page holds
    // a body band yet.
    auto startPage = [&](bool first) {
        pages.append(TPagePlan());
        y = margins.top();
        double height = 0;
        for (const TReportBand* band : {first ? title : nullptr, header}) {
            if (!band)
                continue;
            if (!measure(at(band), height))
                return false;
            add(at(band), y);
            y += height;
        }
        bodyTop = y;
        return true;
    };
    // The footer stands at `bottom` however far the body came, so a short last page has it at the
    // foot too. Its measured height is not used; the call makes sure that its references can be
    // resolved.
    auto endPage = [&]() {
        if (!footer)
            return true;
        double height = 0;
        if (!measure(at(footer), height))
            return false;
        add(at(footer), bottom);
        return true;
    };
    // With bodyTop 30 and bottom 275, a band of 10 mm at y 270 would end at 280, so the page is
    // closed and the band opens the next one. At y 30 it stays, whatever its height. The height
    // found before the break still holds after it, as page numbers are only marks at this stage.
    auto place = [&](const TPlacedBand& placed) {
        double height = 0;
        if (!measure(placed, height))
            return false;
        // A band that does not fit goes to the next page, unless the page holds nothing
        // else yet: a band taller than a page is cut rather than moved on for ever.
        if (y + height > bottom + eps && y > bodyTop + eps) {
            if (!endPage() || !startPage(false))
                return false;
        }
        add(placed, y);
        y += height;
        return true;
    };

    // The first page is opened before any band is looked at, so a report without a single row
    // still has one page with its title, header and footer.
    if (!startPage(true))
        return false;
    // A master data band is placed once for each row of its source, in row order, and the others
    // once. A source without rows leaves its band out, and the band's references then go
    // unchecked; a source that does not exist is an error.
    for (const TReportBand* band : body) {
        if (band->type != TReportBandType::MasterData) {
            if (!place(at(band)))
                return false;
            continue;
        }
        int source = -1;
        for (int i = 0; i < m_sources.size(); ++i)
            if (m_sources[i]->Name().compare(band->source, Qt::CaseInsensitive) == 0)
                source = i;
        if (source < 0) {
            error = QStringLiteral("Источник данных отчёта не найден: ") + band->source;
            return false;
        }
        const int rows = m_sources[source]->RowCount();
        // A short report is laid out before a window could show; a long one says how far it is and can be stopped.
        std::optional<TProgressScope> progress;
        if (rows >= LongLayoutRows)
            progress.emplace(QStringLiteral("Подготовка отчёта"), rows, TReportSteps::Rows);
        for (int row = 0; row < rows; ++row) {
            // Asking on every 64th row keeps the cost of the window low: 2000 rows ask 32 times,
            // at rows 0, 64 and so on up to 1984. The number passed on is that of the rows already
            // laid out.
            if (progress && row % 64 == 0 && !progress->Next(row, rows)) {
                // The flag tells a stop by the user from a real failure, as both return false with
                // a text in `error`.
                m_stopped = true;
                error = QStringLiteral("Подготовка отчёта остановлена");
                return false;
            }
            if (!place(at(band, source, row)))
                return false;
        }
    }
    if (!endPage())
        return false;

    m_pages = std::move(pages);
    m_prepared = true;
    return true;
}

// Row numbers start at 0 and the counter shown at 1, hence the + 1. The plain pointer stays good
// as long as m_sources holds the source, and changing that list drops the plan this is called for.
TReport::Context TReport::ContextOf(const TPlacedBand& placed) const
{
    return placed.source < 0 ? Context() : Context{m_sources[placed.source].get(), placed.row, placed.row + 1};
}

// Pages count from 0; an index out of range, or a report not prepared, gives an empty page. The
// bands are filled anew on each call, reading the sources again, so the content of a long report
// is never held here as a whole.
TReportPage TReport::Page(int index) const
{
    TReportPage page;
    if (index < 0 || index >= m_pages.size())
        return page;
    const QMarginsF margins = m_template.MarginsMm();
    const QString number = QString::number(index + 1), total = QString::number(m_pages.size());
    for (const TPlacedBand& placed : m_pages[index].bands) {
        Instance in;
        QString error;
        // Every reference was resolved once by Prepare; what a source holds cannot make it fail here.
        if (!Fill(m_template.bands[placed.band], ContextOf(placed), in, error))
            continue;
        // Fill gives positions relative to the band. The left margin and the band's top, which
        // already includes the top margin, turn them into millimetres from the corner of the
        // paper. Both the box and the line are moved, because line items are drawn from the
        // latter.
        for (TReportPageItem& item : in.items) {
            item.rect.translate(margins.left(), placed.top);
            item.line.translate(margins.left(), placed.top);
            // Looking for the control character first spares ordinary texts two replacements.
            if (item.kind == TReportItemKind::Text && item.text.contains(QLatin1Char('\x01')))
                item.text.replace(PagePlaceholder, number).replace(TotalPagesPlaceholder, total);
            page.items.append(std::move(item));
        }
    }
    return page;
}

// Lays out only when there is no valid plan, so printing after a preview, or a second export,
// reuses the one there is.
bool TReport::EnsurePrepared(QString& error)
{
    return m_prepared || Prepare(error);
}

void TReport::PaintPage(QPainter& painter, int index) const
{
    if (index >= 0 && index < m_pages.size())
        PaintPage(painter, Page(index));
}

void TReport::PaintPage(QPainter& painter, const TReportPage& page) const
{
    painter.save();
    painter.scale(painter.device()->logicalDpiX() / 25.4, painter.device()->logicalDpiY() / 25.4);
    painter.setRenderHint(QPainter::Antialiasing);
    // Flat caps end a line exactly at its points; Qt's default square cap would add half the
    // line's width at each end.
    auto pen = [](double width) {
        QPen p(Qt::black, width);
        p.setCapStyle(Qt::FlatCap);
        return p;
    };

    for (const TReportPageItem& item : page.items) {
        switch (item.kind) {
        case TReportItemKind::Text: {
            const QRectF r = item.rect;
            if (!item.text.isEmpty()) {
                // A text too long for its frame is cut at the edge instead of running over its
                // neighbours. Intersecting keeps a clip the caller has set. This inner save and
                // restore ends both the clip and the finer scale before the frame is drawn.
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.scale(1 / TextUnit, 1 / TextUnit);
                painter.setFont(qfont(item.font));
                painter.setPen(Qt::black);
                // The padding is taken off in millimetres and the result multiplied up to match
                // the finer scale: an x of 20.5 mm becomes 2050.
                const QRectF inner = r.adjusted(TextPad, TextPad, -TextPad, -TextPad);
                painter.drawText(QRectF(inner.x() * TextUnit, inner.y() * TextUnit, inner.width() * TextUnit,
                                        inner.height() * TextUnit),
                                 textFlags(item.align, item.wrap), item.text);
                painter.restore();
            }
            // Drawn outside the text's clip, as a line lies half on either side of the frame's
            // edge and the clip would take its outer half.
            if (!item.border.isEmpty()) {
                painter.setPen(pen(item.borderWidth));
                if (item.border.contains(QLatin1Char('l')))
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (item.border.contains(QLatin1Char('t')))
                    painter.drawLine(r.topLeft(), r.topRight());
                if (item.border.contains(QLatin1Char('r')))
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (item.border.contains(QLatin1Char('b')))
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        case TReportItemKind::Line:
            painter.setPen(pen(item.lineWidth));
            painter.drawLine(item.line);
            break;
        case TReportItemKind::Image: {
            if (item.image.isNull() || item.rect.isEmpty())
                break;
            // The largest size that fits and keeps the proportions: a picture of 200 x 100 in a
            // frame of 30 x 30 mm becomes 30 x 15 mm and, once centred, leaves 7.5 mm above and
            // below.
            QSizeF size = QSizeF(item.image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), size);
            target.moveCenter(item.rect.center());
            painter.drawImage(target, item.image);
            break;
        }
        case TReportItemKind::Check: {
            painter.setPen(pen(item.borderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
            if (item.checked) {
                // A fifth of the box stays free on each side: in a box of 5 mm the cross runs from
                // 1 to 4 mm. ExportToHtml repeats these numbers, so change both together.
                const QRectF x = item.rect.adjusted(item.rect.width() * 0.2, item.rect.height() * 0.2,
                                                    -item.rect.width() * 0.2, -item.rect.height() * 0.2);
                painter.setPen(pen(std::max(item.borderWidth, 0.3)));
                painter.drawLine(x.topLeft(), x.bottomRight());
                painter.drawLine(x.topRight(), x.bottomLeft());
            }
            break;
        }
        }
    }
    painter.restore();
}

// Positions on a page count from the edge of the paper and already include the template's margins,
// so the printer works on the full page with margins of zero; others would count twice. Print
// calls this before its painter begins, so that the first page has the right paper.
void TReport::SetUpPrinter(QPrinter& printer) const
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(m_template.layout.pageSize(), m_template.layout.orientation(),
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!m_template.name.isEmpty())
        printer.setDocName(m_template.name);
}

// `from` and `to` count from 0 and are both included; a negative `to` means the last page. They
// are cut to the pages there are, and an empty range paints nothing and succeeds. `next` may be
// empty; otherwise it is asked before each page with the place within the range, so three pages
// chosen from the middle are told as 1, 2 and 3 of 3. False means a stop or a failed new page, and
// the caller's progress tells which.
bool TReport::PaintPages(QPainter& painter, QPagedPaintDevice& device, int from, int to,
                         const std::function<bool(int, int)>& next) const
{
    const int first = std::max(from, 0), last = to < 0 ? int(m_pages.size()) - 1 : std::min(to, int(m_pages.size()) - 1);
    for (int i = first; i <= last; ++i) {
        if (next && !next(i - first + 1, last - first + 1))
            return false;
        // A device begins on its first page by itself, so a new one is asked for only between
        // pages; otherwise a blank sheet would come first.
        if (i > first && !device.newPage())
            return false;
        PaintPage(painter, i);
    }
    return true;
}

// Prints on the printer given, with the paper set by the template and the pages by the dialog. The
// painter begins before the progress does, so a printer that cannot start shows no progress.
bool TReport::Print(QPrinter& printer, QString& error)
{
    // Prepare clears this flag too, but it does not run when the layout is reused, and a stop of
    // an earlier job would then still show.
    m_stopped = false;
    if (!EnsurePrepared(error))
        return false;
    SetUpPrinter(printer);
    // The pages the print dialog chose, every page when it chose none.
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    // The dialog counts pages from 1 and PaintPages from 0: pages 2 to 4 become 1 to 3.
    const int from = range ? printer.fromPage() - 1 : 0;
    const int to = std::min(range ? printer.toPage() - 1 : PageCount() - 1, PageCount() - 1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("Не удалось начать печать");
        return false;
    }
    // A range that starts behind the last page gives a negative count, as with `from` 9 and `to`
    // 4, which make -4; it is reported as 0.
    TProgressScope progress(QStringLiteral("Печать"), std::max(0, to - from + 1));
    if (!PaintPages(painter, printer, from, to, [&](int page, int pages) { return progress.Next(page, pages); })) {
        if (progress.Stopped()) {
            // The job goes as a whole: a printer drops what it was given, a file printed to goes.
            printer.abort();
            // Ended before the file is removed, so that nothing writes to it any more.
            painter.end();
            if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName());
            m_stopped = true;
            error = QStringLiteral("Печать остановлена");
            return false;
        }
        error = QStringLiteral("Не удалось начать печать новой страницы");
        return false;
    }
    // The job is finished only here, so a failure at this point still counts as a failed print.
    if (!painter.end()) {
        error = QStringLiteral("Не удалось завершить печать");
        return false;
    }
    return true;
}

// Paints with the same PaintPages as printing, so both look alike. WriteWholeFile supplies the
// file and commits it when the function given to it returns true.
bool TReport::ExportToPdf(const QString& path, QString& error)
{
    m_stopped = false;
    if (!EnsurePrepared(error))
        return false;
    return WriteWholeFile(path, error, [&](QSaveFile& file, QString& reason) {
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        // Zero margins for the same reason as in SetUpPrinter, and set before the painter begins
        // so that they hold for the first page.
        pdf.setPageLayout(QPageLayout(m_template.layout.pageSize(), m_template.layout.orientation(),
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        pdf.setTitle(m_template.name);
        pdf.setCreator(QStringLiteral("Brevanto"));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            reason = QStringLiteral("Не удалось записать файл %1").arg(path);
            return false;
        }
        TProgressScope progress(QStringLiteral("Сохранение в PDF"), PageCount());
        const bool painted = PaintPages(painter, pdf, 0, -1, [&](int page, int pages) { return progress.Next(page, pages); });
        // Ended on every way out: the closing part of the PDF is written here, and it has to be in
        // the file before WriteWholeFile commits.
        painter.end();
        if (progress.Stopped()) {
            // Not committed: the file saved over stays as it was, and no part of this one is left.
            m_stopped = true;
            reason = QStringLiteral("Сохранение остановлено, файл %1 не записан").arg(path);
            return false;
        }
        if (!painted) {
            reason = QStringLiteral("Не удалось записать файл %1").arg(path);
            return false;
        }
        return true;
    });
}

namespace {

// A length in millimetres with at most two decimals and none that say nothing: "12", "12.5", "0.25".
QString mmNumber(double mm)
{
    // Two decimals are always written, so the loop stops at the point at the latest and cannot eat
    // zeros of the whole part: "100.00" becomes "100." and then "100". A tiny negative such as
    // -0.001 gives "-0.00", then "-0", and is turned into "0".
    QString text = QString::number(mm, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The look of a text in a page of HTML and where it stands across the page (a template's text keeps both on every
// page and row): each distinct one is a class of the document's style sheet, so that a page's texts carry their
// height and how far down they stand only.
struct THtmlTextLook
{
    QString family;
    double size = 0;
    bool bold = false, italic = false, underline = false, wrap = true;
    int halign = 0, valign = 0;
    // Held as rounded text, so that positions that differ by less than the page shows compare as
    // equal and share one class.
    QString left, width;
    bool operator==(const THtmlTextLook&) const = default;
};

THtmlTextLook htmlLookOf(const TReportFont& font, Qt::Alignment align, bool wrap, double left, double width)
{
    // The family stands in single quotes in a style rule, so a quote would end it early; the
    // semicolon and the closing brace are CSS marks as well and go too.
    return {QString(font.family).remove(QLatin1Char('\'')).remove(QLatin1Char(';')).remove(QLatin1Char('}')),
            font.size,
            font.bold,
            font.italic,
            font.underline,
            wrap,
            int(align & Qt::AlignHorizontal_Mask),
            int(align & Qt::AlignVertical_Mask),
            mmNumber(left),
            mmNumber(width)};
}

QString htmlLookRule(const THtmlTextLook& look, int index)
{
    const Qt::Alignment v(look.valign), h(look.halign);
    // A text's box is a flex column, so justify-content sets the vertical place and text-align the
    // horizontal one. arg() fills the lowest number left, so `left` and `width` come last in the
    // chain although %7 and %8 stand first in the rule. The closing brace is added at the end,
    // after the optional parts.
    QString rule = QStringLiteral(".s%1{left:%7mm;width:%8mm;justify-content:%2;font-family:'%3';font-size:%4pt;"
                                  "white-space:%5;text-align:%6")
                       .arg(index)
                       .arg(v == Qt::AlignVCenter ? QStringLiteral("center")
                                : v == Qt::AlignBottom ? QStringLiteral("flex-end")
                                                       : QStringLiteral("flex-start"),
                            look.family)
                       .arg(look.size)
                       .arg(look.wrap ? QStringLiteral("pre-wrap") : QStringLiteral("pre"),
                            h == Qt::AlignHCenter ? QStringLiteral("center")
                                : h == Qt::AlignRight ? QStringLiteral("right")
                                : h == Qt::AlignJustify ? QStringLiteral("justify")
                                                        : QStringLiteral("left"))
                       .arg(look.left, look.width);
    if (look.bold) rule += QStringLiteral(";font-weight:bold");
    if (look.italic) rule += QStringLiteral(";font-style:italic");
    if (look.underline) rule += QStringLiteral(";text-decoration:underline");
    return rule + QLatin1Char('}');
}

// The lines of one page as one path per width: the frames of neighbouring texts are joined into one line along
// a row or a column, so that a line shared by two texts or running through a whole list is drawn once.
class THtmlPageLines
{
public:
    // Whole hundredths make positions comparable: the bottom of one frame at 20.0000001 and the
    // top of the next at 20 both become 2000. Level lines are filed by their y and upright ones by
    // their x, each with its smaller end first, as `join` needs them. A slanted line cannot be
    // joined and goes straight into the path's text.
    void Add(QPointF a, QPointF b, double width)
    {
        const qint64 ax = hundredths(a.x()), ay = hundredths(a.y()), bx = hundredths(b.x()), by = hundredths(b.y());
        TWidth& lines = FWidths[hundredths(width)];
        if (ay == by)
            lines.across[ay].append({std::min(ax, bx), std::max(ax, bx)});
        else if (ax == bx)
            lines.down[ax].append({std::min(ay, by), std::max(ay, by)});
        else
            lines.slanted += QStringLiteral("M%1 %2L%3 %4").arg(mm(ax), mm(ay), mm(bx), mm(by));
    }
    // One path element can have only one stroke width, hence a path for each.
    void Write(QXmlStreamWriter& w) const
    {
        for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it) {
            QString d = it->slanted;
            join(it->across, d, QLatin1Char('H'), false);
            join(it->down, d, QLatin1Char('V'), true);
            w.writeEmptyElement(QStringLiteral("path"));
            w.writeAttribute(QStringLiteral("stroke-width"), mm(it.key()));
            w.writeAttribute(QStringLiteral("d"), d);
        }
    }

private:
    using TSpans = QList<std::pair<qint64, qint64>>;
    struct TWidth
    {
        QMap<qint64, TSpans> across, down;
        QString slanted;
    };

    static qint64 hundredths(double mm) { return qint64(std::llround(mm * 100)); }
    static QString mm(qint64 hundredths) { return mmNumber(double(hundredths) / 100); }

    // Spans on one line that touch or overlap become one.
    static void join(const QMap<qint64, TSpans>& lines, QString& d, QChar step, bool down)
    {
        for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
            TSpans spans = line.value();
            // Sorting by start lets one pass do the joining, on a copy as the map is const. At y
            // 20, spans of 0 to 50, 50 to 80 and 90 to 100 mm come out as "M0 20H80M90 20H100".
            std::sort(spans.begin(), spans.end());
            for (int i = 0; i < spans.size();) {
                qint64 from = spans[i].first, to = spans[i].second;
                // The larger end is kept because a span can lie inside the one before it: 0 to 80
                // followed by 10 to 20 still ends at 80.
                for (++i; i < spans.size() && spans[i].first <= to; ++i)
                    to = std::max(to, spans[i].second);
                d += down ? QStringLiteral("M%1 %2").arg(mm(line.key()), mm(from))
                          : QStringLiteral("M%1 %2").arg(mm(from), mm(line.key()));
                d += step + mm(to);
            }
        }
    }

    QMap<qint64, TWidth> FWidths;
};

} // namespace

// Writes one file that needs nothing beside it. Each page is a box with a single drawing of its
// lines and, over it, texts, pictures and check boxes placed by their millimetres. The looks are
// gathered from the template first, because the style sheet stands in the head and is written
// before any page is filled.
bool TReport::ExportToHtml(const QString& path, QString& error)
{
    m_stopped = false;
    if (!EnsurePrepared(error))
        return false;
    // The looks the template's texts can take, known before the first page.
    QList<THtmlTextLook> looks;
    // Page adds the same margin to an item, and growing changes only a text's height, so the looks
    // gathered here match those of the filled texts.
    const double marginLeft = m_template.MarginsMm().left();
    for (const TReportBand& band : m_template.bands)
        for (const TReportItem& item : band.items)
            if (item.kind == TReportItemKind::Text) {
                const THtmlTextLook look =
                    htmlLookOf(item.font, item.align, item.wrap, marginLeft + item.rect.left(), item.rect.width());
                if (!looks.contains(look))
                    looks.append(look);
            }
    return WriteWholeFile(path, error, [&](QSaveFile& file, QString& reason) {
        const QSizeF page = m_template.PageSizeMm();
        QXmlStreamWriter w(&file);
        w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
        w.writeStartElement(QStringLiteral("html"));
        w.writeStartElement(QStringLiteral("head"));
        w.writeEmptyElement(QStringLiteral("meta"));
        w.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
        w.writeTextElement(QStringLiteral("title"), m_template.name);
        // border-box keeps the padding inside a text's width and height, just as PaintPage keeps
        // TextPad inside the frame. Each page clips what hangs over its edge, and in print each
        // ends with a page break.
        QString sheet = QStringLiteral("body{background:#999;margin:0;padding:4mm}"
                                       ".page{position:relative;background:#fff;margin:0 auto 4mm;overflow:hidden;"
                                       "width:%2;height:%3}"
                                       ".t{position:absolute;display:flex;flex-direction:column;overflow:hidden;"
                                       "box-sizing:border-box;padding:%1mm;color:#000}"
                                       ".i,.c{position:absolute}.c{box-sizing:border-box;border:0.2mm solid #000}"
                                       "svg{position:absolute;left:0;top:0}path{stroke:#000;fill:none}"
                                       "@media print{body{background:none;padding:0}"
                                       ".page{margin:0;page-break-after:always}}")
                            .arg(TextPad)
                            .arg(css(page.width()), css(page.height()));
        for (int i = 0; i < looks.size(); ++i)
            sheet += htmlLookRule(looks[i], i);
        w.writeTextElement(QStringLiteral("style"), sheet);
        w.writeEndElement();  // head
        w.writeStartElement(QStringLiteral("body"));

        TProgressScope progress(QStringLiteral("Сохранение в HTML"), PageCount());
        const auto box = [](const QRectF& r) {
            return QStringLiteral("left:%1mm;top:%2mm;width:%3mm;height:%4mm")
                .arg(mmNumber(r.left()), mmNumber(r.top()), mmNumber(r.width()), mmNumber(r.height()));
        };
        for (int index = 0; index < m_pages.size(); ++index) {
            if (!progress.Next(index + 1, PageCount())) {
                m_stopped = true;
                reason = QStringLiteral("Сохранение остановлено, файл %1 не записан").arg(path);
                return false;
            }
            const TReportPage p = Page(index);
            w.writeStartElement(QStringLiteral("div"));
            w.writeAttribute(QStringLiteral("class"), QStringLiteral("page"));

            // Lines, frames and crosses in one drawing under the texts.
            THtmlPageLines lines;
            for (const TReportPageItem& item : p.items) {
                const QRectF r = item.rect;
                if (item.kind == TReportItemKind::Line) {
                    lines.Add(item.line.p1(), item.line.p2(), item.lineWidth);
                } else if (item.kind == TReportItemKind::Text) {
                    if (item.border.contains(QLatin1Char('l'))) lines.Add(r.topLeft(), r.bottomLeft(), item.borderWidth);
                    if (item.border.contains(QLatin1Char('t'))) lines.Add(r.topLeft(), r.topRight(), item.borderWidth);
                    if (item.border.contains(QLatin1Char('r'))) lines.Add(r.topRight(), r.bottomRight(), item.borderWidth);
                    if (item.border.contains(QLatin1Char('b'))) lines.Add(r.bottomLeft(), r.bottomRight(), item.borderWidth);
                } else if (item.kind == TReportItemKind::Check && item.checked) {
                    // The same cross as PaintPage draws. The box around it is not added here, as
                    // the border of class "c" shows it.
                    const QRectF x = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
                    lines.Add(x.topLeft(), x.bottomRight(), std::max(item.borderWidth, 0.3));
                    lines.Add(x.topRight(), x.bottomLeft(), std::max(item.borderWidth, 0.3));
                }
            }
            w.writeStartElement(QStringLiteral("svg"));
            w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
            w.writeAttribute(QStringLiteral("width"), css(page.width()));
            w.writeAttribute(QStringLiteral("height"), css(page.height()));
            // Makes one unit of the drawing a millimetre, so that the paths and stroke widths can
            // be plain numbers.
            w.writeAttribute(QStringLiteral("viewBox"),
                             QStringLiteral("0 0 %1 %2").arg(mmNumber(page.width()), mmNumber(page.height())));
            lines.Write(w);
            w.writeEndElement();  // svg

            for (const TReportPageItem& item : p.items) {
                if (item.kind == TReportItemKind::Text) {
                    // The frame of an empty text is already in the drawing, so nothing is lost by
                    // leaving the text out.
                    if (item.text.isEmpty())
                        continue;
                    const THtmlTextLook look =
                        htmlLookOf(item.font, item.align, item.wrap, item.rect.left(), item.rect.width());
                    qsizetype at = looks.indexOf(look);
                    if (at < 0) {
                        // A look no template text has (none should) gets its rule where it is first met.
                        looks.append(look);
                        at = looks.size() - 1;
                        w.writeTextElement(QStringLiteral("style"), htmlLookRule(look, int(at)));
                    }
                    w.writeStartElement(QStringLiteral("div"));
                    w.writeAttribute(QStringLiteral("class"), QStringLiteral("t s%1").arg(at));
                    w.writeAttribute(QStringLiteral("style"), QStringLiteral("top:%1mm;height:%2mm")
                                                                  .arg(mmNumber(item.rect.top()), mmNumber(item.rect.height())));
                    w.writeCharacters(item.text);
                    w.writeEndElement();
                } else if (item.kind == TReportItemKind::Image && !item.image.isNull()) {
                    // The picture goes into the page itself as PNG in base64. object-fit:contain
                    // keeps its proportions within the frame, as PaintPage does.
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    item.image.save(&buffer, "PNG");
                    w.writeEmptyElement(QStringLiteral("img"));
                    w.writeAttribute(QStringLiteral("class"), QStringLiteral("i"));
                    w.writeAttribute(QStringLiteral("style"), box(item.rect) + QStringLiteral(";object-fit:contain"));
                    w.writeAttribute(QStringLiteral("alt"), QString());
                    w.writeAttribute(QStringLiteral("src"),
                                     QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
                } else if (item.kind == TReportItemKind::Check) {
                    w.writeStartElement(QStringLiteral("div"));
                    w.writeAttribute(QStringLiteral("class"), QStringLiteral("c"));
                    w.writeAttribute(QStringLiteral("style"), box(item.rect));
                    // The div shows only the box; this attribute lets the state be read from the
                    // markup too, without looking at the drawing.
                    w.writeAttribute(QStringLiteral("data-checked"),
                                     item.checked ? QStringLiteral("1") : QStringLiteral("0"));
                    w.writeEndElement();
                }
            }
            w.writeEndElement();  // page
        }
        w.writeEndElement();  // body
        w.writeEndElement();  // html
        w.writeEndDocument();
        // The writer remembers a failed write, so one check after the last element covers them
        // all.
        if (w.hasError()) {
            reason = QStringLiteral("Не удалось записать файл %1: %2").arg(path, FileErrorText(file));
            return false;
        }
        return true;
    });
}

// Works in passes: fill the pages, pick the texts and check boxes, turn their left and top edges
// into column and row numbers, write the cells, then set widths and heights. Lines and pictures
// are not carried over. The workbook writes the file itself, so WriteWholeFile takes no part here.
bool TReport::ExportToXlsx(const QString& path, QString& error)
{
    m_stopped = false;
    if (!EnsurePrepared(error))
        return false;

    // Texts go into a grid: a column for every distinct left edge, a row for every
    // distinct top edge of a page. The page header shows once; page footers not at all.
    struct Entry
    {
        int page;
        const TReportPageItem* item;
    };
    // A workbook holds every cell anyway: the pages are filled all at once here.
    QList<TReportPage> pages;
    // The whole save behind one window: the pages filled, the cells laid out, the file written.
    TProgressScope progress(QStringLiteral("Сохранение в Excel"), PageCount());
    const auto stopped = [&] {
        m_stopped = true;
        error = QStringLiteral("Сохранение остановлено, файл %1 не записан").arg(path);
        return false;
    };
    for (int i = 0; i < m_pages.size(); ++i) {
        if (!progress.Next(i + 1, PageCount()))
            return stopped();
        pages.append(Page(i));
    }
    // Entries point at items inside `pages`, which is therefore filled completely beforehand and
    // must not change while they are in use.
    QList<Entry> entries;
    for (int i = 0; i < pages.size(); ++i)
        for (const TReportPageItem& item : pages[i].items) {
            if (item.band == TReportBandType::PageFooter || (item.band == TReportBandType::PageHeader && i > 0))
                continue;
            if (item.kind == TReportItemKind::Text || item.kind == TReportItemKind::Check)
                entries.append({i, &item});
        }
    // Edges that nearly agree fall into one column or row: 20.1 and 20.2 mm both give 40, while
    // 20.3 mm gives 41. Whole numbers also serve as exact keys in the lookups below.
    auto snap = [](double mm) { return std::lround(mm * 2); };  // half millimetres

    QList<long> lefts;
    for (const Entry& e : entries)
        lefts.append(snap(e.item->rect.left()));
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());

    // The page comes first in the key, so the rows of a later page follow those of an earlier one
    // although its tops start again from the paper's edge. A row's number is its place in the
    // sorted list, so empty space on a page makes no empty rows.
    QMap<std::pair<int, long>, int> rowOf;  // (page, top) -> row
    {
        QList<std::pair<int, long>> tops;
        for (const Entry& e : entries)
            tops.append({e.page, snap(e.item->rect.top())});
        std::sort(tops.begin(), tops.end());
        tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
        for (int i = 0; i < tops.size(); ++i)
            rowOf.insert(tops[i], i);
    }

    TWorkbook wb(m_template.name.isEmpty() ? QStringLiteral("Отчёт") : m_template.name);
    QMap<int, double> heights;
    QMap<int, double> lastWidths;
    // The cells where something starts, with the row above the lowest 20 bits and the column in
    // them: row 3, column 5 is 3 * 1048576 + 5 = 3145733. The set is complete before the first
    // cell is written, because a text may only spread up to texts that come later in the list.
    QSet<quint64> starts;
    for (const Entry& e : entries)
        starts.insert((quint64(rowOf.value({e.page, snap(e.item->rect.top())})) << 20)
                      | quint64(lefts.indexOf(snap(e.item->rect.left()))));
    for (const Entry& e : entries) {
        const TReportPageItem& item = *e.item;
        const int row = rowOf.value({e.page, snap(item.rect.top())});
        const int col = int(lefts.indexOf(snap(item.rect.left())));
        const TCellRange cell{row, col, row, col};
        if (item.kind == TReportItemKind::Check)
            wb.SetValue(row, col, item.checked ? QStringLiteral("X") : QString());
        else {
            QVariant value = item.value.isValid() ? item.value : QVariant(item.text);
            QString format = item.numberFormat;
            // The optional reader sees only texts that have no number format yet. When it returns
            // false, whatever it put into its results is ignored and the text stays.
            if (m_sheetCellReader && format.isEmpty() && value.typeId() == QMetaType::QString) {
                QVariant read;
                QString readFormat;
                if (m_sheetCellReader(value.toString(), read, readFormat)) {
                    value = read;
                    format = readFormat;
                }
            }
            wb.SetValue(row, col, value);
            if (!format.isEmpty())
                wb.SetNumberFormat(cell, format);
        }
        if (item.kind == TReportItemKind::Text) {
            wb.SetBold(cell, item.font.bold);
            wb.SetFontSize(cell, item.font.size);
            const Qt::Alignment h = item.align & Qt::AlignHorizontal_Mask;
            wb.SetHAlign(cell, h == Qt::AlignHCenter ? TCellHAlign::Center
                               : h == Qt::AlignRight ? TCellHAlign::Right
                               : h == Qt::AlignJustify ? TCellHAlign::Justify
                                                       : TCellHAlign::Left);
        }
        // A frame on any side gives the cell the same thin border, and a check box has one in any
        // case.
        if (!item.border.isEmpty() || item.kind == TReportItemKind::Check)
            wb.SetBorder(cell, TCellBorder::Thin);
        // Wide texts span the columns they cover while no other text starts there.
        int last = col;
        // Taking off one unit gives half a millimetre of tolerance: a text that ends at 60 mm
        // (120) covers a column that starts at 59 mm (118), but not one at 59.5 mm (119), which
        // only touches its edge.
        while (last + 1 < lefts.size() && lefts[last + 1] < snap(item.rect.right()) - 1
               && !starts.contains((quint64(row) << 20) | quint64(last + 1)))
            ++last;
        if (last > col)
            wb.Merge(TCellRange{row, col, row, last});
        // The last column has no next edge to end at, so its widest item sets the width.
        if (col + 1 == lefts.size())
            lastWidths[col] = std::max(lastWidths.value(col), item.rect.width());
        // Row heights are in points, so 5 mm become 5 * 72 / 25.4, about 14.2, and the tallest
        // item in the row decides.
        heights[row] = std::max(heights.value(row), item.rect.height() * 72 / 25.4);
    }
    for (int c = 0; c < lefts.size(); ++c) {
        // Edges are in half millimetres, hence the division by 2: columns at 40 and 100 lie 30 mm
        // apart, which is about 16 characters.
        const double mm = c + 1 < lefts.size() ? (lefts[c + 1] - lefts[c]) / 2.0 : lastWidths.value(c, 20);
        wb.SetColumnWidth(c, mm / MmPerCharacter);
    }
    for (auto it = heights.cbegin(); it != heights.cend(); ++it)
        wb.SetRowHeight(it.key(), it.value());
    // Begins while the scope for the whole save is still open, so a progress object has to accept
    // one Begin and End pair inside another.
    TProgressScope writing(QStringLiteral("Запись файла"), 100, TReportSteps::Percent);
    // Bytes or whatever the workbook counts become percent, 512 of 2048 giving 25; a total of 0 is
    // shown as 0 rather than divided by.
    const bool saved = wb.SaveAs(path, error, [&writing](qint64 done, qint64 total) {
        return writing.Next(int(total > 0 ? done * 100 / total : 0), 100);
    });
    // A stop matters only when the file was not saved: one that comes too late leaves a finished
    // file, and the export counts as done.
    if (!saved && writing.Stopped())
        return stopped();
    return saved;
}

// The suffix alone picks the format, in any case, so "REPORT.PDF" works. Another suffix, or none,
// is refused before anything is laid out or written; as none of the exports runs then, the stop
// flag is cleared here.
bool TReport::ExportToFile(const QString& path, QString& error)
{
    m_stopped = false;
    const QString suffix = fileSuffix(path);
    if (suffix == QLatin1String("pdf"))
        return ExportToPdf(path, error);
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportToHtml(path, error);
    if (suffix == QLatin1String("xlsx"))
        return ExportToXlsx(path, error);
    error = QStringLiteral("Неизвестный формат файла: ") + path;
    return false;
}

// Null means that preparing failed and `error` says why. Otherwise the caller gets a new dialog to
// delete, with the printer already set to the template's paper.
TReportPreview* TReport::CreatePreview(QPrinter& printer, QWidget* parent, QString& error)
{
    if (!EnsurePrepared(error))
        return nullptr;
    SetUpPrinter(printer);
    return new TReportPreview(*this, printer, parent);
}

bool TReport::ShowPreview(QWidget* parent, QString& error)
{
    // Stands before the dialog and outlives it, because the dialog is given this printer to work
    // with.
    QPrinter printer(QPrinter::HighResolution);
    TReportPreview* dialog = CreatePreview(printer, parent, error);
    if (!dialog)
        return false;
    dialog->exec();
    // Left to its parent, a dialog would stay in memory for each preview shown until the parent
    // goes.
    delete dialog;
    return true;
}
