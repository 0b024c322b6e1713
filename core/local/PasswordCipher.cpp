/*
 * Turns text into Base64 cipher text and back with RC6 in 8-bit cipher feedback. PackStringRC6 and
 * UnpackStringRC6 join a pass phrase and an operation kind into a key text through BuildPassword;
 * CryptStringRC6 and DecryptStringRC6 hand it to a TCipherState that lives for that one call. The
 * key and the starting register both come from the key text alone, so a stored text opens only
 * with the same phrase and kind. The calls share nothing but constants, and changing the key text
 * format or the register handling makes texts already stored unreadable.
 */
#include "core/local/PasswordCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <tomcrypt.h>

#include <array>
#include <cstring>

namespace {

// The pass phrase is kept apart: the digits of two encoded texts lie scattered in two
// longer texts of hexadecimal digits and are picked in a fixed order.
constexpr char StoreA[] =
    "7787B21CB27BA6649BB61086783895B94D94DD6730BE6776253F5D6A7200970A0D4505B4146BF767"
    "CA5137F749387716350E40764121F53519A43F677524F5945F5D45A2143CDC42BB1554D465494523"
    "3434555155457338";
// Positions in reading order: the first entry, 130, gives the first digit of the encoded text. The
// 104 digits stand for 52 characters of Base64.
constexpr unsigned char PickA[104] = {
    130, 126, 3,   16,  69,  137, 103, 100, 109, 60,  49,  93,  78,  122, 90,  67,  1,   172,
    153, 81,  56,  107, 15,  89,  96,  169, 138, 68,  73,  97,  54,  42,  44,  55,  152, 144,
    149, 106, 66,  61,  156, 2,   82,  47,  111, 121, 35,  139, 38,  120, 125, 58,  164, 165,
    127, 143, 46,  110, 104, 36,  45,  112, 24,  146, 85,  136, 84,  39,  118, 72,  162, 95,
    23,  115, 147, 113, 151, 123, 135, 75,  79,  167, 74,  26,  161, 27,  166, 134, 159, 52,
    13,  48,  170, 7,   19,  133, 88,  116, 163, 22,  77,  155, 50,  173};
constexpr char StoreB[] =
    "4724CB0855321554677F225863382DDD5578941A83DA531036E65158644FB4465622444767640AC7"
    "248433834D21C3D6E463C64725755363847471B74F474527E76E9B5834618DD4DE3FFB3741777E7B";
constexpr unsigned char PickB[96] = {
    48,  140, 71,  38,  114, 158, 0,   82,  18,  10,  49,  69,  115, 67,  88,  100, 34,  73,
    97,  92,  16,  157, 85,  126, 105, 107, 25,  119, 81,  104, 103, 15,  136, 27,  84,  21,
    72,  139, 116, 86,  63,  5,   138, 147, 79,  129, 95,  65,  61,  98,  151, 75,  56,  28,
    57,  102, 99,  41,  150, 46,  44,  117, 108, 125, 3,   66,  26,  23,  109, 156, 111, 153,
    62,  96,  13,  35,  14,  11,  123, 137, 106, 20,  110, 22,  9,   93,  120, 31,  51,  64,
    154, 155, 134, 101, 70,  128};
// Eight hexadecimal digits, so a key of four bytes, which CryptXor repeats over longer data.
constexpr char XorKeyHex[] = "5B55E60C";

// The - 1 leaves out the literal's closing zero. PickA reaches up to position 173 and PickB up to
// 158, and Pick does not check them, so a digit lost from a store has to stop the build here.
static_assert(sizeof(StoreA) - 1 == 176 && sizeof(StoreB) - 1 == 160);

// One constant of 20 bytes per operation kind; part of every stored text, never change.
constexpr unsigned char KindConstants[12][20] = {
    {0x4C, 0xF0, 0x0D, 0x68, 0x72, 0x86, 0x8E, 0xA3, 0x6A, 0xC8, 0x53, 0x08, 0x4D, 0x99, 0x2F, 0x39, 0x06, 0xC1, 0x81, 0xB5},
    {0xFF, 0xB3, 0x4A, 0x6F, 0x54, 0xDA, 0x45, 0x74, 0x7E, 0x5D, 0xBE, 0x19, 0xE1, 0x8F, 0x27, 0xBD, 0xB1, 0x29, 0xCC, 0x13},
    {0xEB, 0x72, 0x24, 0x11, 0x3A, 0xFE, 0xC6, 0x13, 0xEA, 0x4F, 0x43, 0x0F, 0x46, 0xC1, 0x42, 0x80, 0x47, 0x93, 0x6A, 0x5F},
    {0xEB, 0x1C, 0x56, 0xBA, 0x42, 0x10, 0x76, 0x53, 0x51, 0x41, 0xA8, 0xFA, 0xD7, 0x7F, 0xE3, 0x45, 0xC8, 0x62, 0x15, 0xE9},
    {0xB3, 0xAD, 0xDB, 0xE2, 0xAE, 0x5E, 0xCD, 0x08, 0x4A, 0x9C, 0x52, 0x97, 0xA4, 0x6A, 0x91, 0xD1, 0x9E, 0x87, 0x3C, 0x5A},
    {0xDC, 0x26, 0x9D, 0x5A, 0x2D, 0x55, 0x0D, 0x3D, 0x2E, 0xEC, 0x7E, 0x34, 0x9E, 0x26, 0xCB, 0x4E, 0xFA, 0x45, 0xF1, 0x42},
    {0x4B, 0x24, 0x04, 0x5F, 0x1E, 0x19, 0x76, 0xCB, 0x35, 0x75, 0xE0, 0x12, 0xDB, 0x85, 0x1C, 0x5D, 0x72, 0xE6, 0x1A, 0x8E},
    {0xDA, 0x7C, 0xDB, 0x96, 0x2B, 0xD5, 0xD3, 0xA7, 0xB9, 0x9D, 0xCB, 0xED, 0xF6, 0x21, 0x98, 0x15, 0x58, 0x8D, 0x72, 0x4D},
    {0x0F, 0x0C, 0x54, 0xFB, 0xA0, 0x19, 0xB8, 0xA9, 0x37, 0xFD, 0xF7, 0x90, 0x59, 0x72, 0x80, 0x67, 0x38, 0xE8, 0x71, 0x41},
    {0x8B, 0xEB, 0x03, 0x92, 0x38, 0xF4, 0x13, 0xB2, 0x1D, 0xDE, 0xCE, 0xE4, 0x3F, 0xCA, 0x1F, 0xFC, 0xC6, 0xF9, 0x2B, 0x43},
    {0x87, 0xD1, 0x07, 0x66, 0xD2, 0x5C, 0xF7, 0x70, 0x3C, 0x23, 0x71, 0xDE, 0x0E, 0x81, 0xD8, 0xF6, 0x96, 0x03, 0x27, 0x5A},
    {0x57, 0x52, 0xA8, 0xC7, 0x80, 0x01, 0x1D, 0x75, 0x83, 0x0D, 0x03, 0x8D, 0xBD, 0x8B, 0x8E, 0x29, 0x09, 0x58, 0xB2, 0x45},
};

template <size_t N, size_t M> QByteArray Pick(const char (&store)[N], const unsigned char (&positions)[M])
{
    QByteArray digits;
    digits.reserve(int(M));
    for (unsigned char p : positions)
        digits += store[p];
    return digits;
}

// RC6 works on blocks of 128 bits; the feedback register has the same length.
constexpr int BlockSize = 16;

// RC6 under SHA-1 of the key text; wiped when it goes.
class TCipherState
{
public:
    // SHA-1 gives 20 bytes, hence the 160-bit key; the 0 asks LibTomCrypt for its default number
    // of rounds. Callers must check Ok() before Run, because after a failed digest or key setup
    // FKey holds no usable key.
    explicit TCipherState(const QByteArray& keyText)
    {
        unsigned char key[20];
        unsigned int len = 0;
        FOk = EVP_Digest(keyText.constData(), size_t(keyText.size()), key, &len, EVP_sha1(), nullptr) == 1
              && len == sizeof(key) && rc6_setup(key, int(sizeof(key)), 0, &FKey) == CRYPT_OK;
        OPENSSL_cleanse(key, sizeof(key));
        if (FOk) {
            std::memset(FRegister, 0, sizeof(FRegister));
            // Enciphering a zero block gives both directions the same starting register, so it
            // need not be stored with the text.
            Encrypt(FRegister, FRegister);  // the initial vector
        }
    }
    ~TCipherState()
    {
        // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is
        // about to go.
        OPENSSL_cleanse(&FKey, sizeof(FKey));
        OPENSSL_cleanse(FRegister, sizeof(FRegister));
    }
    // Without copies there is a single key schedule to wipe.
    TCipherState(const TCipherState&) = delete;
    TCipherState& operator=(const TCipherState&) = delete;

    bool Ok() const { return FOk; }

    // 8-bit cipher feedback: the register always takes the cipher byte.
    QByteArray Run(const QByteArray& input, bool encrypt)
    {
        // One byte comes out for each byte in, without padding, and the loop writes them all, so
        // the array can start uninitialised.
        QByteArray output(input.size(), Qt::Uninitialized);
        unsigned char stream[BlockSize];
        for (qsizetype i = 0; i < input.size(); ++i) {
            // Deciphering encrypts the register too: RC6 only makes the stream here, and exclusive
            // or with the same stream byte undoes itself. Each input byte costs a whole block, of
            // which stream[0] alone is used.
            Encrypt(FRegister, stream);
            const auto in = static_cast<unsigned char>(input[i]);
            const auto out = static_cast<unsigned char>(in ^ stream[0]);
            output[i] = char(out);
            // Bytes 1 to 15 move to 0 to 14; the ranges overlap, so memcpy would not do.
            std::memmove(FRegister, FRegister + 1, BlockSize - 1);
            // The cipher byte is the output when enciphering and the input when deciphering. With
            // the wrong one the first byte would still come out right, and the following ones
            // would not.
            FRegister[BlockSize - 1] = encrypt ? out : in;
        }
        OPENSSL_cleanse(stream, sizeof(stream));
        return output;
    }

private:
    void Encrypt(const unsigned char* in, unsigned char* out)
    {
        // The copy allows in and out to be the same array, as in the constructor.
        unsigned char block[BlockSize];
        std::memcpy(block, in, BlockSize);
        rc6_ecb_encrypt(block, out, &FKey);
        OPENSSL_cleanse(block, sizeof(block));
    }

    symmetric_key FKey{};
    unsigned char FRegister[BlockSize]{};
    bool FOk = false;
};

} // namespace

QByteArray CryptXor(const QByteArray& data, const QByteArray& key)
{
    QByteArray result = data;
    // An empty key would make the remainder below a division by zero.
    if (key.isEmpty())
        return result;
    const qsizetype n = data.size();
    // With data d0 d1 d2 and key k0 k1, d2 meets k0, d1 meets k1 and d0 meets k0 again. A second
    // pass with the same key restores the data.
    for (qsizetype j = 0; j < n; ++j)
        result[n - 1 - j] = char(data[n - 1 - j] ^ key[j % key.size()]);
    return result;
}

QByteArray GetXorPasswordHide()
{
    // Each picked text is hexadecimal digits around Base64, so fromHex must come first. The second
    // text, combined with the short key, becomes the key for the first, whose length the result
    // keeps.
    const QByteArray a = QByteArray::fromBase64(QByteArray::fromHex(Pick(StoreA, PickA)));
    const QByteArray b = QByteArray::fromBase64(QByteArray::fromHex(Pick(StoreB, PickB)));
    const QByteArray k1 = QByteArray::fromHex(XorKeyHex);
    const QByteArray k2 = CryptXor(b, k1);
    return CryptXor(a, k2);
}

QString CryptOperationToStr(TCryptOperation kind)
{
    const int n = int(kind);
    // The enumeration can hold any int, so this check also keeps n - 1 inside the table. coOruma,
    // 11, takes the row with index 10.
    if (n < 1 || n > 12)
        return QString();
    const auto* bytes = reinterpret_cast<const char*>(KindConstants[n - 1]);
    return QString::fromLatin1(QByteArray(bytes, 20).toBase64());
}

QByteArray BuildPassword(TCryptOperation kind, const QByteArray& passPhrase)
{
    // A kind outside 1 to 12 raises no error: the key text then ends at the dot.
    return passPhrase + '.' + CryptOperationToStr(kind).toLatin1();
}

QByteArray BuildPassword(TCryptOperation kind)
{
    return BuildPassword(kind, GetXorPasswordHide());
}

QString CryptStringRC6(const QString& text, const QByteArray& keyText)
{
    if (text.isEmpty())
        return QString();
    TCipherState state(keyText);
    // A failed cipher setup gives the same empty result as an empty text.
    if (!state.Ok())
        return QString();
    // The length in bytes counts: three Cyrillic letters are 6 bytes, give 6 cipher bytes and are
    // stored as 8 characters.
    QByteArray plain = text.toUtf8();
    const QByteArray cipher = state.Run(plain, true);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return QString::fromLatin1(cipher.toBase64());
}

QString DecryptStringRC6(const QString& text, const QByteArray& keyText)
{
    if (text.isEmpty())
        return QString();
    TCipherState state(keyText);
    if (!state.Ok())
        return QString();
    // fromBase64 skips characters outside its alphabet and fromUtf8 replaces invalid sequences,
    // which is why a foreign text passes through without an error.
    QByteArray plain = state.Run(QByteArray::fromBase64(text.toLatin1()), false);
    // The QString has its own memory, so it must be made before the bytes are wiped.
    const QString result = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return result;
}

QString PackStringRC6(const QString& text, TCryptOperation kind, const QByteArray& passPhrase)
{
    return CryptStringRC6(text, BuildPassword(kind, passPhrase));
}

QString PackStringRC6(const QString& text, TCryptOperation kind)
{
    return PackStringRC6(text, kind, GetXorPasswordHide());
}

QString UnpackStringRC6(const QString& text, TCryptOperation kind, const QByteArray& passPhrase)
{
    return DecryptStringRC6(text, BuildPassword(kind, passPhrase));
}

QString UnpackStringRC6(const QString& text, TCryptOperation kind)
{
    return UnpackStringRC6(text, kind, GetXorPasswordHide());
}
