#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class IResultCMD;
class TdmApi;
using IResultCMDPtr = std::shared_ptr<IResultCMD>;

// The older command path: screens of the older kind send form fields and read every answer
// cell as text. Failures end the calling handler with a silent abort (core/Abort.h) after the
// box that explains them, so such handlers must let EAbort pass or catch it without a message.
namespace uCMD_ {

using TFormField = std::pair<QString, QString>;

// The form fields of one command, in the order the screen adds them. A repeated name goes out
// once, at its first position, with its last value.
class TFormFields
{
public:
    TFormFields() = default;
    TFormFields(std::initializer_list<TFormField> fields) : FItems(fields) {}

    void AddFormField(const QString& Name, const QString& Value) { FItems.append({Name, Value}); }
    // A field whose value is already the bytes it goes out as (a large document encoded once by its writer), in
    // its place among the others; Items() shows it with an empty text.
    void AddFormBytes(const QString& Name, const QByteArray& Bytes)
    {
        FBytes.append({FItems.size(), Bytes});
        FItems.append({Name, QString()});
    }
    int Count() const { return int(FItems.size()); }
    const QList<TFormField>& Items() const { return FItems; }
    // The bytes of the field at a position of Items(); null when it is a text field.
    const QByteArray* BytesAt(qsizetype position) const
    {
        for (const auto& [at, bytes] : FBytes)
            if (at == position)
                return &bytes;
        return nullptr;
    }

private:
    QList<TFormField> FItems;
    QList<std::pair<qsizetype, QByteArray>> FBytes;
};

// One named answer value.
struct TResultAnswer
{
    QString Name;
    QString Value;
};

// One answer table with every cell as text; an empty text stands for a missing value.
class TResultFields
{
public:
    QString Name;
    QList<QStringList> Data;   // rows, one text per column
    QStringList ColName;       // field names
    QStringList ColRName;      // captions
    qint32 RowCount = 0;
    qint32 ColCount = 0;

    // The first column of exactly that field name (case counts); -1 when none.
    int ColumnIndex(const QString& ColumnName) const;
    // Empty for a row outside 0..RowCount-1 or a column that does not exist.
    QString GetFieldValue(const QString& ColumnName, int Row) const;
    // The cell at a column position; empty outside the table.
    QString Cell(int Row, int Column) const;
    // GetFieldValue(ValueColumn) of the first row whose KeyColumn cell equals KeyValue
    // exactly; "-1" when no row does.
    QString FindFieldValue(const QString& KeyColumn, const QString& ValueColumn, const QString& KeyValue) const;
    // False for a row outside the rows or a column that does not exist.
    bool SetFieldValue(const QString& ColumnName, int Row, const QString& Value);
};

// The older answer object: header fields, named values, the first table and the others.
class TResultCMD
{
public:
    qint64 transact = 0;
    qint64 ext_transact = 0;
    QDateTime date;            // null when the answer has none
    qint32 status = -1;        // -1 when there is no answer
    qint32 result = -1;
    QString result_text;
    QList<TResultAnswer> Answer;
    std::unique_ptr<TResultFields> Table;   // the first table, or none
    QString All;                            // the whole answer text
    std::vector<TResultFields> advTables;   // the further tables in answer order

    // The first named value whose name equals Name ignoring Latin case; empty when none.
    QString GetAnswerValue(const QString& Name) const;
    // The first table when its name equals Name exactly, else the first further table whose
    // name equals it ignoring Latin case. None found: nullptr, or with ShowError the error box
    // ("message654" + Name) and a silent abort.
    TResultFields* GetNamedTable(const QString& Name, bool ShowError);
};

using TResultCMDPtr = std::unique_ptr<TResultCMD>;

// The older answer object of an answer of the gateway, as SendCMD hands it over.
TResultCMDPtr OlderAnswer(const IResultCMDPtr& res);

// The older command object, owned by the service object for the whole run. User-interface
// thread only.
class TCMD
{
public:
    explicit TCMD(TdmApi* api) : FApi(api) {}

    // The host of the session's server; set by the login and the registration. Screens put it
    // after "https://" when they build an address for miniCMD.
    QString ServerName;
    // Refreshes the dictionary cache's responsible persons after NewPerson/DelPerson; false
    // with the reason. Not set: nothing is refreshed.
    std::function<bool(QString& Err)> RefreshResponsPerson;
    // The local proxy miniCMD goes through when [Proxy] proxy_is is set.
    QString MiniProxyHost = QStringLiteral("127.0.0.1");
    int MiniProxyPort = 2080;

    // Sends Cmd with the fields through the service object's gateway (2 tries 100 ms apart,
    // the wait window, the session's credentials). A transport failure: the error box and a
    // silent abort. With CheckResult a result other than 0: its text in the information box
    // and a silent abort. The progress numbers are accepted for the callers and have no effect.
    // Errors the channel raises (an empty host) pass through unchanged.
    TResultCMDPtr SendCMD(const TFormFields& Fields, const QString& Cmd, bool CheckResult = true,
                          quint16 ProgressShare = 100, quint16 ProgressStart = 0, const QString& Script = QString());
    // GETs a whole https address without a session and parses it with the older parser. A
    // failed request (its box shown) or a result other than 0 (its text in the information
    // box) ends with a silent abort. A malformed answer date, or a status or result beyond 32 bits,
    // raises EConvertError.
    TResultCMDPtr miniCMD(const QString& Url);
    // One GET of Url, the server checked against ca.crt, no client certificate. HTTP 200: the
    // body as received and true; otherwise the error box with the HTTP code or the socket
    // failure, and false.
    bool GetMiniCommandFromHTTPServer(const QString& Url, QByteArray& AnswerText);
    // Asks for a name, adds the responsible person and returns its number; empty when the user
    // gave none.
    QString NewPerson();
    void DelPerson(const QString& Num);
    TResultCMDPtr EndPayProtect(const QString& TransactNum, const QString& ProtectCode);

private:
    QString Message(const QString& Name) const;
    void RefreshPersons();

    TdmApi* FApi;
};

} // namespace uCMD_
