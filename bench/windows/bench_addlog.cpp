// One usage report's round trip against a local receiver, as the main program
// makes it (load OrvynStat.dll, call Dll_AddLog, unload), split into its
// parts: the adapter-address lookup, the checksum and the HTTP post. Each
// figure is the median of alternating runs; the parts are given as shares of
// the whole round trip measured in the same run. Then what the reports leave
// in the process: its private memory before the first report, after it and
// after all the others, and the modules the first one left loaded.
//   bench_addlog.exe PATH\OrvynStat.dll [RUNS]
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/windows/BenchSupport.h"
#include "framework/CString.h"
#include "statlib/AdapterAddress.h"
#include "statlib/Checksum.h"
#include "statlib/OrvynStatInterface.h"
#include "statlib/UsageRecord.h"
#include "tests/support/LoopbackReceiver.h"

namespace {

const CString kAccessCode = ORVYN_STAT_ACCESS_CODE;
const wchar_t kObjectName[] = L"OrvynStat/OrvynLog.aspx";

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Committed private memory of the process (heaps, stacks, private data), in
// MB; the same walk on Windows and under Wine.
double PrivateMb()
{
    SIZE_T bytes = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* address = nullptr;
         ::VirtualQuery(address, &info, sizeof(info)) == sizeof(info);
         address = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            bytes += info.RegionSize;
        if (static_cast<const char*>(info.BaseAddress) + info.RegionSize < address)
            break;  // wrapped at the top of the address space
    }
    return bytes / (1024.0 * 1024.0);
}

std::set<std::wstring> LoadedModules()
{
    std::set<std::wstring> names;
    HMODULE modules[1024];
    DWORD needed = 0;
    if (!::EnumProcessModules(::GetCurrentProcess(), modules, sizeof(modules), &needed))
        return names;
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
        wchar_t name[MAX_PATH] = {};
        if (::GetModuleBaseNameW(::GetCurrentProcess(), modules[i], name, MAX_PATH))
            names.insert(name);
    }
    return names;
}

struct Part {
    const char* name;
    int repeat;  // calls per timed run, for parts far below the timer's grain
    std::function<bool()> work;
    std::vector<double> times;
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_addlog PATH\\OrvynStat.dll [RUNS]\n");
        return 2;
    }
    const CString library = argv[1];
    const int runs = std::max(argc > 2 ? _wtoi(argv[2]) : 15, 3);

    CLoopbackReceiver receiver;
    if (!receiver.IsListening()) {
        std::fprintf(stderr, "bench_addlog: no loopback receiver\n");
        return 1;
    }
    const CString server = receiver.ServerArgument();
    const CString dateText = CurrentDateText();
    const std::string body = EncodeFormBody(
        L"MacAddr=00-11-22-33-44-55&PublisherGroup=SYS_EMTPY&PublisherFlag=SYS_EMTPY&ActionFlag=Start"
        L"&FireDateTime=2009-5-7&EncryptionCheckSum=81620DCC4452F4FB93BAE00C73E8F8ED"
        L"&decryptionChecksum1=2009-5-7&decryptionChecksum2=12345&LoginID=");

    Part parts[] = {
        {"Dll_AddLog round trip (load, call, unload)", 1,
         [&] {
             HMODULE module = ::LoadLibraryW(library);
             auto addLog = module ? reinterpret_cast<DllAddLogFn>(::GetProcAddress(module, "Dll_AddLog")) : nullptr;
             const CString objectName = kObjectName, placeholder = L"SYS_EMTPY", action = L"Start", none;
             int result = addLog ? addLog(kAccessCode.PassByValue(), server.PassByValue(), objectName.PassByValue(),
                                          placeholder.PassByValue(), placeholder.PassByValue(), action.PassByValue(),
                                          dateText.PassByValue(), none.PassByValue(), none.PassByValue(),
                                          none.PassByValue(), none.PassByValue())
                                 : 0;
             if (module)
                 ::FreeLibrary(module);
             return result == 1;
         },
         {}},
        {"  address lookup (WMI)", 1, [] { return !GetAdapterAddress().IsEmpty(); }, {}},
        {"  checksum", 200,
         [&] {
             std::unique_ptr<wchar_t[]> text(MakeChecksumText(dateText + L"12345"));
             return text != nullptr;
         },
         {}},
        {"  HTTP post", 1, [&] { return SendUsageForm(L"OrvynStat", server, kObjectName, body); }, {}},
    };

    const double privateBefore = PrivateMb();
    const std::set<std::wstring> modulesBefore = LoadedModules();
    double privateAfterFirst = 0;
    std::set<std::wstring> modulesAfterFirst;
    for (Part& part : parts) {
        const bool worked = part.work();
        if (&part == &parts[0]) {
            privateAfterFirst = PrivateMb();
            modulesAfterFirst = LoadedModules();
        }
        if (!worked) {  // warm up, and prove that the part works here
            std::fprintf(stderr, "bench_addlog: \"%s\" failed\n", part.name);
            return 1;
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (Part& part : parts) {
            const double start = NowMs();
            for (int i = 0; i < part.repeat; ++i)
                part.work();
            part.times.push_back((NowMs() - start) / part.repeat);
        }
    }

    const double whole = Median(parts[0].times);
    std::printf("Dll_AddLog against a loopback receiver, median of %d alternating runs\n", runs);
    double sum = 0;
    for (Part& part : parts) {
        const double median = Median(part.times);
        if (&part != &parts[0])
            sum += median;
        std::printf("  %-44s %9.3f ms   share of the round trip %6.3f\n", part.name, median, median / whole);
    }
    std::printf("  %-44s %9.3f ms   share of the round trip %6.3f\n", "  the rest (loading, the library's set-up)",
                whole - sum, (whole - sum) / whole);
    std::printf("  records received: %d\n", static_cast<int>(receiver.Requests().size()));

    const double privateAfterAll = PrivateMb();
    const int reports = runs + 1;
    std::printf("What the reports leave in the process (private committed memory)\n");
    std::printf("  before the first report %9.2f MB\n", privateBefore);
    std::printf("  after the first report  %9.2f MB   %+.2f MB\n", privateAfterFirst, privateAfterFirst - privateBefore);
    std::printf("  after %3d reports and as many lookups, checksums and posts %9.2f MB   %+.2f MB since the first\n",
                reports, privateAfterAll, privateAfterAll - privateAfterFirst);
    std::string left;
    for (const std::wstring& name : modulesAfterFirst)
        if (!modulesBefore.count(name))
            left += " " + std::string(name.begin(), name.end());
    std::printf("  modules the first report left loaded:%s\n", left.empty() ? " none" : left.c_str());
    return 0;
}
