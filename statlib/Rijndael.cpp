#include "Rijndael.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

// Lookup tables are generated at compile time from GF(2^8) arithmetic, so
// there is no hand-typed table to get wrong and no start-up order to mind.
using Table = std::array<std::uint32_t, 256>;
using ByteTable = std::array<std::uint8_t, 256>;

constexpr std::uint8_t XTime(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1B : 0x00));
}

struct FieldLogs
{
    ByteTable exp{};
    ByteTable log{};
};

// 3 generates the multiplicative group of GF(2^8), so powers of 3 give
// exp/log tables for multiplication and inversion.
constexpr FieldLogs MakeFieldLogs()
{
    FieldLogs f{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        f.exp[i] = x;
        f.log[x] = static_cast<std::uint8_t>(i);
        x = static_cast<std::uint8_t>(x ^ XTime(x)); // x * 3
    }
    f.exp[255] = f.exp[0];
    return f;
}
constexpr FieldLogs kLogs = MakeFieldLogs();

constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return kLogs.exp[(kLogs.log[a] + kLogs.log[b]) % 255];
}

constexpr std::uint8_t RotL8(std::uint8_t b, int n)
{
    return static_cast<std::uint8_t>((b << n) | (b >> (8 - n)));
}

constexpr ByteTable MakeSBox()
{
    ByteTable s{};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t inv = i == 0 ? 0 : kLogs.exp[(255 - kLogs.log[i]) % 255];
        s[i] = static_cast<std::uint8_t>(inv ^ RotL8(inv, 1) ^ RotL8(inv, 2) ^ RotL8(inv, 3)
                                         ^ RotL8(inv, 4) ^ 0x63);
    }
    return s;
}
constexpr ByteTable kS = MakeSBox();

constexpr ByteTable MakeInverseSBox()
{
    ByteTable si{};
    for (int i = 0; i < 256; ++i)
        si[kS[i]] = static_cast<std::uint8_t>(i);
    return si;
}
constexpr ByteTable kSi = MakeInverseSBox();

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    return (std::uint32_t(b0) << 24) | (std::uint32_t(b1) << 16) | (std::uint32_t(b2) << 8) | b3;
}

constexpr std::uint32_t RotR32(std::uint32_t w, int n)
{
    return n == 0 ? w : (w >> n) | (w << (32 - n));
}

// Tx[b] is SubBytes + MixColumns of byte b in row x of a column, rows in the
// big-endian byte order of the state words; Tx is T0 rotated right by 8x bits.
constexpr Table MakeEncTable(int row)
{
    Table t{};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t s = kS[i];
        t[i] = RotR32(Word(Mul(s, 2), s, s, Mul(s, 3)), 8 * row);
    }
    return t;
}

constexpr Table MakeDecTable(int row)
{
    Table t{};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t s = kSi[i];
        t[i] = RotR32(Word(Mul(s, 14), Mul(s, 9), Mul(s, 13), Mul(s, 11)), 8 * row);
    }
    return t;
}

constexpr Table kTe0 = MakeEncTable(0), kTe1 = MakeEncTable(1), kTe2 = MakeEncTable(2),
                kTe3 = MakeEncTable(3);
constexpr Table kTd0 = MakeDecTable(0), kTd1 = MakeDecTable(1), kTd2 = MakeDecTable(2),
                kTd3 = MakeDecTable(3);

// A 16-byte key with a 32-byte block needs 120 / 4 = 30 round constants.
constexpr std::array<std::uint8_t, 30> MakeRoundConstants()
{
    std::array<std::uint8_t, 30> rc{};
    std::uint8_t x = 1;
    for (auto& c : rc) {
        c = x;
        x = XTime(x);
    }
    return rc;
}
constexpr auto kRcon = MakeRoundConstants();

// Shift offsets of state rows 1..3 for 4, 6 and 8 block words.
struct RowShifts { int s1, s2, s3; };
constexpr RowShifts ShiftsFor(int blockWords)
{
    return blockWords == 8 ? RowShifts{1, 3, 4} : RowShifts{1, 2, 3};
}

inline std::uint32_t LoadBigEndian(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline void StoreBigEndian(std::uint32_t w, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(w >> 24);
    p[1] = static_cast<unsigned char>(w >> 16);
    p[2] = static_cast<unsigned char>(w >> 8);
    p[3] = static_cast<unsigned char>(w);
}

inline std::uint32_t U(std::int32_t w) { return static_cast<std::uint32_t>(w); }
inline std::int32_t S(std::uint32_t w) { return static_cast<std::int32_t>(w); }
inline unsigned B0(std::uint32_t w) { return w >> 24; }
inline unsigned B1(std::uint32_t w) { return (w >> 16) & 0xFF; }
inline unsigned B2(std::uint32_t w) { return (w >> 8) & 0xFF; }
inline unsigned B3(std::uint32_t w) { return w & 0xFF; }

std::uint32_t SubWord(std::uint32_t w)
{
    return Word(kS[B0(w)], kS[B1(w)], kS[B2(w)], kS[B3(w)]);
}

// InvMixColumns of one round-key word, so decryption can use the T tables
// unchanged (the "equivalent inverse cipher").
std::uint32_t InvMixColumnWord(std::uint32_t w)
{
    return kTd0[kS[B0(w)]] ^ kTd1[kS[B1(w)]] ^ kTd2[kS[B2(w)]] ^ kTd3[kS[B3(w)]];
}

// An unsupported size falls back to 16 rather than overrun the fixed arrays.
int ValidSize(int size)
{
    return (size == 16 || size == 24 || size == 32) ? size : 16;
}

} // namespace

const char* const CRijndael::sm_szMessages[3] = {
    "Object not Initialized",
    "Data not multiple of Block Size",
    "Empty key",
};

CRijndael::CRijndael()
    : m_bKeyInit(false), m_aiKe(), m_aiKd(), m_iKeyLength(0), m_iBlockSize(0), m_iRounds(0),
      m_achChain0(), m_achChain(), m_aiKeyWords(), m_aiStateA(), m_aiStateT()
{
}

CRijndael::~CRijndael() = default;

void CRijndael::SetupKey(const char* key, const char* chain, int keyLength, int blockSize)
{
    if (key == nullptr)
        throw std::runtime_error(sm_szMessages[EmptyKey]);

    m_iKeyLength = ValidSize(keyLength);
    m_iBlockSize = ValidSize(blockSize);
    const int keyWords = m_iKeyLength / 4;
    const int blockWords = m_iBlockSize / 4;
    m_iRounds = 6 + (keyWords > blockWords ? keyWords : blockWords);

    std::memset(m_achChain0, 0, sizeof m_achChain0); // a null chain reads as zeros
    if (chain != nullptr)
        std::memcpy(m_achChain0, chain, static_cast<std::size_t>(m_iBlockSize));
    std::memcpy(m_achChain, m_achChain0, sizeof m_achChain);

    const unsigned char* keyBytes = reinterpret_cast<const unsigned char*>(key);
    for (int i = 0; i < keyWords; ++i)
        m_aiKeyWords[i] = S(LoadBigEndian(keyBytes + 4 * i));

    if (keyWords == 4 && blockWords == 4)
        ExpandKey128();
    else
        ExpandKeyGeneral(keyWords, blockWords);

    // Decryption walks the round keys backwards; the inner ones go through
    // InvMixColumns so that it can share the encryption's round structure.
    for (int c = 0; c < blockWords; ++c) {
        m_aiKd[0][c] = m_aiKe[m_iRounds][c];
        m_aiKd[m_iRounds][c] = m_aiKe[0][c];
    }
    for (int r = 1; r < m_iRounds; ++r)
        for (int c = 0; c < blockWords; ++c)
            m_aiKd[r][c] = S(InvMixColumnWord(U(m_aiKe[m_iRounds - r][c])));

    m_bKeyInit = true;
}

// AES-128, the checksum's set-up: key and row are both four words, so each
// round key follows from the previous one alone.
void CRijndael::ExpandKey128()
{
    std::uint32_t w0 = U(m_aiKeyWords[0]), w1 = U(m_aiKeyWords[1]);
    std::uint32_t w2 = U(m_aiKeyWords[2]), w3 = U(m_aiKeyWords[3]);
    for (int r = 0;; ++r) {
        std::int32_t* row = m_aiKe[r];
        row[0] = S(w0);
        row[1] = S(w1);
        row[2] = S(w2);
        row[3] = S(w3);
        if (r == m_iRounds)
            break;
        w0 ^= SubWord(RotR32(w3, 24)) ^ (std::uint32_t(kRcon[r]) << 24);
        w1 ^= w0;
        w2 ^= w1;
        w3 ^= w2;
    }
}

// Word i of the expanded key only depends on words i-1 and i-keyWords, so a
// window of keyWords words, updated in place, walks the whole schedule.
void CRijndael::ExpandKeyGeneral(int keyWords, int blockWords)
{
    const int totalWords = blockWords * (m_iRounds + 1);
    int slot = 0, row = 0, column = 0, roundConstant = 0; // i % keyWords, i / and % blockWords
    for (int i = 0; i < totalWords; ++i) {
        if (i >= keyWords) {
            std::uint32_t temp = U(m_aiKeyWords[slot == 0 ? keyWords - 1 : slot - 1]);
            if (slot == 0)
                temp = SubWord(RotR32(temp, 24)) ^ (std::uint32_t(kRcon[roundConstant++]) << 24);
            else if (keyWords > 6 && slot == 4)
                temp = SubWord(temp);
            m_aiKeyWords[slot] = S(U(m_aiKeyWords[slot]) ^ temp);
        }
        m_aiKe[row][column] = m_aiKeyWords[slot];
        if (++slot == keyWords)
            slot = 0;
        if (++column == blockWords) {
            column = 0;
            ++row;
        }
    }
}

void CRijndael::EncryptSingleBlock(const char* in, char* out)
{
    if (!m_bKeyInit)
        throw std::runtime_error(sm_szMessages[ObjectNotInitialized]);
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    if (m_iBlockSize == 16)
        EncryptBlock16(src, dst);
    else
        EncryptBlockGeneral(src, dst);
}

void CRijndael::DecryptSingleBlock(const char* in, char* out)
{
    if (!m_bKeyInit)
        throw std::runtime_error(sm_szMessages[ObjectNotInitialized]);
    DecryptBlockGeneral(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(out));
}

// The hot path of the checksum: four columns in registers, one T-table look-up
// per byte, state words loaded big-endian once.
void CRijndael::EncryptBlock16(const unsigned char* in, unsigned char* out) const
{
    const std::int32_t* k = m_aiKe[0];
    std::uint32_t s0 = LoadBigEndian(in) ^ U(k[0]);
    std::uint32_t s1 = LoadBigEndian(in + 4) ^ U(k[1]);
    std::uint32_t s2 = LoadBigEndian(in + 8) ^ U(k[2]);
    std::uint32_t s3 = LoadBigEndian(in + 12) ^ U(k[3]);

    for (int r = 1; r < m_iRounds; ++r) {
        k = m_aiKe[r];
        const std::uint32_t t0 = kTe0[B0(s0)] ^ kTe1[B1(s1)] ^ kTe2[B2(s2)] ^ kTe3[B3(s3)] ^ U(k[0]);
        const std::uint32_t t1 = kTe0[B0(s1)] ^ kTe1[B1(s2)] ^ kTe2[B2(s3)] ^ kTe3[B3(s0)] ^ U(k[1]);
        const std::uint32_t t2 = kTe0[B0(s2)] ^ kTe1[B1(s3)] ^ kTe2[B2(s0)] ^ kTe3[B3(s1)] ^ U(k[2]);
        const std::uint32_t t3 = kTe0[B0(s3)] ^ kTe1[B1(s0)] ^ kTe2[B2(s1)] ^ kTe3[B3(s2)] ^ U(k[3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }

    // The last round has no MixColumns: plain S-box bytes.
    k = m_aiKe[m_iRounds];
    StoreBigEndian(Word(kS[B0(s0)], kS[B1(s1)], kS[B2(s2)], kS[B3(s3)]) ^ U(k[0]), out);
    StoreBigEndian(Word(kS[B0(s1)], kS[B1(s2)], kS[B2(s3)], kS[B3(s0)]) ^ U(k[1]), out + 4);
    StoreBigEndian(Word(kS[B0(s2)], kS[B1(s3)], kS[B2(s0)], kS[B3(s1)]) ^ U(k[2]), out + 8);
    StoreBigEndian(Word(kS[B0(s3)], kS[B1(s0)], kS[B2(s1)], kS[B3(s2)]) ^ U(k[3]), out + 12);
}

void CRijndael::EncryptBlockGeneral(const unsigned char* in, unsigned char* out)
{
    const int bc = m_iBlockSize / 4;
    const RowShifts sh = ShiftsFor(bc);
    std::int32_t* t = m_aiStateT;
    std::int32_t* a = m_aiStateA;

    for (int i = 0; i < bc; ++i)
        t[i] = S(LoadBigEndian(in + 4 * i) ^ U(m_aiKe[0][i]));
    for (int r = 1; r < m_iRounds; ++r) {
        for (int i = 0; i < bc; ++i)
            a[i] = S(kTe0[B0(U(t[i]))] ^ kTe1[B1(U(t[(i + sh.s1) % bc]))]
                     ^ kTe2[B2(U(t[(i + sh.s2) % bc]))] ^ kTe3[B3(U(t[(i + sh.s3) % bc]))]
                     ^ U(m_aiKe[r][i]));
        std::memcpy(t, a, sizeof(std::int32_t) * static_cast<std::size_t>(bc));
    }
    for (int i = 0; i < bc; ++i) {
        const std::uint32_t w = Word(kS[B0(U(t[i]))], kS[B1(U(t[(i + sh.s1) % bc]))],
                                     kS[B2(U(t[(i + sh.s2) % bc]))], kS[B3(U(t[(i + sh.s3) % bc]))]);
        StoreBigEndian(w ^ U(m_aiKe[m_iRounds][i]), out + 4 * i);
    }
}

// Inverse rows shift right, so column i takes row x from column i - shift.
void CRijndael::DecryptBlockGeneral(const unsigned char* in, unsigned char* out)
{
    const int bc = m_iBlockSize / 4;
    const RowShifts sh = ShiftsFor(bc);
    const int d1 = bc - sh.s1, d2 = bc - sh.s2, d3 = bc - sh.s3;
    std::int32_t* t = m_aiStateT;
    std::int32_t* a = m_aiStateA;

    for (int i = 0; i < bc; ++i)
        t[i] = S(LoadBigEndian(in + 4 * i) ^ U(m_aiKd[0][i]));
    for (int r = 1; r < m_iRounds; ++r) {
        for (int i = 0; i < bc; ++i)
            a[i] = S(kTd0[B0(U(t[i]))] ^ kTd1[B1(U(t[(i + d1) % bc]))]
                     ^ kTd2[B2(U(t[(i + d2) % bc]))] ^ kTd3[B3(U(t[(i + d3) % bc]))]
                     ^ U(m_aiKd[r][i]));
        std::memcpy(t, a, sizeof(std::int32_t) * static_cast<std::size_t>(bc));
    }
    for (int i = 0; i < bc; ++i) {
        const std::uint32_t w = Word(kSi[B0(U(t[i]))], kSi[B1(U(t[(i + d1) % bc]))],
                                     kSi[B2(U(t[(i + d2) % bc]))], kSi[B3(U(t[(i + d3) % bc]))]);
        StoreBigEndian(w ^ U(m_aiKd[m_iRounds][i]), out + 4 * i);
    }
}
