// Tests of the Rijndael cipher and the checksum block. Portable: they build
// natively and for Windows.
#include "ChecksumBlock.h"
#include "Rijndael.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two hex digits per byte. Because the loop needs i + 1 < size, a trailing odd digit is
// dropped, so "0a1" gives just {0x0a}.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes lower-case digits, high nibble first, so 0xA5 becomes "a5". This matches the lower-case
// cipherHex columns, unlike the upper-case checksum strings further down.
std::string ToHex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 0x0F];
    }
    return s;
}

// Byte i is start + i, cut to 8 bits. Counting(16) gives 00 01 .. 0f, the key that every
// known-answer row uses.
Bytes Counting(int n, int start = 0)
{
    Bytes b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start + i);
    return b;
}

// Deterministic filler, so failures reproduce.
Bytes Pseudorandom(int n, std::uint32_t seed)
{
    Bytes b(static_cast<std::size_t>(n));
    for (auto& x : b) {
        // A linear congruential step. Only the top byte is kept: with an odd multiplier and
        // increment, bit 0 just alternates between 0 and 1.
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
}

const char* AsChars(const Bytes& b) { return reinterpret_cast<const char*>(b.data()); }

// Builds a fresh cipher for each call, with a zero chain block the same size as the plain text.
// The block size passed to SetupKey is plain.size(), so callers must pass exactly one 16, 24 or 32
// byte block.
Bytes Encrypt(const Bytes& key, const Bytes& plain)
{
    CRijndael cipher;
    const Bytes chain(plain.size(), 0);
    cipher.SetupKey(AsChars(key), AsChars(chain), static_cast<int>(key.size()), static_cast<int>(plain.size()));
    Bytes out(plain.size());
    cipher.EncryptSingleBlock(AsChars(plain), reinterpret_cast<char*>(out.data()));
    return out;
}

// ---------------------------------------------------------------------------
// A deliberately plain, byte-at-a-time Rijndael written from the cipher's
// definition, sharing nothing with the table-driven class: S-box by brute-force
// inversion and the bitwise affine map, state as rows x columns of bytes.
namespace reference {

// Multiplies in GF(2^8) by shift and add. For each set bit of b, the current a is xored into the
// product, then a is doubled and reduced by 0x1B when its top bit falls out. Tracing
// Multiply(0x80, 2): a becomes 0x100 ^ 0x1B, which cuts to 0x1B, and b's next bit adds it in,
// giving 0x1B.
std::uint8_t Multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

// Finds the inverse by trying all 255 nonzero candidates. Zero skips the loop and keeps inverse 0,
// so SubByte(0) comes out as 0x63, the affine constant alone.
std::uint8_t SubByte(std::uint8_t x)
{
    std::uint8_t inverse = 0;
    for (int c = 1; c < 256 && x != 0; ++c)
        if (Multiply(x, static_cast<std::uint8_t>(c)) == 1)
            inverse = static_cast<std::uint8_t>(c);
    std::uint8_t result = 0;
    for (int i = 0; i < 8; ++i) {
        // Output bit i is the xor of inverse bits i, i+4, i+5, i+6 and i+7 (mod 8), plus bit i of
        // 0x63.
        const int bit = ((inverse >> i) ^ (inverse >> ((i + 4) % 8)) ^ (inverse >> ((i + 5) % 8))
                         ^ (inverse >> ((i + 6) % 8)) ^ (inverse >> ((i + 7) % 8)) ^ (0x63 >> i)) & 1;
        result = static_cast<std::uint8_t>(result | (bit << i));
    }
    return result;
}

Bytes Encrypt(const Bytes& key, const Bytes& plain)
{
    // nk and nb count 32-bit words, and the round count follows the larger of them. A 16-byte key
    // and block give 10 rounds; if either is 32 bytes, there are 14.
    const int nk = static_cast<int>(key.size()) / 4;
    const int nb = static_cast<int>(plain.size()) / 4;
    const int nr = 6 + (nk > nb ? nk : nb);
    // Row r rotates left by shift[r] columns. Blocks of 4 or 6 words use 1, 2, 3; 8-word blocks
    // use 1, 3, 4.
    const int shift[4] = {0, 1, nb == 8 ? 3 : 2, nb == 8 ? 4 : 3};

    // Key expansion: w[i] = w[i-nk] ^ f(w[i-1]), word = 4 bytes.
    std::vector<Bytes> w;
    for (int i = 0; i < nk; ++i)
        w.push_back(Bytes(key.begin() + 4 * i, key.begin() + 4 * i + 4));
    std::uint8_t rcon = 1;
    // Produces nb words for each of the nr + 1 round keys. For AES-128 that is 4 * 11 = 44 words,
    // the first four copied straight from the key.
    for (int i = nk; i < nb * (nr + 1); ++i) {
        Bytes temp = w[static_cast<std::size_t>(i - 1)];
        // Every nk-th word is rotated left one byte and substituted, then rcon goes into its first
        // byte. rcon doubles in the field: 01, 02, 04 .. 80, 1B.
        if (i % nk == 0) {
            temp = {SubByte(temp[1]), SubByte(temp[2]), SubByte(temp[3]), SubByte(temp[0])};
            temp[0] ^= rcon;
            rcon = Multiply(rcon, 2);
        } else if (nk > 6 && i % nk == 4) {
            for (auto& b : temp)
                b = SubByte(b);
        }
        for (int j = 0; j < 4; ++j)
            temp[static_cast<std::size_t>(j)] ^= w[static_cast<std::size_t>(i - nk)][static_cast<std::size_t>(j)];
        w.push_back(temp);
    }

    std::uint8_t state[4][8] = {};
    for (int n = 0; n < 4 * nb; ++n)
        state[n % 4][n / 4] = plain[static_cast<std::size_t>(n)];

    // Round key word round * nb + c is xored into column c, byte r into row r.
    auto addRoundKey = [&](int round) {
        for (int c = 0; c < nb; ++c)
            for (int r = 0; r < 4; ++r)
                state[r][c] ^= w[static_cast<std::size_t>(round * nb + c)][static_cast<std::size_t>(r)];
    };
    // New row[c] is S(old row[(c + shift) % nb]). The row buffer keeps writes from overwriting
    // bytes that later columns still need to read.
    auto subBytesAndShiftRows = [&]() {
        for (int r = 0; r < 4; ++r) {
            std::uint8_t row[8];
            for (int c = 0; c < nb; ++c)
                row[c] = SubByte(state[r][(c + shift[r]) % nb]);
            std::memcpy(state[r], row, static_cast<std::size_t>(nb));
        }
    };
    // Multiplies each column by the circulant matrix with rows 2 3 1 1. All four inputs are saved
    // first, since each output uses every one of them.
    auto mixColumns = [&]() {
        for (int c = 0; c < nb; ++c) {
            const std::uint8_t a0 = state[0][c], a1 = state[1][c], a2 = state[2][c], a3 = state[3][c];
            state[0][c] = Multiply(a0, 2) ^ Multiply(a1, 3) ^ a2 ^ a3;
            state[1][c] = a0 ^ Multiply(a1, 2) ^ Multiply(a2, 3) ^ a3;
            state[2][c] = a0 ^ a1 ^ Multiply(a2, 2) ^ Multiply(a3, 3);
            state[3][c] = Multiply(a0, 3) ^ a1 ^ a2 ^ Multiply(a3, 2);
        }
    };

    // An initial key addition, then nr - 1 full rounds, then a final round that has no MixColumns.
    addRoundKey(0);
    for (int round = 1; round < nr; ++round) {
        subBytesAndShiftRows();
        mixColumns();
        addRoundKey(round);
    }
    subBytesAndShiftRows();
    addRoundKey(nr);

    Bytes out(plain.size());
    for (int n = 0; n < 4 * nb; ++n)
        out[static_cast<std::size_t>(n)] = state[n % 4][n / 4];
    return out;
}

} // namespace reference

// The three byte lengths allowed for both key and block. The tests run all nine pairings.
const int kSizes[] = {16, 24, 32};

// ---------------------------------------------------------------------------

struct KnownAnswer
{
    const char* name;
    int keyLength;
    int blockSize;
    const char* plainHex;
    const char* cipherHex;
};

// Key is 00 01 02 ... (keyLength bytes) in every case.
// AES rows: FIPS-197 Appendix C.
// Wide-block rows: computed once with reference::Encrypt above (and agreeing
// with CRijndael when first pinned), then frozen, so a change to either
// implementation's wide-block handling shows up here.
const KnownAnswer kKnownAnswers[] = {
    {"AES128", 16, 16, "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"AES192", 24, 16, "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"AES256", 32, 16, "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"Key16Block24", 16, 24, "000102030405060708090a0b0c0d0e0f1011121314151617",
     "54030626e366bba5827f46be060b53c75668fc25fb1a6074"},
    {"Key32Block24", 32, 24, "000102030405060708090a0b0c0d0e0f1011121314151617",
     "b5e5bb698a33a80e4daed256760f1a5f08cc6f181e67b5bc"},
    {"Key16Block32", 16, 32, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "21c89c4a7ae37f185597362e5d20485f6144afed71bd4a798688662e6cde7dc4"},
    {"Key32Block32", 32, 32, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "623d2bd4ca3796dc3d02ecf2f37fb637fd3da58509cebb67ab9265b04db51e7d"},
};

// Both implementations are checked against the same frozen text, so a mismatch shows which one
// changed. The size assertion catches mistyped hex, since Encrypt takes its block size from
// plain.size().
TEST(RijndaelTest, KnownAnswers)
{
    for (const KnownAnswer& c : kKnownAnswers) {
        SCOPED_TRACE(c.name);
        const Bytes key = Counting(c.keyLength);
        const Bytes plain = FromHex(c.plainHex);
        ASSERT_EQ(plain.size(), static_cast<std::size_t>(c.blockSize));
        EXPECT_EQ(ToHex(Encrypt(key, plain)), c.cipherHex);
        EXPECT_EQ(ToHex(reference::Encrypt(key, plain)), c.cipherHex);
    }
}

// Nine size pairs times eight seeds gives 72 comparisons. The plain text seed is scaled by 7919 so
// that, when sizes match, key and plain are not identical bytes.
TEST(RijndaelTest, MatchesReferenceForEveryKeyAndBlockSize)
{
    for (int keyLength : kSizes) {
        for (int blockSize : kSizes) {
            for (std::uint32_t seed = 1; seed <= 8; ++seed) {
                SCOPED_TRACE(testing::Message() << "key " << keyLength << " block " << blockSize << " seed " << seed);
                const Bytes key = Pseudorandom(keyLength, seed);
                const Bytes plain = Pseudorandom(blockSize, seed * 7919u);
                EXPECT_EQ(ToHex(Encrypt(key, plain)), ToHex(reference::Encrypt(key, plain)));
            }
        }
    }
}

// One set-up serves four blocks in turn. EXPECT_NE catches an encrypt that leaves the buffer as it
// was, which would otherwise make the round trip pass trivially.
TEST(RijndaelTest, DecryptInvertsEncryptForEveryKeyAndBlockSize)
{
    for (int keyLength : kSizes) {
        for (int blockSize : kSizes) {
            SCOPED_TRACE(testing::Message() << "key " << keyLength << " block " << blockSize);
            const Bytes key = Pseudorandom(keyLength, 42u + static_cast<std::uint32_t>(keyLength));
            const Bytes chain(static_cast<std::size_t>(blockSize), 0);
            CRijndael cipher;
            cipher.SetupKey(AsChars(key), AsChars(chain), keyLength, blockSize);
            for (std::uint32_t seed = 1; seed <= 4; ++seed) {
                const Bytes plain = Pseudorandom(blockSize, seed);
                Bytes buffer = plain;
                char* data = reinterpret_cast<char*>(buffer.data());
                cipher.EncryptSingleBlock(data, data); // in place, as callers may
                EXPECT_NE(buffer, plain);
                cipher.DecryptSingleBlock(data, data);
                EXPECT_EQ(buffer, plain);
            }
        }
    }
}

// A second SetupKey with smaller sizes must leave nothing of the first behind.
TEST(RijndaelTest, SetupKeyAgainReplacesEarlierKeyAndSizes)
{
    // A 32/32 set-up comes first. The 16/16 set-up that follows must then give exactly the AES128
    // known answer.
    const Bytes wideKey = Pseudorandom(32, 5);
    const Bytes wideChain(32, 0);
    CRijndael cipher;
    cipher.SetupKey(AsChars(wideKey), AsChars(wideChain), 32, 32);

    const Bytes key = Counting(16);
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    const Bytes chain(16, 0);
    cipher.SetupKey(AsChars(key), AsChars(chain), 16, 16);
    Bytes out(16);
    cipher.EncryptSingleBlock(AsChars(plain), reinterpret_cast<char*>(out.data()));
    EXPECT_EQ(ToHex(out), "69c4e0d86a7b0430d8cdb78070b4c55a");
}

// Runs the action on a fresh cipher and returns the text of any std::exception. A call that does
// not throw yields "(no exception)", so it shows up as a mismatched text.
std::string WhatOf(void (*action)(CRijndael&))
{
    CRijndael cipher;
    try {
        action(cipher);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(RijndaelTest, RefusalsCarryTheirTexts)
{
    // Static, because captureless lambdas are needed to convert to plain function pointers, and
    // those can reach a static without capturing it. Its 32 bytes cover the largest block.
    static char buffer[32];
    struct Refusal
    {
        const char* name;
        void (*action)(CRijndael&);
        const char* text;
    };
    const Refusal refusals[] = {
        {"null key", [](CRijndael& c) { c.SetupKey(nullptr, buffer, 16, 16); }, "Empty key"},
        {"encrypt before set-up", [](CRijndael& c) { c.EncryptSingleBlock(buffer, buffer); },
         "Object not Initialized"},
        {"decrypt before set-up", [](CRijndael& c) { c.DecryptSingleBlock(buffer, buffer); },
         "Object not Initialized"},
        // A refused set-up must not leave the object usable.
        {"encrypt after refused set-up",
         [](CRijndael& c) {
             // Swallows the refused set-up, so only the encrypt's exception text reaches WhatOf.
             try {
                 c.SetupKey(nullptr, buffer, 16, 16);
             } catch (const std::exception&) {
             }
             c.EncryptSingleBlock(buffer, buffer);
         },
         "Object not Initialized"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(WhatOf(r.action), r.text);
    }
}

// ---------------------------------------------------------------------------
// Checksum constants came from the openssl command line tool, key = hex of
// "M@rl0wGrove2011" plus its zero byte, block = the text zero-padded to 16:
//   printf '2009-5-712345\0\0\0' |
//     openssl enc -aes-128-ecb -nopad -K 4d40726c307747726f76653230313100 | xxd -p -u
// and likewise for the other texts ('ABCDEFGHIJKLMNO\0', '0123456789ABCDEF').
struct ChecksumCase
{
    const char* name;
    std::string text;
    const char* expected;
};

// The last two rows share one expected value, because only the first 16 bytes enter the block.
const ChecksumCase kChecksumCases[] = {
    {"short text, zero padded", "2009-5-712345", "81620DCC4452F4FB93BAE00C73E8F8ED"},
    {"15 characters, terminator is byte 16", "ABCDEFGHIJKLMNO", "4BCD88EF715BBADED6DE2EE1F242131F"},
    {"exactly 16 characters", "0123456789ABCDEF", "AF4D0F1F892BB85C8A4FF3D3E9B70CBB"},
    {"longer text cut to 16 bytes", "0123456789ABCDEF-and-more", "AF4D0F1F892BB85C8A4FF3D3E9B70CBB"},
};

TEST(ChecksumBlockTest, MatchesAes128OfZeroPaddedBlock)
{
    for (const ChecksumCase& c : kChecksumCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChecksumHexOfAnsiText(c.text), c.expected);
    }
}

TEST(ChecksumBlockTest, ReadsOnlyTheGivenLength)
{
    const char text[] = "2009-5-712345XYZ";
    // The length of 13 stops before "XYZ", so the result must match the first kChecksumCases row.
    EXPECT_EQ(ChecksumHexOfAnsiText(text, 13), "81620DCC4452F4FB93BAE00C73E8F8ED");
}

TEST(ChecksumBlockTest, TextsAgreeingInFirst16BytesShareChecksum)
{
    EXPECT_EQ(ChecksumHexOfAnsiText("2009-5-7123456789"), ChecksumHexOfAnsiText("2009-5-712345678ABCDEF"));
    // The 16th byte still counts.
    EXPECT_NE(ChecksumHexOfAnsiText("2009-5-71234567A"), ChecksumHexOfAnsiText("2009-5-71234567B"));
    // A 15-character text differs from its 16-character extensions: its 16th byte is the zero.
    EXPECT_NE(ChecksumHexOfAnsiText("ABCDEFGHIJKLMNO"), ChecksumHexOfAnsiText("ABCDEFGHIJKLMNOP"));
}

TEST(ChecksumBlockTest, AlwaysThirtyTwoUpperCaseHexDigits)
{
    // Covers the empty text, a text far past 16 bytes, and bytes above 0x7F.
    const std::string texts[] = {"", "a", "2009-5-712345", std::string(100, '\xFF'), "\x80\x81\xC7\xD1\xB1\xDB"};
    std::vector<std::string> results;
    for (const std::string& text : texts)
        results.push_back(ChecksumHexOfAnsiText(text));
    results.push_back(ChecksumHexOfAnsiText(nullptr, 0)); // quietly an empty text
    for (const std::string& hex : results) {
        SCOPED_TRACE(hex);
        ASSERT_EQ(hex.size(), 32u);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
    EXPECT_EQ(results.back(), results.front());
}

} // namespace
