#pragma once

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

// A local builder of answers in the server's format (status 2, result 0, the date now), so
// that tables made in the client pass through ParseXML like server answers. Texts put into
// the document are UTF-8 (pugixml's own encoding).
// Whether `name` can name an element of a document sent to the server: an XML name without a colon (a
// reader that binds prefixes refuses "a:b" without a declared namespace).
bool IsElementName(const QString& name);
// True when every name can name an element; otherwise false with a message naming the first one that cannot.
bool CheckElementNames(const QStringList& names, QString& error);

class TSEMTRA
{
public:
    explicit TSEMTRA(qint64 extTransact);

    // The first "table" child of the root whose "name" equals `name` ignoring Latin case;
    // a new one with that "name" is appended when there is none. The caller sets "row" and
    // "col" and appends "colnames" and "colvalues".
    pugi::xml_node GetTable(const QString& name);
    // The document as text; its declaration says UTF-8.
    QString ToString() const;

    pugi::xml_document& XMLDoc() { return FXMLDoc; }

private:
    pugi::xml_document FXMLDoc;
};
