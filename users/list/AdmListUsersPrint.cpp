// The users list's exports and printed forms: the spreadsheet and "personal.conf" exports, the
// reconciliation act, the notice and certificate of an opened account, and the questionnaires.
#include "core/text/DateText.h"
#include "platform/ErrorTexts.h"
#include "shell/dialogs/DateField.h"
#include "users/list/AdmListUsers.h"

#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitJob.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/SecretInput.h"
#include "users/list/PersonalConf.h"
#include "users/operations/UserAccounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <optional>

namespace {

// Exports the users list as a spreadsheet or an INI file, and builds printed forms and downloaded
// documents for the user of the current row. Apart from the two exports, a handler reads the
// current row, may ask the server for more about that user, then fills a report template, saves a
// file or hands over to the shared print object. Requests mostly go through one helper that shows
// refusals and failures itself, so callers simply return on anything but Ok. Data for the printed
// forms is kept in members of the form or of the print object, so it must be fetched before the
// report that reads it is shown.
enum class TSendOutcome { Ok, Refused, Failed };

// One request with progress and the result tested, one try: a refusal is told in the information box with
// the server's text, a failure in the error box.
TSendOutcome Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                  IResultCMDPtr& res)
{
    // Filled either by SendCMDUI or from a caught exception, so both kinds of failure reach the
    // same error box below.
    QString err;
    bool sent = false;
    try {
        // Thrown inside the try on purpose: a missing dmApi then takes the same way as a failed
        // request, leaving sent false and this text in err.
        if (!dmApi)
            throw std::runtime_error("CMD is empty");
        sent = dmApi->SendCMDUI(title, cmd, script, params, 1, 0, res, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    // Success means status 2 with result 0. A sent request with any other pair is a refusal; an
    // unsent one is a refusal only if the answer carries a non-zero result. So sent with status 2
    // and result 5 gives the information box, unsent with result 5 also does, while unsent with
    // result 0 falls through to the error box with err.
    if (res && (res->GetStatus() != 2 || res->GetResult() != 0) && (sent || res->GetResult() != 0)) {
        ShowInfo(res->GetResult_text());
        return TSendOutcome::Refused;
    }
    if (!sent) {
        ShowError(err);
        return TSendOutcome::Failed;
    }
    return TSendOutcome::Ok;
}

// Builds a new array on every call, so a caller may add its own parameters, as the notice does
// with "zenk", without touching another request.
IHybridArrayPtr UidParams(const QString& uid)
{
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("uid"), uid);
    return p;
}

// A file name the server sent: its last part only, never a path or a name that leaves the folder.
bool SafeFileName(const QString& sent, QString& name)
{
    // Backslashes become slashes first, so that one separator is enough to cut at.
    // "docs\2024\a.pdf" gives "a.pdf"; "docs/" gives an empty part and "docs/.." gives "..", both
    // rejected. On false the output name is left as it was.
    QString n = sent;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.section(QLatin1Char('/'), -1).trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return false;
    name = n;
    return true;
}

// Shows the small wait window for the length of a scope. The destructor hides it on every way out,
// early returns included, and both ends do nothing when dmApi or the window is absent.
class TWaitScope
{
public:
    explicit TWaitScope(const QString& text)
    {
        if (dmApi && dmApi->fmWaitMiniApi)
            dmApi->fmWaitMiniApi->FormWaitMiniStart(text);
    }
    ~TWaitScope()
    {
        if (dmApi && dmApi->fmWaitMiniApi)
            dmApi->fmWaitMiniApi->FormWaitMiniHide();
    }
};

} // namespace

// ---- Spreadsheet and INI exports ---------------------------------------------------------------------------

void TfmAdmListUsers::btnExportClick()
{
    if (!FDataSet->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    ExportToXls();
}

void TfmAdmListUsers::miExportExcelClick()
{
    ExportToXls();
}

// Asks for the file, then for an optional shared password, and only then reads the rows.
// Cancelling the file choice or refusing the confirmation ends the export with nothing written.
void TfmAdmListUsers::miExportIniClick()
{
    if (!FDataSet->Active())
        return;
    const QString path = ui::messages().chooseFile(QStringLiteral("Сохранить как"),
                                                   QDir(PathProgram()).filePath(QStringLiteral("personal.conf")),
                                                   QString(), true, this);
    if (path.isEmpty())
        return;
    QString password;
    // Cancelling this prompt doesn't cancel the export: the password is cleared and the file is
    // written without one, with no confirmation asked.
    if (!InputSecret(QStringLiteral("Можете указать общий пароль для всех экспортируемых пользователей"),
                     QStringLiteral("Пароль"), password, this))
        password.clear();
    if (!password.isEmpty() &&
        ShowConfirm(QStringLiteral("Файл \"%1\" будет содержать пароль пользователей (в зашифрованном виде). "
                                   "Храните его в надежном месте. Продолжить?")
                        .arg(QFileInfo(path).fileName())) != 1)
        return;
    // Stays empty when no password was given, and crypt is then not called at all.
    QString stored;
    if (!password.isEmpty())
        stored = crypt(password, QString(),
                       dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->PassPhrase() : GetXorPasswordHide());

    std::optional<TWaitJob> job(std::in_place, QStringLiteral("Экспорт в INI файл"));
    QList<TPersonalConfRow> rows;
    for (int row = 0; row < FDataSet->RecordCount(); ++row) {
        // Stopped before the file is written: the one chosen stays as it was.
        if (!job->Step(row, FDataSet->RecordCount()))
            return;
        TPersonalConfRow r;
        r.Uid = Value(row, QStringLiteral("uid"));
        // The account and the card number are worked out together from three columns; r.Zenk and
        // r.CardNumber are the outputs of this call and are set nowhere else here.
        PersonalConfAccount(Value(row, QStringLiteral("card_zenk")), Value(row, QStringLiteral("zenk")),
                            Value(row, QStringLiteral("cards")), r.Zenk, r.CardNumber);
        r.Name = Value(row, QStringLiteral("name"));
        r.Login = Value(row, QStringLiteral("email_reg"));
        r.Balance = Value(row, QStringLiteral("balance"));
        rows << r;
    }
    QString err;
    // The whole text is composed in memory from the collected rows before this single write, which
    // is why stopping the job in the loop leaves the disk untouched.
    if (!WritePersonalConf(path, PersonalConfText(rows, stored), err))
        ShowError(err);
}

// ---- Reconciliation act -----------------------------------------------------------------------------------

void TfmAdmListUsers::miBpaActClick()
{
    // The period comes from the list's own date filters, read whether or not chkPeriod is ticked.
    // When the first date isn't accepted the second isn't tried, and no request is sent.
    QDate begin, end;
    if (!dtpBegin->Take(begin) || !dtpEnd->Take(end))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("date_start"), WireDate(begin));
    params->SetItems(QStringLiteral("date_end"), WireDate(end));
    params->SetItems(QStringLiteral("uid"), CurrentUid());
    IResultCMDPtr res;
    if (Send(QStringLiteral("Получение информации для акта о сверки взаиморасчетов"),
             QStringLiteral("getlist_finoperation_l_detail"), QStringLiteral("semtra/statistics.py"), params, res) !=
        TSendOutcome::Ok)
        return;
    // Reached only after an accepted answer, so a refused request leaves the figures of the
    // previous act in FBpa.
    FBpa = RBPADresult::FromAnswer(res);
    // The print object's clock takes precedence when it is set, and the system time serves
    // otherwise; the act's printing date follows from it.
    const QDateTime now = dmApi && dmApi->Print && dmApi->Print->Clock ? dmApi->Print->Clock() : QDateTime::currentDateTime();
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto source = TReportDataSource::FromValues(
        QStringLiteral("frxUserDataSet"),
        {{QStringLiteral("col_1"), FBpa.Col1},
         {QStringLiteral("col_2"), FBpa.Col2},
         {QStringLiteral("col_3"), FBpa.Col3},
         {QStringLiteral("col_4"), FBpa.Col4},
         {QStringLiteral("col_5"), FBpa.Col5},
         {QStringLiteral("col_6"), FBpa.Col6},
         {QStringLiteral("col_7"), FBpa.Col7},
         {QStringLiteral("col_8"), FBpa.Col8},
         {QStringLiteral("mCurDate"), russian.toString(now.date(), QStringLiteral("dd  MMMM  yyyy")) + QStringLiteral(" г.")},
         {QStringLiteral("mStart"), FormatDate(dtpBegin->date())},
         {QStringLiteral("mStop"), FormatDate(dtpEnd->date())},
         {QStringLiteral("mBPA"), FBpa.DogNum},
         {QStringLiteral("mBPAdate"), FBpa.DogDate},
         {QStringLiteral("mAgentName"), CurrentValue(QStringLiteral("name"))}});
    ShowTemplateReport(QStringLiteral("AktBPA_1.fr3"), {source}, {}, QStringLiteral("Файл не найден: "));
}

// ---- Notice and certificate of an opened account ---------------------------------------------------------------

void TfmAdmListUsers::miFnsNoticeClick()
{
    // A user without a passport series gets no notice, and the handler ends without a message.
    if (CurrentValue(QStringLiteral("passport_serial")).trimmed().isEmpty())
        return;
    const QString uid = CurrentUid();
    // FAccount and FDateCreate are members used as outputs here; FAccount is then sent as "zenk",
    // so this call has to come before the request.
    if (!CheckedAccount(uid, FAccount, FDateCreate, this))
        return;
    IHybridArrayPtr params = UidParams(uid);
    params->SetItems(QStringLiteral("zenk"), FAccount);
    IResultCMDPtr res;
    if (Send(QStringLiteral("Загрузка уведомления об открытии счета"), QStringLiteral("get_zenk_notice"),
             QStringLiteral("semtra/zenk.py"), params, res) != TSendOutcome::Ok)
        return;
    // The document travels as Base64 text inside the answer and is turned back into bytes here;
    // the file name comes separately in "name".
    const QByteArray body = QByteArray::fromBase64(res->GetAnswerValue(QStringLiteral("body")).toLatin1());
    QString name;
    if (!SafeFileName(res->GetAnswerValue(QStringLiteral("name")), name)) {
        ShowError(QStringLiteral("Сервер не передал имя файла уведомления."));
        return;
    }
    // The folder is asked for only after the notice has arrived with a usable name, so the user
    // isn't asked to choose one for nothing. Cancelling drops the downloaded notice.
    const QString folder = ui::messages().chooseFolder(
        QStringLiteral("Укажите путь к папке в которую будет сохранено уведомление."), QString(), this);
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // An existing file of the same name is replaced. The written length is compared with the body,
    // and flush is tested too, because QFile buffers writes and a full disk may show up only when
    // the buffer goes out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size() || !file.flush()) {
        ShowError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, FileErrorText(file)));
        return;
    }
    file.close();
    ShowInfo(QStringLiteral("Файл успешно сохранен"));
    // Created after the message box has been closed, so the wait window covers only the opening of
    // the folder view, and it goes away when the method ends.
    TWaitScope wait(QStringLiteral("Подождите пожалуйста"));
    if (!ui::desktop().revealFile(path))
        ShowError(QStringLiteral("Не удалось показать файл: ") + path);
}

void TfmAdmListUsers::miAccountCertificateClick()
{
    // The certificate is only for users whose series is this marker, in any letter case; others
    // are told so before anything is requested.
    if (CurrentValue(QStringLiteral("passport_serial")).compare(QLatin1String("Corporate-Verified"), Qt::CaseInsensitive) !=
        0) {
        ShowError(QStringLiteral("Пользователь не является Corporate-Verified"));
        return;
    }
    const QString uid = CurrentUid();
    // Local variables, unlike in the notice, so FAccount and FDateCreate keep their values.
    QString account, date;
    if (!CheckedAccount(uid, account, date, this))
        return;
    if (!dmApi || !dmApi->Print)
        return;
    IResultCMDPtr info;
    const TSendOutcome first = Send(QStringLiteral("Получение регистрационной информации о субдилере"),
                                    QStringLiteral("sub_get_user_info"), QStringLiteral("semtra/subdealer.py"),
                                    UidParams(uid), info);
    // Stored before the outcome is tested, so after a refusal or failure the print object no
    // longer holds the answer for an earlier user.
    dmApi->Print->FPrnRes = info;
    if (first != TSendOutcome::Ok)
        return;
    IResultCMDPtr member;
    QString err;
    bool ok = false;
    // This request bypasses Send: a failed call, an exception and a missing "user_data" table all
    // lead to the single error box below, each with its text in err.
    try {
        ok = dmApi->SendCMDUI(QStringLiteral("Получение сведений о Membere"), QStringLiteral("get_user_info"),
                              QStringLiteral("semtra/register.py"), UidParams(uid), 1, 0, member, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    IDataSetPtr table;
    if (ok && !member->GetTableByName(QStringLiteral("user_data"), table, err))
        ok = false;
    if (!ok) {
        ShowError(err);
        return;
    }
    // The report takes its data from these fields of the print object, so the table and the
    // account must be set before ShowReportAnketa2.
    dmApi->Print->TableMemberData = table;
    dmApi->Print->FAccountZenk = account;
    // Joined by plain concatenation, so PathReport has to end with its separator.
    const QString path = dmApi->PathReport + QStringLiteral("MessageKESP.fr3");
    if (!QFileInfo::exists(path)) {
        ShowError(QStringLiteral("Не найден файл: ") + path);
        return;
    }
    dmApi->Print->ShowReportAnketa2(path);
}

// ---- Questionnaires ---------------------------------------------------------------------------------------------

void TfmAdmListUsers::miCardAnketaClick()
{
    if (dmApi && dmApi->Print)
        dmApi->Print->PrintingCardOrder(CurrentUid(), QString(), QString());
}

void TfmAdmListUsers::miPollingListClick()
{
    if (dmApi && dmApi->Print)
        dmApi->Print->GetPollingList(CurrentUid());
}

bool TfmAdmListUsers::fetchPrintData()
{
    // Dropped before the request, so the previous user's data can't be read while this one runs.
    // The new answer is stored even when refused, so callers must go by the returned bool and not
    // by FPrnRes being set.
    FPrnRes.reset();
    IResultCMDPtr res;
    const TSendOutcome outcome = Send(QStringLiteral("Получение регистрационной информации о субдилере"),
                                      QStringLiteral("sub_get_user_info"), QStringLiteral("semtra/subdealer.py"),
                                      UidParams(CurrentUid()), res);
    FPrnRes = res;
    return outcome == TSendOutcome::Ok;
}

// Looks a field up in the fetched "user_data" table, which holds one field per row: the first row
// whose "alias" matches, ignoring case, gives its "value_text". No data, a missing column or an
// unknown alias gives an empty string; a missing table also shows an error box on every call.
QString TfmAdmListUsers::anketaValue(const QString& alias) const
{
    if (!FPrnRes)
        return QString();
    IDataSetPtr table;
    QString err;
    if (!FPrnRes->GetTableByName(QStringLiteral("user_data"), table, err)) {
        ShowError(err);
        return QString();
    }
    const IColumnHeadCollectionPtr header = table->GetHeader();
    const int a = header->IndexOf(QStringLiteral("alias")), v = header->IndexOf(QStringLiteral("value_text"));
    if (a < 0 || v < 0)
        return QString();
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (table->GetItem(row, a).toString().compare(alias, Qt::CaseInsensitive) == 0)
            return table->GetItem(row, v).toString();
    return QString();
}

void TfmAdmListUsers::miAnketaFizFaceClick()
{
    // Must come first: every value below is read from the FPrnRes that this call fills.
    if (!fetchPrintData())
        return;
    const QString path = (dmApi ? dmApi->PathReport : QString()) + QStringLiteral("AnketaFizFace.fr3");
    if (!QFileInfo::exists(path)) {
        ShowError(QStringLiteral("Файл не найден: ") + path);
        return;
    }
    // One read of the table serves every variable; a missing table is shown once.
    IDataSetPtr table;
    QString err;
    // Tests that the table is there before the many lookups below. Each of them fetches it again
    // through anketaValue and would show its own error box if it were missing.
    if (!FPrnRes->GetTableByName(QStringLiteral("user_data"), table, err)) {
        ShowError(err);
        return;
    }
    auto v = [this](const char* alias) { return anketaValue(QLatin1String(alias)); };
    // Adds the flat only when both parts are known: "Lenina 5" with "12" gives "Lenina 5, кв. 12",
    // and without a flat just "Lenina 5". A flat without a street gives an empty address.
    auto address = [&](const char* street, const char* flat) {
        const QString s = v(street), f = v(flat);
        return !s.isEmpty() && !f.isEmpty() ? s + QStringLiteral(", кв. ") + f : s;
    };
    // The left names are the template's variables and the right ones the server's aliases.
    // Spellings such as "pasport_serial" must stay as they are, since a changed alias finds no row
    // and prints as empty without any message.
    QList<std::pair<QString, QVariant>> values{
        {QStringLiteral("mFIO"), v("surname") + QLatin1Char(' ') + v("firstname") + QLatin1Char(' ') + v("patronymic")},
        {QStringLiteral("mBirthDay"), v("date_birth")},
        {QStringLiteral("mBirthLocation"), v("birth_place")},
        {QStringLiteral("mLandStatus"), v("citizenship")},
        {QStringLiteral("mDocType"), v("pasport_type")},
        {QStringLiteral("mDocSerial"), v("pasport_serial")},
        {QStringLiteral("mDocNumber"), v("pasport_number")},
        {QStringLiteral("mDocDate"), v("pasport_date_delivery")},
        {QStringLiteral("mDocWho"), v("pasport_place_delivery")},
        {QStringLiteral("mDocCode"), v("pasport_code_place")},
        {QStringLiteral("mJurAddress"), address("jur_address", "jur_apartment")},
        {QStringLiteral("mFactAddress"), address("fact_address", "fact_apartment")},
        {QStringLiteral("mInn"), v("inn")},
        {QStringLiteral("mSnils"), v("snils")},
        {QStringLiteral("mMedical"), v("polis_oms")},
        {QStringLiteral("mPhone"), v("mobile")}};
    // Nothing is fetched for these fields, so they go to the template as empty strings.
    for (const char* empty : {"mImCardNum", "mImCardBegin", "mImCardEnd", "mSecDocSerial", "mSecDocNumber",
                              "mSecDocDate", "mSecDocWho", "mSecDocCode"})
        values.append({QLatin1String(empty), QString()});
    // Both the Yes and the No of each pair are false, so the form is printed with neither answer
    // chosen.
    for (const char* no : {"mPdlYes", "mPdlNo", "mFriendPdlYes", "mFriendPdlNo", "mFromPdlYes", "mFromPdlNo",
                           "mOtherYes", "mOtherNo"})
        values.append({QLatin1String(no), false});
    ShowTemplateReport(QStringLiteral("AnketaFizFace.fr3"),
                       {TReportDataSource::FromValues(QStringLiteral("frxUserDataSetAnketa"), values)}, {},
                       QStringLiteral("Файл не найден: "));
}
