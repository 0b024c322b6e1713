/*
 * Checks the bag of named values that a request is built from, and the ways it is turned into
 * text. The first tests cover the container itself: order, names, comparison, loading from other
 * bags, lists and XML. The next ones follow a bag into the body of a request, either in one buffer
 * or read in pieces by TFormBody, and require both ways to give the same bytes and the same
 * refusals. The rest pin down how single characters and numbers are written, whatever the locale,
 * and that several threads may fill one bag.
 */
#include "core/answers/HybridArray.h"
#include "core/answers/RequestBody.h"
#include "core/text/VariantText.h"
#include "platform/Codepage.h"
#include "platform/Variant.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <thread>
#include <vector>

namespace HybridArray_test {

namespace {

QStringList names(const IHybridArrayPtr& bag) { return bag->GetNames(); }

TEST(HybridArray, KeepsFirstInsertionOrderAndReplacesInPlace)
{
    auto bag = CreateHybridArray();
    bag->SetItems("a", 1);
    bag->SetItems("b", 2);
    bag->SetItems("c", 3);
    // Setting a name that exists changes its value but not its place, so "a" remains first.
    bag->SetItems("a", 10);
    EXPECT_EQ(names(bag), QStringList({"a", "b", "c"}));
    EXPECT_EQ(bag->GetItems("a").toInt(), 10);
    EXPECT_EQ(bag->GetItems(0).toInt(), 10);
    // The entries after a removed one move down: "c" goes from position 2 to 1.
    bag->ClearElementByName("b");
    EXPECT_EQ(names(bag), QStringList({"a", "c"}));
    EXPECT_EQ(bag->GetItems("c").toInt(), 3);
    // An integer argument is a position, not a name, so this writes to "c", the entry now at
    // position 1.
    bag->SetItems(1, "x");
    EXPECT_EQ(bag->GetItems("c").toString(), "x");
}

TEST(HybridArray, NamesAreCaseSensitiveAndReadingAddsNothing)
{
    auto bag = CreateHybridArray();
    bag->SetItems("Login", "a");
    EXPECT_FALSE(bag->NameExist("login"));
    // An absent name reads as unassigned, and the count checked next shows that the lookup did not
    // create an entry.
    EXPECT_TRUE(Variant::isUnassigned(bag->GetItems("login")));
    EXPECT_EQ(bag->GetCount(), 1);
    bag->SetItems("login", "b");
    EXPECT_EQ(bag->GetCount(), 2);
}

TEST(HybridArray, RemovingAbsentNameRaisesKeyNotFound)
{
    auto bag = CreateHybridArray();
    bag->SetItems("a", 1);
    // The message is part of what is checked, so the exception is caught by hand; FAIL is reached
    // only when nothing was thrown.
    try {
        bag->ClearElementByName("zz");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Key not found: zz");
    }
    EXPECT_EQ(bag->GetCount(), 1);
}

TEST(HybridArray, LookupsAndComparison)
{
    auto bag = CreateHybridArray();
    bag->SetItems("k1", "xyz");
    bag->SetItems("k2", "abc");
    // The search by value ignores case, so "ABC" finds the entry holding "abc" and gives its name.
    EXPECT_EQ(bag->GetKey("ABC").toString(), "k2");
    EXPECT_TRUE(Variant::isUnassigned(bag->GetKey("none")));
    // An empty list of names counts as present, since there is no name that could be absent.
    EXPECT_TRUE(bag->NamesExist({}));
    EXPECT_TRUE(bag->NamesExist({"k1", "k2"}));
    EXPECT_FALSE(bag->NamesExist({"k1", "k3"}));

    auto other = CreateHybridArray();
    other->SetItems("k2", "abc");
    other->SetItems("k1", "xyz");
    // The order of the entries plays no part in the comparison: the other bag was filled the other
    // way round.
    EXPECT_TRUE(bag->IsEqual(other));
    EXPECT_FALSE(bag->IsEqual(nullptr));
    other->SetItems("k1", "XYZ");
    // Values are compared with case here, unlike in GetKey above: "xyz" and "XYZ" differ.
    EXPECT_FALSE(bag->IsEqual(other));
    // With a list of names only those entries count, so the difference in "k1" no longer matters.
    EXPECT_TRUE(bag->IsEqual(other, {"k2"}));

    auto numbers = CreateHybridArray();
    numbers->SetItems("n", 5);
    numbers->SetItems("u", QVariant());
    auto texts = CreateHybridArray();
    texts->SetItems("n", "5");
    texts->SetItems("u", QVariant());
    EXPECT_TRUE(numbers->IsEqual(texts)); // a text compared with a number is compared as a number
    // Unassigned and null are two different values to the comparison, though both are written as
    // an empty text.
    texts->SetItems("u", Variant::null());
    EXPECT_FALSE(numbers->IsEqual(texts));
}

TEST(HybridArray, CopiesAndLoadsFromBagsAndLines)
{
    auto src = CreateHybridArray();
    src->SetItems("x", 1);
    src->SetItems("y", 2);
    auto copy = CreateHybridArray(src);
    // The source changes after the copy was made; the copy must still give 1.
    src->SetItems("x", 100);
    EXPECT_EQ(copy->GetItems("x").toInt(), 1);
    // A null bag is accepted and gives an empty one. The type is spelled out so that the overload
    // taking a bag is chosen.
    EXPECT_EQ(CreateHybridArray(IHybridArrayPtr())->GetCount(), 0);
    // Here the lines become the names of the entries, whereas LoadFrom below makes them the
    // values.
    EXPECT_EQ(names(CreateHybridArray(QStringList{"p", "q"})), QStringList({"p", "q"}));

    auto bag = CreateHybridArray();
    bag->SetItems("y", 0);
    bag->SetItems("z", 0);
    // With true the loaded entries are merged in: "y" gets the new value in its old place, "z"
    // stays, and "x" is added at the end.
    bag->LoadFrom(src, true);
    EXPECT_EQ(names(bag), QStringList({"y", "z", "x"}));
    EXPECT_EQ(bag->GetItems("y").toInt(), 2);
    // With false the bag is emptied first, so the order is that of the source and "z" is gone.
    bag->LoadFrom(src, false);
    EXPECT_EQ(names(bag), QStringList({"x", "y"}));

    // The lines become values under the names "0", "1" and so on, counted from zero.
    bag->LoadFrom(QStringList{"x", "y"}, false);
    EXPECT_EQ(names(bag), QStringList({"0", "1"}));
    EXPECT_EQ(bag->GetItems("1").toString(), "y");
}

TEST(HybridArray, XmlExchangeReadsBackwards)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<e p=\"1\" q=\"2\" r=\"Ж\"><a>1</a><b>2</b><a>3</a></e>"));
    const pugi::xml_node e = doc.child("e");

    auto bag = CreateHybridArray();
    // The children are read from the last to the first: a=3, b=2, then a=1 replaces the 3 in its
    // place. That leaves the names a, b and the value of the first "a".
    bag->LoadFrom(e, xdeNodes, false);
    EXPECT_EQ(names(bag), QStringList({"a", "b"}));
    EXPECT_EQ(bag->GetItems("a").toString(), "1"); // the first of two equal names wins

    bag->LoadFrom(e, xdeAttributes, false);
    // Attributes have unique names here, so the backward reading shows plainly as the reversed
    // order.
    EXPECT_EQ(names(bag), QStringList({"r", "q", "p"}));
    EXPECT_EQ(bag->GetItems("r").toString(), QString::fromUtf8("Ж"));

    pugi::xml_document out;
    pugi::xml_node colors = out.append_child("colors");
    colors.append_attribute("old").set_value("x");
    auto c = CreateHybridArray();
    c->SetItems("s1", 255);
    c->SetItems("s2", QString::fromUtf8("Синий"));
    c->SaveTo(colors, xdeAttributes, false);
    // Saving with false removes the attributes already on the node before writing, so "old" does
    // not survive.
    EXPECT_FALSE(colors.attribute("old"));
    EXPECT_STREQ(colors.attribute("s1").value(), "255");
    c->SaveTo(colors, xdeNodes, false);
    EXPECT_STREQ(colors.child("s2").text().get(), "Синий");
    auto back = CreateHybridArray();
    back->LoadFrom(colors, xdeNodes, false);
    EXPECT_EQ(back->GetItems("s2").toString(), QString::fromUtf8("Синий"));
}

TEST(HybridArray, PlainAndUrlEncodedForms)
{
    EXPECT_EQ(HybridArrayToString(CreateHybridArray()), "");
    EXPECT_EQ(HybridArrayToStringURLEncodeFormated(CreateHybridArray()), "");

    auto bag = CreateHybridArray();
    bag->SetItems(" x ", " 5 ");
    // The plain form trims names and values. The encoded form trims the name only and sends the
    // value's spaces as %20.
    EXPECT_EQ(HybridArrayToString(bag), "x=5");
    EXPECT_EQ(HybridArrayToStringURLEncodeFormated(bag), "x=%205%20");

    bag = CreateHybridArray();
    bag->SetItems("a", QVariant());
    bag->SetItems("b", true);
    bag->SetItems("c", "a&b=c");
    // The plain form escapes nothing, so the "&" and "=" inside a value look like separators; only
    // the encoded form can be split back into pairs.
    EXPECT_EQ(HybridArrayToString(bag), "a=&b=True&c=a&b=c");
    EXPECT_EQ(HybridArrayToStringURLEncodeFormated(bag), "a=&b=True&c=a%26b%3Dc");
    // A zero character as the separator means that nothing is put between the pairs.
    EXPECT_EQ(HybridArrayToString(bag, '=', QChar(0)), "a=b=Truec=a&b=c");

    bag = CreateHybridArray();
    bag->SetItems("d", 1234.5);
    EXPECT_EQ(HybridArrayToString(bag), "d=1234,5"); // the log shows the program's separator
    // For sending, a floating value gets a point and two decimals, whereas the plain form writes a
    // comma and only the digits needed.
    EXPECT_EQ(HybridArrayToStringURLEncodeFormated(bag), "d=1234.50");

    bag = CreateHybridArray();
    bag->SetItems(QString::fromUtf8("имя"), QString::fromUtf8("Привет"));
    // Names are encoded like values, one code page 1251 byte for each letter: "имя" is E8 EC FF.
    EXPECT_EQ(HybridArrayToStringURLEncodeFormated(bag), "%E8%EC%FF=%CF%F0%E8%E2%E5%F2");
}

TEST(HybridArray, Utf8ValueKeepsItsBytesBesideCodePageValues)
{
    auto bag = CreateHybridArray();
    bag->SetItems(QString::fromUtf8("имя"), QString::fromUtf8("Привет"));
    // The wrapped value is sent as UTF-8, so "ё" takes two bytes, D1 91, instead of the single B8
    // of the code page. Other entries of the same bag keep the code page.
    bag->SetItems("doc", Utf8Value(QString::fromUtf8("<a>ё€中 &=</a>")));
    EXPECT_EQ(HybridArrayToStringURLEncodeFormated(bag),
              "%E8%EC%FF=%CF%F0%E8%E2%E5%F2&doc=%3Ca%3E%D1%91%E2%82%AC%E4%B8%AD%20%26%3D%3C%2Fa%3E");
}

// The body the channel reads while sending is the one-buffer body, whatever the size of the pieces asked for,
// and reads again whole after a start over.
TEST(HybridArray, FormBodyReadInPiecesIsTheWholeBody)
{
    auto bag = CreateHybridArray();
    bag->SetItems(QString::fromUtf8("имя"), QString::fromUtf8("Привет & пока"));
    bag->SetItems("empty", QString());
    // The bytes include one above 127, as well as a percent sign and a plus that have to be
    // escaped themselves; the repeats spread them over many pieces.
    bag->SetItems("doc", QVariant(QByteArray("<a b=\"\xEA\">%+</a>").repeated(50)));
    bag->SetItems("last", 12.5);
    QByteArray whole;
    QString refusal;
    ASSERT_TRUE(RequestBody(bag, whole, refusal));
    TFormBody form;
    ASSERT_TRUE(RequestFormBody(bag, form, refusal));
    EXPECT_EQ(form.Size(), whole.size());
    EXPECT_EQ(form.Bytes(), whole);
    // An escape such as %CF takes three bytes, the smallest room tried. With 4 and 5 the pieces do
    // not line up with whole escapes, and 100000 holds the entire body at once.
    for (const qsizetype room : {3, 4, 5, 64, 100000}) {
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass starts from a body already read to its end, so Rewind must bring
            // back everything.
            form.Rewind();
            QByteArray read;
            QByteArray piece(room, '\0');
            // A piece may be shorter than the room given, so only the n bytes reported are
            // appended; zero ends the loop.
            for (qsizetype n; (n = form.Read(piece.data(), room)) > 0;)
                read.append(piece.constData(), n);
            EXPECT_EQ(read, whole) << room;
        }
    }
}

// Long texts (a registry's Base64, a list document) go into the body as their 1251 bytes and are encoded while
// read: the body is still each text's own URL-encoded form, a document's characters outside 1251 as references.
TEST(HybridArray, LongTextsGoOutAsTheirOwnUrlEncodedForm)
{
    // Repeating the text 400 times makes it 8400 characters long, with letters, reserved
    // characters and the euro sign all along its length.
    const QString longText = QString::fromUtf8("Привет & пока %+/ ё€ ").repeated(400);
    const QString document = QStringLiteral("<list>")
                             + QString::fromUtf8("<row n=\"Łódź\">Ёлка &amp; ő</row>").repeated(300)
                             + QStringLiteral("</list>");
    auto bag = CreateHybridArray();
    bag->SetItems("cmd", "add_registry");
    bag->SetItems("registry", longText);
    bag->SetItems("list_x", document);
    bag->SetItems("file", QVariant(QByteArray("\x01\xFF=&").repeated(2000)));
    bag->SetItems("sum", 12.5);
    // The expected body is put together from the encoding of each text on its own. Only the
    // document first has its characters outside 1251 replaced by references; the plain text needs
    // none, and the raw bytes go out as they are, each one escaped.
    const QByteArray expected = "cmd=add_registry&registry=" + UrlEncode1251(longText).toLatin1() + "&list_x="
                                + UrlEncode1251(Cp1251::withCharacterReferences(document)).toLatin1() + "&file="
                                + QByteArray("%01%FF%3D%26").repeated(2000) + "&sum=12.50";

    QByteArray whole;
    QString refusal;
    ASSERT_TRUE(RequestBody(bag, whole, refusal)) << refusal.toStdString();
    EXPECT_EQ(whole, expected);
    TFormBody form;
    ASSERT_TRUE(RequestFormBody(bag, form, refusal));
    // The size must be right before anything is read, since it is known to the caller ahead of the
    // bytes.
    EXPECT_EQ(form.Size(), expected.size());
    for (const qsizetype room : {3, 7, 4096, 65536}) {
        form.Rewind();
        QByteArray read;
        QByteArray piece(room, '\0');
        for (qsizetype n; (n = form.Read(piece.data(), room)) > 0;)
            read.append(piece.constData(), n);
        EXPECT_EQ(read, expected) << room;
    }
    // The older lossy form of the same bag.
    EXPECT_EQ(HybridArrayToURLEncodedBody(bag),
              "cmd=add_registry&registry=" + UrlEncode1251(longText).toLatin1() + "&list_x="
                  + UrlEncode1251(document).toLatin1() + "&file=" + QByteArray("%01%FF%3D%26").repeated(2000)
                  + "&sum=12.50");
}

// The encoding itself tells which field, text and character refused the request, the first one in the bag's order,
// and leaves no body behind; a call that goes through reports nothing.
TEST(HybridArray, RefusalNamesTheFirstFieldTextAndCharacter)
{
    // This character takes two QChars, so the refusal has to report the pair and not half of it.
    const QString emoji = QString::fromUtf8("\U0001F600");
    const QString longWithEmoji = QStringLiteral("x").repeated(5000) + emoji;
    // Each case is a bag and the refusal expected for it; the checks below run the same bag
    // through both ways of building the body.
    struct Case
    {
        const char* what;
        QList<QPair<QString, QVariant>> entries;
        TRefusedCharacter refused;   // empty: the body goes
    };
    // In the first case both "comment" and "b" hold unencodable letters, and "comment" holds two:
    // the report must name "comment" and its first one, "Ł". For a bad name the trimmed name
    // stands as both field and text. A document passes when references can replace its letters in
    // attributes and text, but not inside an XML comment, where a reference would remain as
    // written.
    const QList<Case> cases = {
        {"plain value",
         {{"a", "ok"}, {"comment", QString::fromUtf8("Привет, Łukasz ő")}, {"b", QString::fromUtf8("ő")}},
         {"comment", QString::fromUtf8("Привет, Łukasz ő"), QString::fromUtf8("Ł")}},
        {"name, trimmed",
         {{QString::fromUtf8(" nameŁ\t"), "1"}},
         {QString::fromUtf8("nameŁ"), QString::fromUtf8("nameŁ"), QString::fromUtf8("Ł")}},
        {"pair after a long text", {{"registry", QStringLiteral("y").repeated(5000)}, {"tail", longWithEmoji}},
         {"tail", longWithEmoji, emoji}},
        {"document, reference where the reader does not decode it",
         {{"list_x", QString::fromUtf8("<a><!-- Ł --></a>")}},
         {"list_x", QString::fromUtf8("<a><!-- Ł --></a>"), QString::fromUtf8("Ł")}},
        {"document, references", {{"list_x", QString::fromUtf8("<a b=\"Ł\">ő</a>")}}, {}},
        {"bytes and numbers", {{"doc", Utf8Value(QString::fromUtf8("<a>Ł</a>"))}, {"sum", 1.5}}, {}},
    };
    for (const Case& c : cases) {
        auto bag = CreateHybridArray();
        for (const auto& [name, value] : c.entries)
            bag->SetItems(name, value);
        // The outputs start with leftovers, so a call that forgets to clear them is caught: the
        // refusal must be empty after a success, and the body empty after a refusal.
        TRefusedCharacter refused{"stale", "stale", "stale"};
        QByteArray whole("stale");
        QString refusal;
        const bool sent = RequestBody(bag, whole, refusal, 2, QLatin1Char('.'), &refused);
        EXPECT_EQ(refused.field, c.refused.field) << c.what;
        EXPECT_EQ(refused.value, c.refused.value) << c.what;
        EXPECT_EQ(refused.character, c.refused.character) << c.what;
        TFormBody form;
        QString formRefusal;
        TRefusedCharacter formRefused;
        // The form read in pieces must accept and refuse exactly the same bags, with the same
        // field and the same message.
        EXPECT_EQ(RequestFormBody(bag, form, formRefusal, 2, QLatin1Char('.'), &formRefused), sent) << c.what;
        EXPECT_EQ(formRefused.field, c.refused.field) << c.what;
        EXPECT_EQ(formRefusal, refusal) << c.what;
        // An empty character in the expected refusal stands for a request that goes through.
        if (c.refused.character.isEmpty()) {
            EXPECT_TRUE(sent) << c.what << ": " << refusal.toStdString();
            EXPECT_TRUE(refusal.isEmpty()) << c.what;
            EXPECT_FALSE(whole.isEmpty()) << c.what;
        } else {
            EXPECT_FALSE(sent) << c.what;
            // The message is made from the field and the character alone; the text that held the
            // character is reported only through the structure.
            EXPECT_EQ(refusal, UnencodableCharacterMessage(c.refused.field, c.refused.character)) << c.what;
            EXPECT_TRUE(whole.isEmpty()) << c.what;
            EXPECT_EQ(form.Size(), 0) << c.what;
            EXPECT_EQ(form.Bytes(), QByteArray()) << c.what;
        }
    }
}

TEST(HybridArray, UrlEncodingByteTable)
{
    // These signs go out as they are, along with ASCII digits and letters; the string below holds
    // the printable ASCII signs that must be escaped.
    const QByteArray unchanged("!$'()*,-._~");
    const QByteArray reserved("\"%<>[]\\^`{}|#&+/:;=?@");
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue; // undefined in 1251
        // The byte is turned into its character and encoded again, so the test covers the code
        // page conversion in both directions.
        const QString text = Cp1251::toUnicode(QByteArray(1, char(b)));
        const QString encoded = UrlEncode1251(text);
        const bool plain = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')
            || unchanged.contains(char(b));
        if (plain) {
            EXPECT_EQ(encoded, QString(QChar(b))) << b;
        } else {
            // This checks the test's own lists: a byte to be escaped is a control, a space, 127 or
            // above, or one of the reserved signs. A printable sign missing from both strings
            // would fail here.
            EXPECT_TRUE(b <= 32 || b >= 127 || reserved.contains(char(b))) << b;
            // The first percent sign is literal and %1 is the place for the number, in hexadecimal
            // with two digits: byte 10 gives %0A, and a space gives %20, not a plus.
            EXPECT_EQ(encoded, QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper()) << b;
        }
    }
    EXPECT_EQ(UrlEncode1251(QString::fromUtf8("€ё")), "%88%B8");
    EXPECT_EQ(UrlEncode1251(QString::fromUtf8("中")), "%3F"); // no 1251 byte
}

// The number of decimals applies to floating and currency values; other values are written as they
// are.
struct FixedCase
{
    QVariant value;
    int decimals;
    const char* expected;
};

// Kept apart from the tests so that the same expectations run under two locales.
void checkFixedCases()
{
    // Halves round away from zero: 0.125 gives 0.13 and -2.5 gives -3. The double nearest to 1.005
    // lies just below it, yet 1.01 is expected, so rounding the exact binary value would not do. A
    // result that rounds to zero loses its minus: -0.001 gives 0.00. The integer 10 and the text
    // "10.5" gain no zeros.
    const FixedCase cases[] = {
        {1234.5, 2, "1234.50"},
        {123456789.126, 2, "123456789.13"},
        {1e20, 2, "100000000000000000000.00"},
        {-98765432109.875, 2, "-98765432109.88"},
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {-0.001, 2, "0.00"},
        {-2.5, 0, "-3"},
        {9.999, 2, "10.00"},
        {QVariant(float(0.5f)), 1, "0.5"},
        {Variant::fromCurrency(Currency::fromInt(10)), 2, "10.00"},
        {Variant::fromCurrency(*Currency::parse("922337203685477.5807")), 2, "922337203685477.58"},
        {Variant::fromCurrency(*Currency::parse("-1.2345")), 6, "-1.234500"},
        {10, 2, "10"},
        {"10.5", 2, "10.5"},
        {true, 2, "True"},
        {QVariant(), 2, ""},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(VarToStrFixed(c.value, '.', c.decimals), QString::fromLatin1(c.expected)) << c.expected;
    EXPECT_EQ(VarToStrFixed(1234.5, ',', 3), "1234,500");
}

// Floating values keep 15 significant digits, so 0.1 + 0.2 is written 0,3. A whole number of 15
// digits is written in full, while one of 16 digits is rounded and gets an exponent:
// 1234567890123456 becomes 1,23456789012346E15.
void checkGeneralCases()
{
    EXPECT_EQ(VarToStr(1234.5), "1234,5");
    EXPECT_EQ(VarToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(VarToStr(1e20), "1E20");
    EXPECT_EQ(VarToStr(1.5e-6), "1,5E-6");
    EXPECT_EQ(VarToStr(123456789012345.0), "123456789012345");
    EXPECT_EQ(VarToStr(1234567890123456.0), "1,23456789012346E15");
    EXPECT_EQ(VarToStr(-0.00001), "-0,00001");
    EXPECT_EQ(VarToStr(Variant::fromCurrency(*Currency::parse("12.50"))), "12,5");
    EXPECT_EQ(VarToStr(qint64(-9000000000LL)), "-9000000000");
    EXPECT_EQ(VarToStr(false), "False");
    EXPECT_EQ(VarToStr(Variant::null()), "");
}

TEST(HybridArray, FloatingValuesAreWrittenExactlyInTheCLocale)
{
    checkFixedCases();
    checkGeneralCases();
}

TEST(HybridArray, FloatingValuesIgnoreTheRussianLocale)
{
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // returns.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The test ends here if the locale is not installed, before anything has been changed that
    // would need restoring.
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "ru_RU.UTF-8 locale missing";
    const QLocale savedQt;
    // The C library and Qt keep separate locales, so both are switched; a conversion leaning on
    // either would then write a comma in the body.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    checkFixedCases();
    checkGeneralCases();
    auto bag = CreateHybridArray();
    bag->SetItems("sum", 1234567.891);
    EXPECT_EQ(HybridArrayToStringURLEncodeFormated(bag), "sum=1234567.89");
    // Both settings hold for the whole process and would reach the tests that run later. The
    // checks above do not end the test when they fail, so these lines are still reached.
    QLocale::setDefault(savedQt);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(HybridArray, SharedBetweenThreads)
{
    auto bag = CreateHybridArray();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([bag, t] {
            // Each thread adds 200 names of its own, from k0_0 to k3_199, and writes the whole bag
            // out after every addition, while the others are changing it. No name is shared, so
            // any count below 800 means a lost entry.
            for (int i = 0; i < 200; ++i) {
                bag->SetItems(QStringLiteral("k%1_%2").arg(t).arg(i), i);
                (void)HybridArrayToString(bag);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(bag->GetCount(), 800);
    EXPECT_EQ(bag->GetItems("k3_199").toInt(), 199);
}

} // namespace

} // namespace HybridArray_test
