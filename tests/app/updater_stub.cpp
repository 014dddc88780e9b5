// Writes its command-line arguments to "updater-args.txt" beside itself.
#include <windows.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int)
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (!slash)
        return 1;
    // Overwrites the executable's own name after the last backslash, so the text file lands beside
    // it.
    std::wcscpy(slash + 1, L"updater-args.txt");
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    char text[1024] = {};
    // Length -1 converts the terminator too, so the count includes it and the write drops it; text
    // too long for the buffer gives 0 and an empty file.
    int length = ::WideCharToMultiByte(CP_UTF8, 0, arguments, -1, text, sizeof(text), nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(file, text, length > 0 ? static_cast<DWORD>(length - 1) : 0, &written, nullptr);
    ::CloseHandle(file);
    return 0;
}
