#include "core/answers/LogRedaction.h"

#include "platform/Codepage.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include <string>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

namespace LogRedaction {

namespace {

// Exact names (ignoring case), secret in every command.
const QStringList& secretNames()
{
    static const QStringList names = {
        QStringLiteral("p_key"),        QStringLiteral("one_key"),      QStringLiteral("control_code"),
        QStringLiteral("protect_code"), QStringLiteral("secret_word"),  QStringLiteral("cvc"),
        QStringLiteral("card_pass"),    QStringLiteral("list_pincode"), QStringLiteral("skeys"),
        QStringLiteral("ident"),        QStringLiteral("disposable_keys"),
        QStringLiteral("key"),          QStringLiteral("dekey"),        QStringLiteral("pfx"),
        QStringLiteral("crt"),          QStringLiteral("num_crt"),
        // What the recipient of a money transfer shows to collect it.
        QStringLiteral("control_num_wsys"),
        // PIN data of generated cards.
        QStringLiteral("pin_offset"),
    };
    return names;
}

// Any name containing one of these (ignoring case).
const QStringList& secretFragments()
{
    static const QStringList fragments = {QStringLiteral("password"), QStringLiteral("passwd")};
    return fragments;
}

// Names secret only in one command (both compared ignoring case). Elsewhere the same name is
// ordinary data: "num" is the code of a gateway, a form or a status in most lists.
struct CommandSecret
{
    QString cmd;
    QString name;
};

const QList<CommandSecret>& commandSecrets()
{
    static const QList<CommandSecret> entries = {
        // The registration letter's number: with the control code it fetches the private key.
        {QStringLiteral("end"), QStringLiteral("num")},
        {QStringLiteral("key_generation"), QStringLiteral("num")},
        // The activated PIN's details, the code among them.
        {QStringLiteral("active_pin"), QStringLiteral("active_list")},
        // Written cheques with their activation codes, and the code that annuls or cashes a cheque.
        {QStringLiteral("create_echeck"), QStringLiteral("all_echeck")},
        {QStringLiteral("getlist_echeck"), QStringLiteral("code")},
        {QStringLiteral("close_echeck"), QStringLiteral("code")},
        {QStringLiteral("active_echeck"), QStringLiteral("code")},
        // The new card's activation code.
        {QStringLiteral("sell_ulvenor_card_and_reg"), QStringLiteral("code")},
        // File bodies in Base64: support attachments and the users' registration workbooks are personal
        // data, and a large one would swell the log by its whole size.
        {QStringLiteral("admin_getlist_support_messages"), QStringLiteral("filebody")},
        {QStringLiteral("register_users"), QStringLiteral("file")},
        {QStringLiteral("get_file_example"), QStringLiteral("file")},
    };
    return entries;
}

// Requests of these commands carry secrets under names the server chooses (a gateway protocol's
// authorization parameters), so every parameter that is not named here is masked.
struct CommandOpenNames
{
    QString cmd;
    QStringList names;
};

const QList<CommandOpenNames>& commandOpenNames()
{
    static const QStringList channel = {
        QStringLiteral("cmd"),   QStringLiteral("ext_transact"), QStringLiteral("device_fingerprint"),
        QStringLiteral("login"), QStringLiteral("lang"),         QStringLiteral("program"),
        QStringLiteral("mac_address"), QStringLiteral("semtra_protocol_version"),
    };
    static const QList<CommandOpenNames> entries = {
        {QStringLiteral("setparams_multiprocessing"),
         channel + QStringList{
             QStringLiteral("name"), QStringLiteral("how"), QStringLiteral("protocol"),
             QStringLiteral("zenk_out"), QStringLiteral("zenk_in"), QStringLiteral("zenk_profit"),
             QStringLiteral("zenk_loss"), QStringLiteral("registry_email"), QStringLiteral("active"),
             QStringLiteral("export_active"), QStringLiteral("export_comiss_excess_how_comission"),
             QStringLiteral("export_comiss_add_how_comission"), QStringLiteral("export_comiss_access"),
             QStringLiteral("export_comiss_percent"), QStringLiteral("export_comiss_percent_rule"),
             QStringLiteral("export_comiss_percent_type"), QStringLiteral("export_comiss_rounding"),
             QStringLiteral("export_comiss_plusmoney"), QStringLiteral("export_comiss_minlimit"),
             QStringLiteral("export_comiss_maxlimit"), QStringLiteral("export_compensation_access"),
             QStringLiteral("export_compensation_percent"), QStringLiteral("export_compensation_percent_rule"),
             QStringLiteral("export_compensation_percent_type"), QStringLiteral("export_compensation_rounding"),
             QStringLiteral("export_compensation_plusmoney"), QStringLiteral("export_compensation_minlimit"),
             QStringLiteral("export_compensation_maxlimit"),
         }},
        // The custom fields of a PIN (the code, its password) go under their field numbers.
        {QStringLiteral("add_pincode"),
         channel + QStringList{
             QStringLiteral("emitent"), QStringLiteral("service"), QStringLiteral("nominal"), QStringLiteral("active"),
             QStringLiteral("zenk"), QStringLiteral("shop"), QStringLiteral("num_shop_pin"), QStringLiteral("price"),
             QStringLiteral("price_dealer"),
         }},
    };
    return entries;
}

// Answer cells secret only in one table of one command's answer (all compared ignoring case).
struct CommandTableSecret
{
    QString cmd;
    QString table;
    QString column;
};

const QList<CommandTableSecret>& commandTableSecrets()
{
    static const QList<CommandTableSecret> entries = {
        // A gateway protocol's authorization values: passwords, keys and certificates in Base64.
        {QStringLiteral("getparams_multiprocessing"), QStringLiteral("fhf"), QStringLiteral("value")},
    };
    return entries;
}

bool sameText(QStringView a, QLatin1String b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A file body is told by what it looks like, not by its name, so a column the list does not know is caught too:
// a run of Base64 longer than any code, number or hash of the protocol (a registry's 44-character signature is
// caught, a 32-digit hex hash is not), or any value longer than a message.
constexpr size_t kBase64Run = 40;
constexpr size_t kLongValue = 4096;

template <typename Ch>
bool isBase64Char(Ch c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
           || c == '=';
}

template <typename Ch>
bool bulkText(std::basic_string_view<Ch> text)
{
    if (text.size() > kLongValue)
        return true;
    size_t run = 0;
    for (const Ch c : text) {
        // Line breaks inside Base64 (76-character lines) do not end it.
        if (c == '\r' || c == '\n')
            continue;
        run = isBase64Char(c) ? run + 1 : 0;
        if (run >= kBase64Run)
            return true;
    }
    return false;
}

// The type names under which the server sends file contents: a column's "type" attribute, an element's own, or
// the "type_field" cell of a row of registration fields.
bool fileTypeName(QStringView type)
{
    const QStringView t = type.trimmed();
    return sameText(t, QLatin1String("file")) || sameText(t, QLatin1String("stream"))
           || sameText(t, QLatin1String("image"));
}

// ---- card numbers ---------------------------------------------------------------------------

constexpr size_t kCardShortest = 13;
constexpr size_t kCardLongest = 19;
constexpr size_t kCardFirstShown = 6;
constexpr size_t kCardLastShown = 4;

template <typename Ch>
bool isDigit(Ch c)
{
    return c >= '0' && c <= '9';
}

template <typename Ch>
bool passesLuhn(const Ch* digits, size_t n)
{
    int sum = 0;
    bool twice = false;
    for (size_t k = n; k-- > 0;) {
        int v = int(digits[k] - '0');
        if (twice) {
            v *= 2;
            if (v > 9)
                v -= 9;
        }
        sum += v;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// How the digits of a text are read: free text masks the runs that look like a card (Luhn), a card field every
// run of a card's length whatever its digits, an identifier none.
enum class Digits { Shape, Card, Identifier };

// Hands [data, data + n) to `out` with every card number in it masked.
template <typename Ch, typename Out>
void appendMaskingCards(Out& out, const Ch* data, size_t n, Digits digits = Digits::Shape)
{
    if (digits == Digits::Identifier) {
        if (n > 0)
            out.append(data, n);
        return;
    }
    static const std::basic_string<Ch> stars(kCardLongest, Ch('*'));
    size_t plain = 0;
    size_t k = 0;
    while (k < n) {
        if (!isDigit(data[k])) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < n && isDigit(data[end]))
            ++end;
        const size_t length = end - k;
        if (length >= kCardShortest && length <= kCardLongest
            && (digits == Digits::Card || passesLuhn(data + k, length))) {
            if (k > plain)
                out.append(data + plain, k - plain);
            out.append(data + k, kCardFirstShown);
            out.append(stars.data(), length - kCardFirstShown - kCardLastShown);
            out.append(data + end - kCardLastShown, kCardLastShown);
            plain = end;
        }
        k = end;
    }
    if (n > plain)
        out.append(data + plain, n - plain);
}

// ---- file parameters of requests ------------------------------------------------------------

struct FileParam
{
    QString cmd;
    QString name;
};

// The parameters that carry a file or a document body whatever the server's file types say.
const QList<FileParam>& knownFileParams()
{
    static const QList<FileParam> entries = {
        // The free report's form, the credit contract's template, the registry and its signature.
        {QStringLiteral("free_report"), QStringLiteral("file")},
        {QStringLiteral("setparams_borrow_type"), QStringLiteral("template")},
        {QStringLiteral("add_registry"), QStringLiteral("registry")},
        {QStringLiteral("add_registry"), QStringLiteral("sign")},
    };
    return entries;
}

QMutex& declaredFileParamsLock()
{
    static QMutex lock;
    return lock;
}

QList<FileParam>& declaredFileParams()
{
    static QList<FileParam> entries;
    return entries;
}

// ---- fields by what their digits are ----------------------------------------------------------

// The fields that carry card numbers in every command, whatever their digits (test and stock cards fail the
// Luhn check): the payments' and the stock's card number and its filter, the users' cards and card-account
// pairs, the stock's card lists, the payout's card and the cards of an incassation order ("card1", "card2", …).
const QStringList& cardNames()
{
    static const QStringList names = {
        QStringLiteral("card_number"), QStringLiteral("card_numbers"), QStringLiteral("card_num"),
        QStringLiteral("cards"),       QStringLiteral("card_zenk"),    QStringLiteral("mcard_num"),
        QStringLiteral("card"),        QStringLiteral("to_number"),
        // The stock's range of card numbers to generate: whole numbers where the template is all digits.
        QStringLiteral("number_start"), QStringLiteral("number_end"),
    };
    return names;
}

// Names that carry a card only in one command's request or answer: elsewhere "num" is the code of a gateway, a form
// or a card type.
const QList<CommandSecret>& commandCards()
{
    static const QList<CommandSecret> entries = {
        {QStringLiteral("getlist_mcard"), QStringLiteral("num")},
    };
    return entries;
}

bool numberedCard(QStringView name)
{
    if (name.size() <= 4 || !name.startsWith(QLatin1String("card"), Qt::CaseInsensitive))
        return false;
    for (const QChar c : name.mid(4))
        if (!c.isDigit())
            return false;
    return true;
}

// The parts of a name that make it an identifier, an account, a date or a sum: numbers that are no card even when
// their digits pass the Luhn check ("uid", "ext_transact", "id_corr", "date_in", "transact_num"). A bare "num" or
// "number" says nothing of what it counts, so its digits are read by their shape.
const QStringList& identifierParts()
{
    static const QStringList parts = {
        QStringLiteral("id"),    QStringLiteral("uid"),    QStringLiteral("uin"),     QStringLiteral("transact"),
        QStringLiteral("date"),  QStringLiteral("time"),   QStringLiteral("sum"),     QStringLiteral("summ"),
        QStringLiteral("itogo"), QStringLiteral("amount"), QStringLiteral("zenk"),    QStringLiteral("account"),
        QStringLiteral("inn"),   QStringLiteral("ogrn"),   QStringLiteral("bik"),     QStringLiteral("kpp"),
        QStringLiteral("mobilenumber"), QStringLiteral("phone"),
    };
    return parts;
}

// ---- documents the program writes as parameters ----------------------------------------------

// A free transaction's postings: "debit:credit:amount:purpose:1" joined by ";", the purpose Base64 of its 1251
// text. The log shows each posting with its purpose as text, so the accounts and the amounts read back.
QString postingsDocument(const QString& value)
{
    QStringList postings;
    for (const QString& posting : value.split(u';')) {
        QStringList parts = posting.split(u':');
        if (parts.size() >= 4) {
            const QByteArray purpose = QByteArray::fromBase64(parts[3].toLatin1());
            parts[3] = u'"' + MaskCardNumbers(Cp1251::toUnicode(purpose)) + u'"';
        }
        for (qsizetype k = 0; k < parts.size(); ++k)
            if (k != 3)
                parts[k] = MaskCardNumbers(parts[k]);
        postings << parts.join(u':');
    }
    return postings.join(u';');
}

struct DocumentParam
{
    QString cmd;
    QString name;
    QString (*shown)(const QString& value);
};

const QList<DocumentParam>& documentParams()
{
    static const QList<DocumentParam> entries = {
        {QStringLiteral("create_free_transact"), QStringLiteral("postings"), &postingsDocument},
    };
    return entries;
}

// A document in XML that the program writes as a parameter: shown as an answer is, its secrets masked.
bool xmlDocument(const QString& value)
{
    const QStringView text = QStringView(value).trimmed();
    return text.size() > 2 && text.front() == u'<' && text.back() == u'>';
}

// ---- file bodies of answers -----------------------------------------------------------------

// The elements of an answer that carry a file body in Base64, however short, when no type says so.
const QList<FileParam>& answerFileElements()
{
    static const QList<FileParam> entries = {
        {QStringLiteral("get_registry"), QStringLiteral("registry")},
        {QStringLiteral("get_registry"), QStringLiteral("sign")},
        {QStringLiteral("document_print"), QStringLiteral("file_body")},
        {QStringLiteral("get_zenk_notice"), QStringLiteral("body")},
        {QStringLiteral("get_transact_notice"), QStringLiteral("body")},
        {QStringLiteral("free_report"), QStringLiteral("file")},
        {QStringLiteral("get_file_example"), QStringLiteral("file")},
        {QStringLiteral("admin_getlist_support_messages"), QStringLiteral("filebody")},
    };
    return entries;
}

// ---- the one-pass scanner ------------------------------------------------------------------

template <typename Ch>
bool isNameChar(Ch c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == '.' || c == ':' || static_cast<std::make_unsigned_t<Ch>>(c) > 0x7f;
}

template <typename Ch>
bool isBlank(Ch c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename Ch>
Ch lower(Ch c)
{
    return (c >= 'A' && c <= 'Z') ? Ch(c - 'A' + 'a') : c;
}

template <typename Ch>
bool equalsAscii(std::basic_string_view<Ch> s, std::string_view ascii)
{
    if (s.size() != ascii.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (lower(s[i]) != Ch(ascii[i]))
            return false;
    return true;
}

template <typename Ch>
QString toQString(std::basic_string_view<Ch> s)
{
    if constexpr (sizeof(Ch) == 1)
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    else
        return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

// Collects the redacted text in one string.
template <typename Ch, typename Out>
struct WholeText
{
    Out text;
    void append(const Ch* data, size_t n)
    {
        if constexpr (sizeof(Ch) == 2)
            text.append(reinterpret_cast<const QChar*>(data), qsizetype(n));
        else
            text.append(data, qsizetype(n));
    }
};

// Hands the redacted bytes on in pieces of a bounded size.
struct Pieces
{
    qsizetype limit;
    const std::function<void(QByteArrayView)>& piece;
    QByteArray buffer;

    void append(const char* data, size_t n)
    {
        while (n > 0) {
            const size_t take = std::min(n, size_t(limit - buffer.size()));
            buffer.append(data, qsizetype(take));
            data += take;
            n -= take;
            if (buffer.size() >= limit)
                flush();
        }
    }
    void flush()
    {
        if (buffer.isEmpty())
            return;
        piece(buffer);
        buffer.resize(0);
    }
};

template <typename Ch>
class Redactor
{
    using View = std::basic_string_view<Ch>;

public:
    Redactor(View text, const QString& cmd) : s(text), FCmd(cmd)
    {
        for (const FileParam& e : answerFileElements())
            if (FCmd.trimmed().compare(e.cmd, Qt::CaseInsensitive) == 0)
                FFileElements.append(e.name);
    }

    // Hands the text with its secrets masked and its file bodies counted to `out` (anything with
    // append(const Ch*, size_t)), in order.
    template <typename Out>
    void run(Out& out)
    {
        size_t pos = 0;   // start of the part not yet copied
        size_t text = 0;  // start of the text that runs up to the next markup
        size_t i = 0;
        RowKind row = RowKind::Plain;
        // Every text between two pieces of markup is looked at, so a body goes as its size under any name, in a
        // malformed answer too.
        const auto endText = [&](size_t at) {
            if (at <= text)
                return;
            if (bulkText(s.substr(text, at - text))) {
                append(out, pos, text);
                appendByteCount(out, at - text);
                pos = at;
            } else if (FDigits != Digits::Shape) {
                append(out, pos, text);
                append(out, text, at, FDigits);
                pos = at;
            }
        };
        while (i < s.size()) {
            const size_t lt = s.find(Ch('<'), i);
            if (lt == View::npos)
                break;
            if (lt + 1 >= s.size())
                break;
            const Ch next = s[lt + 1];
            if (next == '!' || next == '?') {
                endText(lt);
                i = skipMarkup(lt);
                if (startsAt(lt, "<![CDATA[")) {
                    const size_t from = lt + 9;
                    const size_t to = i >= from + 3 && startsAt(i - 3, "]]>") ? i - 3 : i;
                    if (bulkText(s.substr(from, to - from))) {
                        append(out, pos, lt);
                        appendByteCount(out, to - from);
                        pos = i;
                    }
                }
                text = i;
                continue;
            }
            if (next == '/') {
                endText(lt);
                FDigits = Digits::Shape;
                const View name = nameAt(lt + 2);
                if (equalsAscii(name, "colvalues")) {
                    row = RowKind::Plain;
                    FInRow = false;
                } else if (equalsAscii(name, "table")) {
                    FTableSecrets.clear();
                    FFileColumns.clear();
                } else if (equalsAscii(name, "colnames")) {
                    FInColnames = false;
                }
                const size_t gt = tagEnd(lt + 2 + name.size());
                i = gt == View::npos ? lt + 2 + name.size() : gt + 1;
                text = i;
                continue;
            }
            const View name = nameAt(lt + 1);
            if (name.empty()) {
                i = lt + 1;
                continue;
            }
            const size_t gt = tagEnd(lt + 1 + name.size());
            if (gt == View::npos) {
                i = lt + 1;
                continue;
            }
            endText(lt);
            FDigits = Digits::Shape;
            i = gt + 1;
            text = i;
            if (s[gt - 1] == '/')
                continue;
            const View attributes = s.substr(lt + 1 + name.size(), gt - lt - 1 - name.size());
            if (equalsAscii(name, "table")) {
                enterTable(attributes);
                continue;
            }
            if (equalsAscii(name, "colnames")) {
                FInColnames = true;
                continue;
            }
            if (equalsAscii(name, "colvalues")) {
                FInRow = true;
                row = rowKind(i);
                continue;
            }
            const bool rowValue = equalsAscii(name, "value") || equalsAscii(name, "value_text");
            const bool secret = isSecret(name) || (row == RowKind::Secret && rowValue) || tableSecret(name);
            bool file = false;
            if (!secret) {
                const bool typedFile = fileTypeName(attribute(attributes, "type"));
                if (FInColnames && typedFile)
                    FFileColumns.append(toQString(name));
                file = (row == RowKind::File && rowValue) || fileColumn(name) || (!FInColnames && typedFile)
                       || (!FInColnames && fileElement(name));
            }
            if (!secret && !file) {
                if (!FInColnames) {
                    if (rowValue && row == RowKind::Card)
                        FDigits = Digits::Card;
                    else if (rowValue && row == RowKind::Identifier)
                        FDigits = Digits::Identifier;
                    else
                        FDigits = digitsOf(name);
                }
                continue;
            }
            const size_t close = closingTag(name, i);
            append(out, pos, i);
            if (secret)
                appendMask(out);
            else
                appendByteCount(out, close - i);
            pos = close;
            i = close;
            text = close;
        }
        endText(s.size());
        append(out, pos, s.size());
    }

private:
    View nameAt(size_t from) const
    {
        size_t end = from;
        while (end < s.size() && isNameChar(s[end]))
            ++end;
        return s.substr(from, end - from);
    }

    // The '>' that ends a tag, quoted attribute values skipped; none before the next '<' (which
    // no attribute value holds) means this was no tag, so a scan never runs past it.
    size_t tagEnd(size_t from) const
    {
        Ch quote = 0;
        for (size_t k = from; k < s.size(); ++k) {
            const Ch c = s[k];
            if (c == '<')
                return View::npos;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return k;
            }
        }
        return View::npos;
    }

    // Past a comment, CDATA section, declaration or processing instruction starting at lt.
    size_t skipMarkup(size_t lt) const
    {
        auto past = [&](std::string_view terminator) {
            for (size_t k = lt + 2; k + terminator.size() <= s.size(); ++k)
                if (startsAt(k, terminator))
                    return k + terminator.size();
            return s.size();
        };
        if (startsAt(lt, "<!--"))
            return past("-->");
        if (startsAt(lt, "<![CDATA["))
            return past("]]>");
        if (s[lt + 1] == '?')
            return past("?>");
        return past(">");
    }

    // Whether the text at k reads `ascii` exactly.
    bool startsAt(size_t k, std::string_view ascii) const
    {
        if (k + ascii.size() > s.size())
            return false;
        for (size_t t = 0; t < ascii.size(); ++t)
            if (s[k + t] != Ch(ascii[t]))
                return false;
        return true;
    }

    // Where the closing tag of `name` begins (letter case ignored), or the end of the text.
    size_t closingTag(View name, size_t from) const
    {
        size_t k = from;
        while ((k = s.find(Ch('<'), k)) != View::npos) {
            if (k + 1 < s.size() && s[k + 1] == '/') {
                const View candidate = nameAt(k + 2);
                if (candidate.size() == name.size() && sameName(candidate, name)) {
                    size_t e = k + 2 + candidate.size();
                    while (e < s.size() && isBlank(s[e]))
                        ++e;
                    if (e < s.size() && s[e] == '>')
                        return k;
                }
            }
            ++k;
        }
        return s.size();
    }

    static bool sameName(View a, View b)
    {
        for (size_t k = 0; k < a.size(); ++k)
            if (lower(a[k]) != lower(b[k]))
                return false;
        return true;
    }

    enum class RowKind { Plain, Secret, File, Card, Identifier };

    // Whether the values of the row starting at `from` are secret (its "alias" or "param" cell names a secret) or
    // a file (its "type_field" cell says so).
    RowKind rowKind(size_t from)
    {
        RowKind kind = RowKind::Plain;
        size_t k = from;
        while ((k = s.find(Ch('<'), k)) != View::npos) {
            if (k + 1 >= s.size())
                break;
            if (s[k + 1] == '/') {
                if (equalsAscii(nameAt(k + 2), "colvalues"))
                    break;
                ++k;
                continue;
            }
            const View name = nameAt(k + 1);
            if (equalsAscii(name, "colvalues"))
                break; // the row was never closed
            const bool names = equalsAscii(name, "alias") || equalsAscii(name, "param") || equalsAscii(name, "key");
            if (names || equalsAscii(name, "type_field")) {
                const size_t gt = tagEnd(k + 1 + name.size());
                if (gt == View::npos)
                    break;
                if (s[gt - 1] != '/') {
                    size_t end = s.find(Ch('<'), gt + 1);
                    if (end == View::npos)
                        end = s.size();
                    View value = s.substr(gt + 1, end - gt - 1);
                    while (!value.empty() && isBlank(value.front()))
                        value.remove_prefix(1);
                    while (!value.empty() && isBlank(value.back()))
                        value.remove_suffix(1);
                    if (names && !value.empty() && isSecret(value))
                        return RowKind::Secret;
                    if (names && !value.empty() && kind == RowKind::Plain) {
                        const Digits digits = digitsOf(value);
                        if (digits == Digits::Card)
                            kind = RowKind::Card;
                        else if (digits == Digits::Identifier)
                            kind = RowKind::Identifier;
                    }
                    if (!names && fileTypeName(toQString(value)))
                        kind = RowKind::File;
                }
            }
            ++k;
        }
        return kind;
    }

    // The value of the attribute `name` in a tag's attribute text, empty when it has none.
    static QString attribute(View attributes, std::string_view name)
    {
        if (attributes.size() <= name.size())
            return {};
        const QString text = toQString(attributes);
        if (!text.contains(QLatin1String(name.data(), qsizetype(name.size())), Qt::CaseInsensitive))
            return {};
        static const QRegularExpression typeAttr(QStringLiteral("(?:^|\\s)type\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                                 QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression nameAttr(QStringLiteral("(?:^|\\s)name\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression& pattern = name == "type" ? typeAttr : nameAttr;
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            return {};
        return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
    }

    // The columns of the table being read that this command keeps secret, from the table's "name".
    void enterTable(View attributes)
    {
        FTableSecrets.clear();
        FFileColumns.clear();
        if (FCmd.isEmpty())
            return;
        const QString table = attribute(attributes, "name");
        if (table.isEmpty())
            return;
        for (const CommandTableSecret& e : commandTableSecrets())
            if (FCmd.trimmed().compare(e.cmd, Qt::CaseInsensitive) == 0
                && table.trimmed().compare(e.table, Qt::CaseInsensitive) == 0)
                FTableSecrets.append(e.column);
    }

    // A cell of the row being read whose column is one of `columns` (letter case ignored).
    bool rowCellOf(const QStringList& columns, View name) const
    {
        if (!FInRow || columns.isEmpty())
            return false;
        return columns.contains(toQString(name), Qt::CaseInsensitive);
    }
    // A cell of a column that the table's heads type as a file.
    bool fileColumn(View name) const { return rowCellOf(FFileColumns, name); }
    bool tableSecret(View name) const { return rowCellOf(FTableSecrets, name); }

    // How the digits of the element `name` read; asked once per distinct name.
    Digits digitsOf(View name)
    {
        for (const auto& [known, digits] : FDigitsCache)
            if (View(known) == name)
                return digits;
        const QString n = toQString(name);
        const Digits digits = IsCardField(n, FCmd)         ? Digits::Card
                              : IsIdentifierField(n, FCmd) ? Digits::Identifier
                                                           : Digits::Shape;
        if (FDigitsCache.size() < 256)
            FDigitsCache.emplace_back(std::basic_string<Ch>(name), digits);
        return digits;
    }

    bool fileElement(View name) const
    {
        return !FFileElements.isEmpty() && FFileElements.contains(toQString(name), Qt::CaseInsensitive);
    }

    // The list is asked once per distinct name: an answer repeats a handful of names.
    bool isSecret(View name)
    {
        for (const auto& [known, secret] : FCache)
            if (View(known) == name)
                return secret;
        const bool secret = IsSecretName(toQString(name), FCmd);
        if (FCache.size() < 256)
            FCache.emplace_back(std::basic_string<Ch>(name), secret);
        return secret;
    }

    // Every copied part of the text is looked at for card numbers, so a number in any element, attribute or
    // unnamed cell is caught.
    template <typename Out>
    void append(Out& out, size_t from, size_t to, Digits digits = Digits::Shape) const
    {
        if (to > from)
            appendMaskingCards(out, s.data() + from, to - from, digits);
    }

    template <typename Out>
    static void appendMask(Out& out)
    {
        static const std::basic_string<Ch> mask = [] {
            std::basic_string<Ch> m;
            for (const QChar c : Mask())
                m += Ch(c.unicode());
            return m;
        }();
        out.append(mask.data(), mask.size());
    }

    template <typename Out>
    static void appendByteCount(Out& out, size_t size)
    {
        std::basic_string<Ch> text;
        for (const QChar c : ByteCount(qsizetype(size)))
            text += Ch(c.unicode());
        out.append(text.data(), text.size());
    }

    View s;
    const QString& FCmd;
    QStringList FTableSecrets;
    QStringList FFileColumns;
    QStringList FFileElements;   // the elements this command's answer carries files in
    bool FInRow = false;
    bool FInColnames = false;
    std::vector<std::pair<std::basic_string<Ch>, bool>> FCache;
    std::vector<std::pair<std::basic_string<Ch>, Digits>> FDigitsCache;
    // How the digits of the text being read are masked: those of the element just opened.
    Digits FDigits = Digits::Shape;
};

} // namespace

QString ByteCount(qsizetype size)
{
    return u'<' + QString::number(size) + QStringLiteral(" bytes>");
}

bool IsBulkValue(QStringView text)
{
    return bulkText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

bool IsSecretName(const QString& name, const QString& cmd)
{
    const QString n = name.trimmed();
    for (const QString& s : secretNames())
        if (n.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    for (const QString& f : secretFragments())
        if (n.contains(f, Qt::CaseInsensitive))
            return true;
    if (!cmd.isEmpty()) {
        const QString c = cmd.trimmed();
        for (const CommandSecret& e : commandSecrets())
            if (c.compare(e.cmd, Qt::CaseInsensitive) == 0 && n.compare(e.name, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

bool IsCardField(const QString& name, const QString& cmd)
{
    const QString n = name.trimmed();
    if (cardNames().contains(n, Qt::CaseInsensitive) || numberedCard(n))
        return true;
    const QString c = cmd.trimmed();
    for (const CommandSecret& e : commandCards())
        if (c.compare(e.cmd, Qt::CaseInsensitive) == 0 && n.compare(e.name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsIdentifierField(const QString& name, const QString& cmd)
{
    if (IsCardField(name, cmd))
        return false;
    const QString n = name.trimmed().toLower();
    for (const QStringView part : QStringView(n).tokenize(QLatin1Char('_')))
        if (identifierParts().contains(part.toString()))
            return true;
    return false;
}

QString MaskCardField(const QString& value)
{
    WholeText<char16_t, QString> out;
    out.text.reserve(value.size());
    appendMaskingCards(out, reinterpret_cast<const char16_t*>(value.utf16()), size_t(value.size()), Digits::Card);
    return out.text;
}

bool IsFileElement(const QString& name, const QString& cmd)
{
    const QString n = name.trimmed();
    const QString c = cmd.trimmed();
    return std::any_of(answerFileElements().begin(), answerFileElements().end(), [&](const FileParam& e) {
        return c.compare(e.cmd, Qt::CaseInsensitive) == 0 && n.compare(e.name, Qt::CaseInsensitive) == 0;
    });
}

QString MaskCardNumbers(const QString& text)
{
    WholeText<char16_t, QString> out;
    out.text.reserve(text.size());
    appendMaskingCards(out, reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    return out.text;
}

bool IsFileParam(const QString& name, const QString& cmd)
{
    const QString n = name.trimmed();
    const QString c = cmd.trimmed();
    const auto matches = [&](const FileParam& e) {
        return c.compare(e.cmd, Qt::CaseInsensitive) == 0 && n.compare(e.name, Qt::CaseInsensitive) == 0;
    };
    if (std::any_of(knownFileParams().begin(), knownFileParams().end(), matches))
        return true;
    QMutexLocker lock(&declaredFileParamsLock());
    return std::any_of(declaredFileParams().begin(), declaredFileParams().end(), matches);
}

void DeclareFileParams(const QList<QPair<QString, QString>>& pairs)
{
    QList<FileParam> entries;
    for (const auto& [cmd, name] : pairs)
        if (!cmd.trimmed().isEmpty() && !name.trimmed().isEmpty())
            entries.append({cmd.trimmed(), name.trimmed()});
    QMutexLocker lock(&declaredFileParamsLock());
    declaredFileParams() = std::move(entries);
}

bool IsSecretParam(const QString& name, const QString& cmd)
{
    if (IsSecretName(name, cmd))
        return true;
    const QString c = cmd.trimmed();
    for (const CommandOpenNames& e : commandOpenNames())
        if (c.compare(e.cmd, Qt::CaseInsensitive) == 0)
            return !e.names.contains(name.trimmed(), Qt::CaseInsensitive);
    return false;
}

QString RedactedParams(const IHybridArrayPtr& params, const QString& cmd)
{
    if (!params)
        return {};
    IHybridArrayPtr copy = CreateHybridArray(params);
    const TArrayOfNames names = copy->GetNames();
    const auto namesCell = [](const QString& name) {
        return sameText(name, QLatin1String("alias")) || sameText(name, QLatin1String("param"))
               || sameText(name, QLatin1String("key"));
    };
    // A set that names its value's field ("alias", "param", "key") has its "value" read as that field.
    QString valueField;
    for (const QString& name : names)
        if (namesCell(name))
            valueField = copy->GetItems(name).toString();
    const bool maskValues = !valueField.isEmpty() && IsSecretName(valueField, cmd);
    const auto isValue = [](const QString& name) {
        return sameText(name, QLatin1String("value")) || sameText(name, QLatin1String("value_text"));
    };
    for (const QString& name : names) {
        const QVariant value = copy->GetItems(name);
        if (IsSecretParam(name, cmd) || (maskValues && isValue(name))) {
            copy->SetItems(name, Mask());
            continue;
        }
        if (value.typeId() == QMetaType::QByteArray) {
            copy->SetItems(name, ByteCount(value.toByteArray().size()));
            continue;
        }
        const QString text = value.toString();
        if (IsFileParam(name, cmd)) {
            copy->SetItems(name, ByteCount(text.size()));
            continue;
        }
        const auto document = std::find_if(documentParams().begin(), documentParams().end(), [&](const DocumentParam& e) {
            return cmd.trimmed().compare(e.cmd, Qt::CaseInsensitive) == 0 && name.trimmed().compare(e.name, Qt::CaseInsensitive) == 0;
        });
        QString shown;
        if (document != documentParams().end())
            shown = document->shown(text);
        else if (xmlDocument(text) && text.size() <= qsizetype(kLongValue))
            shown = RedactAnswer(text, cmd);
        else if (IsBulkValue(text))
            shown = ByteCount(text.size());
        else {
            const QString field = isValue(name) && !valueField.isEmpty() ? valueField : name;
            if (IsCardField(field, cmd))
                shown = MaskCardField(text);
            else if (IsIdentifierField(field, cmd))
                shown = text;
            else
                shown = MaskCardNumbers(text);
        }
        if (shown != text)
            copy->SetItems(name, shown);
    }
    return HybridArrayToString(copy, QLatin1Char('='), QLatin1Char('&'));
}

QString RedactAnswer(const QString& text, const QString& cmd)
{
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    WholeText<char16_t, QString> out;
    out.text.reserve(text.size());
    Redactor<char16_t>(view, cmd).run(out);
    return out.text;
}

QByteArray RedactAnswerBytes(const QByteArray& text, const QString& cmd)
{
    WholeText<char, QByteArray> out;
    out.text.reserve(text.size());
    Redactor<char>(std::string_view(text.constData(), size_t(text.size())), cmd).run(out);
    return out.text;
}

void RedactAnswerPieces(QByteArrayView text, const QString& cmd, qsizetype pieceBytes,
                        const std::function<void(QByteArrayView)>& piece)
{
    Pieces out{std::max<qsizetype>(1, pieceBytes), piece, {}};
    out.buffer.reserve(out.limit);
    Redactor<char>(std::string_view(text.data(), size_t(text.size())), cmd).run(out);
    out.flush();
}

} // namespace LogRedaction
