/*
 * Turns a template's XML into a TReportTemplate. Load reads the file and passes its bytes and
 * folder to Parse, which takes the page setup from the root element, then goes through the bands
 * and the items in each. A Reader converts attributes and holds the first error found; reading
 * mostly goes on after it, and Parse checks it at the end. Fonts pass down from report to band to
 * text. The caller's result is assigned only when no error was recorded.
 */
#include "platform/report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cstring>

namespace {

// The default stands for a missing attribute only: one written as empty gives an empty string.
QString str(const pugi::xml_node& node, const char* name, const QString& def = QString())
{
    const pugi::xml_attribute a = node.attribute(name);
    return a ? QString::fromUtf8(a.value()) : def;
}

class Reader
{
public:
    explicit Reader(const QString& baseDir) : m_baseDir(baseDir) {}

    QString error;

    // A missing attribute gives the default. Decimals may be marked by a comma or a point, so
    // "0,2" reads as 0.2. Text that is no number, or a number below 0 or above 10000, records an
    // error, so an item cannot be placed left of its band or above it.
    double number(const pugi::xml_node& node, const char* name, double def = 0)
    {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a)
            return def;
        bool ok = false;
        const double v = QString::fromUtf8(a.value()).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || v < 0 || v > 10000)
            fail(QStringLiteral("неверное значение %1=\"%2\" у элемента <%3>")
                     .arg(QString::fromUtf8(name), QString::fromUtf8(a.value()), QString::fromUtf8(node.name())));
        return ok ? v : def;
    }

    // Missing or empty gives the default; text other than 1 or true means false, without an error.
    // So bold="0" on a text switches off the bold its band passed down.
    bool flag(const pugi::xml_node& node, const char* name, bool def)
    {
        const QString v = str(node, name);
        if (v.isEmpty())
            return def;
        return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }

    // Takes each property from the node or else from `inherited`: with font-size 12 on the band
    // and none on the text, the text gets 12, whatever the report says.
    TReportFont font(const pugi::xml_node& node, const TReportFont& inherited)
    {
        TReportFont f = inherited;
        f.family = str(node, "font", f.family);
        f.size = number(node, "font-size", f.size);
        f.bold = flag(node, "bold", f.bold);
        f.italic = flag(node, "italic", f.italic);
        f.underline = flag(node, "underline", f.underline);
        return f;
    }

    QRectF rect(const pugi::xml_node& node)
    {
        return QRectF(number(node, "x"), number(node, "y"), number(node, "w"), number(node, "h"));
    }

    // Splits a text into literals and references, in order: "Итого: [sum] [[руб" gives the literal
    // "Итого: ", the reference "sum" and the literal " [руб". A "]" outside a reference is plain
    // text. An empty or unclosed reference records an error and ends the split.
    QList<TReportSegment> segments(const QString& text)
    {
        QList<TReportSegment> result;
        QString literal;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QLatin1Char('[')) {
                literal += text[i];
                continue;
            }
            // Checked before a reference is sought, or the second bracket would be taken into a
            // name.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
                literal += QLatin1Char('[');
                ++i;
                continue;
            }
            const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
            const QString name = end < 0 ? QString() : text.mid(i + 1, end - i - 1).trimmed();
            if (name.isEmpty()) {
                fail(QStringLiteral("незакрытая или пустая ссылка в тексте \"%1\"").arg(text));
                return result;
            }
            // The text gathered so far goes in before the reference to keep the order; an empty
            // literal is left out, as between the two in "[a][b]".
            if (!literal.isEmpty())
                result.append({false, literal});
            literal.clear();
            result.append({true, name});
            // Lands on the closing bracket, which the loop's own ++i then passes.
            i = end;
        }
        if (!literal.isEmpty())
            result.append({false, literal});
        return result;
    }

    // Joins one horizontal and one vertical flag; a value outside the lists, an empty one
    // included, records an error.
    Qt::Alignment alignment(const pugi::xml_node& node)
    {
        Qt::Alignment a;
        const QString h = str(node, "align", QStringLiteral("left"));
        if (h == QLatin1String("left"))
            a |= Qt::AlignLeft;
        else if (h == QLatin1String("center"))
            a |= Qt::AlignHCenter;
        else if (h == QLatin1String("right"))
            a |= Qt::AlignRight;
        else if (h == QLatin1String("justify"))
            a |= Qt::AlignJustify;
        else
            fail(QStringLiteral("неизвестное выравнивание \"%1\"").arg(h));
        const QString v = str(node, "valign", QStringLiteral("top"));
        if (v == QLatin1String("top"))
            a |= Qt::AlignTop;
        else if (v == QLatin1String("center"))
            a |= Qt::AlignVCenter;
        else if (v == QLatin1String("bottom"))
            a |= Qt::AlignBottom;
        else
            fail(QStringLiteral("неизвестное выравнивание \"%1\"").arg(v));
        return a;
    }

    QImage image(const QString& src)
    {
        // Only files beside the template: no absolute paths, no way out of its folder.
        const QString clean = QDir::cleanPath(src);
        // cleanPath has folded the inner steps, so "a/../../b.png" is now "../b.png" and a test of
        // the start is enough to catch it.
        if (QDir::isAbsolutePath(clean) || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))) {
            fail(QStringLiteral("изображение вне папки шаблона: \"%1\"").arg(src));
            return QImage();
        }
        const QString path = QDir(m_baseDir).filePath(clean);
        QImage img(path);
        if (img.isNull())
            fail(QStringLiteral("не удалось прочитать изображение %1").arg(path));
        return img;
    }

    // Keeps the first error and drops those after it: reading goes on past a failure, and one
    // mistake may lead to another.
    void fail(const QString& text)
    {
        if (error.isEmpty())
            error = text;
    }

private:
    QString m_baseDir;
};

// Names must match in case, unlike those of pageSize. When none matches, `type` is left as it was.
bool bandType(const QString& name, TReportBandType& type)
{
    static const std::pair<const char*, TReportBandType> types[] = {
        {"title", TReportBandType::Title},     {"pageheader", TReportBandType::PageHeader},
        {"masterdata", TReportBandType::MasterData}, {"footer", TReportBandType::Footer},
        {"summary", TReportBandType::Summary}, {"pagefooter", TReportBandType::PageFooter},
    };
    for (const auto& [n, t] : types)
        if (name == QLatin1String(n)) {
            type = t;
            return true;
        }
    return false;
}

// Leaves `size` unchanged when no name matches, so Parse goes on with A4 after recording the
// error.
bool pageSize(const QString& paper, QPageSize& size)
{
    static const std::pair<const char*, QPageSize::PageSizeId> sizes[] = {
        {"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5},
        {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
    };
    for (const auto& [n, id] : sizes)
        if (paper.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            size = QPageSize(id);
            return true;
        }
    return false;
}

} // namespace

bool TReportTemplate::Parse(const QByteArray& xml, const QString& baseDir, TReportTemplate& result, QString& error)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.constData(), size_t(xml.size()));
    if (!parsed) {
        error = QStringLiteral("Шаблон отчёта не прочитан: %1 (позиция %2)")
                    .arg(QString::fromUtf8(parsed.description()))
                    .arg(parsed.offset);
        return false;
    }
    const pugi::xml_node root = doc.child("report");
    if (!root) {
        error = QStringLiteral("Шаблон отчёта не прочитан: нет элемента <report>");
        return false;
    }

    Reader r(baseDir);
    TReportTemplate t;
    t.name = str(root, "name");
    t.font.family = str(root, "font", QStringLiteral("DejaVu Sans"));
    t.font = r.font(root, t.font);

    QPageSize size(QPageSize::A4);
    if (root.attribute("width") || root.attribute("height")) {
        // Either attribute is enough and overrides paper; the missing one comes from A4, so
        // width="100" alone gives 100 by 297.
        const QSizeF mm(r.number(root, "width", 210), r.number(root, "height", 297));
        if (mm.width() < 10 || mm.height() < 10)
            r.fail(QStringLiteral("слишком малый размер страницы"));
        else
            size = QPageSize(mm, QPageSize::Millimeter);
    } else if (!pageSize(str(root, "paper", QStringLiteral("A4")), size)) {
        r.fail(QStringLiteral("неизвестный формат бумаги \"%1\"").arg(str(root, "paper")));
    }
    const QString orientation = str(root, "orientation", QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        r.fail(QStringLiteral("неизвестная ориентация \"%1\"").arg(orientation));
    QMarginsF margins(10, 10, 10, 10);
    if (root.attribute("margins")) {
        const QStringList parts = str(root, "margins").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = parts.size() == 4;
        double m[4] = {};
        // The order is left, top, right, bottom. `ok` starts as the count check and ends the loop
        // at the first part that is no number. Unlike number(), this takes no decimal comma:
        // "12,5" fails.
        for (int i = 0; ok && i < 4; ++i)
            m[i] = parts[i].toDouble(&ok);
        if (!ok)
            r.fail(QStringLiteral("поля страницы задаются четырьмя числами: \"%1\"").arg(str(root, "margins")));
        else
            margins = QMarginsF(m[0], m[1], m[2], m[3]);
    }
    // Landscape turns the size round, also one given by width and height: 100 by 200 becomes a
    // page 200 wide.
    t.layout = QPageLayout(size,
                           orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait,
                           margins, QPageLayout::Millimeter);
    // Measured with the orientation applied: A4 landscape is 210 high, so top and bottom margins
    // of 105 each already fail, as they would leave no room.
    const QSizeF page = t.PageSizeMm();
    if (margins.left() + margins.right() >= page.width() || margins.top() + margins.bottom() >= page.height())
        r.fail(QStringLiteral("поля страницы больше самой страницы"));

    // Stray text between the bands is passed over. An unknown element or band type ends the loop,
    // since the recorded error already refuses the template.
    for (pugi::xml_node bandNode = root.first_child(); bandNode; bandNode = bandNode.next_sibling()) {
        if (bandNode.type() != pugi::node_element)
            continue;
        if (std::strcmp(bandNode.name(), "band") != 0) {
            r.fail(QStringLiteral("неизвестный элемент <%1>").arg(QString::fromUtf8(bandNode.name())));
            break;
        }
        TReportBand band;
        if (!bandType(str(bandNode, "type"), band.type)) {
            r.fail(QStringLiteral("неизвестный тип полосы \"%1\"").arg(str(bandNode, "type")));
            break;
        }
        band.height = r.number(bandNode, "height");
        band.source = str(bandNode, "source");
        // A data band must name its source; for other types the attribute is kept as written,
        // unchecked.
        if (band.type == TReportBandType::MasterData && band.source.isEmpty())
            r.fail(QStringLiteral("у полосы данных не указан источник"));
        const TReportFont bandFont = r.font(bandNode, t.font);

        for (pugi::xml_node n = bandNode.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            TReportItem item;
            const QString kind = QString::fromUtf8(n.name());
            if (kind == QLatin1String("text")) {
                item.kind = TReportItemKind::Text;
                item.rect = r.rect(n);
                item.font = r.font(n, bandFont);
                item.align = r.alignment(n);
                item.wrap = r.flag(n, "wrap", true);
                item.grow = r.flag(n, "grow", false);
                item.border = str(n, "border");
                for (QChar c : item.border)
                    if (!QStringLiteral("ltrb").contains(c))
                        r.fail(QStringLiteral("неизвестная сторона рамки \"%1\"").arg(item.border));
                item.borderWidth = r.number(n, "border-width", 0.2);
                item.format = str(n, "format");
                // text() takes the first run of character data, so words after a nested element
                // would not be read.
                item.segments = r.segments(QString::fromUtf8(n.text().get()));
            } else if (kind == QLatin1String("line")) {
                item.kind = TReportItemKind::Line;
                item.line = QLineF(r.number(n, "x1"), r.number(n, "y1"), r.number(n, "x2"), r.number(n, "y2"));
                item.lineWidth = r.number(n, "width", 0.2);
            } else if (kind == QLatin1String("image")) {
                item.kind = TReportItemKind::Image;
                item.rect = r.rect(n);
                item.field = str(n, "field");
                // A field wins over src: the file is then not read and item.image stays null.
                if (item.field.isEmpty())
                    item.image = r.image(str(n, "src"));
            } else if (kind == QLatin1String("check")) {
                item.kind = TReportItemKind::Check;
                item.rect = r.rect(n);
                item.field = str(n, "field");
                item.borderWidth = r.number(n, "border-width", 0.2);
                if (item.field.isEmpty())
                    r.fail(QStringLiteral("у флажка не указано поле"));
            } else {
                r.fail(QStringLiteral("неизвестный элемент <%1>").arg(kind));
            }
            // Added even when reading it failed: the recorded error makes Parse drop `t` as a
            // whole.
            band.items.append(item);
        }
        t.bands.append(band);
    }

    // `result` has not been touched so far, so a template with errors leaves the caller's object
    // as it was.
    if (!r.error.isEmpty()) {
        error = QStringLiteral("Ошибка в шаблоне отчёта: ") + r.error;
        return false;
    }
    result = t;
    return true;
}

bool TReportTemplate::Load(const QString& path, TReportTemplate& result, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Файл шаблона не найден: ") + path;
        return false;
    }
    // The template's own folder becomes the base for its images. Parse is not given the file's
    // name, so the path is added to its message here.
    if (!Parse(file.readAll(), QFileInfo(path).absolutePath(), result, error)) {
        error += QStringLiteral(" (") + path + QLatin1Char(')');
        return false;
    }
    return true;
}
