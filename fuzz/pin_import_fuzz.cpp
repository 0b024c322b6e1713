// A PIN import file of any bytes: decoding, the layout and nominal readers and the PIN walk never crash, every
// PIN holds one value a mapped field, and the load and template documents we write from what was read are
// well-formed; a template read back gives the same mapping.
#include "cards/pins/PinImportFormats.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool WellFormed(const QString& text)
{
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    return doc.load_buffer(utf8.constData(), size_t(utf8.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool attributes = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // The same text as a stored template.
    const TParseTemplate stored = ParseTemplate(QString::fromUtf8(bytes));
    if (stored.Ok) {
        const QString again = WritePinTemplate(stored.XmlResult);
        Check(WellFormed(again));
        const TParseTemplate reread = ParseTemplate(again);
        Check(reread.Ok);
        Check(reread.XmlResult.field_codes == stored.XmlResult.field_codes);
    }

    QString text, err;
    if (!DecodePinFile(bytes, text, err)) {
        Check(!err.isEmpty());
        return 0;
    }
    TXMLFile file;
    if (!ParseXML(text, attributes, file, err))
        return 0;
    const QStringList& names = attributes ? file.Atributes : file.Elements;
    TXMLResult result;
    result.XMLFile = file;
    result.attr_nominal = result.attr_num_shop_pin = attributes;
    if (!names.isEmpty()) {
        result.elem_nominal = names.first();
        result.elem_num_shop_pin = names.last();
        result.field_codes = {QStringLiteral("1")};
        result.field_names = {QStringLiteral("code")};
        result.field_attr = {names.at(names.size() / 2)};
    }
    ParseNominal(file, result, err);
    for (TNominal& n : result.nominals) {
        n.system_code = QStringLiteral("7");
        n.system_name = QStringLiteral("n");
    }
    if (!EndXML(file, result, err))
        return 0;
    for (const TPin& pin : result.pins)
        Check(pin.field_values.size() == result.field_codes.size());
    Check(WellFormed(WritePinLoadDocument(result, true)));
    Check(WellFormed(WritePinTemplate(result)));
    return 0;
}
