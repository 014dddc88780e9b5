// OrvynStat.dll called by a program we did not build: plain C with a string
// manager of its own (outside_caller.c). Every reference the caller hands
// over must come back exactly once, through that manager, and the record
// must still arrive.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutsideCaller.h"
#include "tests/support/LoopbackReceiver.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

std::string FieldValue(const std::string& body, const std::string& name)
{
    const std::string key = name + "=";
    size_t at = body.rfind("&" + key);
    at = at == std::string::npos ? (body.compare(0, key.size(), key) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos)
        return "(missing)";
    const size_t start = at + key.size();
    return body.substr(start, body.find('&', start) - start);
}

class OutsideCallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library = ::LoadLibraryW(testing_support::DistFolder() + L"\\OrvynStat.dll");
        ASSERT_NE(m_library, nullptr) << "OrvynStat.dll not found in the dist folder";
    }
    void TearDown() override
    {
        if (m_library)
            ::FreeLibrary(m_library);
    }
    HMODULE m_library = nullptr;
};

TEST_F(OutsideCallerTest, AddLogReleasesEveryReferenceOnceThroughTheCallersManager)
{
    struct Case {
        const char* name;
        const wchar_t* accessCode;
        int kept;  // the argument the caller still holds a reference to
        int result;
        size_t requests;
    };
    const Case cases[] = {
        {"a record that is sent", L"KESTR4826", 3, 1, 1},
        {"a refused access code", L"kestr4826", 5, 0, 0},
        {"the access code kept by the caller", L"KESTR4826", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLoopbackReceiver receiver;
        ASSERT_TRUE(receiver.IsListening());
        const CString server = receiver.ServerArgument();
        // Eight texts of their own and three empty ones (the reserved slots).
        const wchar_t* const texts[kOutsideArguments] = {
            c.accessCode, server, L"OrvynStat/OrvynLog.aspx", L"GROUP1", L"F&lag=1", L"Start", L"2009-5-7",
            L"", L"", L"", L"user01"};

        OutsideLedger ledger;
        EXPECT_EQ(OutsideCallAddLog(m_library, texts, c.kept, &ledger), c.result);

        EXPECT_EQ(ledger.made, 8);
        EXPECT_EQ(ledger.freedOnce, 7) << "each sole reference is freed exactly once";
        EXPECT_EQ(ledger.freedTwice, 0);
        EXPECT_EQ(ledger.strayFrees, 0) << "nothing else goes to the caller's Free, the empty text included";
        EXPECT_EQ(ledger.keptRefs, 1) << "a shared string keeps the caller's own reference";
        EXPECT_EQ(ledger.keptFreed, 0);
        EXPECT_EQ(ledger.nilRefsAfter, ledger.nilRefsBefore) << "the empty text's references come back too";

        const std::vector<std::string> requests = receiver.Requests();
        ASSERT_EQ(requests.size(), c.requests);
        if (requests.empty())
            continue;
        const CHttpRequest request = CHttpRequest::Parse(requests[0]);
        EXPECT_EQ(request.requestLine, "POST /OrvynStat/OrvynLog.aspx HTTP/1.0");
        const std::pair<const char*, const char*> fields[] = {
            {"PublisherGroup", "GROUP1"}, {"PublisherFlag", "F"},  // values go out unescaped
            {"ActionFlag", "Start"},      {"FireDateTime", "2009-5-7"},
            {"LoginID", "user01"}};
        for (const auto& field : fields)
            EXPECT_EQ(FieldValue(request.body, field.first), field.second) << field.first;
        EXPECT_NE(request.body.find("&PublisherFlag=F&lag=1&ActionFlag=Start&"), std::string::npos)
            << request.body;
    }
}

TEST_F(OutsideCallerTest, SetEncryptionReleasesItsArgumentAndAnswersTheChecksum)
{
    // Pinned with the openssl command line tool, as the cipher's own tests are:
    //   printf '2009-5-712345\0\0\0' |
    //     openssl enc -aes-128-ecb -nopad -K 4d40726c307747726f76653230313100 | xxd -p -u
    wchar_t checksum[64] = {};
    OutsideLedger ledger;
    ASSERT_EQ(OutsideCallSetEncryption(m_library, L"2009-5-712345", checksum, 64, &ledger), 1);
    EXPECT_EQ(Narrow(checksum), "81620DCC4452F4FB93BAE00C73E8F8ED");
    EXPECT_EQ(ledger.made, 1);
    EXPECT_EQ(ledger.freedOnce, 1);
    EXPECT_EQ(ledger.freedTwice + ledger.strayFrees, 0);
}

}  // namespace
