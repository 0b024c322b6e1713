#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/OlderCMD.h"
#include "platform/report/ReportDataSource.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TReport;
class TdmApi;

// ---- Field readers over answers of user details -----------------------------------------
// Such answers hold one row per field: "alias" ("param" in the older answer), "value" (a code
// or raw value) and "value_text" (the text shown).

// The older answer's first table, the first row whose "param" equals Name exactly: its
// "value_text" when PreferText and not empty, else its "value"; empty when absent.
QString GetFieldValue(const uCMD_::TResultCMD* Answer, const QString& Name, bool PreferText);
// The same over the answer's first table by "alias", ignoring case. An answer without a
// readable first table shows the error box and gives empty.
QString GetFieldValue(const IResultCMDPtr& Answer, const QString& Name, bool PreferText);
// "value" of the first-table row of that alias; empty when absent.
QString GetFieldValueStr(const IResultCMDPtr& Answer, const QString& Name);
// That "value" equals "1".
bool GetFieldValueBool(const IResultCMDPtr& Answer, const QString& Name);

// One table of user details read by field name: the first row of each name, which is
// compared exactly or ignoring the case of Latin letters.
class TUserFields
{
public:
    TUserFields() = default;
    TUserFields(const IDataSetPtr& Table, const QString& KeyColumn, bool IgnoreCase);
    // Rows of the older answer's table.
    TUserFields(const uCMD_::TResultFields* Table, const QString& KeyColumn);

    QString Value(const QString& Name) const;
    QString Text(const QString& Name) const;
    // The text when PreferText and not empty, else the value.
    QString Get(const QString& Name, bool PreferText) const;

private:
    struct Row
    {
        QString value, text;
    };
    QString Key(const QString& Name) const;

    bool FIgnoreCase = true;
    QHash<QString, Row> FRows;
};

// ---- The printable reports of the service object -----------------------------------------

// The answers and texts the printed forms read, the operations that fetch a user's data and
// show the forms, and the forms' data sources. The templates are files of the service
// object's report folder (PathReport). User-interface thread only.
class TPrintDataSources
{
public:
    explicit TPrintDataSources(TdmApi* Api);

    // What the forms read; the operations and the calling screens set them.
    IResultCMDPtr FRes;              // "get_user_detail_information": card order and its questionnaire
    IResultCMDPtr FPrnRes;           // "sub_get_user_info": the personal questionnaire
    uCMD_::TResultCMDPtr ResInfo;    // "sub_get_user_info" on the older path: the IPDL form
    IResultCMDPtr ResPrint;          // set by the deposit screens before they show the contract
    IDataSetPtr TableMemberData;     // set by the users list before it shows the message form
    QString FCurCardNumber, FCardNumber, FCodeWord, FAccountZenk;

    // The card order "OrderCardOut.fr3" of the user. True when the form was shown; every
    // failure has shown its box.
    bool PrintingCardOrder(const QString& UserID, const QString& CardNumber, const QString& CodeWord);
    // The card holder's questionnaire "AnketaVarnelCard.fr3".
    bool PrintingUserAnketa(const QString& UserID, const QString& CardNumber);
    // The IPDL form "IPDL.fr3", from the older path. A failed transfer has shown its box.
    bool PrintingUserIpdl(const QString& UID);
    // The personal questionnaire "AnketaFizFace_2.fr3".
    bool GetPollingList(const QString& UID);
    bool PrintingAnketa(const QString& UID, const QString& CardNumber);
    // Another template over the personal questionnaire's data sources (the users list's
    // message form). A template that cannot be read shows the error box.
    bool ShowReportAnketa2(const QString& TemplatePath);
    // The deposit contract "DepositContract.fr3" over the answer of "getparams_print_deposit", which is kept
    // as ResPrint.
    bool repContract(const IResultCMDPtr& Answer);

    // The forms' data sources, filled from the fields above as they are now.
    TReportDataSourcePtr frxUserDataSetCard() const;     // "frxUserDataSetCard"
    TReportDataSourcePtr frxUserDataSet1() const;        // "frxDataVarnelAnketa"
    TReportDataSourcePtr frxUserDataSetIpdl() const;     // "frxUserDataSetIpdl"
    TReportDataSourcePtr frxUserDataSetAnketa2() const;  // "frxUserDataSetAnketa2"
    TReportDataSourcePtr frxUserDataSetMemberData() const; // "frxUserDataSetMember"
    TReportDataSourcePtr dsContract() const;             // "dsContract"

    // The value of one field of the personal questionnaire's "user_data" table: its "value"
    // with WantValue, else its "value_text"; empty when absent.
    QString GetCardOrderField(const QString& Name, bool WantValue) const;
    QString GetAnketaField(const QString& Name) const { return GetCardOrderField(Name, false); }
    QString GetAnketaFieldValue(const QString& Name) const { return GetCardOrderField(Name, true); }

    // Shows a filled form: the preview with print and save by default; false with the reason.
    std::function<bool(TReport& Report, QString& Err)> ShowReport;
    // "Now" of the printed dates; the local clock when empty.
    std::function<QDateTime()> Clock;

private:
    bool FetchUserDetails(const QString& UserID, QString& Err);
    // Loads the template, adds the sources and shows it; the error box on failure.
    bool Show(const QString& TemplatePath, const QList<TReportDataSourcePtr>& Sources);
    QString ReportPath(const QString& FileName) const;
    QDateTime Now() const;
    TUserFields UserData() const;

    TdmApi* FApi;
};
