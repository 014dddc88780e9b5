// The platform-free half of the usage-record checksum: single-byte text in,
// 32 upper-case hex digits of its AES-128 block out. The caller converts the
// wide text with the ANSI code page first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// text: the converted bytes, length not counting a terminator (null text reads
// as empty). Only the first 16 bytes count; a shorter text is followed by its
// terminating zero and zero bytes after that.
std::string ChecksumHexOfAnsiText(const char* text, std::size_t length);

inline std::string ChecksumHexOfAnsiText(std::string_view text)
{
    return ChecksumHexOfAnsiText(text.data(), text.size());
}
