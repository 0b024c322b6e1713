#pragma once

#include "cards/pins/PinCodes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace pugi {
class xml_document;
}
class QIODevice;

// The three XML texts of a PIN import: the emitent's file of PIN codes (one element per PIN with its values in
// attributes, or one element per PIN whose child elements hold them), the load document that carries the PINs
// to the server, and the mapping template the server keeps. No widgets here: each reader returns false with the
// text the caller shows.

// The layout of one import file.
struct TXMLFile
{
    bool Attr = true;       // values in attributes (true) or in child elements (false)
    QString xml;            // the whole text of the file
    int depth = 0;          // 1: the PIN elements are the children of the root's only child
    QStringList Elements;   // the first PIN's child element names, in order (element layout)
    QStringList Atributes;  // the first PIN's attribute names, in order (attribute layout)

    // The parsed text, kept by ParseXML so that the later steps walk it without reading the text again; they
    // parse `xml` themselves when it is not there or `xml` was changed since (ParseXMLUtf8 leaves `xml` empty).
    std::shared_ptr<const pugi::xml_document> Parsed;
    QString ParsedFrom;
};

struct TNominal
{
    QString file_code;     // the nominal as the file writes it
    QString system_code;   // the centre's nominal number
    QString system_name;
};

// The mapping and, after EndXML, the PINs.
struct TXMLResult
{
    TXMLFile XMLFile;
    TPinCodes pins;
    QList<TNominal> nominals;
    QStringList field_codes, field_names, field_attr;
    QString emitent_code, emitent_name;
    QString service_code, service_name;
    QString zenk;
    QString shop_code, shop_name;
    bool attr_nominal = false, attr_num_shop_pin = false, attr_price = false, attr_price_dealer = false;
    QString elem_nominal, elem_num_shop_pin, elem_price, elem_price_dealer;
    QString val_nominal_code, val_nominal_name, val_num_shop_pin, val_price, val_price_dealer;
};

struct TParseTemplate
{
    TXMLResult XmlResult;
    bool Ok = false;
    QString TextError;
};

// An import file read as text, a piece at a time, so that the bytes are never held whole: a byte-order mark or
// the declared encoding (UTF-8, UTF-16 or windows-1251) decides; a file that declares none is read as
// windows-1251 unless its bytes are valid UTF-8 beyond ASCII, which is then read as UTF-8 with `warning` saying
// so. False with the reason for bytes the encoding does not define (0x98 in 1251) or an encoding the program
// cannot read; the pieces handed over until then are to be dropped.
bool ReadPinFile(QIODevice& device, const std::function<void(QStringView)>& piece, QString& err,
                 QString* warning = nullptr);
// The same for bytes in hand.
bool DecodePinFile(const QByteArray& bytes, QString& text, QString& err, QString* warning = nullptr);

// The layout and the offered names of the text in the chosen layout. False with "message263" for text that is
// not well-formed or holds no PIN element.
bool ParseXML(const QString& text, bool attributes, TXMLFile& file, QString& err);
// The same for the text as UTF-8, parsed where it lies: `xml` stays empty and the later steps walk `Parsed`,
// which holds the text; drop `Parsed` to give the memory back, and parse again before the next step.
bool ParseXMLUtf8(QByteArray utf8, bool attributes, TXMLFile& file, QString& err);
// `nominals` rebuilt from the distinct non-empty values under elem_nominal, in order of first appearance (their
// system fields empty). False with "message264" when an attribute-layout PIN lacks the attribute.
bool ParseNominal(const TXMLFile& file, TXMLResult& result, QString& err);
// `pins` built from every PIN element and `XMLFile` set to `file`. False with "message265" when an
// attribute-layout PIN lacks a mapped attribute; `result` is left as it was then.
bool EndXML(const TXMLFile& file, TXMLResult& result, QString& err);
// Lets the parsed file go once the PINs are read (both the file's and the result's hold on it), its memory given
// back to the system at once, so that what comes after the PINs (the load document) is not added on top of it.
// The next step that needs the file parses it again.
void ReleaseParsed(TXMLFile& file, TXMLResult& result);
// Never throws: a failure is Ok false with its text.
TParseTemplate ParseTemplate(const QString& document);

// The load document of "addlist_pincode" and the template document of "add_pin_template": one element a line,
// each line ending in a single carriage return, none after the last.
QString WritePinLoadDocument(const TXMLResult& result, bool active);
// The load document as the request carries it: code page 1251, each character 1251 lacks as its character
// reference (which the server's XML reader gives back exactly), written a piece at a time.
QByteArray WritePinLoadBytes(const TXMLResult& result, bool active);
QString WritePinTemplate(const TXMLResult& result);
