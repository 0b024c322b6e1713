#pragma once

#include <QList>
#include <QString>

#include <utility>

// The attributes of one "row" element, in the order they are written.
using TRowAttributes = QList<std::pair<QString, QString>>;

enum class TRequestDeclaration
{
    None,
    // `<?xml version="1.0" encoding="windows-1251"?>` on the same line as "<request>"; the transport sends every
    // form field in 1251 already.
    Windows1251,
};

// A value as XML attribute text: ampersand, angle brackets and the double quote become their entities (with
// `apostrophe` the apostrophe too, as "&apos;") and every other character is left as it stands. Our documents with
// a fixed text build their attributes with it.
QString EscapeXmlAttribute(const QString& value, bool apostrophe = false);
// The same appended to `out`; a value without those characters is appended whole.
void AppendXmlAttribute(QString& out, QStringView value, bool apostrophe = false);

// How a row request is written; the defaults are the editable lists' form.
struct TRowRequestOptions
{
    TRequestDeclaration Declaration = TRequestDeclaration::None;
    // The apostrophe goes as "&apos;" as well.
    bool EscapeApostrophe = false;
    // Each element ends with "/>" straight after the last quote instead of " />".
    bool TightClose = false;
};

// The request text that editable lists send for their changed rows: "<request>", one
// `<row name="value" … />` per row with nothing between the elements, and "</request>". Values are escaped as
// XML attribute text, so a value with a quote or "<" cannot break the request, while ordinary values come out
// exactly as they are.
QString WriteMarkedRowRequest(const QList<TRowAttributes>& rows,
                              TRequestDeclaration declaration = TRequestDeclaration::None);
QString WriteMarkedRowRequest(const QList<TRowAttributes>& rows, const TRowRequestOptions& options);
