// The tariff model's wire forms: sort strings, amounts, the field-value condition with its document, the posting
// templates document and the code lists.
#include "core/answers/RequestBody.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/tariffs/TariffModel.h"
#include "tests/support/LocaleTest.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace TariffModel_test {

using namespace tariffs;

namespace {

std::string S(const QString& s)
{
    return s.toStdString();
}

// The caller owns the document because the returned node merely points into it and must not
// outlive it. If the expected elements are absent the node is null, and pugixml then reads its
// attributes and texts as empty strings.
pugi::xml_node TableOf(pugi::xml_document& doc, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // EXPECT and not ASSERT: gtest's fatal checks return without a value, which this function's
    // return type does not allow.
    EXPECT_TRUE(doc.load_buffer(utf8.constData(), size_t(utf8.size())));
    return doc.child("response").child("table");
}

// Names come in document order with repeats kept, so one comparison checks order, count and
// unexpected elements together.
QStringList ChildNames(pugi::xml_node node)
{
    QStringList names;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        names.append(QString::fromUtf8(c.name()));
    return names;
}

// A reference table with text fields and rows.
void Fill(TMemTable& t, const QStringList& fields, const QList<QStringList>& rows)
{
    std::vector<TFieldDef> defs;
    for (const QString& f : fields)
        defs.push_back({f, TFieldType::String, 0, QString(), true});
    // The fields have to be defined before the table is opened, and each row's values set between
    // its Append and Post.
    t.SetFieldDefs(defs);
    t.Open();
    for (const QStringList& r : rows) {
        t.Append();
        // Values go in by position, so a row must list them in the order of the fields; a shorter
        // row leaves its last fields unset.
        for (int i = 0; i < r.size(); ++i)
            t.SetValue(i, r.at(i));
        t.Post();
    }
}

} // namespace

TEST(TariffSortString, CodesInShownOrder)
{
    // Each code gets its place in the list, counted from 1. The codes themselves are not sorted:
    // 17 comes first here and gets 1, although 4 is smaller.
    EXPECT_EQ(SortString({"17", "4", "9"}), "17=1&4=2&9=3");
    EXPECT_EQ(SortString({"9", "17"}), "9=1&17=2");
    EXPECT_EQ(SortString({}), "");
}

// Runs each check once per locale. The C locale writes a decimal point and the Russian one a
// comma, which is what could leak into the wire form.
class TariffAmounts : public LocaleTest
{
};

TEST_P(TariffAmounts, WireAndShownForms)
{
    // The expected wire text is the same literal in both locales, always with a point and two
    // decimals.
    EXPECT_EQ(AmountToWire(1234.5), "1234.50");
    EXPECT_EQ(AmountToWire(0.005), "0.01");
    // An amount that rounds to zero must lose its sign as well, or "-0.00" would be sent.
    EXPECT_EQ(AmountToWire(-0.001), "0.00");
    // The shown form takes the locale's separator and is filled up to two decimals: "12.5" becomes
    // 12, the separator, then 50.
    EXPECT_EQ(AmountFromWire("12.5"), QStringLiteral("12") + DecimalSeparator() + "50");
    EXPECT_EQ(AmountFromWire(""), QStringLiteral("0") + DecimalSeparator() + "00");
}

INSTANTIATE_TEST_SUITE_P(Locales, TariffAmounts, ::testing::Values("C", "ru_RU.UTF-8"));

TEST(TariffFieldValues, PercentEncodingOverCp1251)
{
    // Each pair is checked in both directions. "Да" is the bytes C4 and E0 in code page 1251, each
    // written as a percent sign and two upper-case hex digits. The percent sign is itself encoded,
    // so that plain text such as "%41" cannot be mistaken for an escape on the way back.
    const struct { const char* plain; const char* encoded; } cases[] = {
        {"Да", "%C4%E0"},
        {"a b", "a%20b"},
        {"x,y=z", "x,y=z"},               // the text form's own separators are not encoded
        {"\"%<>[]{}^|\\`", "%22%25%3C%3E%5B%5D%7B%7D%5E%7C%5C%60"},
        {"a\tb\x7f", "a%09b%7F"},
        {"~!@#$&*()-_+;:'./?", "~!@#$&*()-_+;:'./?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(EncodeFieldValue(QString::fromUtf8(c.plain))), c.encoded) << c.plain;
        EXPECT_EQ(S(DecodeFieldValue(QString::fromLatin1(c.encoded))), c.plain) << c.encoded;
    }
    // A character 1251 has no byte for stays itself, for the request encoder to reference or refuse; it comes
    // back as it went.
    for (const char* plain : {"Łukasz ő", "a😀b"}) {
        const QString text = QString::fromUtf8(plain);
        // A question mark is the usual substitute of a lossy conversion, and neither text contains
        // one, so finding it would mean a character was lost.
        EXPECT_FALSE(EncodeFieldValue(text).contains(u'?')) << plain;
        EXPECT_EQ(DecodeFieldValue(EncodeFieldValue(text)), text) << plain;
    }
    EXPECT_EQ(S(EncodeFieldValue(QString::fromUtf8("ő Да"))), "ő%20%C4%E0");
    // A percent sign not followed by two hex digits is kept as plain text, and decoding does not
    // fail: "%zz" has the wrong digits and "%4" too few.
    EXPECT_EQ(DecodeFieldValue("100%"), "100%");
    EXPECT_EQ(DecodeFieldValue("%zz%4"), "%zz%4");
}

TEST(TariffFieldValues, TextFormAndRowChecks)
{
    EXPECT_EQ(FieldValuesText({{"3", "Да"}, {"5", "a b"}}), "3=%C4%E0,5=a%20b");

    // An empty result means the row is fine. Otherwise the message quotes the row number exactly
    // as it was passed in.
    EXPECT_EQ(FieldValueRowProblem({"3", "Да"}, 0), "");
    EXPECT_EQ(FieldValueRowProblem({"", "x"}, 2), "Не удалось найти ключ/значение для строки 2");
    EXPECT_EQ(FieldValueRowProblem({"4", ""}, 1), "Не удалось найти ключ/значение для строки 1");
    // Commas separate the pairs and "=" splits number from value, and neither is encoded, so the
    // row check has to refuse them on both sides. Field 5 with "1,2" would be written as "5=1,2"
    // and read back as "5=1" plus a stray "2".
    for (const TFieldValueItem& bad : QList<TFieldValueItem>{{"5", "1,2"}, {"5", "a=b"}, {"1,2", "x"}}) {
        const QString problem = FieldValueRowProblem(bad, 1);
        EXPECT_TRUE(problem.contains("строка 1")) << S(problem);
    }

    QList<TFieldValueItem> items;
    QString err;
    // The blank after the comma is dropped, so the second number is "5" and not " 5". Values come
    // back decoded.
    ASSERT_TRUE(ParseFieldValues("3=%C4%E0, 5=a%20b", items, err));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Num, "3");
    EXPECT_EQ(items[0].Value, "Да");
    EXPECT_EQ(items[1].Num, "5");
    EXPECT_EQ(items[1].Value, "a b");
    // The list still holds the two items of the parse above, so this also shows that a blank text
    // succeeds and empties it.
    ASSERT_TRUE(ParseFieldValues("  ", items, err));
    EXPECT_TRUE(items.isEmpty());
    // A piece without "=" fails the whole text, and the message quotes that piece. A second "=" in
    // one piece fails too.
    EXPECT_FALSE(ParseFieldValues("3=a,5", items, err));
    EXPECT_EQ(err, "Не удалось найти номер поля и/или его значение для \"5\"");
    EXPECT_FALSE(ParseFieldValues("3=a=b", items, err));
}

TEST(TariffFieldValues, Document)
{
    QString doc, err;
    ASSERT_TRUE(FieldValuesDocument("3=%C4%E0,5=a%20b", 77, doc, err));
    pugi::xml_document xml;
    pugi::xml_node table = TableOf(xml, doc);
    EXPECT_STREQ(table.attribute("name").value(), "tariff_plan_rule_form_fields");
    // "row" matches the number of colvalues elements, one for each field.
    EXPECT_STREQ(table.attribute("row").value(), "2");
    EXPECT_STREQ(table.attribute("col").value(), "2");
    EXPECT_EQ(ChildNames(table), QStringList({"colnames", "colvalues", "colvalues"}));
    EXPECT_EQ(ChildNames(table.child("colnames")), QStringList({"num", "value"}));
    EXPECT_STREQ(table.child("colnames").child("num").text().get(), "Номер");
    EXPECT_STREQ(table.child("colnames").child("value").text().get(), "Значение");
    pugi::xml_node second = table.child("colvalues").next_sibling("colvalues");
    // The document carries the values in their encoded form; they are not decoded on the way in.
    EXPECT_STREQ(table.child("colvalues").child("value").text().get(), "%C4%E0");
    EXPECT_STREQ(second.child("num").text().get(), "5");
    EXPECT_STREQ(second.child("value").text().get(), "a%20b");
    EXPECT_STREQ(xml.child("response").child("ext_transact").text().get(), "77");

    // A value with a character 1251 lacks: the document keeps it, and the request carries it as a reference.
    ASSERT_TRUE(FieldValuesDocument(FieldValuesFromShown(QString::fromUtf8("4=ő")), 78, doc, err));
    QString sent, character;
    ASSERT_TRUE(RequestText1251(doc, sent, character));
    // The letter is U+0151, which is 337 in decimal, hence the reference.
    EXPECT_TRUE(sent.contains(QStringLiteral("<value>&#337;</value>"))) << S(sent);

    // The document of the step above is still in doc, so both calls below must clear it. Since an
    // empty list and a malformed one both leave it empty, the return value alone tells them apart.
    ASSERT_TRUE(FieldValuesDocument("", 1, doc, err));
    EXPECT_EQ(doc, "");
    EXPECT_FALSE(FieldValuesDocument("3", 1, doc, err));
    EXPECT_EQ(doc, "");
}

TEST(TariffPostings, KindsAndPurposes)
{
    EXPECT_EQ(PadVo("9"), "09");
    EXPECT_EQ(PadVo(""), "00");
    EXPECT_EQ(PadVo("17"), "17");
    EXPECT_EQ(PurposeToStored("A\nB"), "A;B");
    // A carriage return with its line feed counts as one line end: it gives one semicolon, not
    // two.
    EXPECT_EQ(PurposeToStored("A\r\nB\rC"), "A;B;C");
    EXPECT_EQ(PurposeToShown("A;B"), "A\nB");
}

TEST(TariffPostings, DocumentOfATable)
{
    TMemTable table;
    // The first row is deliberately untidy: a one-digit "vo", a tab after an account and a line
    // end inside a purpose. The checks below follow each of these into the document.
    Fill(table, {"entry_code", "vo", "debet_zenk", "credit_zenk", "sum", "purpose", "summary_debet",
                 "summary_credit", "summary_purpose", "visible_consolidated", "return", "mission"},
         {{"", "9", "30232\t", "70601", "{sum}*0.1", "A;B", "", "", "X\r\nY", "1", "0", "add_to_comiss_pay"},
          {"12", "17", "1", "2", "3", "", "", "", "", "0", "1", "nothing"}});
    const QList<TPostingTemplate> templates = PostingTemplates(table);
    ASSERT_EQ(templates.size(), 2);
    const QString doc = PostingsDocument(templates, 5);
    EXPECT_FALSE(doc.contains('\r') || doc.contains('\n') || doc.contains('\t'));

    pugi::xml_document xml;
    pugi::xml_node t = TableOf(xml, doc);
    EXPECT_STREQ(t.attribute("name").value(), "tariff_plan_rule_postings_entry");
    EXPECT_STREQ(t.attribute("row").value(), "2");
    // "col" does not count the columns: it is 2 here beside eleven column names, and also 2 in the
    // document without templates.
    EXPECT_STREQ(t.attribute("col").value(), "2");
    const QStringList columns{"entry_code", "vo", "debet_zenk", "credit_zenk", "sum", "purpose", "summary_debet",
                              "summary_credit", "summary_purpose", "visible_consolidated", "return"};
    EXPECT_EQ(ChildNames(t.child("colnames")), columns);
    EXPECT_STREQ(t.child("colnames").child("return").text().get(), "Возвращение при аннулировании");
    pugi::xml_node first = t.child("colvalues");
    // "mission" is written in the row but has no entry in colnames, so a reader going by colnames
    // alone would not see it.
    EXPECT_EQ(ChildNames(first), columns + QStringList{"mission"});
    EXPECT_STREQ(first.child("vo").text().get(), "09");
    EXPECT_STREQ(first.child("debet_zenk").text().get(), "30232");
    EXPECT_STREQ(first.child("purpose").text().get(), "A;B");
    // A line end still in the table's text is simply removed here, giving "XY"; PurposeToStored
    // would have made it "X;Y".
    EXPECT_STREQ(first.child("summary_purpose").text().get(), "XY");
    EXPECT_STREQ(first.child("mission").text().get(), "add_to_comiss_pay");
    EXPECT_STREQ(first.next_sibling("colvalues").child("entry_code").text().get(), "12");
}

TEST(TariffPostings, RuleWithoutTemplates)
{
    pugi::xml_document xml;
    // Having no templates still gives a table with its column names, unlike FieldValuesDocument,
    // which gives empty text for an empty list.
    pugi::xml_node t = TableOf(xml, PostingsDocument({}, 1));
    EXPECT_STREQ(t.attribute("row").value(), "0");
    EXPECT_STREQ(t.attribute("col").value(), "2");
    EXPECT_EQ(ChildNames(t), QStringList{"colnames"});
}

class TariffCodeLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Names are looked up in "cmd" for commands, "name" for points and "small_name" for
        // currencies; "code" holds the result in all three tables.
        Fill(cmds, {"code", "cmd", "fin"}, {{"2001", "pay_operator", "1"}, {"2002", "pay_shop", "1"}});
        Fill(points, {"num_point", "name"}, {{"1001", "Касса на Тверской"}, {"1002", "Терминал ТЦ Орбита"}});
        Fill(curr, {"code", "small_name", "full_name"}, {{"810", "RUB", "Рубль"}, {"840", "USD", "Доллар"}});
        ui::setMessageService(messages);
    }
    // The message service is shared beyond this test, so it is reset here and does not stay
    // pointed at this test's recorder.
    void TearDown() override { ui::setMessageService(nullptr); }

    TMemTable cmds, points, curr;
    // gtest builds a new fixture object for each test, so the list of shown boxes starts empty
    // every time.
    std::shared_ptr<ui::RecordingMessageService> messages = std::make_shared<ui::RecordingMessageService>();
};

TEST_F(TariffCodeLists, NamesToCodes)
{
    QStringList missing;
    // Blanks around a name, its letter case and the empty piece after the last comma are ignored.
    // The codes follow the order of the names, not of the table, so 2002 comes first; the unknown
    // name is reported and left out.
    EXPECT_EQ(NamesToCodes(TCodeKind::Commands, &cmds, " PAY_SHOP , nosuch,pay_operator,", &missing), "2002,2001");
    EXPECT_EQ(missing, QStringList{"nosuch"});
    missing.clear();
    EXPECT_EQ(NamesToCodes(TCodeKind::Points, &points, "Терминал ТЦ Орбита, Касса на Тверской", &missing),
              "1002,1001");
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(NamesToCodes(TCodeKind::Currencies, &curr, "RUB,fiat", &missing), "810,fiat");
    // "fiat" and "custom" have no row in the table, yet they pass through in the case they were
    // typed and are not reported as missing, while "usd" is looked up regardless of case.
    EXPECT_EQ(NamesToCodes(TCodeKind::Currencies, &curr, "Custom,usd,FIAT", &missing), "Custom,840,FIAT");
    EXPECT_EQ(NamesToCodes(TCodeKind::Currencies, &curr, "RUB,XXX", &missing), "810");
    EXPECT_EQ(missing, QStringList{"XXX"});
    // "fiat" is a word of the currency lists only
    missing.clear();
    EXPECT_EQ(NamesToCodes(TCodeKind::Commands, &cmds, "fiat", &missing), "");
    EXPECT_EQ(missing, QStringList{"fiat"});
    // This function reports misses through its list alone; showing a box is left to
    // NamesToCodesForSave.
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_F(TariffCodeLists, UnknownLoadedCodesComeBackUnchanged)
{
    QStringList kept;
    // A code without a row is shown as itself, in its place, and noted in kept.
    const QString shown = CodesToNames(TCodeKind::Commands, &cmds, "2001,9999,2002", &kept);
    EXPECT_EQ(shown, "pay_operator,9999,pay_shop");
    EXPECT_EQ(kept, QStringList{"9999"});
    QStringList missing;
    // Handing kept back lets 9999 pass as a code instead of counting as an unknown name, so a list
    // that was loaded and not edited is saved as it was.
    EXPECT_EQ(NamesToCodes(TCodeKind::Commands, &cmds, shown, &missing, kept), "2001,9999,2002");
    EXPECT_TRUE(missing.isEmpty());

    kept.clear();
    EXPECT_EQ(CodesToNames(TCodeKind::Currencies, &curr, "840,fiat,4217", &kept), "USD,fiat,4217");
    // "fiat" is a known word for currencies and so is not noted, whereas 4217 is merely a code the
    // table lacks.
    EXPECT_EQ(kept, QStringList{"4217"});
}

TEST_F(TariffCodeLists, SaveRefusesAMiss)
{
    QString codes;
    // One unknown name refuses the whole list: the first point does have the code 1001, but codes
    // stays empty so that no partial list can be saved.
    EXPECT_FALSE(NamesToCodesForSave(TCodeKind::Points, &points, "Касса на Тверской,Склад", {}, codes));
    EXPECT_EQ(codes, "");
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].text, "Для команды \"Склад\" не найден код!");
    // An empty list is valid and also gives empty codes, so a caller has to go by the return
    // value.
    EXPECT_TRUE(NamesToCodesForSave(TCodeKind::Points, &points, "", {}, codes));
    EXPECT_EQ(codes, "");
}

} // namespace TariffModel_test
