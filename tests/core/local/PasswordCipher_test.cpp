/*
 * Checks how passwords are turned into storable text and back. The UTF-8 bytes are encrypted with
 * RC6 in a byte-wise feedback mode and written as base64; the key is the SHA-1 of a pass phrase
 * joined with a constant for the kind of operation. The helpers rebuild these steps with
 * LibTomCrypt and OpenSSL, so the result is compared with an independent calculation as well as
 * with fixed texts. The XOR routine is tested on its own.
 */
#include "core/local/PasswordCipher.h"

#include <openssl/evp.h>
#include <tomcrypt.h>

#include <gtest/gtest.h>

namespace PasswordCipher_test {

namespace {

// Encrypts one 16-byte block. The 0 asks the library for its default number of rounds, 20.
// EXPECT_EQ is used because the ASSERT macros can't appear in a function that returns a value.
QByteArray Rc6Encrypt(const QByteArray& key, const QByteArray& block)
{
    symmetric_key skey;
    EXPECT_EQ(rc6_setup(reinterpret_cast<const unsigned char*>(key.constData()), int(key.size()), 0, &skey),
              CRYPT_OK);
    QByteArray out(16, '\0');
    rc6_ecb_encrypt(reinterpret_cast<const unsigned char*>(block.constData()),
                    reinterpret_cast<unsigned char*>(out.data()), &skey);
    return out;
}

// The 20 bytes returned serve directly as the RC6 key.
QByteArray Sha1(const QByteArray& data)
{
    unsigned char md[20];
    unsigned int len = 0;
    EVP_Digest(data.constData(), size_t(data.size()), md, &len, EVP_sha1(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(md), int(len));
}

} // namespace

// The block primitive against the vectors published with the cipher (w=32, r=20).
TEST(PasswordCipher, Rc6MatchesPublishedVectors)
{
    struct Case { const char* key; const char* plain; const char* cipher; };
    // Hex texts: two keys of 16 bytes and two of 32, each with a 16-byte block.
    const Case cases[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "8fc3a53656b1f778c129df4e9848a41e"},
        {"0123456789abcdef0112233445566778", "02132435465768798a9bacbdcedfe0f1",
         "524e192f4715c6231f51f6367ea43f18"},
        {"0000000000000000000000000000000000000000000000000000000000000000",
         "00000000000000000000000000000000", "8f5fbd0510d15fa893fa3fda6e857ec2"},
        {"0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe",
         "02132435465768798a9bacbdcedfe0f1", "c8241816f0d7e48920ad16a1674e5d48"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rc6Encrypt(QByteArray::fromHex(c.key), QByteArray::fromHex(c.plain)).toHex(), QByteArray(c.cipher));
}

TEST(PasswordCipher, RoundTripIsDeterministicAndKeepsLength)
{
    // Chosen for one character, non-ASCII text, more than one 16-byte block, and characters with a
    // meaning in ini files.
    for (const QString& password : {QString("12345"), QString("p"), QString("пароль с пробелом"),
                                    QString(300, u'x'), QString("a=b;[c]\"")}) {
        const QString stored = PackStringRC6(password, coOruma);
        EXPECT_EQ(stored, PackStringRC6(password, coOruma));
        EXPECT_NE(stored, password);
        // The length is kept in UTF-8 bytes, not characters: the Cyrillic phrase has 17 characters
        // and 32 bytes, so its cipher has 32 bytes, with no padding to a block.
        EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), password.toUtf8().size());
        EXPECT_EQ(UnpackStringRC6(stored, coOruma), password);
    }
    // Five bytes are one full group of three and a rest of two, which gives 4 + 4 base64
    // characters with a single '='.
    const QString five = PackStringRC6("abcde", coOruma);
    EXPECT_EQ(five.size(), 8);
    EXPECT_TRUE(five.endsWith(u'=') && !five.endsWith(QStringLiteral("==")));
    EXPECT_EQ(PackStringRC6(QString(), coOruma), QString());
    EXPECT_EQ(UnpackStringRC6(QString(), coOruma), QString());
}

// Options.ini files written by earlier builds must keep reading: these texts are fixed.
TEST(PasswordCipher, StoredTextsStayTheSameAcrossBuilds)
{
    // A round trip would still pass if the default phrase or a constant changed on both sides;
    // only fixed texts catch that. Six bytes give 8 characters, the twelve of the Cyrillic word
    // give 16.
    EXPECT_EQ(GetXorPasswordHide().size(), 39);
    EXPECT_EQ(CryptOperationToStr(coOruma), "h9EHZtJc93A8I3HeDoHY9pYDJ1o=");
    EXPECT_EQ(PackStringRC6("secret", coOruma), "AU18L0rn");
    EXPECT_EQ(PackStringRC6("Пароль", coOruma), "ot077PLnP/KFBsNS");
    EXPECT_EQ(UnpackStringRC6("ot077PLnP/KFBsNS", coOruma), "Пароль");
}

// CFB-8 built by hand from the primitive: IV = E(0), each byte XOR the first byte of
// E(register), the cipher byte shifted into the register.
TEST(PasswordCipher, FeedbackModeFollowsTheRegister)
{
    const QByteArray phrase = "site phrase";
    const QByteArray key = Sha1(BuildPassword(coOruma, phrase));
    ASSERT_EQ(BuildPassword(coOruma, phrase), "site phrase.h9EHZtJc93A8I3HeDoHY9pYDJ1o=");
    QByteArray reg = Rc6Encrypt(key, QByteArray(16, '\0'));
    const QByteArray plain = "pass";
    QByteArray expected;
    for (char p : plain) {
        // A whole block is encrypted for each byte and only its first byte is used.
        const char c = char(p ^ Rc6Encrypt(key, reg)[0]);
        expected += c;
        // Dropping the oldest byte and adding the cipher byte keeps the register at 16 bytes, so
        // each byte depends on those before it.
        reg = reg.mid(1) + c;
    }
    EXPECT_EQ(PackStringRC6(QString::fromLatin1(plain), coOruma, phrase), QString::fromLatin1(expected.toBase64()));
    // Another pass phrase gives another text that does not read back under the first.
    EXPECT_NE(PackStringRC6("pass", coOruma, phrase), PackStringRC6("pass", coOruma));
    // A wrong phrase isn't reported; it only yields a different text.
    EXPECT_NE(UnpackStringRC6(PackStringRC6("pass", coOruma, phrase), coOruma), "pass");
}

TEST(PasswordCipher, KindsOutsideTheRangeGiveAnEmptyConstant)
{
    // Valid kinds run from 1 to 12, so 0 and 13 are the nearest values outside. The dot is still
    // added in front of the empty constant, giving "p.".
    EXPECT_EQ(CryptOperationToStr(TCryptOperation(0)), QString());
    EXPECT_EQ(CryptOperationToStr(TCryptOperation(13)), QString());
    EXPECT_TRUE(BuildPassword(TCryptOperation(13), "p") == "p.");
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(CryptOperationToStr(TCryptOperation(k)).size(), 28) << k;
}

TEST(PasswordCipher, CryptXorWalksDataFromItsEnd)
{
    // The key starts at the last byte and repeats: 0x43^1 = 0x42 'B', 0x42^2 = 0x40 '@', 0x41^1 =
    // 0x40 '@'.
    EXPECT_EQ(CryptXor("ABC", QByteArray("\x01\x02", 2)), QByteArray("@@B"));  // C^1, B^2, A^1
    const QByteArray data = "hello world";
    const QByteArray key = "k3y";
    EXPECT_EQ(CryptXor(CryptXor(data, key), key), data);
    // An empty key must leave the data unchanged, as there is no key byte to step through.
    EXPECT_EQ(CryptXor(data, QByteArray()), data);
    EXPECT_EQ(CryptXor(QByteArray(), key), QByteArray());
}

TEST(PasswordCipher, ForeignTextsDecryptWithoutError)
{
    // The first text still contains base64 letters and so yields some text, whatever it says;
    // "====" holds none and yields an empty one.
    EXPECT_FALSE(UnpackStringRC6("not*base64!", coOruma).isNull());
    EXPECT_EQ(UnpackStringRC6("====", coOruma), QString());
}

} // namespace PasswordCipher_test
