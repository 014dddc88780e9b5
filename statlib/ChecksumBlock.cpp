#include "ChecksumBlock.h"

#include "Rijndael.h"

#include <cstring>

namespace {

// The text's terminator is part of the key: 15 characters plus the zero make
// the 16 key bytes that the statistics server holds too.
const char kChecksumKey[16] = "M@rl0wGrove2011";
const char kZeroChain[16] = {};
constexpr std::size_t kBlockSize = 16;

} // namespace

std::string ChecksumHexOfAnsiText(const char* text, std::size_t length)
{
    char block[kBlockSize] = {};
    if (text != nullptr)
        std::memcpy(block, text, length < kBlockSize ? length : kBlockSize);

    // Set up on every call: nothing is shared between callers.
    CRijndael cipher;
    cipher.SetupKey(kChecksumKey, kZeroChain, 16, 16);
    char cipherBlock[kBlockSize];
    cipher.EncryptSingleBlock(block, cipherBlock);

    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string hex(2 * kBlockSize, '0');
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        const unsigned byte = static_cast<unsigned char>(cipherBlock[i]);
        hex[2 * i] = kHexDigits[byte >> 4];
        hex[2 * i + 1] = kHexDigits[byte & 0x0F];
    }
    return hex;
}
