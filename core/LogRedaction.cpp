/*
 * Masks secret values in text meant for a log. One name test serves both uses: request parameters
 * are masked entry by entry in a copy, while answers are scanned as plain text for opening tags,
 * without an XML parser. A name added to the lists therefore takes effect in both.
 */
#include "core/LogRedaction.h"

#include <QRegularExpression>

namespace LogRedaction {

namespace {

// Exact names (ignoring case).
const QStringList& secretNames()
{
    static const QStringList names = {
        QStringLiteral("p_key"),        QStringLiteral("one_key"),      QStringLiteral("control_code"),
        QStringLiteral("protect_code"), QStringLiteral("secret_word"),  QStringLiteral("cvc"),
        QStringLiteral("card_pass"),    QStringLiteral("list_pincode"), QStringLiteral("skeys"),
        QStringLiteral("ident"),        QStringLiteral("disposable_keys"),
        QStringLiteral("key"),          QStringLiteral("dekey"),        QStringLiteral("pfx"),
        QStringLiteral("crt"),          QStringLiteral("num"),          QStringLiteral("num_crt"),
    };
    return names;
}

// Any name containing one of these (ignoring case).
const QStringList& secretFragments()
{
    static const QStringList fragments = {QStringLiteral("password"), QStringLiteral("passwd")};
    return fragments;
}

} // namespace

// Blanks around the name are ignored. A listed name must match as a whole, so "num" is secret and
// "number" is not, while a fragment counts anywhere, as in "old_password_2".
bool IsSecretName(const QString& name)
{
    const QString n = name.trimmed();
    for (const QString& s : secretNames())
        if (n.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    for (const QString& f : secretFragments())
        if (n.contains(f, Qt::CaseInsensitive))
            return true;
    return false;
}

QString RedactedParams(const IHybridArrayPtr& params)
{
    if (!params)
        return {};
    // The masks go into a new set, because writing them to params would change the request itself.
    IHybridArrayPtr copy = CreateHybridArray(params);
    for (const QString& name : copy->GetNames())
        if (IsSecretName(name))
            copy->SetItems(name, Mask());
    return HybridArrayToString(copy, QLatin1Char('='), QLatin1Char('&'));
}

QString RedactAnswer(const QString& text)
{
    static const QRegularExpression openTag(QStringLiteral(R"(<([A-Za-z_][\w.\-]*)(\s[^<>]*)?>)"));
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    auto it = openTag.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < pos)
            continue; // inside a part already masked
        const QString name = m.captured(1);
        // A self-closing element has no contents to mask, so it stays in the text that is copied
        // later.
        if (!IsSecretName(name) || m.captured(0).endsWith(QLatin1String("/>")))
            continue;
        const qsizetype contentStart = m.capturedEnd();
        const QRegularExpression closeTag(QStringLiteral("</") + QRegularExpression::escape(name)
                                              + QStringLiteral(R"(\s*>)"),
                                          QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch close = closeTag.match(text, contentStart);
        const qsizetype contentEnd = close.hasMatch() ? close.capturedStart() : text.size();
        out += QStringView(text).mid(pos, contentStart - pos);
        out += Mask();
        // Stops at the closing tag, not after it, so the tag is copied with the next piece. For
        // "<cvc>123</cvc>" the output gets "<cvc>" and the mask, pos becomes 8, and the final
        // append adds "</cvc>".
        pos = contentEnd;
    }
    out += QStringView(text).mid(pos);
    return out;
}

} // namespace LogRedaction
