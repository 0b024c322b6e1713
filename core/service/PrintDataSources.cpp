/*
 * Prints the client forms and the deposit contract. A print method stores the server's answer in a
 * member, builds the data sources from it and hands them with a template path to Show, which loads
 * the template, attaches the sources and opens the preview. The source builders take no arguments
 * and read those members, so the answer, card number and code word must be in place before a
 * builder runs. TUserFields sits between the two: it turns a table with one row per field into a
 * lookup by field name.
 */
#include "core/service/PrintDataSources.h"

#include "core/Abort.h"
#include "core/answers/HybridArray.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFileInfo>

#include <stdexcept>
#include <utility>

namespace {

const QString kDetailsCaption = QStringLiteral("Получение детализации по пользователю с историей изменений");
const QString kDetailsCmd = QStringLiteral("get_user_detail_information");
const QString kDetailsScript = QStringLiteral("semtra/varnel_card.py");
const QString kInfoCaption = QStringLiteral("Получение регистрационной информации о субдилере");
// Sent on two paths: GetPollingList uses it with the caption and script beside it,
// PrintingUserIpdl through the older command object.
const QString kInfoCmd = QStringLiteral("sub_get_user_info");
const QString kInfoScript = QStringLiteral("semtra/subdealer.py");

using Values = QList<std::pair<QString, QVariant>>;

// The answer's first table by alias, or an empty reader; a missing table shows the error box
// once for the whole form rather than once per field.
TUserFields FirstTable(const IResultCMDPtr& answer, bool showError)
{
    // No answer at all gives blank fields without a box, even when showError is set; the box is
    // for an answer that has no first table.
    if (!answer)
        return {};
    IDataSetPtr table;
    QString error;
    if (!answer->GetTableByIndex(0, table, error)) {
        if (showError)
            ShowError(error);
        return {};
    }
    return TUserFields(table, QStringLiteral("alias"), true);
}

// Parts joined by the separator, the empty ones left out.
QString Joined(const QStringList& parts, const QString& separator)
{
    // Dropping the empty parts first keeps separators from doubling or trailing: "A", "", "B"
    // joined by a blank gives "A B".
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(separator);
}

// The employer and the post, the comma only after an employer.
QString WorkPlace(const QString& name, const QString& post)
{
    return name.isEmpty() ? post : name + QStringLiteral(", ") + post;
}

// A date in the server's SQL form is shown by the program's date rule. Text that does not read as
// one is cut to ten characters, the length of yyyy-MM-dd, which drops a time part behind it.
QString PlainDate(const QString& text)
{
    QDateTime d;
    if (TrySQLFormatToDateTime(text.trimmed(), d))
        return FormatDate(d.date());
    return text.left(10);
}

// Opens the preview over the active window. It is the starting value of ShowReport and also what
// Show falls back to when ShowReport has been emptied.
bool DefaultShow(TReport& report, QString& error)
{
    return report.ShowPreview(QApplication::activeWindow(), error);
}

} // namespace

// ---- TUserFields ---------------------------------------------------------------------------

TUserFields::TUserFields(const IDataSetPtr& Table, const QString& KeyColumn, bool IgnoreCase) : FIgnoreCase(IgnoreCase)
{
    // A null table leaves the reader without rows, and every lookup then gives an empty string;
    // callers rely on this instead of testing for a table.
    if (!Table)
        return;
    const IColumnHeadCollectionPtr header = Table->GetHeader();
    const int key = header->IndexOf(KeyColumn);
    const int value = header->IndexOf(QStringLiteral("value"));
    const int text = header->IndexOf(QStringLiteral("value_text"));
    // Only the key column is required. Without "value" or "value_text" the rows are still indexed
    // and that half of each row stays empty.
    if (key < 0)
        return;
    for (int r = 0; r < Table->GetRowCount(); ++r) {
        const QString name = Key(VarToStr(Table->GetItem(r, key)));
        // The first row of a name wins. The name is folded before the test, so with IgnoreCase two
        // spellings of one name count as duplicates.
        if (FRows.contains(name))
            continue;
        FRows.insert(name, Row{value < 0 ? QString() : VarToStr(Table->GetItem(r, value)),
                               text < 0 ? QString() : VarToStr(Table->GetItem(r, text))});
    }
}

// Reader for the older answer's table. Names are stored as they stand and looked up with exact
// case, which is why FIgnoreCase is false here.
TUserFields::TUserFields(const uCMD_::TResultFields* Table, const QString& KeyColumn) : FIgnoreCase(false)
{
    if (!Table)
        return;
    const int key = Table->ColumnIndex(KeyColumn);
    const int value = Table->ColumnIndex(QStringLiteral("value"));
    const int text = Table->ColumnIndex(QStringLiteral("value_text"));
    if (key < 0)
        return;
    for (int r = 0; r < Table->RowCount; ++r) {
        const QString name = Table->Cell(r, key);
        if (FRows.contains(name))
            continue;
        FRows.insert(name, Row{Table->Cell(r, value), Table->Cell(r, text)});
    }
}

// Rows are stored and looked up under this same form; folding on one side only would make every
// differently written name look absent.
QString TUserFields::Key(const QString& Name) const
{
    return FIgnoreCase ? UpperCaseLatin(Name) : Name;
}

QString TUserFields::Value(const QString& Name) const
{
    // An unknown name gives a default Row, so absent and empty fields cannot be told apart here.
    return FRows.value(Key(Name)).value;
}

QString TUserFields::Text(const QString& Name) const
{
    return FRows.value(Key(Name)).text;
}

QString TUserFields::Get(const QString& Name, bool PreferText) const
{
    const Row row = FRows.value(Key(Name));
    // With PreferText the readable text comes first and the raw value is the fallback: value "1"
    // with text "Да" gives "Да", and with an empty text gives "1".
    return PreferText && !row.text.isEmpty() ? row.text : row.value;
}

// ---- Field readers ---------------------------------------------------------------------------

QString GetFieldValue(const uCMD_::TResultCMD* Answer, const QString& Name, bool PreferText)
{
    if (!Answer)
        return QString();
    // Each call indexes the whole table again for one field. Code that needs many fields should
    // build one TUserFields and keep it, as the source builders do.
    return TUserFields(Answer->Table.get(), QStringLiteral("param")).Get(Name, PreferText);
}

QString GetFieldValue(const IResultCMDPtr& Answer, const QString& Name, bool PreferText)
{
    // An answer without a first table shows an error box on each such call; GetFieldValueStr does
    // the same lookup silently and returns the raw value only.
    return FirstTable(Answer, true).Get(Name, PreferText);
}

QString GetFieldValueStr(const IResultCMDPtr& Answer, const QString& Name)
{
    return FirstTable(Answer, false).Value(Name);
}

bool GetFieldValueBool(const IResultCMDPtr& Answer, const QString& Name)
{
    // Exactly "1" is true; "true", an empty value and an absent field are all false.
    return GetFieldValueStr(Answer, Name) == QLatin1String("1");
}

// ---- TPrintDataSources -----------------------------------------------------------------------

TPrintDataSources::TPrintDataSources(TdmApi* Api) : ShowReport(DefaultShow), FApi(Api) {}

QString TPrintDataSources::ReportPath(const QString& FileName) const
{
    // Plain joining: PathReport has to end with a path separator itself.
    return FApi->PathReport + FileName;
}

QDateTime TPrintDataSources::Now() const
{
    // The print dates and times of the forms come from here, so a Clock set by the caller fixes
    // them all; without one the system time is used.
    return Clock ? Clock() : QDateTime::currentDateTime();
}

// The common last step of every print method. A false result means that either the template did
// not load or the preview failed, and the reason has been shown in a box.
bool TPrintDataSources::Show(const QString& TemplatePath, const QList<TReportDataSourcePtr>& Sources)
{
    TReport report;
    QString err;
    if (!report.LoadFromFile(TemplatePath, err)) {
        ShowError(err);
        return false;
    }
    for (const TReportDataSourcePtr& s : Sources)
        report.AddDataSource(s);
    // ShowReport can be replaced by the caller. A replacement that returns false should fill err,
    // because that text goes straight into the error box.
    if (!(ShowReport ? ShowReport(report, err) : DefaultShow(report, err))) {
        ShowError(err);
        return false;
    }
    return true;
}

bool TPrintDataSources::FetchUserDetails(const QString& UserID, QString& Err)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("user_id"), UserID);
    // Dropped before the request, so a failed one cannot leave the previous user's details behind
    // for the next form.
    FRes.reset();
    // Hands back SendCMDUI's own result. The status and result code inside the answer are not
    // looked at here; PrintingUserAnketa tests them itself.
    return FApi->SendCMDUI(kDetailsCaption, kDetailsCmd, kDetailsScript, params, 1, 0, FRes, Err);
}

bool TPrintDataSources::PrintingCardOrder(const QString& UserID, const QString& CardNumber, const QString& CodeWord)
{
    const QString path = ReportPath(QStringLiteral("OrderCardOut.fr3"));
    // Tested before the request, so an absent template ends the job without asking the server.
    if (!QFileInfo::exists(path)) {
        ShowError(QStringLiteral("Файл шаблона не найден: ") + path);
        return false;
    }
    FCardNumber = CardNumber;
    FCodeWord = CodeWord;
    QString err;
    if (!FetchUserDetails(UserID, err)) {
        ShowError(err);
        return false;
    }
    // Set only once the details have arrived. The card order prints this member, while the
    // questionnaire of frxUserDataSet1 prints FCardNumber.
    FCurCardNumber = CardNumber;
    // The source is built before Show is entered, so a box about an absent table comes up before
    // the template is loaded.
    return Show(path, {frxUserDataSetCard()});
}

bool TPrintDataSources::PrintingUserAnketa(const QString& UserID, const QString& CardNumber)
{
    FCardNumber = CardNumber;
    QString err;
    if (!FetchUserDetails(UserID, err)) {
        ShowError(err);
        return false;
    }
    // Only status 2 together with result 0 goes on to the form. Anything else shows the server's
    // own text as information, not as an error.
    if (FRes->GetStatus() != 2 || FRes->GetResult() != 0) {
        ShowInfo(FRes->GetResult_text());
        return false;
    }
    return Show(ReportPath(QStringLiteral("AnketaVarnelCard.fr3")), {frxUserDataSet1()});
}

bool TPrintDataSources::PrintingUserIpdl(const QString& UID)
{
    uCMD_::TCMD* older = FApi->GetCMD_();
    // The lack of an older command object is thrown, not returned as false, so callers must be
    // ready for an exception as well as a failed print.
    if (!older)
        throw std::logic_error("Программа не готова к связи с сервером");
    // Only EAbort is turned into a false result; another exception passes on to the caller and
    // leaves ResInfo holding its former answer.
    try {
        ResInfo = older->SendCMD(uCMD_::TFormFields{{QStringLiteral("uid"), UID}}, kInfoCmd, false);
    } catch (const EAbort&) {
        ResInfo.reset();  // the transfer failure has been shown
        return false;
    }
    // No answer and a non-zero result end the same way. ResInfo is emptied, so a source built
    // later reads blanks and not the refused answer.
    if (!ResInfo || ResInfo->result != 0) {
        ShowError(ResInfo ? ResInfo->result_text : QString());
        ResInfo.reset();
        return false;
    }
    return Show(ReportPath(QStringLiteral("IPDL.fr3")), {frxUserDataSetIpdl()});
}

bool TPrintDataSources::GetPollingList(const QString& UID)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), UID);
    // Emptied first, so that the questionnaire's builders never see the answer for another uid
    // after a failure.
    FPrnRes.reset();
    QString err;
    if (!FApi->SendCMDUI(kInfoCaption, kInfoCmd, kInfoScript, params, 1, 0, FPrnRes, err)) {
        ShowError(err);
        return false;
    }
    // Unlike PrintingUserAnketa, this path shows no box of its own; the caller learns of it only
    // from the false result.
    if (FPrnRes->GetStatus() != 2 || FPrnRes->GetResult() != 0)
        return false;
    // Looked for after the request, so FPrnRes already holds the new answer even when the template
    // turns out to be absent.
    const QString path = ReportPath(QStringLiteral("AnketaFizFace_2.fr3"));
    if (!QFileInfo::exists(path)) {
        ShowError(QStringLiteral("Не найден файл: ") + path);
        return false;
    }
    return ShowReportAnketa2(path);
}

bool TPrintDataSources::PrintingAnketa(const QString& UID, const QString& /*CardNumber*/)
{
    return GetPollingList(UID);
}

bool TPrintDataSources::ShowReportAnketa2(const QString& TemplatePath)
{
    // The first source reads FPrnRes, the second TableMemberData. The print methods here do not
    // set TableMemberData; while it is null, the member fields print blank.
    return Show(TemplatePath, {frxUserDataSetAnketa2(), frxUserDataSetMemberData()});
}

// ---- Data sources ----------------------------------------------------------------------------

TReportDataSourcePtr TPrintDataSources::frxUserDataSetCard() const
{
    // One reader serves all the fields, so an absent table shows its box once and not once per
    // field.
    const TUserFields f = FirstTable(FRes, true);
    auto t = [&](const char* name) { return f.Get(QString::fromLatin1(name), true); };
    // A template finds its data by the source name and the field names on the left, odd spellings
    // included; a rename here has to be made in the .fr3 file as well.
    return TReportDataSource::FromValues(
        QStringLiteral("frxUserDataSetCard"),
        Values{{QStringLiteral("mFirstName"), t("firstname")},
               {QStringLiteral("mMidleName"), t("patronymic")},
               {QStringLiteral("mLastName"), t("surname")},
               {QStringLiteral("mBirthDay"), t("date_birth")},
               {QStringLiteral("mBirthLocation"), t("birth_place")},
               {QStringLiteral("mLandStatus"), t("citizenship")},
               {QStringLiteral("mPassSerial"), t("pasport_serial")},
               {QStringLiteral("mPassNumber"), t("pasport_number")},
               {QStringLiteral("mDate"), t("pasport_date_delivery")},
               {QStringLiteral("mDep"), t("pasport_place_delivery")},
               {QStringLiteral("mCode"), t("pasport_code_place")},
               {QStringLiteral("mJurAddress"), t("jur_address")},
               {QStringLiteral("mFactAddress"), t("fact_address")},
               {QStringLiteral("mHomePhone"), t("tel")},
               {QStringLiteral("mWorkPhone"), t("work_phone")},
               {QStringLiteral("mMobile"), t("mobile")},
               {QStringLiteral("mEmail"), t("email")},
               {QStringLiteral("mWork"), WorkPlace(t("work_name"), t("work_post"))},
               {QStringLiteral("mIpdl"), t("ipdl_you")},
               {QStringLiteral("mCardNumber"), FCurCardNumber},
               {QStringLiteral("mCodeWord"), FCodeWord}});
}

TReportDataSourcePtr TPrintDataSources::frxUserDataSet1() const
{
    const TUserFields f = FirstTable(FRes, true);
    // The gender boxes compare the raw value, since the text column may hold a caption in its
    // place. A value other than "male" or "female" leaves both unticked.
    Values v{{QStringLiteral("card_number"), FCardNumber},
             {QStringLiteral("name_1"), f.Get(QStringLiteral("surname"), true)},
             {QStringLiteral("name_2"), f.Get(QStringLiteral("firstname"), true)},
             {QStringLiteral("name_3"), f.Get(QStringLiteral("patronymic"), true)},
             {QStringLiteral("male"), f.Value(QStringLiteral("gender")) == QLatin1String("male")},
             {QStringLiteral("female"), f.Value(QStringLiteral("gender")) == QLatin1String("female")},
             {QStringLiteral("date_print"), FormatDate(Now().date())},
             {QStringLiteral("cbUiFactCountry"), f.Get(QStringLiteral("fact_country"), true)},
             {QStringLiteral("cbUiFactRegion"), f.Get(QStringLiteral("fact_region"), true)},
             {QStringLiteral("cbUiFactCity"), f.Get(QStringLiteral("fact_city"), true)},
             {QStringLiteral("cbUiJurCountry"), f.Get(QStringLiteral("jur_country"), true)},
             {QStringLiteral("cbUiJurRegion"), f.Get(QStringLiteral("jur_region"), true)},
             {QStringLiteral("cbUiJurCity"), f.Get(QStringLiteral("jur_city"), true)},
             {QStringLiteral("edtMobileNumber"), f.Get(QStringLiteral("mobile"), true)}};
    // Fields whose name on the form equals the name in the answer; another one of that kind needs
    // only an entry in this list.
    for (const char* same : {"date_birth", "pasport_date_delivery", "pasport_serial", "pasport_number",
                             "pasport_code_place", "pasport_place_delivery", "work_name", "work_post", "work_address",
                             "work_phone", "jur_zip", "jur_address", "fact_zip", "fact_address", "tel", "citizenship",
                             "email", "edtCardNumber", "code_word"})
        v.append({QString::fromLatin1(same), f.Get(QString::fromLatin1(same), true)});
    return TReportDataSource::FromValues(QStringLiteral("frxDataVarnelAnketa"), v);
}

TReportDataSourcePtr TPrintDataSources::frxUserDataSetIpdl() const
{
    // ResInfo comes from the older command object, so its table is keyed by "param" and matched
    // with exact case. Without an answer the form is built with blanks.
    const TUserFields f(ResInfo ? ResInfo->Table.get() : nullptr, QStringLiteral("param"));
    auto t = [&](const char* name) { return f.Get(QString::fromLatin1(name), true); };
    // Exactly "1" ticks Yes. Every other value, an absent row included, ticks No, so one of the
    // two boxes is always set.
    const bool ipdl = f.Value(QStringLiteral("ipdl_you")) == QLatin1String("1");
    const QString relation = f.Value(QStringLiteral("ipdl_fam_relationship"));
    // Both an empty code and "0" mean no relative: mIpdlFamNo is ticked and the relationship stays
    // blank. A code such as "12" ticks mIpdlFamYes and prints the relationship's text, or the code
    // if it has no text.
    const bool relative = !relation.isEmpty() && relation != QLatin1String("0");
    return TReportDataSource::FromValues(
        QStringLiteral("frxUserDataSetIpdl"),
        Values{{QStringLiteral("mFIO"), Joined({t("surname"), t("firstname"), t("patronymic")}, QStringLiteral(" "))},
               {QStringLiteral("mBirthDay"), t("date_birth")},
               {QStringLiteral("mBirthLocation"), t("birth_place")},
               {QStringLiteral("mLandStatus"), t("citizenship")},
               {QStringLiteral("mDocType"), t("pasport_type")},
               {QStringLiteral("mDocSerial"), t("pasport_serial")},
               {QStringLiteral("mDocNumber"), t("pasport_number")},
               {QStringLiteral("mDocDate"), t("pasport_date_delivery")},
               {QStringLiteral("mDocWho"), t("pasport_place_delivery")},
               {QStringLiteral("mDocCode"), t("pasport_code_place")},
               {QStringLiteral("mJurAddress"), Joined({t("jur_city"), t("jur_address")}, QStringLiteral(", "))},
               {QStringLiteral("mIpdlYes"), ipdl},
               {QStringLiteral("mIpdlNo"), !ipdl},
               {QStringLiteral("mIpdlPosition"), t("ipdl_oper_position")},
               {QStringLiteral("mIpdlFamYes"), relative},
               {QStringLiteral("mIpdlFamNo"), !relative},
               {QStringLiteral("mIpdlFamRelationship"), relative ? t("ipdl_fam_relationship") : QString()},
               {QStringLiteral("mIpdlFamFio"), t("ipdl_fam_fio")},
               {QStringLiteral("mDateCur"), FormatDate(Now().date())}});
}

// Reader over the table named "user_data" of the questionnaire's answer. An absent table is
// reported in a box, while an absent answer is silent.
TUserFields TPrintDataSources::UserData() const
{
    if (!FPrnRes)
        return {};
    IDataSetPtr table;
    QString error;
    if (!FPrnRes->GetTableByName(QStringLiteral("user_data"), table, error)) {
        ShowError(error);
        return {};
    }
    return TUserFields(table, QStringLiteral("alias"), true);
}

QString TPrintDataSources::GetCardOrderField(const QString& Name, bool WantValue) const
{
    if (!FPrnRes)
        return QString();
    IDataSetPtr table;
    QString error;
    // The same table as in UserData, but read without a box. Asking for the text does not fall
    // back to the value when the text is empty.
    if (!FPrnRes->GetTableByName(QStringLiteral("user_data"), table, error))
        return QString();
    const TUserFields f(table, QStringLiteral("alias"), true);
    return WantValue ? f.Value(Name) : f.Text(Name);
}

TReportDataSourcePtr TPrintDataSources::frxUserDataSetAnketa2() const
{
    const TUserFields f = UserData();
    // Only ipdl_you and beneficiary_source_document are read from the first table; the other
    // fields come from "user_data". Its absence is silent.
    const TUserFields first = FirstTable(FPrnRes, false);
    // T takes the text column alone, with no fallback to the value, unlike the t of the other
    // forms. Codes and flags are therefore compared through V.
    auto T = [&](const char* name) { return f.Text(QString::fromLatin1(name)); };
    auto V = [&](const char* name) { return f.Value(QString::fromLatin1(name)); };

    // The time prints its hour without a leading zero, as in "9:05:00".
    Values v{{QStringLiteral("mFIO"), T("surname") + QLatin1Char(' ') + T("firstname") + QLatin1Char(' ') +
                                          T("patronymic")},
             {QStringLiteral("mUrName"), T("small_name")},
             {QStringLiteral("mAccount"), FAccountZenk},
             {QStringLiteral("mDateCur"), Now().toString(QStringLiteral("dd.MM.yyyy H:mm:ss"))}};
    // Form field on the left, name in the answer on the right. The values go through T, so a row
    // without a text prints blank even if it has a value.
    const std::pair<const char*, const char*> texts[] = {
        {"mBirthDay", "date_birth"},         {"mBirthLocation", "birth_place"},
        {"mLandStatus", "citizenship"},      {"mDocType", "pasport_type"},
        {"mDocSerial", "pasport_serial"},    {"mDocNumber", "pasport_number"},
        {"mDocDate", "pasport_date_delivery"}, {"mDocWho", "pasport_place_delivery"},
        {"mInn", "inn"},                     {"mOgrn", "ogrn"},
        {"mSnils", "snils"},                 {"mMedical", "polis_oms"},
        {"mPhone", "mobile"},                {"mEmail", "email"},
        {"ipdl_fam_fio", "ipdl_fam_fio"},    {"post_str", "ipdl_oper_position"},
        {"beneficiary_source", "beneficiary_source"}, {"beneficiary_owner", "beneficiary_owner"},
    };
    for (const auto& [field, alias] : texts)
        v.append({QString::fromLatin1(field), T(alias)});
    // Nothing in the answer feeds these fields; they are added as blanks so that the source still
    // has their names.
    for (const char* empty : {"mImCardNum", "mImCardBegin", "mImCardEnd", "mSecDocSerial", "mSecDocNumber",
                              "mSecDocDate", "mSecDocWho", "mSecDocCode"})
        v.append({QString::fromLatin1(empty), QString()});
    // Always unticked, the Yes and the No box of each pair alike.
    for (const char* no : {"mPdlYes", "mPdlNo", "mFriendPdlYes", "mFriendPdlNo", "mFromPdlYes", "mFromPdlNo",
                           "mOtherYes", "mOtherNo"})
        v.append({QString::fromLatin1(no), false});

    // The comma is added only after a city, so an address without one does not begin with a
    // separator.
    const QString city = T("jur_city");
    v.append({QStringLiteral("mJurAddress"), (city.isEmpty() ? city : city + QStringLiteral(", ")) + T("jur_address")});
    // The actual address, where the registration address stood before.
    QString fact = T("fact_address");
    // The flat is added only to an existing address: "A" with flat "5" gives "A, кв. 5", while a
    // flat without an address prints nothing.
    if (!fact.isEmpty() && !T("fact_apartment").isEmpty())
        fact += QStringLiteral(", кв. ") + T("fact_apartment");
    v.append({QStringLiteral("mFactAddress"), fact});
    v.append({QStringLiteral("mWork"), WorkPlace(T("work_name"), T("work_post"))});

    const QString relation = V("ipdl_fam_relationship");
    // Codes 12 to 19 tick boxes 1 to 8: for "13" only i = 2 matches, as 11 + 2 = 13. The
    // comparison is between texts, so at most one box is ticked and an empty or other code ticks
    // none.
    for (int i = 1; i <= 8; ++i)
        v.append({QStringLiteral("idpl_fam%1").arg(i), relation == QString::number(11 + i)});
    // Taken from the first table, not from "user_data" as the flags below are.
    const bool post = first.Value(QStringLiteral("ipdl_you")) == QLatin1String("1");
    v.append({QStringLiteral("post_on"), post});
    v.append({QStringLiteral("post_off"), !post});

    const bool taxpayer = V("mpdl_or_rpdl_foreign_taxpayer") == QLatin1String("1");
    v.append({QStringLiteral("pdl_taxpayer"), taxpayer});
    v.append({QStringLiteral("pdl_taxpayer_not"), !taxpayer});
    const bool pdl = V("mpdl_or_rpdl") == QLatin1String("1");
    v.append({QStringLiteral("mpdl_or_rpdl"), pdl});
    v.append({QStringLiteral("mpdl_or_rpdl_not"), !pdl});
    // Both boxes need the taxpayer flag. For a taxpayer "1" ticks mfatca and "0" ticks mfatca_not;
    // an empty value, or no taxpayer flag, leaves both unticked.
    v.append({QStringLiteral("mfatca"), taxpayer && V("mpdl_or_rpdl_fatca") == QLatin1String("1")});
    v.append({QStringLiteral("mfatca_not"), taxpayer && V("mpdl_or_rpdl_fatca") == QLatin1String("0")});

    // One two-way question of the form: the answer field and the pair of boxes it decides between.
    struct Choice
    {
        const char* alias;
        const char* zero;  // the field checked when the value is "0"
        const char* one;   // and when it is "1"
    };
    // The box names do not always follow the alias: beneficiary_action sets two boxes that begin
    // with beneficiary_goal.
    const Choice choices[] = {
        {"beneficiary_goal", "beneficiary_goal_western", "beneficiary_goal_zenk"},
        {"beneficiary_action", "beneficiary_goal_one_face", "beneficiary_goal_second_face"},
        {"beneficiary_duration", "beneficiary_duration_less_year", "beneficiary_duration_more_year"},
        {"beneficiary_reputation", "beneficiary_reputation_good", "beneficiary_reputation_bad"},
    };
    for (const Choice& c : choices) {
        // Each box has its own test instead of one being the opposite of the other, so an
        // unanswered question leaves both unticked. For beneficiary_duration "1" ticks only
        // beneficiary_duration_more_year.
        v.append({QString::fromLatin1(c.zero), V(c.alias) == QLatin1String("0")});
        v.append({QString::fromLatin1(c.one), V(c.alias) == QLatin1String("1")});
    }
    // Any non-empty value counts as a document, "0" included; this is not a test for "1" like the
    // flags above.
    const bool document = !first.Value(QStringLiteral("beneficiary_source_document")).isEmpty();
    v.append({QStringLiteral("beneficiary_source_document"), document});
    v.append({QStringLiteral("beneficiary_source_document_not"), !document});

    // Two lines each; the report layer breaks lines at "\n".
    QString card = T("migration_card_number");
    // The number decides: without it the whole text stays blank, so no label or validity line
    // prints alone. Number "7" gives "Карта № 7" and the validity period on the second line.
    if (!card.isEmpty())
        card = QStringLiteral("Карта № ") + card + QLatin1Char('\n') + QStringLiteral("Действительна с ") +
               T("migration_date_begin") + QStringLiteral(" по ") + T("migration_date_end");
    v.append({QStringLiteral("mCardMigrant"), card});
    QString doc = T("document_type_from_rf");
    // Here the document type decides in the same way; a series or number without a type is not
    // printed.
    if (!doc.isEmpty())
        doc += QStringLiteral(": ") + T("document_type_from_rf_series") + QLatin1Char(' ') +
               T("document_type_from_rf_number") + QLatin1Char('\n') + QStringLiteral("Документ действителен с ") +
               T("date_rf_begin") + QStringLiteral(" по ") + T("date_rf_end");
    v.append({QStringLiteral("mDocMigrant"), doc});
    return TReportDataSource::FromValues(QStringLiteral("frxUserDataSetAnketa2"), v);
}

TReportDataSourcePtr TPrintDataSources::frxUserDataSetMemberData() const
{
    // Member data comes from its own table, not from the answer for the user, and the same names,
    // such as inn and jur_address, stand for the member's fields in this source.
    const TUserFields f(TableMemberData, QStringLiteral("alias"), true);
    Values v;
    for (const char* text : {"small_name", "inn", "ogrn", "kpp", "jur_address"})
        v.append({QString::fromLatin1(text), f.Text(QString::fromLatin1(text))});
    // These two are read from the value column, the five above from the text column.
    v.append({QStringLiteral("correspondent_zenk_pair"), f.Value(QStringLiteral("correspondent_zenk_pair"))});
    v.append({QStringLiteral("БИК"), f.Value(QStringLiteral("БИК"))});
    v.append({QStringLiteral("okved_codes"), QString()});
    v.append({QStringLiteral("bank_settlaccount"), QString()});
    return TReportDataSource::FromValues(QStringLiteral("frxUserDataSetMember"), v);
}

bool TPrintDataSources::repContract(const IResultCMDPtr& Answer)
{
    // Stored before the template is looked for, so ResPrint holds the new answer even when the
    // call returns false. A null Answer is accepted and gives a form with blank fields.
    ResPrint = Answer;
    const QString path = ReportPath(QStringLiteral("DepositContract.fr3"));
    if (!QFileInfo::exists(path)) {
        ShowError(QStringLiteral("Файл шаблона не найден: ") + path);
        return false;
    }
    return Show(path, {dsContract()});
}

TReportDataSourcePtr TPrintDataSources::dsContract() const
{
    // Reads the answer's named values, not a table; without an answer each one is empty.
    auto value = [&](const char* name) {
        return ResPrint ? ResPrint->GetAnswerValue(QString::fromLatin1(name)) : QString();
    };
    Values v;
    for (const char* same : {"name", "zenk", "user_num", "kpk_address", "kpk_bank", "kpk_director", "kpk_directora",
                             "kpk_dir", "will_name", "will_address"})
        v.append({QString::fromLatin1(same), value(same)});
    v.append({QStringLiteral("summ"), FormatAmountText(value("summ")) + QStringLiteral(" (") + value("summ_text") + QLatin1Char(')')});
    v.append({QStringLiteral("period"), value("period_text")});
    v.append({QStringLiteral("date_start"), PlainDate(value("date_start"))});
    v.append({QStringLiteral("date_end"), PlainDate(value("date_end"))});
    // A whole rate loses its zero decimals: "12.00" prints as "12%", while "12.50" stays "12.50%".
    v.append({QStringLiteral("persent"), QString(value("persent")).remove(QStringLiteral(".00")) + QLatin1Char('%')});
    // The lambda is called at once so that the reader can be const on either way out. This table
    // is keyed by "param" while ignoring letter case, and its absence gives blank client fields
    // without a box.
    const TUserFields first = [&] {
        IDataSetPtr table;
        QString error;
        if (!ResPrint || !ResPrint->GetTableByIndex(0, table, error))
            return TUserFields();
        return TUserFields(table, QStringLiteral("param"), true);
    }();
    const std::pair<const char*, const char*> user[] = {
        {"user_name", "full_name"},
        {"user_passport_serial", "pasport_serial"},
        {"user_passport_number", "pasport_number"},
        {"user_passport_date_delivery", "pasport_date_delivery"},
        {"user_passport_place_delivery", "pasport_place_delivery"},
        {"user_address", "jur_address"},
    };
    // Raw values are used here, so the passport's delivery date prints as the server wrote it,
    // without the PlainDate step of the contract's own dates.
    for (const auto& [field, param] : user)
        v.append({QString::fromLatin1(field), first.Value(QString::fromLatin1(param))});
    return TReportDataSource::FromValues(QStringLiteral("dsContract"), v);
}
