// The usage-record checksum of a wide text.
#pragma once

// Converts the text with the calling thread's ANSI code page and returns the
// AES-128 checksum of its first 16 bytes as a new array of 32 upper-case hex
// digits and a terminator. The caller owns it (delete[]).
wchar_t* MakeChecksumText(const wchar_t* text);
