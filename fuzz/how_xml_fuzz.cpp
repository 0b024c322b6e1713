// Gateway-switching rows of any texts: the "how_xml" request is one well-formed document whose rows give back
// every value as it was typed, so no text can end a value, add an attribute or change another row.
#include "fuzz/FuzzCheck.h"
#include "services/gateways/HowXml.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

namespace {

QString readBack(const pugi::xml_node& row, const char* name)
{
    return QString::fromUtf8(row.attribute(name).value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fields are separated by 0x01; the first byte picks the row forms.
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\x01');
    // Codes come from answer cells and typed text, neither of which holds a NUL.
    auto part = [&](int i) {
        return i < parts.size() ? QString::fromUtf8(parts.at(i)).remove(QChar(0)) : QString();
    };
    howxml::THowRow full{part(0), part(1), part(2), part(3), part(4)};
    const QString shortForm = part(5), shortHow = part(6);

    const QString request =
        howxml::Request({howxml::FullRow(full), howxml::ShortRow(shortForm, shortHow, mode & 1)});
    const QByteArray bytes = request.toUtf8();
    pugi::xml_document doc;
    Check(doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8));
    const pugi::xml_node root = doc.document_element();
    Check(QByteArray(root.name()) == "request");
    const pugi::xml_node first = root.first_child(), second = first.next_sibling();
    Check(first && second && !second.next_sibling());
    Check(std::distance(first.attributes_begin(), first.attributes_end()) == 5);
    Check(std::distance(second.attributes_begin(), second.attributes_end()) == 2);
    Check(readBack(first, "payform") == full.payform && readBack(first, "how") == full.how &&
          readBack(first, "delay") == full.delay && readBack(first, "how_priority") == full.how_priority &&
          readBack(first, "recommend_how") == full.recommend_how);
    Check(readBack(second, "payform") == shortForm && readBack(second, "how") == shortHow);
    return 0;
}
