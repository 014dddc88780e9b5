// One usage report's round trip against a local receiver, as the main program
// makes it (load OrvynStat.dll, call Dll_AddLog, unload), split into its
// parts: the adapter-address lookup, the checksum and the HTTP post. Each
// figure is the median of alternating runs; the parts are given as shares of
// the whole round trip measured in the same run.
//   bench_addlog.exe PATH\OrvynStat.dll [RUNS]
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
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

    for (Part& part : parts) {
        if (!part.work()) {  // warm up, and prove that the part works here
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
    return 0;
}
