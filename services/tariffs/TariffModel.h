#pragma once

// The tariff plans as the server script carries them: plain records and one writer or reader per wire form
// (sort strings, amounts, the field-value condition and the posting templates), and the code lists the
// editors show by name and send by code.

#include "core/answers/DataSet.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>

class TMemTable;
class QListWidget;

namespace tariffs {

// Every tariff command goes to this script.
QString Script();

// ---- Records ----------------------------------------------------------------------------------------------

struct TTariffPlan
{
    QString Code;            // "tariff_plan"; "code" in the plans list
    QString Name;
    QString PassportsAllow;  // series codes joined by ","
};

// One additional posting of a rule, values as the table keeps them (the purposes with ";" for line breaks).
struct TPostingTemplate
{
    QString EntryCode;  // empty for a template not stored yet
    QString Vo = QStringLiteral("09");
    QString DebetZenk, CreditZenk, Sum, Purpose;
    QString SummaryDebet, SummaryCredit, SummaryPurpose;
    QString VisibleConsolidated = QStringLiteral("0");
    QString Return = QStringLiteral("0");
    QString Mission = QStringLiteral("nothing");
};

// One item of the field-value condition: the field number and its plain (decoded) value.
struct TFieldValueItem
{
    QString Num;
    QString Value;
};

// The four commission blocks of a rule, by their wire prefix.
QStringList CommissionPrefixes();

// ---- Sort strings ------------------------------------------------------------------------------------------

// "<code>=<position>" per code in the shown order, joined by "&"; empty for no codes.
QString SortString(const QStringList& codesInShownOrder);

// ---- Amounts -----------------------------------------------------------------------------------------------

// The wire text of an amount: two decimals, "." as separator, no grouping.
QString AmountToWire(double value);
// A loaded amount as an edit shows it: "." turned into the program's decimal separator; an empty value
// shows "0.00" in that form.
QString AmountFromWire(const QString& wire);

// ---- Field-value condition ---------------------------------------------------------------------------------

// Each code-page-1251 byte that is a control character or blank, one of " % < > [ ] { } ^ | \ `, or from 0x7F
// up, written as "%XX"; everything else (the "," and "=" among them) as it is. A character without a 1251
// byte stays itself, for the request encoder to carry (as a reference inside a document) or refuse.
QString EncodeFieldValue(const QString& value);
// The reverse; a "%" without two hexadecimal digits stays as it is.
QString DecodeFieldValue(const QString& encoded);

// Why a row of the condition cannot be written: empty number or value, or a "," or "=" in either (the text
// form has no way to carry them). Empty when the row is fine; `row` is the row's number as the user sees it
// (from 1).
QString FieldValueRowProblem(const TFieldValueItem& item, int row);
// The text form "<num>=<encoded value>" joined by ",". Rows are expected to have passed FieldValueRowProblem.
QString FieldValuesText(const QList<TFieldValueItem>& items);
// Splits a text form into items with decoded values; an empty text gives none. False, with the message, for
// an item that does not split into exactly a number and a value.
bool ParseFieldValues(const QString& text, QList<TFieldValueItem>& items, QString& error);
// The condition's document (table "tariff_plan_rule_form_fields", one row per item, values still encoded);
// an empty text gives an empty value. False with the parse message when the text cannot be read.
bool FieldValuesDocument(const QString& text, qint64 extTransact, QString& document, QString& error);
// The text form as the rule editor shows it: each "<num>=<value>" item with its value decoded; an item that
// does not split into a number and a value is shown as it stands.
QString FieldValuesShown(const QString& text);
// The reverse, for a condition typed in its shown form: each value encoded.
QString FieldValuesFromShown(const QString& shown);

// ---- Posting templates -------------------------------------------------------------------------------------

// The kind right-aligned to two characters with "0" ("9" -> "09", "" -> "00").
QString PadVo(const QString& vo);
// Line breaks of a typed purpose turned into ";" (a CR LF pair counts once), and back for display.
QString PurposeToStored(const QString& typed);
QString PurposeToShown(const QString& stored);
// The templates of a table with the posting columns, in its order; a missing column reads empty.
QList<TPostingTemplate> PostingTemplates(const TMemTable& table);
// The posting-templates document (table "tariff_plan_rule_postings_entry"), CR, LF and tab removed.
QString PostingsDocument(const QList<TPostingTemplate>& templates, qint64 extTransact);

// ---- Limits ------------------------------------------------------------------------------------------------

// The strategies of a limit ("unlimited", "restricted", "forbidden") with the captions the editor shows them by.
const QHash<QString, QString>& LimitStrategyCaptions();

// ---- Code lists --------------------------------------------------------------------------------------------

// The error text of an item without a counterpart: "Для команды "<item>" не найден код!".
QString MissingCodeText(const QString& item);

// Which reference table a list goes through.
enum class TCodeKind {
    Commands,    // "getlist_cmd": "cmd" <-> "code"
    Points,      // "getlist_point": "name" <-> "num_point"
    Currencies,  // "getlist_curr": "small_name" <-> "code"; "fiat" and "custom" pass in any case
};

// Shown names to codes, joined by ",". An item without a counterpart is listed in `missing` and contributes
// nothing, unless it is one of `keptCodes` (a loaded code the table does not know), which passes unchanged.
QString NamesToCodes(TCodeKind kind, TMemTable* table, const QString& names, QStringList* missing,
                     const QStringList& keptCodes = {});
// Loaded codes to shown names. A code the table does not know is shown as itself and added to `keptCodes`,
// so that a save sends it back rather than dropping it.
QString CodesToNames(TCodeKind kind, TMemTable* table, const QString& codes, QStringList* keptCodes = nullptr);

// A list converted for sending while the save refuses a miss: the codes, or false after the error box for
// the first item without a counterpart.
bool NamesToCodesForSave(TCodeKind kind, TMemTable* table, const QString& names, const QStringList& keptCodes,
                         QString& codes);

// The currencies answer's first table as a lookup table ("code", "small_name", "full_name" as texts); false
// with the reason when the answer has none.
bool CurrencyTable(const IDataSetPtr& source, TMemTable& table, QString& error);

// Fills a check list with the gateways of `hows` ("num", "name", "protocol"): one item "<num> <name>" per row
// with a "protocol", its tag "num". False when there is no table.
bool FillGateways(QListWidget& list, const IDataSetPtr& hows);
// Ticks the items whose tag is in the comma list. A listed number that has no item (a gateway without a
// protocol, or one `hows` does not know) gets a ticked item of its own at the end, captioned like the others
// when `hows` has its row, so that the condition keeps it and the operator sees it.
void CheckGateways(QListWidget& list, const QString& numbers, const IDataSetPtr& hows = nullptr);
// The tags of the ticked items joined by ",", in list order.
QString CheckedGateways(const QListWidget& list);

} // namespace tariffs
