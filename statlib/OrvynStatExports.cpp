// The library's exports: plain C functions with the C calling convention,
// named and numbered by OrvynStat.def. Nothing escapes them but their result.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "framework/CString.h"
#include "framework/Handles.h"
#include "framework/WinApp.h"
#include "statlib/AdapterAddress.h"
#include "statlib/Checksum.h"
#include "statlib/OrvynStatInterface.h"
#include "statlib/UsageRandom.h"
#include "statlib/UsageRecord.h"

namespace {

const wchar_t kAccessCode[] = ORVYN_STAT_ACCESS_CODE;
const wchar_t kFormFormat[] =
    L"MacAddr=%s&PublisherGroup=%s&PublisherFlag=%s&ActionFlag=%s&FireDateTime=%s"
    L"&EncryptionCheckSum=%s&decryptionChecksum1=%s&decryptionChecksum2=%s&LoginID=%s";
const wchar_t kProgramKey[] = ORVYN_STAT_PROGRAM_KEY;

// A copy the caller owns and gives back through Dll_FreeText.
wchar_t* NewTextCopy(const CString& text)
{
    wchar_t* copy = new wchar_t[static_cast<size_t>(text.GetLength()) + 1];
    std::wmemcpy(copy, text, static_cast<size_t>(text.GetLength()) + 1);
    return copy;
}

void WriteProgramValue(const wchar_t* name, const wchar_t* text)
{
    if (text == nullptr)
        text = L"";
    CRegKey key;
    if (!key.Create(HKEY_CURRENT_USER, kProgramKey))
        return;
    // The byte length counts the terminator, so it is stored too.
    const DWORD bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

int AddLog(const CString& accessCode, const CString& server, const CString& objectName,
           const CString& publisherGroup, const CString& publisherFlag, const CString& action,
           const CString& fireDate, const CString& loginId)
{
    // The length too: a text with a zero after the code is not the code.
    if (accessCode.GetLength() != static_cast<int>(std::wcslen(kAccessCode)) || accessCode != kAccessCode)
        return 0;

    // The date and random texts go out in clear beside their checksum, so the
    // server can recompute it.
    const CString dateText = CurrentDateText();
    CString randomText;
    randomText.Format(L"%d", DrawUsageRandom());
    const std::unique_ptr<wchar_t[]> checksum(MakeChecksumText(dateText + randomText));
    const CString adapterAddress = GetAdapterAddress();

    CString form;
    form.Format(kFormFormat, adapterAddress.GetString(), publisherGroup.GetString(), publisherFlag.GetString(),
                action.GetString(), fireDate.GetString(), checksum.get(), dateText.GetString(),
                randomText.GetString(), loginId.GetString());
    const std::string body = EncodeFormBody(form);

    CWinApp* app = AfxGetApp();
    const CString userAgent = app ? app->m_strAppName : CString(L"OrvynStat");
    return SendUsageForm(userAgent, server, objectName, body) ? 1 : 0;
}

}  // namespace

extern "C" {

// The eleven strings come by value: each brings one reference, and each is
// released on the way out, whatever happens in between. Arguments 8 to 10
// are reserved by the caller.
int __cdecl Dll_AddLog(CStringArg accessCode, CStringArg server, CStringArg objectName, CStringArg publisherGroup,
                       CStringArg publisherFlag, CStringArg action, CStringArg fireDate, CStringArg reserved1,
                       CStringArg reserved2, CStringArg reserved3, CStringArg loginId)
{
    const CString taken[kLogArgumentCount] = {
        CString::TakeArgument(accessCode),     CString::TakeArgument(server),
        CString::TakeArgument(objectName),     CString::TakeArgument(publisherGroup),
        CString::TakeArgument(publisherFlag),  CString::TakeArgument(action),
        CString::TakeArgument(fireDate),       CString::TakeArgument(reserved1),
        CString::TakeArgument(reserved2),      CString::TakeArgument(reserved3),
        CString::TakeArgument(loginId)};
    try {
        return AddLog(taken[kLogAccessCode], taken[kLogServer], taken[kLogObjectName], taken[kLogPublisherGroup],
                      taken[kLogPublisherFlag], taken[kLogAction], taken[kLogFireDate], taken[kLogLoginId]);
    } catch (...) {
        return 0;
    }
}

// Reports success even when the key cannot be written.
int __cdecl Dll_SetRegistryKey(const wchar_t* publisherGroup, const wchar_t* publisherFlag)
{
    WriteProgramValue(L"PGroup", publisherGroup);
    WriteProgramValue(L"PFlag", publisherFlag);
    return 1;
}

wchar_t* __cdecl Dll_GetDate()
{
    try {
        return NewTextCopy(CurrentDateText());
    } catch (...) {
        return nullptr;
    }
}

wchar_t* __cdecl Dll_SetEncryption(CStringArg argument)
{
    const CString text = CString::TakeArgument(argument);
    try {
        return MakeChecksumText(text);
    } catch (...) {
        return nullptr;
    }
}

int __cdecl Dll_GetRandom() { return DrawUsageRandom(); }

// Hands out a 4-byte block from the C runtime's allocator (free() releases it).
int __cdecl Dll_test(char** block)
{
    if (block == nullptr)
        return 0;
    *block = static_cast<char*>(std::malloc(4));
    if (*block != nullptr)
        (*block)[0] = 0;
    return 0;
}

// Frees a text from Dll_GetDate or Dll_SetEncryption with the allocator that made it.
void __cdecl Dll_FreeText(wchar_t* text) { delete[] text; }

}  // extern "C"
