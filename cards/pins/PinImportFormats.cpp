#include "cards/pins/PinImportFormats.h"

#include "core/channel/MarkedRowRequest.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "platform/Utf8.h"

#include <QBuffer>
#include <QAnyStringView>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <pugixml.hpp>

#include <array>
#include <cctype>
#include <malloc.h>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

const QChar kLineEnd = QLatin1Char('\r');

QString Text(const pugi::char_t* s)
{
    return QString::fromUtf8(s, qsizetype(std::strlen(s)));
}

// The local part of a qualified name.
const char* LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// True when the code point may stand in an XML document: a reference to NUL, to a surrogate or beyond U+10FFFF
// would load a cut or replaced value.
bool XmlCharacter(unsigned long code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

enum class TReference { Known, Unknown, BadCharacter, Replacement };

// What the reference at an "&" is: one XML itself defines, one it does not know, or a character reference to a
// code point no XML document may hold.
TReference ReferenceAt(const char* c, const char* end)
{
    for (const char* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        const size_t n = std::strlen(name);
        if (size_t(end - c) >= n && std::memcmp(c, name, n) == 0)
            return TReference::Known;
    }
    if (end - c < 3 || c[1] != '#')
        return TReference::Unknown;
    const char* d = c + 2;
    const bool hex = *d == 'x';
    if (hex)
        ++d;
    const char* first = d;
    unsigned long code = 0;
    bool tooLarge = false;
    while (d < end && (std::isdigit(static_cast<unsigned char>(*d)) || (hex && std::isxdigit(static_cast<unsigned char>(*d))))) {
        const int digit = std::isdigit(static_cast<unsigned char>(*d)) ? *d - '0' : (std::tolower(*d) - 'a' + 10);
        code = code * (hex ? 16 : 10) + unsigned(digit);
        tooLarge = tooLarge || code > 0x10FFFF;
        if (tooLarge)
            code = 0x110000;
        ++d;
    }
    if (d == first || d >= end || *d != ';')
        return TReference::Unknown;
    if (code == 0xFFFD)
        return TReference::Replacement;
    return XmlCharacter(code) ? TReference::Known : TReference::BadCharacter;
}

const char* Skip(const char* from, const char* end, const char* closing)
{
    const std::string_view rest(from, size_t(end - from));
    const size_t at = rest.find(closing);
    return at == std::string_view::npos ? end : from + at + std::strlen(closing);
}

// A replacement character in the text stands where an earlier conversion lost a character: loaded, it would be
// part of a PIN.
QString ReplacementRefusal()
{
    return QStringLiteral("В файле есть символ замены (U+FFFD): на его месте при прежнем преобразовании кодировки "
                          "был потерян символ. Такой файл не загружается; возьмите исходный файл.");
}

// The parser leaves a reference it does not know ("&x;", or one a DOCTYPE would define) in the value as text,
// and writes a reference to NUL as the end of the value; such a file is refused rather than loaded with it.
// Comments, CDATA sections and processing instructions may hold any "&". Empty when the references are sound.
QString ReferenceRefusal(const QByteArray& utf8)
{
    const char* c = utf8.constData();
    const char* end = c + utf8.size();
    if (!std::memchr(c, '&', size_t(utf8.size())))
        return QString();
    while (c < end) {
        if (*c == '<' && end - c >= 9 && std::memcmp(c, "<![CDATA[", 9) == 0) {
            c = Skip(c + 9, end, "]]>");
        } else if (*c == '<' && end - c >= 4 && std::memcmp(c, "<!--", 4) == 0) {
            c = Skip(c + 4, end, "-->");
        } else if (*c == '<' && end - c >= 2 && c[1] == '?') {
            c = Skip(c + 2, end, "?>");
        } else {
            if (*c == '&') {
                switch (ReferenceAt(c, end)) {
                case TReference::Known: break;
                case TReference::Replacement: return ReplacementRefusal();
                case TReference::Unknown:
                    return QStringLiteral("В файле есть ссылка на сущность, которой XML не знает (\"&...;\"): такой "
                                          "файл не загружается.");
                case TReference::BadCharacter: {
                    const char* semicolon = static_cast<const char*>(std::memchr(c, ';', size_t(end - c)));
                    const QString ref = QString::fromLatin1(c, qMin<qsizetype>(semicolon - c + 1, 16));
                    return QStringLiteral("В файле есть ссылка на символ, которого в XML быть не может (%1: нулевой "
                                          "символ, половина суррогатной пары или код за U+10FFFF): такой файл не "
                                          "загружается.")
                        .arg(ref);
                }
                }
            }
            ++c;
        }
    }
    return QString();
}

// A parsed document that holds the text it was parsed from in place: the parser neither copies the text nor
// keeps a second one beside its nodes.
struct TOwnedDocument : pugi::xml_document
{
    QByteArray text;
};

// The parsed import text (UTF-8, taken over), or null; `refusal` tells why a well-formed text is not taken.
std::shared_ptr<const pugi::xml_document> Parse(QByteArray utf8, QString* refusal = nullptr)
{
    const auto refuse = [&](const QString& why) {
        if (refusal)
            *refusal = why;
        return nullptr;
    };
    if (std::string_view(utf8.constData(), size_t(utf8.size())).find("\xEF\xBF\xBD") != std::string_view::npos)
        return refuse(ReplacementRefusal());
    if (const QString why = ReferenceRefusal(utf8); !why.isEmpty())
        return refuse(why);
    auto doc = std::make_shared<TOwnedDocument>();
    doc->text = std::move(utf8);
    if (doc->text.isEmpty())
        return nullptr;
    // Whitespace between elements is no node; comments and processing instructions are left out too. The
    // document type is kept, so that a file that declares one is refused.
    const pugi::xml_parse_result parsed = doc->load_buffer_inplace(doc->text.data(), size_t(doc->text.size()),
                                                                   pugi::parse_default | pugi::parse_doctype,
                                                                   pugi::encoding_utf8);
    if (!parsed || !doc->document_element())
        return nullptr;
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype)
            return refuse(QStringLiteral("Файл объявляет тип документа (DOCTYPE): такой файл не загружается."));
    return doc;
}

// The PIN elements of the document and their depth, as the layout locates them: the element children of the root,
// or, in the attribute layout, those of the root's only element child when it has any. Walked where they lie: a
// list of some hundred thousand nodes would be built for one walk.
class TPinElements
{
public:
    TPinElements(const pugi::xml_document* doc, bool attributes)
    {
        if (!doc)
            return;
        FParent = doc->document_element();
        if (!attributes)
            return;
        const pugi::xml_node only = FirstIn(FParent);
        if (only && !Next(only) && FirstIn(only)) {
            FParent = only;
            FDepth = 1;
        }
    }

    int Depth() const { return FDepth; }
    pugi::xml_node First() const { return FirstIn(FParent); }
    static pugi::xml_node Next(pugi::xml_node n)
    {
        for (n = n.next_sibling(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element)
                return n;
        return {};
    }
    qsizetype Count() const
    {
        qsizetype count = 0;
        for (pugi::xml_node n = First(); n; n = Next(n))
            ++count;
        return count;
    }

private:
    static pugi::xml_node FirstIn(const pugi::xml_node& parent)
    {
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element)
                return n;
        return {};
    }

    pugi::xml_node FParent;
    int FDepth = 0;
};

// The document the file was parsed into, or a new parse of its text.
std::shared_ptr<const pugi::xml_document> Document(const TXMLFile& file)
{
    if (file.Parsed && file.ParsedFrom == file.xml)
        return file.Parsed;
    return Parse(file.xml.toUtf8());
}

// A PIN's value under a name: its attribute (false when missing) or the text of its last child of that name
// (empty when none). PINs of one file list their attributes in the same order as a rule, so each name is first
// looked for where the previous PIN had it; a PIN's attributes are listed once when it is selected.
class TValueReader
{
public:
    explicit TValueReader(bool attributes) : FAttr(attributes) {}

    void Select(const pugi::xml_node& pin)
    {
        FPin = pin;
        FAttributes.clear();
        if (FAttr)
            for (pugi::xml_attribute a = pin.first_attribute(); a; a = a.next_attribute())
                FAttributes.append({a.name(), a.value()});
    }

    // The value where the parsed text holds it.
    bool Read(const QByteArray& name, const char*& value, int& hint) const
    {
        if (FAttr) {
            if (hint < FAttributes.size() && Named(FAttributes[hint].first, name)) {
                value = FAttributes[hint].second;
                return true;
            }
            for (int i = 0; i < FAttributes.size(); ++i)
                if (Named(FAttributes[i].first, name)) {
                    value = FAttributes[i].second;
                    hint = i;
                    return true;
                }
            return false;
        }
        pugi::xml_node last;
        for (pugi::xml_node c = FPin.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && std::strcmp(c.name(), name.constData()) == 0)
                last = c;
        value = last ? last.text().get() : "";
        return true;
    }
    bool Read(const QByteArray& name, QString& value) const
    {
        int hint = 0;
        const char* raw = nullptr;
        if (!Read(name, raw, hint))
            return false;
        value = Text(raw);
        return true;
    }

private:
    // The attribute's name without its prefix is `name`: read some million times a file, so the common name
    // without a prefix is settled without looking for one.
    static bool Named(const char* attribute, const QByteArray& name)
    {
        const qsizetype n = name.size();
        const char* wanted = name.constData();
        qsizetype k = 0;
        while (k < n && attribute[k] == wanted[k])
            ++k;
        if (k == n && attribute[n] == '\0')
            return true;
        const char* local = LocalName(attribute);
        return local != attribute && std::strcmp(local, name.constData()) == 0;
    }

    bool FAttr;
    pugi::xml_node FPin;
    QVarLengthArray<std::pair<const char*, const char*>, 16> FAttributes;   // name and value
};

// ---------------------------------------------------------------- writing

// The buffer under a writer's sink, handed over as one text at the end: a document of 100,000 PINs takes millions
// of pieces, too many for appending each one to a text, and the text's own checks stay out of the way but for
// growing.
template <typename Text>
class TSinkBuffer
{
public:
    Text Take()
    {
        FText.resize(FSize);
        FSize = 0;
        FCapacity = 0;
        FData = nullptr;
        return std::move(FText);
    }

protected:
    using Unit = std::remove_pointer_t<decltype(std::declval<Text&>().data())>;

    explicit TSinkBuffer(qsizetype reserve) { Grow(qMax<qsizetype>(reserve, 256)); }
    Unit* Room(qsizetype n)
    {
        if (FSize + n > FCapacity)
            Grow(FSize + n);
        Unit* at = FData + FSize;
        FSize += n;
        return at;
    }
    // Where the text written so far ends, after writing through a pointer that Room gave.
    void EndAt(const Unit* at) { FSize = at - FData; }

private:
    [[gnu::noinline]] void Grow(qsizetype needed)
    {
        FText.resize(qMax(FText.size() * 2, needed));
        FData = FText.data();
        FCapacity = FText.size();
    }

    Text FText;
    Unit* FData = nullptr;
    qsizetype FCapacity = 0;
    qsizetype FSize = 0;
};

// Where a writer's text goes: UTF-16 ...
class TTextSink : public TSinkBuffer<QString>
{
public:
    explicit TTextSink(qsizetype reserve) : TSinkBuffer(reserve) {}
    void Put(QChar c) { *Room(1) = c; }
    void Put(QLatin1String s)
    {
        QChar* at = Room(s.size());
        for (qsizetype i = 0; i < s.size(); ++i)
            at[i] = QLatin1Char(s[i]);
    }
    void Put(QStringView s)
    {
        if (!s.isEmpty())
            std::memcpy(static_cast<void*>(Room(s.size())), s.data(), size_t(s.size()) * sizeof(QChar));
    }
    void Put(QAnyStringView s)
    {
        QString copy;
        Put(Utf16(s, copy));
    }
    // Values seldom hold a character to escape; those that do go through the shared escaping.
    void PutEscaped(QAnyStringView any)
    {
        QString copy;
        const QStringView value = Utf16(any, copy);
        for (const QChar c : value)
            if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')) {
                Put(QStringView(EscapeXmlAttribute(value.toString())));
                return;
            }
        Put(value);
    }
    // The text as UTF-16: itself when it is, else widened into `copy`.
    static QStringView Utf16(QAnyStringView any, QString& copy)
    {
        QStringView view;
        any.visit([&](auto v) {
            if constexpr (std::is_same_v<decltype(v), QStringView>) {
                view = v;
            } else {
                copy = v.toString();
                view = copy;
            }
        });
        return view;
    }
    void PutAttribute(QLatin1String name, QAnyStringView value)
    {
        Put(QLatin1Char(' '));
        Put(name);
        Put(QLatin1String("=\""));
        PutEscaped(value);
        Put(QLatin1Char('"'));
    }
};

// Whether a byte of a UTF-8 value is not written as it stands in an attribute of the 1251 load document: a byte of a
// letter beyond ASCII, or a character the attribute escapes. A table: read for every byte of some million values.
inline bool EscapedInAttribute(unsigned char c)
{
    static const std::array<bool, 256> escaped = [] {
        std::array<bool, 256> t{};
        for (int b = 0x80; b < 256; ++b)
            t[size_t(b)] = true;
        for (const char b : std::string_view("&<>\""))
            t[static_cast<unsigned char>(b)] = true;
        return t;
    }();
    return escaped[c];
}

// ... or the wire bytes in code page 1251, each character it lacks as its character reference, written as they
// come: the document is never held as text beside its bytes.
class T1251Sink : public TSinkBuffer<QByteArray>
{
public:
    explicit T1251Sink(qsizetype reserve) : TSinkBuffer(reserve), FTable(Cp1251::fromUnicodeTable()) {}
    void Put(QChar c) { *Room(1) = char(c.unicode()); }   // markup only: ASCII
    void Put(QLatin1String s)
    {
        if (!s.isEmpty())
            std::memcpy(Room(s.size()), s.data(), size_t(s.size()));
    }
    void Put(QAnyStringView s) { Write(s, false); }
    // The attribute's escaping written in the same pass as the bytes (as EscapeXmlAttribute escapes).
    void PutEscaped(QAnyStringView s) { Write(s, true); }
    // ' name="value"' in one piece of room: a load document writes millions of them, short and plain as a rule.
    void PutAttribute(QLatin1String name, QAnyStringView value)
    {
        char* at = Room(name.size() + value.size() + 4);
        *at++ = ' ';
        std::memcpy(at, name.data(), size_t(name.size()));
        at += name.size();
        *at++ = '=';
        *at++ = '"';
        EndAt(at);
        bool plain = false;
        value.visit([&](auto view) {
            if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
                // Copied and checked in one pass; a value that needs more than its bytes is written again below.
                const char* v = view.data();
                const qsizetype n = view.size();
                bool escaped = false;
                for (qsizetype i = 0; i < n; ++i) {
                    at[i] = v[i];
                    escaped |= EscapedInAttribute(static_cast<unsigned char>(v[i]));
                }
                plain = !escaped;
                if (plain)
                    at += n;
            }
        });
        if (plain) {
            *at++ = '"';
            EndAt(at);
        } else {
            Write(value, true);
            Put(QLatin1Char('"'));
        }
    }
private:
    void Write(QAnyStringView s, bool escape)
    {
        s.visit([&](auto view) {
            using View = decltype(view);
            if constexpr (std::is_same_v<View, QStringView>)
                WriteUtf16(view, escape);
            else if constexpr (std::is_same_v<View, QLatin1StringView>)
                WriteUtf16(QStringView(view.toString()), escape);
            else
                WriteUtf8(QByteArrayView(view.data(), view.size()), escape);
        });
    }
    // An entity or a character reference in place of one character, with room for the `rest` still to come.
    void Insert(char*& at, const char* text, qsizetype length, qsizetype rest)
    {
        EndAt(at);
        at = Room(length + rest);
        std::memcpy(at, text, size_t(length));
        at += length;
    }
    // An ASCII character, escaped where an attribute needs it.
    void Ascii(char*& at, char c, bool escape, qsizetype rest)
    {
        if (escape && (c == '&' || c == '<' || c == '>' || c == '"')) {
            const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;";
            Insert(at, entity, qsizetype(std::strlen(entity)), rest);
        } else {
            *at++ = c;
        }
    }
    void Character(char*& at, char32_t code, qsizetype rest)
    {
        if (code <= 0xFFFF)
            if (const unsigned char b = FTable[code]) {
                *at++ = char(b);
                return;
            }
        const QByteArray reference = Cp1251::characterReference(code);
        Insert(at, reference.constData(), reference.size(), rest);
    }
    // One byte a UTF-16 unit as a rule; an entity or a reference takes the room it needs.
    void WriteUtf16(QStringView s, bool escape)
    {
        char* at = Room(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            if (u < 0x80)
                Ascii(at, char(u), escape, s.size() - i - 1);
            else if (const unsigned char b = FTable[u])
                *at++ = char(b);
            else {
                const char32_t code = Cp1251::referencedCode(s, i);
                Character(at, code, s.size() - i - 1);
            }
        }
        EndAt(at);
    }
    // The PINs' values as the file's parser left them: a 1251 byte is never longer than its UTF-8 sequence.
    void WriteUtf8(QByteArrayView s, bool escape)
    {
        char* at = Room(s.size());
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n;) {
            const unsigned char b = static_cast<unsigned char>(s[i]);
            if (b < 0x80) {
                ++i;
                Ascii(at, char(b), escape, n - i);
                continue;
            }
            const char32_t code = NextUtf8CodePoint(reinterpret_cast<const unsigned char*>(s.data()), n, i);
            Character(at, code, n - i);
        }
        EndAt(at);
    }

    const unsigned char* FTable;
};

// Writes the documents line by line into its sink.
template <typename Sink>
class TLineWriter : public Sink
{
public:
    explicit TLineWriter(qsizetype reserve = 0) : Sink(reserve) {}

    // An element's start: "<name" and its attributes, closed by `end` (">" or "/>").
    void Element(QLatin1String name, std::initializer_list<std::pair<QLatin1String, QAnyStringView>> attributes,
                 QLatin1String end)
    {
        Line();
        Put(QLatin1Char('<'));
        Put(name);
        for (const auto& [attr, value] : attributes)
            Sink::PutAttribute(attr, value);
        Put(end);
    }
    void Open(QLatin1String name, std::initializer_list<std::pair<QLatin1String, QAnyStringView>> attributes = {})
    {
        Element(name, attributes, QLatin1String(">"));
    }
    void Empty(QLatin1String name, std::initializer_list<std::pair<QLatin1String, QAnyStringView>> attributes)
    {
        Element(name, attributes, QLatin1String("/>"));
    }
    void Close(QLatin1String name)
    {
        Line();
        Put(QLatin1String("</"));
        Put(name);
        Put(QLatin1Char('>'));
    }
    void TextElement(QLatin1String name, QAnyStringView text)
    {
        Open(name);
        PutEscaped(text);
        Put(QLatin1String("</"));
        Put(name);
        Put(QLatin1Char('>'));
    }
    void Declaration()
    {
        Put(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        FStarted = true;
    }
    // Keeps the next element on the current line.
    void SameLine() { FSameLine = true; }

private:
    using Sink::Put;

    // A line break before every line but the first.
    void Line()
    {
        if (FSameLine)
            FSameLine = false;
        else if (FStarted)
            Put(kLineEnd);
        FStarted = true;
    }
    using Sink::PutEscaped;

    bool FStarted = false;
    bool FSameLine = false;
};

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// ---------------------------------------------------------------- template reading

QString Suffixed(const char* message, const QString& suffix)
{
    return LangMessage(QLatin1String(message)) + QLatin1String(" \"") + suffix + QLatin1Char('"');
}

// Every named attribute into its output; false when one is missing.
bool Attributes(const pugi::xml_node& node, std::initializer_list<std::pair<const char*, QString*>> wanted)
{
    for (const auto& [name, out] : wanted) {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a)
            return false;
        *out = Text(a.value());
    }
    return true;
}

bool ReadXmlFile(const pugi::xml_node& node, TXMLFile& file, QString& err)
{
    const pugi::xml_attribute attr = node.attribute("attr");
    const pugi::xml_attribute depth = node.attribute("depth");
    if (!attr || !depth) {
        err = Suffixed("message270", QStringLiteral("xml_file"));
        return false;
    }
    const QString attrText = Text(attr.value());
    if (attrText != QLatin1String("1") && attrText != QLatin1String("0")) {
        err = LangMessage(QStringLiteral("message268"));
        return false;
    }
    bool isNumber = false;
    const int depthValue = Text(depth.value()).trimmed().toInt(&isNumber);
    if (!isNumber) {
        err = Suffixed("message270", QStringLiteral("xml_file"));
        return false;
    }
    file.Attr = attrText == QLatin1String("1");
    file.depth = depthValue;
    file.Elements.clear();
    file.Atributes.clear();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (std::strcmp(c.name(), "element") == 0)
            file.Elements.append(Text(c.text().get()));
        else if (std::strcmp(c.name(), "attribut") == 0)
            file.Atributes.append(Text(c.text().get()));
        else {
            err = LangMessage(QStringLiteral("message269"));
            return false;
        }
    }
    return true;
}

bool ReadNominals(const pugi::xml_node& node, QList<TNominal>& nominals, QString& err)
{
    nominals.clear();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (std::strcmp(c.name(), "nominal") != 0) {
            err = Suffixed("message271", QStringLiteral("nominals"));
            return false;
        }
        TNominal n;
        if (!Attributes(c, {{"file_code", &n.file_code}, {"system_code", &n.system_code},
                            {"system_name", &n.system_name}})) {
            err = Suffixed("message272", QStringLiteral("nominals"));
            return false;
        }
        nominals.append(n);
    }
    return true;
}

bool ReadFields(const pugi::xml_node& node, TXMLResult& r, QString& err)
{
    r.field_codes.clear();
    r.field_names.clear();
    r.field_attr.clear();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (std::strcmp(c.name(), "field") != 0) {
            err = Suffixed("message271", QStringLiteral("fields"));
            return false;
        }
        QString code, name, attr;
        if (!Attributes(c, {{"field_code", &code}, {"field_name", &name}, {"field_attr", &attr}})) {
            err = Suffixed("message274", QStringLiteral("fields"));
            return false;
        }
        r.field_codes.append(code);
        r.field_names.append(name);
        r.field_attr.append(attr);
    }
    return true;
}

bool ReadFlags(const pugi::xml_node& node, TXMLResult& r, QString& err)
{
    const std::pair<const char*, bool*> flags[] = {{"attr_nominal", &r.attr_nominal},
                                                   {"attr_num_shop_pin", &r.attr_num_shop_pin},
                                                   {"attr_price", &r.attr_price},
                                                   {"attr_price_dealer", &r.attr_price_dealer}};
    for (const auto& [name, out] : flags) {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) {
            err = Suffixed("message275", QStringLiteral("attrs"));
            return false;
        }
        const QString v = Text(a.value());
        if (v != QLatin1String("1") && v != QLatin1String("0")) {
            err = Suffixed("message275", QLatin1String(name));
            return false;
        }
        *out = v == QLatin1String("1");
    }
    return true;
}

bool ReadChild(const pugi::xml_node& c, TXMLResult& r, QString& err)
{
    const QString name = Text(c.name());
    auto fail = [&](const char* message) {
        err = Suffixed(message, name);
        return false;
    };
    if (name == QLatin1String("xml_file"))
        return ReadXmlFile(c, r.XMLFile, err);
    if (name == QLatin1String("nominals"))
        return ReadNominals(c, r.nominals, err);
    if (name == QLatin1String("fields"))
        return ReadFields(c, r, err);
    if (name == QLatin1String("emitent"))
        return Attributes(c, {{"code", &r.emitent_code}, {"name", &r.emitent_name}}) || fail("message270");
    if (name == QLatin1String("service"))
        return Attributes(c, {{"code", &r.service_code}, {"name", &r.service_name}}) || fail("message270");
    if (name == QLatin1String("zenk"))
        return Attributes(c, {{"value", &r.zenk}}) || fail("message270");
    if (name == QLatin1String("shop"))
        return Attributes(c, {{"code", &r.shop_code}, {"name", &r.shop_name}}) || fail("message270");
    if (name == QLatin1String("attrs"))
        return ReadFlags(c, r, err);
    if (name == QLatin1String("elems"))
        return Attributes(c, {{"elem_nominal", &r.elem_nominal},
                              {"elem_num_shop_pin", &r.elem_num_shop_pin},
                              {"elem_price", &r.elem_price},
                              {"elem_price_dealer", &r.elem_price_dealer}})
            || fail("message275");
    if (name == QLatin1String("vals"))
        return Attributes(c, {{"val_nominal_code", &r.val_nominal_code},
                              {"val_nominal_name", &r.val_nominal_name},
                              {"val_num_shop_pin", &r.val_num_shop_pin},
                              {"val_price", &r.val_price},
                              {"val_price_dealer", &r.val_price_dealer}})
            || fail("message275");
    return true;   // not ours: skipped
}

} // namespace

namespace {

// A decoder that can tell whether a multi-byte sequence was left open at the end of the file.
class TPieceDecoder : public QStringDecoder
{
public:
    using QStringDecoder::QStringDecoder;
    bool Unfinished() const { return state.remainingChars != 0; }
};

enum class TPinEncoding { Utf8, Utf16LE, Utf16BE, Cp1251 };

QString EncodingName(TPinEncoding e)
{
    switch (e) {
    case TPinEncoding::Utf8: return QStringLiteral("UTF-8");
    case TPinEncoding::Cp1251: return QStringLiteral("windows-1251");
    default: return QStringLiteral("UTF-16");
    }
}

QString WrongBytes(TPinEncoding e)
{
    return QStringLiteral("Файл не читается как %1: в нём есть байты другой кодировки. Сохраните его в %1 "
                          "или объявите в нём кодировку, в которой он записан.")
        .arg(EncodingName(e));
}

constexpr qint64 kPieceBytes = 1 << 20;

// Whether the whole 8-bit text is UTF-8 holding characters beyond ASCII; read without keeping it.
bool MultiByteUtf8(QIODevice& device)
{
    TPieceDecoder decoder(QStringConverter::Utf8);
    bool beyondAscii = false;
    while (!device.atEnd()) {
        const QByteArray piece = device.read(kPieceBytes);
        if (piece.isEmpty())
            break;
        for (const char c : piece)
            if (static_cast<unsigned char>(c) >= 0x80) {
                beyondAscii = true;
                break;
            }
        // The decoder decodes only when its result is taken as text.
        const QString text = decoder.decode(piece);
        if (decoder.hasError())
            return false;
    }
    return beyondAscii && !decoder.Unfinished();
}

} // namespace

bool ReadPinFile(QIODevice& device, const std::function<void(QStringView)>& piece, QString& err, QString* warning)
{
    err.clear();
    if (warning)
        warning->clear();
    const qint64 start = device.pos();
    const QByteArray head = device.peek(256);
    TPinEncoding encoding = TPinEncoding::Cp1251;
    bool marked = true;
    if (head.startsWith("\xEF\xBB\xBF"))
        encoding = TPinEncoding::Utf8;
    else if (head.startsWith("\xFF\xFE"))
        encoding = TPinEncoding::Utf16LE;
    else if (head.startsWith("\xFE\xFF"))
        encoding = TPinEncoding::Utf16BE;
    // Without a mark, UTF-16 shows in its first character: an ASCII "<" or blank with a NUL byte beside it.
    else if (head.size() >= 2 && head[0] != '\0' && head[1] == '\0')
        encoding = TPinEncoding::Utf16LE;
    else if (head.size() >= 2 && head[0] == '\0' && head[1] != '\0')
        encoding = TPinEncoding::Utf16BE;
    else
        marked = false;
    if (!marked) {
        // The declaration is ASCII in every encoding we read, and stands at the very start.
        static const QRegularExpression declaration(
            QStringLiteral("^\\s*<\\?xml\\s[^>]*?encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(head));
        const QString declared = m.hasMatch() ? m.captured(1).trimmed().toLower() : QString();
        if (declared == QLatin1String("utf-8") || declared == QLatin1String("utf8")) {
            encoding = TPinEncoding::Utf8;
        } else if (declared == QLatin1String("utf-16")) {
            err = QStringLiteral("Файл объявлен в кодировке UTF-16, но записан не в ней; сохраните его в UTF-8 или "
                                 "windows-1251.");
            return false;
        } else if (!declared.isEmpty() && declared != QLatin1String("windows-1251") && declared != QLatin1String("cp1251")) {
            err = QStringLiteral("Файл объявлен в кодировке \"%1\", которую программа не читает; сохраните его в "
                                 "UTF-8 или windows-1251.")
                      .arg(m.captured(1).trimmed());
            return false;
        } else if (declared.isEmpty()) {
            // An undeclared file is 1251 as a rule, but one whose bytes are valid UTF-8 beyond ASCII was written
            // in UTF-8: read as 1251 it would load every such letter as two others.
            const bool utf8 = MultiByteUtf8(device);
            device.seek(start);
            if (utf8) {
                encoding = TPinEncoding::Utf8;
                if (warning)
                    *warning = QStringLiteral("Файл не объявляет кодировку, но записан в UTF-8: он прочитан как UTF-8, "
                                              "а не как windows-1251.");
            }
        }
    }

    TPieceDecoder decoder(encoding == TPinEncoding::Utf8      ? QStringConverter::Utf8
                          : encoding == TPinEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE);
    const bool eightBit = encoding == TPinEncoding::Utf8 || encoding == TPinEncoding::Cp1251;
    QString text;
    while (!device.atEnd()) {
        const QByteArray bytes = device.read(kPieceBytes);
        if (bytes.isEmpty())
            break;
        if (eightBit && bytes.contains('\0')) {
            err = QStringLiteral("В файле есть нулевые байты, а метки порядка байтов нет: его кодировку не "
                                 "определить. Сохраните его в UTF-8 или windows-1251.");
            return false;
        }
        if (encoding == TPinEncoding::Cp1251) {
            if (!Cp1251::toUnicode(bytes, text)) {
                // A replacement character in a PIN value would be loaded as the PIN.
                err = QStringLiteral("Файл не читается как windows-1251: в нём есть байт 0x98, которого в этой "
                                     "кодировке нет. Сохраните его в UTF-8 или объявите в нём кодировку, в которой "
                                     "он записан.");
                return false;
            }
        } else {
            text = decoder.decode(bytes);   // takes a byte-order mark of its own encoding away
            if (decoder.hasError()) {
                err = WrongBytes(encoding);
                return false;
            }
        }
        piece(text);
    }
    if (decoder.Unfinished()) {
        err = WrongBytes(encoding);
        return false;
    }
    return true;
}

bool DecodePinFile(const QByteArray& bytes, QString& text, QString& err, QString* warning)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    text.clear();
    QString read;
    if (!ReadPinFile(buffer, [&](QStringView piece) { read += piece; }, err, warning))
        return false;
    text = std::move(read);
    return true;
}

bool ParseXML(const QString& text, bool attributes, TXMLFile& file, QString& err)
{
    if (!ParseXMLUtf8(text.toUtf8(), attributes, file, err))
        return false;
    file.xml = text;
    file.ParsedFrom = text;
    return true;
}

bool ParseXMLUtf8(QByteArray utf8, bool attributes, TXMLFile& file, QString& err)
{
    err.clear();
    QString refusal;
    const std::shared_ptr<const pugi::xml_document> doc = Parse(std::move(utf8), &refusal);
    if (!refusal.isEmpty()) {
        err = refusal;
        return false;
    }
    const TPinElements pins(doc.get(), attributes);
    const pugi::xml_node first = pins.First();
    if (!first) {
        err = LangMessage(QStringLiteral("message263"));
        return false;
    }
    TXMLFile out;
    out.Attr = attributes;
    out.depth = pins.Depth();
    if (attributes) {
        for (pugi::xml_attribute a = first.first_attribute(); a; a = a.next_attribute())
            out.Atributes.append(Text(LocalName(a.name())));
    } else {
        for (pugi::xml_node c = first.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                out.Elements.append(Text(c.name()));
    }
    out.Parsed = doc;
    file = std::move(out);
    return true;
}

bool ParseNominal(const TXMLFile& file, TXMLResult& result, QString& err)
{
    err.clear();
    const std::shared_ptr<const pugi::xml_document> doc = Document(file);
    const TPinElements pins(doc.get(), file.Attr);
    if (!pins.First()) {
        err = LangMessage(QStringLiteral("message264"));
        return false;
    }
    TValueReader reader(file.Attr);
    const QByteArray name = result.elem_nominal.toUtf8();
    QList<TNominal> nominals;
    QSet<QString> seen;
    for (pugi::xml_node pin = pins.First(); pin; pin = TPinElements::Next(pin)) {
        QString value;
        reader.Select(pin);
        if (!reader.Read(name, value)) {
            err = LangMessage(QStringLiteral("message264"));
            return false;
        }
        if (value.isEmpty() || seen.contains(value))
            continue;
        seen.insert(value);
        nominals.append({value, QString(), QString()});
    }
    result.nominals = nominals;
    return true;
}

void ReleaseParsed(TXMLFile& file, TXMLResult& result)
{
    const std::weak_ptr<const pugi::xml_document> parsed = file.Parsed ? file.Parsed : result.XMLFile.Parsed;
    file.Parsed.reset();
    result.XMLFile.Parsed.reset();
    // The parse lies in many small blocks the C library would keep for later: handed back now, the load document
    // written next takes pages of its own without the parse's still counted.
    if (parsed.expired())
        malloc_trim(0);
}

bool EndXML(const TXMLFile& file, TXMLResult& result, QString& err)
{
    err.clear();
    const std::shared_ptr<const pugi::xml_document> doc = Document(file);
    const TPinElements elements(doc.get(), file.Attr);
    if (!elements.First()) {
        err = LangMessage(QStringLiteral("message265"));
        return false;
    }
    // By the file's own bytes: looked up once a PIN, without a text made of each; the system's code and name
    // as the PINs keep them.
    struct TSystemNominal
    {
        QByteArray code, name;
    };
    QHash<QByteArray, TSystemNominal> byFileCode;
    for (const TNominal& n : result.nominals)
        if (!byFileCode.contains(n.file_code.toUtf8()))
            byFileCode.insert(n.file_code.toUtf8(), {n.system_code.toUtf8(), n.system_name.toUtf8()});
    // A file's few nominals are compared in turn, which costs less than hashing every PIN's; a long list is hashed.
    std::vector<std::pair<QByteArrayView, const TSystemNominal*>> fewNominals;
    if (byFileCode.size() <= 16)
        for (auto it = byFileCode.cbegin(); it != byFileCode.cend(); ++it)
            fewNominals.emplace_back(QByteArrayView(it.key()), &it.value());
    const auto systemNominal = [&](const char* value) -> const TSystemNominal* {
        const QByteArrayView code(value, qsizetype(std::strlen(value)));
        if (byFileCode.size() <= 16) {
            for (const auto& [key, nominal] : fewNominals)
                if (key.size() == code.size() && std::memcmp(key.data(), code.data(), size_t(code.size())) == 0)
                    return nominal;
            return nullptr;
        }
        const auto n = byFileCode.constFind(QByteArray::fromRawData(code.data(), code.size()));
        return n != byFileCode.cend() ? &n.value() : nullptr;
    };
    static const QByteArray kNone;
    TValueReader reader(file.Attr);
    const QByteArray nominalName = result.elem_nominal.toUtf8(), shopPinName = result.elem_num_shop_pin.toUtf8(),
                     priceName = result.elem_price.toUtf8(), dealerName = result.elem_price_dealer.toUtf8();
    const QByteArray nominalCode = result.val_nominal_code.toUtf8(), nominalTitle = result.val_nominal_name.toUtf8(),
                     shopPin = result.val_num_shop_pin.toUtf8(), price = result.val_price.toUtf8(),
                     dealerPrice = result.val_price_dealer.toUtf8();
    QList<QByteArray> fieldNames;
    for (const QString& f : result.field_attr)
        fieldNames.append(f.toUtf8());
    const qsizetype fields = result.field_codes.size();

    TPinCodes pins;
    const qsizetype count = elements.Count();
    pins.reserve(count, TPinCodes::FirstField + fields, count * (24 + 12 * fields));
    int nominalHint = 0, shopPinHint = 0, priceHint = 0, dealerHint = 0;
    std::vector<int> fieldHints(size_t(fields), 0);
    const auto fail = [&] {
        err = LangMessage(QStringLiteral("message265"));
        return false;
    };
    const auto addBytes = [&](const QByteArray& value) { pins.AddUtf8Value(value.constData(), value.size()); };
    for (pugi::xml_node element = elements.First(); element; element = TPinElements::Next(element)) {
        reader.Select(element);
        // A value from the file, or the fixed one.
        const auto add = [&](bool fromFile, const QByteArray& name, const QByteArray& fixed, int& hint) {
            if (!fromFile) {
                addBytes(fixed);
                return true;
            }
            const char* value = nullptr;
            if (!reader.Read(name, value, hint))
                return false;
            pins.AddUtf8Value(value, qsizetype(std::strlen(value)));
            return true;
        };
        if (result.attr_nominal) {
            const char* value = nullptr;
            if (!reader.Read(nominalName, value, nominalHint))
                return fail();
            const TSystemNominal* n = systemNominal(value);
            addBytes(n ? n->code : kNone);
            addBytes(n ? n->name : kNone);
        } else {
            addBytes(nominalCode);
            addBytes(nominalTitle);
        }
        bool ok = add(result.attr_num_shop_pin, shopPinName, shopPin, shopPinHint)
            && add(result.attr_price, priceName, price, priceHint)
            && add(result.attr_price_dealer, dealerName, dealerPrice, dealerHint);
        for (qsizetype i = 0; ok && i < fields; ++i)
            ok = add(true, i < fieldNames.size() ? fieldNames.at(i) : kNone, kNone, fieldHints[size_t(i)]);
        if (!ok)
            return fail();
        pins.EndPin();
    }
    pins.squeeze();
    result.pins = std::move(pins);
    result.XMLFile = file;
    return true;
}

TParseTemplate ParseTemplate(const QString& document)
{
    TParseTemplate out;
    try {
        pugi::xml_document doc;
        const QByteArray utf8 = document.toUtf8();
        if (!doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8)
            || !doc.document_element()) {
            out.TextError = LangMessage(QStringLiteral("message266"));
            return out;
        }
        const pugi::xml_node root = doc.document_element();
        if (std::strcmp(root.name(), "xml_result") != 0) {
            out.TextError = LangMessage(QStringLiteral("message267"));
            return out;
        }
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && !ReadChild(c, out.XmlResult, out.TextError))
                return out;
        out.Ok = true;
        out.TextError.clear();
    } catch (const std::exception& e) {
        out.Ok = false;
        out.TextError = QString::fromUtf8(e.what());
    }
    return out;
}

namespace {

// The load document into `w`; `written` is called after every PIN with the number written.
template <typename Writer>
void WriteLoad(Writer& w, const TXMLResult& r, bool active)
{
    w.Declaration();
    w.Open(QLatin1String("load"), {{QLatin1String("zenk"), r.zenk},
                                   {QLatin1String("shop_code"), r.shop_code},
                                   {QLatin1String("active"), Flag(active)},
                                   {QLatin1String("emitent_code"), r.emitent_code},
                                   {QLatin1String("service_code"), r.service_code}});
    const TPinCodes& pins = r.pins;
    // The field codes as the values are kept, so that every attribute of a PIN is written the same way.
    QList<QByteArray> codes;
    for (const QString& code : r.field_codes)
        codes.append(code.toUtf8());
    for (qsizetype p = 0; p < pins.size(); ++p) {
        const auto value = [&](int v) {
            const QByteArrayView utf8 = pins.Utf8Value(p, v);
            return QAnyStringView(QUtf8StringView(utf8.data(), utf8.size()));
        };
        w.Open(QLatin1String("pin"), {{QLatin1String("nominal_code"), value(TPinCodes::NominalCode)},
                                      {QLatin1String("num_shop_pin"), value(TPinCodes::NumShopPin)},
                                      {QLatin1String("price"), value(TPinCodes::Price)},
                                      {QLatin1String("price_dealer"), value(TPinCodes::PriceDealer)}});
        for (qsizetype i = 0; i < r.field_codes.size(); ++i)
            w.Empty(QLatin1String("field"), {{QLatin1String("num"), QUtf8StringView(codes.at(i))},
                                             {QLatin1String("value"), value(int(TPinCodes::FirstField + i))}});
        w.Close(QLatin1String("pin"));
    }
    w.Close(QLatin1String("load"));
}

qsizetype PerPin(const TXMLResult& r)
{
    return 96 + 48 * r.field_codes.size();
}

} // namespace

QString WritePinLoadDocument(const TXMLResult& r, bool active)
{
    TLineWriter<TTextSink> w(256 + PerPin(r) * r.pins.size());
    WriteLoad(w, r, active);
    return w.Take();
}

QByteArray WritePinLoadBytes(const TXMLResult& r, bool active)
{
    TLineWriter<T1251Sink> w(256 + PerPin(r) * r.pins.size());
    WriteLoad(w, r, active);
    return w.Take();
}

QString WritePinTemplate(const TXMLResult& r)
{
    TLineWriter<TTextSink> w;
    w.Declaration();
    w.SameLine();
    w.Open(QLatin1String("xml_result"));
    w.Open(QLatin1String("xml_file"), {{QLatin1String("attr"), Flag(r.XMLFile.Attr)},
                                       {QLatin1String("depth"), QString::number(r.XMLFile.depth)}});
    for (const QString& e : r.XMLFile.Elements)
        w.TextElement(QLatin1String("element"), e);
    for (const QString& a : r.XMLFile.Atributes)
        w.TextElement(QLatin1String("attribut"), a);
    w.Close(QLatin1String("xml_file"));
    w.Open(QLatin1String("nominals"));
    for (const TNominal& n : r.nominals)
        w.Empty(QLatin1String("nominal"), {{QLatin1String("file_code"), n.file_code},
                                           {QLatin1String("system_code"), n.system_code},
                                           {QLatin1String("system_name"), n.system_name}});
    w.Close(QLatin1String("nominals"));
    w.Open(QLatin1String("fields"));
    for (qsizetype i = 0; i < r.field_codes.size(); ++i)
        w.Empty(QLatin1String("field"), {{QLatin1String("field_code"), r.field_codes.at(i)},
                                         {QLatin1String("field_name"), r.field_names.value(i)},
                                         {QLatin1String("field_attr"), r.field_attr.value(i)}});
    w.Close(QLatin1String("fields"));
    w.Empty(QLatin1String("emitent"), {{QLatin1String("code"), r.emitent_code}, {QLatin1String("name"), r.emitent_name}});
    w.Empty(QLatin1String("service"), {{QLatin1String("code"), r.service_code}, {QLatin1String("name"), r.service_name}});
    w.Empty(QLatin1String("zenk"), {{QLatin1String("value"), r.zenk}});
    w.Empty(QLatin1String("shop"), {{QLatin1String("code"), r.shop_code}, {QLatin1String("name"), r.shop_name}});
    w.Empty(QLatin1String("attrs"), {{QLatin1String("attr_nominal"), Flag(r.attr_nominal)},
                                     {QLatin1String("attr_num_shop_pin"), Flag(r.attr_num_shop_pin)},
                                     {QLatin1String("attr_price"), Flag(r.attr_price)},
                                     {QLatin1String("attr_price_dealer"), Flag(r.attr_price_dealer)}});
    w.Empty(QLatin1String("elems"), {{QLatin1String("elem_nominal"), r.elem_nominal},
                                     {QLatin1String("elem_num_shop_pin"), r.elem_num_shop_pin},
                                     {QLatin1String("elem_price"), r.elem_price},
                                     {QLatin1String("elem_price_dealer"), r.elem_price_dealer}});
    w.Empty(QLatin1String("vals"), {{QLatin1String("val_nominal_code"), r.val_nominal_code},
                                    {QLatin1String("val_nominal_name"), r.val_nominal_name},
                                    {QLatin1String("val_num_shop_pin"), r.val_num_shop_pin},
                                    {QLatin1String("val_price"), r.val_price},
                                    {QLatin1String("val_price_dealer"), r.val_price_dealer}});
    w.Close(QLatin1String("xml_result"));
    return w.Take();
}
