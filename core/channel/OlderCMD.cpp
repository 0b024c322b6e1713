/*
 * Sends commands and hands their answers back as TResultCMD, where table cells are plain strings.
 * SendCMD goes through FApi and has OlderAnswer copy the interface-based result, while miniCMD
 * fetches a URL with a plain GET and parses the text itself. Both show a failure to the user and
 * then call Abort, so a caller that gets an answer back need not test it for null. The person and
 * payment methods are thin wrappers over SendCMD.
 */
#include "core/channel/OlderCMD.h"

#include "core/Abort.h"
#include "core/answers/HybridArray.h"
#include "core/channel/CMD.h"
#include "core/channel/GatewaySend.h"
#include "core/channel/HttpTransport.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QWidget>

namespace uCMD_ {

namespace {

// Copies a table into strings. Names, captions and the cells of each row are appended in the same
// column order, so an index found in ColName also addresses a cell in Data.
std::unique_ptr<TResultFields> FieldsOf(const IDataSetPtr& table)
{
    auto fields = std::make_unique<TResultFields>();
    fields->Name = table->GetName();
    const IColumnHeadCollectionPtr header = table->GetHeader();
    const int cols = table->GetColCount();
    for (int c = 0; c < cols; ++c) {
        const IColumnHeadItemPtr column = header->GetItemByIndex(c);
        fields->ColName.append(column->GetName());
        fields->ColRName.append(column->GetCaption());
    }
    const int rows = table->GetRowCount();
    fields->Data.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        line.reserve(cols);
        for (int c = 0; c < cols; ++c)
            line.append(VarToStr(table->GetItem(r, c)));
        fields->Data.append(line);
    }
    fields->RowCount = rows;
    fields->ColCount = cols;
    return fields;
}

} // namespace

// A null result gives an object with its default values, not a null pointer, so callers can read
// the fields at once.
TResultCMDPtr OlderAnswer(const IResultCMDPtr& res)
{
    auto older = std::make_unique<TResultCMD>();
    if (!res)
        return older;
    older->transact = res->GetTransact();
    older->ext_transact = res->GetExt_transact();
    older->date = res->GetDateLabel();
    older->status = res->GetStatus();
    older->result = res->GetResult();
    older->result_text = res->GetResult_text();
    if (const IResultAnswerCollectionPtr answer = res->GetAnswer()) {
        for (int i = 0; i < answer->Count(); ++i) {
            const IResultAnswerItemPtr item = answer->GetItems(i);
            older->Answer.append({item->GetName(), item->GetValue()});
        }
    }
    if (const IDataSetCollectionPtr tables = res->GetTables()) {
        for (int i = 0; i < tables->GetCount(); ++i) {
            std::unique_ptr<TResultFields> fields = FieldsOf(tables->GetItemByIndex(i));
            // The first table goes to Table and later ones to advTables in their order: of three
            // tables, index 0 is Table and 1 and 2 become advTables[0] and advTables[1].
            if (!older->Table)
                older->Table = std::move(fields);
            else
                older->advTables.push_back(std::move(*fields));
        }
    }
    older->All = res->GetAll();
    return older;
}

namespace {

QWidget* DialogOwner()
{
    // QApplication::activeWindow needs a widgets application; under a plain QCoreApplication the
    // dialog gets no owner.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

// Hides the shared wait window on every way out.
struct WaitWindowGuard
{
    // May be null when there is no wait window; the destructor then does nothing.
    TfmWaitMini* window;
    ~WaitWindowGuard()
    {
        if (window)
            window->FormWaitMiniHide();
    }
};

} // namespace

// ---- TResultFields ---------------------------------------------------------------------------

int TResultFields::ColumnIndex(const QString& ColumnName) const
{
    return int(ColName.indexOf(ColumnName));
}

QString TResultFields::Cell(int Row, int Column) const
{
    // RowCount and Data are separate fields that can disagree, so the row is checked against both.
    // A row shorter than the header is covered by value(), which gives an empty string past the
    // end.
    if (Row < 0 || Row >= RowCount || Row >= Data.size() || Column < 0)
        return {};
    return Data.at(Row).value(Column);
}

// An unknown column, a row out of range and an empty cell all give an empty string, so the caller
// cannot tell them apart.
QString TResultFields::GetFieldValue(const QString& ColumnName, int Row) const
{
    const int column = ColumnIndex(ColumnName);
    return column < 0 ? QString() : Cell(Row, column);
}

// Returns the value from the first row whose key cell equals KeyValue exactly. "-1" means the key
// column or the key was not found; if the key is found but ValueColumn is unknown, the result is
// empty instead.
QString TResultFields::FindFieldValue(const QString& KeyColumn, const QString& ValueColumn,
                                      const QString& KeyValue) const
{
    const int key = ColumnIndex(KeyColumn);
    if (key < 0)
        return QStringLiteral("-1");
    const int rows = qMin(RowCount, qint32(Data.size()));
    for (int r = 0; r < rows; ++r)
        if (Data.at(r).value(key) == KeyValue)
            return GetFieldValue(ValueColumn, r);
    return QStringLiteral("-1");
}

// Changes existing rows only and returns false for an unknown column or row.
bool TResultFields::SetFieldValue(const QString& ColumnName, int Row, const QString& Value)
{
    const int column = ColumnIndex(ColumnName);
    if (column < 0 || Row < 0 || Row >= RowCount || Row >= Data.size())
        return false;
    QStringList& line = Data[Row];
    // Pads a short row up to the column: with 2 cells and column 4, three empty strings are added,
    // which makes index 4 valid.
    while (line.size() <= column)
        line.append(QString());
    line[column] = Value;
    return true;
}

// ---- TResultCMD ------------------------------------------------------------------------------

QString TResultCMD::GetAnswerValue(const QString& Name) const
{
    // With duplicate names the first one wins; a missing name gives the same empty string as an
    // empty value.
    for (const TResultAnswer& a : Answer)
        if (SameText(a.Name, Name))
            return a.Value;
    return {};
}

// The pointer refers to a table owned by this object, so it must not outlive the answer.
TResultFields* TResultCMD::GetNamedTable(const QString& Name, bool ShowError)
{
    if (Table && Table->Name == Name)
        return Table.get();
    for (TResultFields& t : advTables)
        if (SameText(t.Name, Name))
            return &t;
    // Without ShowError a missing table is a normal outcome and the caller must test for null;
    // with it, the method ends in Abort. The parameter hides the function of the same name, hence
    // the leading "::" below.
    if (!ShowError)
        return nullptr;
    ::ShowError((dmApi ? dmApi->LangMsg.GetMessage(QStringLiteral("message654")) : QStringLiteral("message654"))
                + Name);
    Abort();
}

// ---- TCMD ------------------------------------------------------------------------------------

QString TCMD::Message(const QString& Name) const
{
    // Without FApi the message's own name serves as the text.
    return FApi ? FApi->LangMsg.GetMessage(Name) : Name;
}

// The two unnamed numbers are ignored. With CheckResult false, a nonzero result comes back to the
// caller, who then has to look at it.
TResultCMDPtr TCMD::SendCMD(const TFormFields& Fields, const QString& Cmd, bool CheckResult, quint16, quint16,
                            const QString& Script)
{
    const IHybridArrayPtr params = CreateHybridArray();
    for (qsizetype i = 0; i < Fields.Items().size(); ++i) {
        const TFormField& field = Fields.Items().at(i);
        // A field that has bytes is passed as a QByteArray, not as its text.
        if (const QByteArray* bytes = Fields.BytesAt(i))
            params->SetItems(field.first, QVariant(*bytes));
        else
            params->SetItems(field.first, field.second);
    }

    IResultCMDPtr res;
    QString err;
    if (!FApi) {
        ShowError(QStringLiteral("CMD is empty"));
        Abort();
    }
    // Declared outside the block so that it outlives the guard object, whose scope covers just the
    // send.
    bool sent = false;
    {
        // The older result carries the whole answer's text.
        const TAnswerSourceKept kept(FApi->CMD());
        sent = FApi->SendCMDUI(Message(QStringLiteral("message650")), Cmd, Script, params, 2, 100, res, err, nullptr,
                               true, QString(), false, false, true);
    }
    if (!sent) {
        ShowError(err);
        Abort();
    }
    TResultCMDPtr answer = OlderAnswer(res);
    if (CheckResult && answer->result != 0) {
        ShowInfo(answer->result_text);
        Abort();
    }
    return answer;
}

// Succeeds only on status 200. Otherwise AnswerText stays empty and the error has already been
// shown when false is returned.
bool TCMD::GetMiniCommandFromHTTPServer(const QString& Url, QByteArray& AnswerText)
{
    AnswerText.clear();
    const TCMDOptions options = DefaultCMDOptions();
    THttpPostRequest request;
    request.Url = Url;
    request.Method = "GET";
    request.TimeoutMs = options.TimeoutMs;
    request.MaxBodyBytes = options.MaxAnswerBytes;
    QString err;
    GetUserKeyCAFile(options.ProgramFolder, request.CAFile, err);
    // The configuration only decides whether a proxy is used; host and port are the Mini
    // constants, with no user or password.
    if (FApi && FApi->ConfigKRV && FApi->ConfigKRV->Proxy->ProxyIs())
        request.Proxy = THttpProxy{MiniProxyHost, QString::number(MiniProxyPort), QString(), QString()};

    const THttpPostResult reply = HttpPost(request);
    if (reply.Completed && reply.Status == 200) {
        AnswerText = reply.Body;
        return true;
    }
    QString text;
    // Tested first so that the user reads about the size limit and not a bare code. In the last
    // branch no answer was completed, so the socket code takes the place of the status, for
    // example 10060 for a time-out.
    if (reply.BodyTooLarge)
        text = AnswerTooLargeText(options.MaxAnswerBytes);
    else if (reply.Completed)
        text = QStringLiteral("HTTP code:[") + QString::number(reply.Status) + QStringLiteral("].Descr.[")
               + reply.Reason + QStringLiteral("]");
    else
        text = QStringLiteral("HTTP code:[") + QString::number(reply.SocketCode) + QStringLiteral("].Descr.[")
               + reply.SocketDescr + QStringLiteral("]");
    ShowError(text);
    return false;
}

TResultCMDPtr TCMD::miniCMD(const QString& Url)
{
    TResultCMDPtr answer;
    bool fetched = false;
    {
        TfmWaitMini* wait = FApi ? FApi->fmWaitMiniApi.data() : nullptr;
        // Created before the window is started, so it is hidden even if fetching or parsing
        // throws. The block ends before the result is checked, so the server's message appears
        // with the wait window already hidden.
        WaitWindowGuard guard{wait};
        if (wait)
            wait->FormWaitMiniStart(Message(QStringLiteral("message650")));
        QByteArray text;
        fetched = GetMiniCommandFromHTTPServer(Url, text);
        if (fetched) {
            answer = _ParseXML(text);
            answer->All = QString::fromUtf8(text);
        }
    }
    // The fetch has already shown its error, so nothing more is displayed here.
    if (!fetched)
        Abort();
    if (answer->result != 0) {
        ShowInfo(answer->result_text);
        Abort();
    }
    return answer;
}

void TCMD::RefreshPersons()
{
    // The refresh callback is optional; without it the list is left alone.
    if (!RefreshResponsPerson)
        return;
    QString err;
    if (!RefreshResponsPerson(err))
        ShowError(err);
}

// Returns the number the server gave the new person. A cancelled dialog or an empty name returns
// an empty string and sends nothing.
QString TCMD::NewPerson()
{
    QString name;
    if (!ui::messages().inputValue(Message(QStringLiteral("message651")), Message(QStringLiteral("message652")),
                                   name, DialogOwner())
        || name.isEmpty())
        return {};
    TResultCMDPtr answer = SendCMD({{QStringLiteral("name"), name}}, QStringLiteral("add_respons_person"));
    ShowInfo(answer->result_text);
    RefreshPersons();
    return answer->GetAnswerValue(QStringLiteral("num"));
}

// The refresh comes after the command has returned, so a send that ends in Abort leaves the list
// untouched.
void TCMD::DelPerson(const QString& Num)
{
    TResultCMDPtr answer = SendCMD({{QStringLiteral("num"), Num}}, QStringLiteral("del_respons_person"));
    ShowInfo(answer->result_text);
    RefreshPersons();
}

// Shows no success message of its own; the caller gets the whole answer.
TResultCMDPtr TCMD::EndPayProtect(const QString& TransactNum, const QString& ProtectCode)
{
    return SendCMD({{QStringLiteral("transact_num"), TransactNum}, {QStringLiteral("protect_code"), ProtectCode}},
                   QStringLiteral("end_pay_protect"));
}

} // namespace uCMD_
