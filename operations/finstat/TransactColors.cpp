/*
 * Reads the colour overrides from an XML file into a map and writes them back. Load and Save both
 * treat a pair as an element name and its text, and neither checks that the text is a colour. Save
 * writes the whole file from the map, so a caller changing one colour must pass every entry it
 * wants kept.
 */
#include "operations/finstat/TransactColors.h"

#include "core/local/PrivateFiles.h"
#include "core/service/dmApi.h"
#include "platform/ErrorTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <sstream>

namespace TransactColors {

namespace {

const char* const kRoot = "colors";

bool ElementName(const QString& name)
{
    // ASCII names only: "T123" passes, while "123" and an empty name fail.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valid.match(name).hasMatch();
}

} // namespace

QString FileName()
{
    return dmApi ? QDir(dmApi->PathSettings).filePath(QStringLiteral("TransactColor.xml")) : QString();
}

bool Load(const QString& path, IHybridArrayPtr& map, QString& reason)
{
    // Set before the first return, so the caller gets a new map on failure too.
    map = CreateHybridArray();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ") + FileErrorText(file);
        return false;
    }
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!parsed) {
        reason = QStringLiteral("Файл ") + path + QStringLiteral(" поврежден: ") + QString::fromUtf8(parsed.description());
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return true;
    // Comments and other non-element nodes between the entries are passed over.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            map->SetItems(QString::fromUtf8(child.name()), QString::fromUtf8(child.text().get()));
    return true;
}

bool Save(const QString& path, const IHybridArrayPtr& map, QString& reason)
{
    if (path.isEmpty()) {
        reason = QStringLiteral("Нет файла цветов");
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(kRoot);
    if (map)
        for (const QString& name : map->GetNames()) {
            // Skipping is not reported: Save can still return true, and the next Load lacks the
            // entry.
            if (!ElementName(name))
                continue;
            root.append_child(name.toUtf8().constData()).text().set(map->GetItems(name).toString().toUtf8().constData());
        }
    // The text is complete in memory before WriteDataFile is called, and is handed over in one
    // piece.
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string text = out.str();
    QString why;
    if (!WriteDataFile(path, QByteArray(text.data(), qsizetype(text.size())), why)) {
        reason = QStringLiteral("Не удалось записать файл: ") + why;
        return false;
    }
    return true;
}

} // namespace TransactColors
