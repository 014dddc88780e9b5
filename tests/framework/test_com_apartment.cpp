// The apartment guard's release of the servers a scope loaded: a real
// in-process server (test_com_server.dll beside this program), registered for
// the test's own class and created through the registry as any server is.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "framework/ComPtr.h"

namespace {

// {5E1C0A3B-7F2D-4C9A-9B1E-3D6F8A2C4B71}: the test server's class, nobody else's.
const CLSID kTestServerClass = {0x5e1c0a3b, 0x7f2d, 0x4c9a, {0x9b, 0x1e, 0x3d, 0x6f, 0x8a, 0x2c, 0x4b, 0x71}};
const wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{5E1C0A3B-7F2D-4C9A-9B1E-3D6F8A2C4B71}";
const wchar_t kServerName[] = L"test_com_server.dll";

std::wstring ServerPath()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + kServerName;
}

// Registers the server for the test's class among the machine's classes (the
// user's are not read by every COM; the tests run as administrator), and
// removes it again.
class CServerRegistration {
public:
    CServerRegistration()
    {
        HKEY key = nullptr;
        const std::wstring inproc = std::wstring(kClassKey) + L"\\InprocServer32";
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, inproc.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return;
        const std::wstring path = ServerPath();
        const wchar_t model[] = L"Apartment";
        m_ok = ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS
            && ::RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model),
                                sizeof(model)) == ERROR_SUCCESS;
        ::RegCloseKey(key);
    }
    ~CServerRegistration() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKey); }
    CServerRegistration(const CServerRegistration&) = delete;
    CServerRegistration& operator=(const CServerRegistration&) = delete;
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

struct LeaveCase {
    const char* name;
    CComApartment::Leave leave;
    bool callerInApartment;  // the thread is in an apartment of its own before the scope
    bool serverRefuses;      // the server's DllCanUnloadNow says it is still in use
    bool unloadedAfter;
};

const LeaveCase kLeaveCases[] = {
    {"FreedWhenTheServerAgrees", CComApartment::Leave::FreeServersOnLeave, false, false, true},
    {"FreedInsideTheCallersApartment", CComApartment::Leave::FreeServersOnLeave, true, false, true},
    {"KeptWhenTheServerIsStillInUse", CComApartment::Leave::FreeServersOnLeave, false, true, false},
};

class ComApartmentLeaveTest : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(ComApartmentLeaveTest, UnloadsOnlyWhatTheServerLetsGo)
{
    const LeaveCase& c = GetParam();
    CServerRegistration registration;
    ASSERT_TRUE(registration.Ok());
    ASSERT_EQ(::GetModuleHandleW(kServerName), nullptr) << "loaded before the case began";

    bool createdInScope = false, loadedInScope = false, loadedAfter = true;
    // A thread of its own: each case starts with COM untouched.
    std::thread([&] {
        if (c.callerInApartment)
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            CComApartment apartment(c.leave);
            CComPtr<IUnknown> object;
            createdInScope = SUCCEEDED(::CoCreateInstance(kTestServerClass, nullptr, CLSCTX_INPROC_SERVER,
                                                          IID_IUnknown, reinterpret_cast<void**>(&object)));
            HMODULE server = ::GetModuleHandleW(kServerName);
            loadedInScope = server != nullptr;
            using Refuse = void(WINAPI*)(BOOL);
            if (auto refuse = reinterpret_cast<Refuse>(::GetProcAddress(server, "TestComServerRefuseUnload")))
                refuse(c.serverRefuses);
            // The scope's interfaces go before it leaves, as the guard expects.
        }
        loadedAfter = ::GetModuleHandleW(kServerName) != nullptr;
        if (c.callerInApartment)
            ::CoUninitialize();
    }).join();

    EXPECT_TRUE(createdInScope) << "the registered server made no object";
    EXPECT_TRUE(loadedInScope);
    EXPECT_EQ(loadedAfter, !c.unloadedAfter) << c.name;

    // Whatever a case left loaded goes now, so the next case starts clean.
    std::thread([] {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (HMODULE server = ::GetModuleHandleW(kServerName)) {
            using Refuse = void(WINAPI*)(BOOL);
            if (auto refuse = reinterpret_cast<Refuse>(::GetProcAddress(server, "TestComServerRefuseUnload")))
                refuse(FALSE);
        }
        ::CoUninitialize();
    }).join();
    while (HMODULE server = ::GetModuleHandleW(kServerName))
        if (!::FreeLibrary(server))
            break;
}

INSTANTIATE_TEST_SUITE_P(Cases, ComApartmentLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

}  // namespace
