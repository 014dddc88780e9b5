// OrvynStat.dll as the main program uses it: loaded from the dist folder,
// exports resolved by name, records posted to a loopback receiver.
#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackReceiver.h"
#include "ProcessUsage.h"
#include "framework/CString.h"
#include "statlib/AdapterAddress.h"
#include "statlib/Checksum.h"
#include "statlib/OrvynStatInterface.h"
#include "tests/support/TestSupport.h"

namespace {

using AddLogFn = DllAddLogFn;
using SetRegistryKeyFn = DllSetRegistryKeyFn;
using GetDateFn = DllGetDateFn;
using SetEncryptionFn = DllSetEncryptionFn;
using GetRandomFn = DllGetRandomFn;
using TestFn = DllTestFn;
using FreeTextFn = DllFreeTextFn;

// The export is expected to accept exactly this code. WrongAccessCodeIsRefusedWithoutTraffic shows
// that case, length, a trailing space and an embedded null each cause a refusal.
const wchar_t kAccessCode[] = L"KESTR4826";
// Passed without a leading slash; the request line shows the slash that WinINet adds.
const wchar_t kObjectName[] = L"OrvynStat/OrvynLog.aspx";

// The library, loaded for one test as the main program loads it for one report.
class CStatLibrary {
public:
    // m_module stays null if the DLL is missing from the dist folder. The fixture's SetUp and the
    // tests check for that before resolving exports.
    CStatLibrary() : m_module(::LoadLibraryW(testing_support::DistFolder() + L"\\OrvynStat.dll")) {}
    ~CStatLibrary()
    {
        if (m_module)
            ::FreeLibrary(m_module);
    }
    // Copying is deleted, so each load is matched by exactly one FreeLibrary.
    CStatLibrary(const CStatLibrary&) = delete;
    CStatLibrary& operator=(const CStatLibrary&) = delete;

    HMODULE Module() const { return m_module; }
    template <class Fn>
    Fn Export(const char* name) const
    {
        // Gives null for a name the module does not export.
        return reinterpret_cast<Fn>(::GetProcAddress(m_module, name));
    }

private:
    HMODULE m_module;
};

// The caller's eleven values; the defaults are a report of "Start".
struct CRecordArguments {
    // Only eight of the eleven arguments are held here. CallAddLog fills the eighth to tenth with
    // an empty text.
    CString accessCode = kAccessCode;
    // Empty by default, which NothingSentGivesZero shows yields 0, so the tests that send set it
    // to the receiver's argument.
    CString server;
    CString objectName = kObjectName;
    CString publisherGroup = L"GROUP1";
    CString publisherFlag = L"FLAG1";
    CString action = L"Start";
    CString fireDate = L"2009-5-7";
    CString loginId = L"";
};

// -1 separates a missing export from the export's own results, 0 for nothing sent and 1 for sent.
int CallAddLog(const CStatLibrary& library, const CRecordArguments& a)
{
    const AddLogFn addLog = library.Export<AddLogFn>("Dll_AddLog");
    if (!addLog)
        return -1;
    const CString none;
    return addLog(a.accessCode.PassByValue(), a.server.PassByValue(), a.objectName.PassByValue(),
                  a.publisherGroup.PassByValue(), a.publisherFlag.PassByValue(), a.action.PassByValue(),
                  a.fireDate.PassByValue(), none.PassByValue(), none.PassByValue(), none.PassByValue(),
                  a.loginId.PassByValue());
}

// Keeps the low byte of each character, which is enough for the ASCII texts compared here, such as
// dates, digits and addresses. For example, L"2009-5-7" becomes "2009-5-7".
std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// No zero padding: 7 May 2009 gives "2009-5-7".
std::string LocalDateText()
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof(text), "%d-%d-%d", now.wYear, now.wMonth, now.wDay);
    return text;
}

// Searches for "&name=", so the first field, MacAddr, which has no leading ampersand, reads as
// "(missing)". The value runs to the next '&', or to the end when find gives npos. For example,
// "&decryptionChecksum2=123&LoginID=x" gives "123".
std::string FieldValue(const std::string& body, const std::string& name)
{
    const std::string key = "&" + name + "=";
    const size_t at = body.find(key);
    if (at == std::string::npos)
        return "(missing)";
    const size_t start = at + key.size();
    return body.substr(start, body.find('&', start) - start);
}

class StatLibraryTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp skips the test body, so no test calls an export of an unloaded
    // library.
    void SetUp() override { ASSERT_NE(m_library.Module(), nullptr) << "OrvynStat.dll not found in the dist folder"; }
    CStatLibrary m_library;
};

TEST_F(StatLibraryTest, ExportsResolveByNameAndByTheirOrdinals)
{
    // Listed in ordinal order, so entry i - 1 has ordinal i.
    const char* const byOrdinal[] = {"Dll_AddLog", "Dll_SetRegistryKey", "Dll_GetDate", "Dll_SetEncryption",
                                     "Dll_GetRandom", "Dll_test", "Dll_FreeText"};
    for (int ordinal = 1; ordinal <= 7; ++ordinal) {
        SCOPED_TRACE(byOrdinal[ordinal - 1]);
        FARPROC named = ::GetProcAddress(m_library.Module(), byOrdinal[ordinal - 1]);
        ASSERT_NE(named, nullptr);
        // MAKEINTRESOURCEA turns the ordinal into the form that GetProcAddress takes for a lookup
        // by number.
        EXPECT_EQ(::GetProcAddress(m_library.Module(), MAKEINTRESOURCEA(ordinal)), named);
    }
}

TEST_F(StatLibraryTest, PostsOneRecordWithTheChecksumTripleAndAdapterAddress)
{
    CLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.IsListening());
    CRecordArguments arguments;
    arguments.server = receiver.ServerArgument();
    arguments.loginId = L"user01";

    ASSERT_EQ(CallAddLog(m_library, arguments), 1);
    const std::vector<std::string> requests = receiver.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const CHttpRequest request = CHttpRequest::Parse(requests[0]);

    // WinINet puts the leading slash in front of the object name.
    EXPECT_EQ(request.requestLine, "POST /OrvynStat/OrvynLog.aspx HTTP/1.0");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("User-Agent"), "OrvynStat");
    // Content-Length must match the body exactly as the receiver saw it.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));

    // Date and random text come from the library; the checksum must be theirs.
    const std::string date = FieldValue(request.body, "decryptionChecksum1");
    const std::string random = FieldValue(request.body, "decryptionChecksum2");
    EXPECT_EQ(date, LocalDateText());
    ASSERT_FALSE(random.empty());
    ASSERT_EQ(random.find_first_not_of("0123456789"), std::string::npos) << random;
    // The random part has no padding and fits the generator's 15-bit range, so it is at most
    // 32767.
    EXPECT_TRUE(random == "0" || random[0] != '0') << "no padding: " << random;
    EXPECT_LE(std::stol(random), 32767);
    // For example, "2009-5-7" and "12345" give "2009-5-712345", whose checksum
    // test_checksum_random pins down. The test recomputes the checksum from the two fields the
    // library sent.
    const std::string plaintext = date + random;
    const std::unique_ptr<wchar_t[]> checksum(
        MakeChecksumText(std::wstring(plaintext.begin(), plaintext.end()).c_str()));

    // Fixes the order of all nine fields and the values of those the caller did not choose.
    const std::string expected = "MacAddr=" + Narrow(GetAdapterAddress()) + "&PublisherGroup=GROUP1"
                                 "&PublisherFlag=FLAG1&ActionFlag=Start&FireDateTime=2009-5-7"
                                 "&EncryptionCheckSum=" + Narrow(checksum.get()) + "&decryptionChecksum1=" + date
                                 + "&decryptionChecksum2=" + random + "&LoginID=user01";
    EXPECT_EQ(request.body, expected);
}

// How the caller's values come out in the body.
TEST_F(StatLibraryTest, CallerValuesGoIntoTheFormVerbatimButNonAsciiAsUtf8)
{
    struct Case {
        const char* name;
        const wchar_t *group, *flag, *action, *date, *login;
        // The head is compared as a prefix after MacAddr and the tail as a suffix. The checksum
        // and random fields between them differ on every call.
        std::string expectedHead;  // from PublisherGroup up to FireDateTime's value
        std::string expectedTail;
    };
    // The ampersand and equals sign go through unescaped. Non-ASCII characters become
    // percent-encoded UTF-8, so U+00E9 becomes %C3%A9.
    const Case cases[] = {
        {"all values empty", L"", L"", L"", L"", L"",
         "&PublisherGroup=&PublisherFlag=&ActionFlag=&FireDateTime=&EncryptionCheckSum=", "&LoginID="},
        {"ampersand and equals sign unchanged", L"a&b=c", L"=", L"&", L"2009-5-7", L"x=y&z",
         "&PublisherGroup=a&b=c&PublisherFlag==&ActionFlag=&&FireDateTime=2009-5-7&EncryptionCheckSum=",
         "&LoginID=x=y&z"},
        {"Korean text as percent-encoded UTF-8", L"\xADF8\xB8F9", L"SYS_EMTPY", L"\xC2DC\xC791", L"2009-5-7",
         L"caf\x00E9",
         "&PublisherGroup=%EA%B7%B8%EB%A3%B9&PublisherFlag=SYS_EMTPY&ActionFlag=%EC%8B%9C%EC%9E%91"
         "&FireDateTime=2009-5-7&EncryptionCheckSum=",
         "&LoginID=caf%C3%A9"},
    };
    // The address is looked up once, because every case expects the same MacAddr field.
    const std::string macField = "MacAddr=" + Narrow(GetAdapterAddress());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh receiver, so Requests holds only that case's record.
        CLoopbackReceiver receiver;
        CRecordArguments arguments;
        arguments.server = receiver.ServerArgument();
        arguments.publisherGroup = c.group;
        arguments.publisherFlag = c.flag;
        arguments.action = c.action;
        arguments.fireDate = c.date;
        arguments.loginId = c.login;
        ASSERT_EQ(CallAddLog(m_library, arguments), 1);
        const std::vector<std::string> requests = receiver.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const CHttpRequest request = CHttpRequest::Parse(requests[0]);
        EXPECT_EQ(request.body.substr(0, macField.size() + c.expectedHead.size()), macField + c.expectedHead);
        ASSERT_GE(request.body.size(), c.expectedTail.size());
        EXPECT_EQ(request.body.substr(request.body.size() - c.expectedTail.size()), c.expectedTail);
        EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
    }
}

TEST_F(StatLibraryTest, AnyAnswerOfTheServerCountsAsSent)
{
    // Answers 200, 404 and 500 all have to give 1, because delivering the record is what counts.
    for (CLoopbackReceiver::Answer answer : {CLoopbackReceiver::Answer::Ok200, CLoopbackReceiver::Answer::NotFound404,
                                             CLoopbackReceiver::Answer::ServerError500}) {
        SCOPED_TRACE(static_cast<int>(answer));
        CLoopbackReceiver receiver(answer);
        CRecordArguments arguments;
        arguments.server = receiver.ServerArgument();
        EXPECT_EQ(CallAddLog(m_library, arguments), 1);
        EXPECT_EQ(receiver.Requests().size(), 1u);
    }
}

TEST_F(StatLibraryTest, NothingSentGivesZero)
{
    CString refused;
    // A port on which nothing listens, so the connection is refused.
    refused.Format(L"127.0.0.1:%u", static_cast<unsigned>(CLoopbackReceiver::UnusedPort()));
    struct Case {
        const char* name;
        CString server;
    };
    const Case cases[] = {
        {"connection refused", refused},
        // A label over 63 characters is no host name: the resolver refuses it
        // here, without asking any name server.
        {"host does not resolve", L"x234567890123456789012345678901234567890123456789012345678901234567890.invalid"},
        {"empty host", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordArguments arguments;
        arguments.server = c.server;
        EXPECT_EQ(CallAddLog(m_library, arguments), 0);
    }
}

TEST_F(StatLibraryTest, WrongAccessCodeIsRefusedWithoutTraffic)
{
    CLoopbackReceiver receiver;
    // The last code is 11 characters long, the right code followed by a null and an 'x'. It is
    // refused, so the whole length is compared and not just the part up to the first null.
    const CString codes[] = {L"kestr4826", L"KESTR482", L"KESTR4826 ", L"", CString(L"KESTR4826\0x", 11)};
    for (const CString& code : codes) {
        // The trace is printed with the explicit length, so the embedded null and the 'x' after it
        // show up.
        SCOPED_TRACE(testing::PrintToString(std::wstring(code.GetString(), code.GetLength())));
        CRecordArguments arguments;
        arguments.accessCode = code;
        arguments.server = receiver.ServerArgument();
        EXPECT_EQ(CallAddLog(m_library, arguments), 0);
    }
    // A sent record would have been answered before the call returned.
    EXPECT_EQ(receiver.ConnectionCount(), 0);
}

TEST_F(StatLibraryTest, SilentServerGivesZeroWithinTheBound)
{
    // This receiver accepts the request but never answers.
    CLoopbackReceiver receiver(CLoopbackReceiver::Answer::Never);
    CRecordArguments arguments;
    arguments.server = receiver.ServerArgument();

    // The library bounds its waits (about 10 s); the outer guard only keeps a
    // broken bound from hanging the run.
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int result = -1;
    // The call runs on its own thread so that the main thread can stop waiting after 90 s, well
    // past the library's own bound.
    std::thread caller([&] {
        result = CallAddLog(m_library, arguments);
        ::SetEvent(done);
    });
    const bool returned = ::WaitForSingleObject(done, 90000) == WAIT_OBJECT_0;
    if (!returned) {
        // Detaching lets FAIL end the test without join blocking on a call that never returned.
        caller.detach();
        FAIL() << "Dll_AddLog did not return from a silent server";
    }
    caller.join();
    ::CloseHandle(done);
    EXPECT_EQ(result, 0);
    // The record did reach the receiver; only the answer was missing.
    EXPECT_EQ(receiver.Requests().size(), 1u);
}

TEST_F(StatLibraryTest, CallerKeepsSoleOwnershipOfItsStrings)
{
    CLoopbackReceiver receiver;
    CRecordArguments arguments;
    arguments.server = receiver.ServerArgument();
    ASSERT_EQ(CallAddLog(m_library, arguments), 1);
    // Each text the library received by value must be back to a share count of 1, so the export
    // released every reference it got.
    for (const CString* text : {&arguments.accessCode, &arguments.server, &arguments.objectName,
                                &arguments.publisherGroup, &arguments.action})
        EXPECT_EQ(text->ShareCount(), 1) << Narrow(*text);
}

TEST_F(StatLibraryTest, SetRegistryKeyStoresBothValuesWithTheirTerminators)
{
    struct Case {
        const char* name;
        const wchar_t *group, *flag;
    };
    const Case cases[] = {
        {"two empty texts", L"", L""},
        {"texts", L"\xADF8\xB8F9" L"A", L"F1"},
    };
    const auto setRegistryKey = m_library.Export<SetRegistryKeyFn>("Dll_SetRegistryKey");
    ASSERT_NE(setRegistryKey, nullptr);
    // Removes what a case wrote, also when one of its assertions ends it early.
    struct CWrittenValues {
        // Runs at the end of each loop iteration, including when an ASSERT leaves the iteration
        // early, so one case's values never show up in the next.
        ~CWrittenValues()
        {
            testing_support::DeleteRegValue(HKEY_CURRENT_USER, L"SOFTWARE\\Tindervale", L"PGroup");
            testing_support::DeleteRegValue(HKEY_CURRENT_USER, L"SOFTWARE\\Tindervale", L"PFlag");
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWrittenValues cleanUp;
        EXPECT_EQ(setRegistryKey(c.group, c.flag), 1);
        for (const auto& value : {std::make_pair(L"PGroup", c.group), std::make_pair(L"PFlag", c.flag)}) {
            wchar_t data[64] = {};
            // bytes goes in as the buffer size and comes back as the size written.
            DWORD type = 0, bytes = sizeof(data);
            ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Tindervale", value.first, RRF_RT_ANY, &type,
                                     data, &bytes),
                      ERROR_SUCCESS);
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
            // The terminator is counted. For example, the three-character group gives 8 bytes, and
            // an empty text gives 2.
            EXPECT_EQ(bytes, (std::wcslen(value.second) + 1) * sizeof(wchar_t));
            EXPECT_STREQ(data, value.second);
        }
    }
}

TEST_F(StatLibraryTest, UtilityExportsHandOutTextsTheCallerFreesThroughTheLibrary)
{
    const auto getDate = m_library.Export<GetDateFn>("Dll_GetDate");
    const auto setEncryption = m_library.Export<SetEncryptionFn>("Dll_SetEncryption");
    const auto freeText = m_library.Export<FreeTextFn>("Dll_FreeText");
    const auto test = m_library.Export<TestFn>("Dll_test");
    ASSERT_TRUE(getDate && setEncryption && freeText && test);

    wchar_t* date = getDate();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(Narrow(date), LocalDateText());
    // Texts the library hands out go back through its own release export, not the test's
    // allocator.
    freeText(date);

    const CString plaintext = L"2009-5-712345";
    wchar_t* checksum = setEncryption(plaintext.PassByValue());
    EXPECT_EQ(plaintext.ShareCount(), 1) << "the library released its reference";
    ASSERT_NE(checksum, nullptr);
    EXPECT_STREQ(checksum, L"81620DCC4452F4FB93BAE00C73E8F8ED");
    freeText(checksum);
    // A null pointer must also be accepted.
    freeText(nullptr);

    char* block = nullptr;
    EXPECT_EQ(test(&block), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    // This block comes from the C runtime and is freed with std::free; a null argument must also
    // give 0.
    std::free(block);  // the C runtime's block
    EXPECT_EQ(test(nullptr), 0);
}

// The generator is seeded with the time in seconds when the library loads.
TEST(StatLibrarySeedTest, FirstRandomAfterLoadingFollowsTheLoadTime)
{
    // Loading seeds the generator, so its seed lies between these two readings. Each second in
    // that window is tried as the seed of the first draw.
    const unsigned before = static_cast<unsigned>(std::time(nullptr));
    CStatLibrary library;
    const unsigned after = static_cast<unsigned>(std::time(nullptr));
    ASSERT_NE(library.Module(), nullptr);
    const auto getRandom = library.Export<GetRandomFn>("Dll_GetRandom");
    ASSERT_NE(getRandom, nullptr);
    const int first = getRandom();
    bool matched = false;
    for (unsigned seed = before; seed <= after && !matched; ++seed)
        matched = static_cast<int>(((seed * 214013u + 2531011u) >> 16) & 0x7FFF) == first;
    EXPECT_TRUE(matched) << first;
}

// ---------------------------------------------------------------------------
// Loading, reporting and unloading leaves nothing behind.

// The same POST as a report, made by the test itself: what the platform's
// Internet functions keep per request (Wine's keep a few hundred bytes).
void PostPlainForm(const CLoopbackReceiver& receiver)
{
    // Copies a report's agent, verb, HTTP/1.0 and content type with a 300-byte body, so its cost
    // stands in for the platform's share of one report.
    HINTERNET session = ::InternetOpenW(L"OrvynStat", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connection = ::InternetConnectW(session, L"127.0.0.1", receiver.Port(), nullptr, nullptr,
                                              INTERNET_SERVICE_HTTP, 0, 1);
    HINTERNET request = ::HttpOpenRequestW(connection, L"POST", kObjectName, L"HTTP/1.0", nullptr, nullptr,
                                           INTERNET_FLAG_EXISTING_CONNECT, 1);
    std::string body(300, 'x');
    ::HttpSendRequestW(request, L"Content-Type: application/x-www-form-urlencoded", static_cast<DWORD>(-1),
                       &body[0], static_cast<DWORD>(body.size()));
    ::InternetCloseHandle(request);
    ::InternetCloseHandle(connection);
    ::InternetCloseHandle(session);
}

// The platform and the static C++ runtime keep a little per load and per
// request that no code of ours can give back; the test measures both on
// their own and requires that a report keeps nothing beyond them.
TEST(StatLibraryLeakTest, TwoHundredReportsLeaveHandlesAndHeapFlat)
{
    CLoopbackReceiver receiver;
    CRecordArguments arguments;
    arguments.server = receiver.ServerArgument();
    const auto report = [&] {
        CStatLibrary library;
        return library.Module() ? CallAddLog(library, arguments) : -1;
    };

    // The receiver sees 2 * 20 warm-up posts, 100 plain posts and 180 reports, 320 requests in
    // all.
    const int warmUp = 20, reports = 180, references = 100;
    for (int i = 0; i < warmUp; ++i) {
        ASSERT_EQ(report(), 1);
        PostPlainForm(receiver);
    }
    const CProcessUsage start = MeasureProcess();
    // Loads without reports give the cost of a load alone.
    for (int i = 0; i < references; ++i)
        CStatLibrary loadedAndFreed;
    const CProcessUsage loaded = MeasureProcess();
    for (int i = 0; i < references; ++i)
        PostPlainForm(receiver);
    const CProcessUsage posted = MeasureProcess();
    int sent = 0;
    for (int i = 0; i < reports; ++i)
        sent += report() == 1;
    const CProcessUsage reported = MeasureProcess();

    // Each rate is found by integer division of the growth of one phase by that phase's count.
    const long heapPerLoad = Growth(start.heapBytes, loaded.heapBytes) / references;
    const long heapPerPost = Growth(loaded.heapBytes, posted.heapBytes) / references;
    const long heapPerReport = Growth(posted.heapBytes, reported.heapBytes) / reports;
    const int handlesPerLoad = (loaded.handles - start.handles) / references;
    std::printf("  per load: %d handles, %ld bytes; per plain POST: %d handles, %ld bytes;"
                " per report: %d handles, %ld bytes\n",
                handlesPerLoad, heapPerLoad, posted.handles - loaded.handles, heapPerPost,
                (reported.handles - posted.handles) / reports, heapPerReport);
    EXPECT_EQ(sent, reports);
    EXPECT_EQ(receiver.Requests().size(), static_cast<size_t>(2 * warmUp + references + reports));

    // The runtime's exception pool (19 KB) goes back at unload; what stays is
    // the semaphore that the static runtime's unwinder makes for its frame
    // table at every load.
    EXPECT_LE(heapPerLoad, 1024);
    // At most one handle may stay per load.
    EXPECT_LE(handlesPerLoad, 1);
    EXPECT_LE(posted.handles, loaded.handles + 5);
    // One handle or one record's strings kept per report would show 180 times over.
    EXPECT_LE(reported.handles - posted.handles, handlesPerLoad * reports + 5);
    // Allows a quarter more than the cost of a load plus a plain post, per report, plus 8192
    // bytes. For example, 600 and 300 bytes give 900 * 180 * 5 / 4 + 8192 = 210692.
    EXPECT_LE(Growth(posted.heapBytes, reported.heapBytes), (heapPerLoad + heapPerPost) * reports * 5 / 4 + 8192);
}

}  // namespace
