// Rijndael block cipher (key and block sizes of 16, 24 or 32 bytes).
//
// The statistics library uses one key set-up and single-block encryption with
// a 16-byte key and block (AES-128) for its checksum; the other sizes and the
// decryption are kept because the cipher is a general Rijndael and the tests
// round-trip every combination. Portable: no platform header.
#pragma once

#include <cstdint>

class CRijndael
{
public:
    enum { MAX_ROUNDS = 14, MAX_BLOCK_WORDS = 8, MAX_KEY_WORDS = 8, MAX_BLOCK_SIZE = 32 };

    // Index into sm_szMessages, the texts carried by refusals.
    enum UserEnum_Message { ObjectNotInitialized = 0, DataNotMultipleOfBlockSize = 1, EmptyKey = 2 };
    static const char* const sm_szMessages[3];

    CRijndael();
    virtual ~CRijndael();

    // Expands key (keyLength bytes) into encryption and decryption round keys and
    // keeps blockSize bytes of chain. Throws std::runtime_error("Empty key") for a
    // null key. Sizes other than 16, 24 and 32 are taken as 16.
    void SetupKey(const char* key, const char* chain, int keyLength = 16, int blockSize = 16);

    // One block (blockSize bytes) in, one block out; in and out may be the same
    // buffer. Throws std::runtime_error("Object not Initialized") before SetupKey.
    void EncryptSingleBlock(const char* in, char* out);
    void DecryptSingleBlock(const char* in, char* out);

private:
    void ExpandKey128();
    void ExpandKeyGeneral(int keyWords, int blockWords);
    void EncryptBlock16(const unsigned char* in, unsigned char* out) const;
    void EncryptBlockGeneral(const unsigned char* in, unsigned char* out);
    void DecryptBlockGeneral(const unsigned char* in, unsigned char* out);

    bool m_bKeyInit;
    std::int32_t m_aiKe[MAX_ROUNDS + 1][MAX_BLOCK_WORDS]; // encryption round keys
    std::int32_t m_aiKd[MAX_ROUNDS + 1][MAX_BLOCK_WORDS]; // decryption round keys
    std::int32_t m_iKeyLength;
    std::int32_t m_iBlockSize;
    std::int32_t m_iRounds;
    char m_achChain0[MAX_BLOCK_SIZE]; // chain as given to SetupKey
    char m_achChain[MAX_BLOCK_SIZE];  // running chain of chained modes (unused here)
    std::int32_t m_aiKeyWords[MAX_KEY_WORDS]; // rolling window of the key expansion
    std::int32_t m_aiStateA[MAX_BLOCK_WORDS];
    std::int32_t m_aiStateT[MAX_BLOCK_WORDS];
};
