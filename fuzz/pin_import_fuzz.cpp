// A PIN import file of any bytes: decoding, the layout and nominal readers and the PIN walk never crash, every
// PIN holds one value a mapped field, nothing loaded holds a replacement character or a NUL (a value cut where
// a reference to NUL stood), the load document gives back every value it carries, and the template documents we
// write from what was read are well-formed; a template read back gives the same mapping.
#include "fuzz/FuzzCheck.h"
#include "cards/pins/PinImportFormats.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

namespace {

bool WellFormed(const QString& text)
{
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    return doc.load_buffer(utf8.constData(), size_t(utf8.size()));
}

// A value read honestly: no character the decoder could not read, no NUL that ended it early.
bool Honest(const QString& value)
{
    return !value.contains(QChar::ReplacementCharacter) && !value.contains(QChar(0));
}

// The load document read back: the custom-field values of every PIN, in order.
QList<QStringList> LoadedValues(const QString& document)
{
    pugi::xml_document doc;
    const QByteArray utf8 = document.toUtf8();
    QList<QStringList> out;
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return out;
    for (pugi::xml_node pin : doc.document_element().children("pin")) {
        QStringList values;
        for (pugi::xml_node field : pin.children("field"))
            values.append(QString::fromUtf8(field.attribute("value").value()));
        out.append(values);
    }
    return out;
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
    for (const QString& name : names)
        Check(Honest(name));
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
    QList<QStringList> values;
    for (const TPin& pin : result.pins) {
        Check(pin.field_values.size() == result.field_codes.size());
        for (const QString& v : pin.field_values + QStringList{pin.num_shop_pin, pin.nominal_code})
            Check(Honest(v));
        values.append(pin.field_values);
    }
    const QString load = WritePinLoadDocument(result, true);
    Check(WellFormed(load));
    // The loaded value comes back whole; the reader of an attribute turns its line ends and tabs into blanks.
    const QList<QStringList> back = LoadedValues(load);
    Check(back.size() == values.size());
    for (qsizetype i = 0; i < back.size(); ++i)
        for (qsizetype j = 0; j < back.at(i).size(); ++j) {
            QString sent = values.at(i).value(j);
            sent.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
            Check(back.at(i).at(j) == sent);
        }
    Check(WellFormed(WritePinTemplate(result)));
    return 0;
}
