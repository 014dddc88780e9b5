#include "statlib/Checksum.h"

#include <windows.h>

#include <string>

#include "statlib/ChecksumBlock.h"

wchar_t* MakeChecksumText(const wchar_t* text)
{
    if (text == nullptr)
        text = L"";
    std::string ansi;
    const int bytes = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes > 1) {
        ansi.resize(static_cast<size_t>(bytes));
        ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, &ansi[0], bytes, nullptr, nullptr);
        ansi.resize(static_cast<size_t>(bytes - 1));  // the terminator is added back as padding
    }

    const std::string hex = ChecksumHexOfAnsiText(ansi);
    wchar_t* result = new wchar_t[hex.size() + 1];
    for (size_t i = 0; i < hex.size(); ++i)
        result[i] = static_cast<unsigned char>(hex[i]);  // digits and A-F: the same in every code page
    result[hex.size()] = 0;
    return result;
}
