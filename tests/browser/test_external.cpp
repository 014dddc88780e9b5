// The pages' external object: names, answers and its COM rules.
#include <gtest/gtest.h>

#include "browser/ImpIDispatch.h"
#include "tests/browser/BrowserTestSupport.h"

namespace {

// Each test builds a fresh CImpIDispatch, constructed with a pointer to MainWindowAsExternalHost,
// and a CTestMainDlg that acts as theApp's main window only while that test runs.
class ExternalObject : public ::testing::Test {
protected:
    // SetUp installs m_main before any call reaches the object, and TearDown clears the pointer so
    // nothing keeps pointing at m_main once the fixture is destroyed.
    void SetUp() override { theApp.m_pMainWnd = &m_main; }
    void TearDown() override { theApp.m_pMainWnd = nullptr; }

    // Looks up one name through GetIDsOfNames and returns whatever id it wrote. The HRESULT goes
    // to hr only when the caller passes one, so tests that need just the id can leave it out.
    DISPID IdOf(const wchar_t* name, HRESULT* hr = nullptr)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        HRESULT result = m_external.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (hr)
            *hr = result;
        return id;
    }

    CImpIDispatch m_external{&MainWindowAsExternalHost};
    CTestMainDlg m_main;
};

// A result variant that shows whether anything was written into it.
struct Result {
    // Seeded with VT_I4 77 so that Untouched can tell a member that wrote nothing from one that
    // wrote any value, even an empty or false one.
    VARIANT value;
    Result()
    {
        ::VariantInit(&value);
        V_VT(&value) = VT_I4;
        V_I4(&value) = 77;
    }
    // VariantClear frees a BSTR the object wrote, so text results do not leak from case to case.
    ~Result() { ::VariantClear(&value); }
    bool Untouched() const { return V_VT(&value) == VT_I4 && V_I4(&value) == 77; }
    bool IsText(const wchar_t* text) const
    {
        return V_VT(&value) == VT_BSTR && CString(V_BSTR(&value)) == text;
    }
    bool IsTrue() const { return V_VT(&value) == VT_BOOL && V_BOOL(&value) == VARIANT_TRUE; }
};

}  // namespace

TEST_F(ExternalObject, NamesGetTheirIds)
{
    // The table fixes the matching rules. The three long names need an exact, case-sensitive
    // match. 12345 goes to any name of at least three characters whose first three equal xxy,
    // full-width forms included.
    struct Case {
        const wchar_t* name;
        DISPID id;
    } cases[] = {
        {L"DoCloseExternalWindow", 12346},
        {L"DoExternalValidatePage", 12347},
        {L"DoExternalGetPublishInfo", 12348},
        {L"doexternalvalidatepage", DISPID_UNKNOWN},   // case matters
        {L"DoExternalValidatePag", DISPID_UNKNOWN},
        {L"xxyQ", 12345},                              // three characters decide
        {L"xxy", 12345},
        {L"xx", DISPID_UNKNOWN},                       // shorter: compared over its own length
        {L"", DISPID_UNKNOWN},
        {L"XXY", DISPID_UNKNOWN},                      // only width is ignored, not case
        {L"\xFF58\xFF58\xFF59", 12345},                // full-width "xxy"
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        HRESULT hr = E_FAIL;
        EXPECT_EQ(IdOf(c.name, &hr), c.id);
        // The expected HRESULT follows from the expected id: DISP_E_UNKNOWNNAME for an unknown
        // name, S_OK for any known one.
        EXPECT_EQ(hr, c.id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK);
    }
}

TEST_F(ExternalObject, AnUnknownNameAmongSeveralStillLetsTheOthersGetTheirIds)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"DoExternalValidatePage"), const_cast<LPOLESTR>(L"NoSuchMember"),
                        const_cast<LPOLESTR>(L"DoCloseExternalWindow")};
    DISPID ids[3] = {0, 0, 0};
    // The call fails as a whole, yet the known names still get their ids, and the unknown slot is
    // set to DISPID_UNKNOWN rather than left at 0.
    EXPECT_EQ(m_external.GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 12347);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ids[2], 12346);
}

// Reads as a grid. A property get on 12346 to 12348 gives Boolean true, and 12345 answers only a
// get. A method call on 12346 writes nothing, and an unknown id such as 4242 still returns S_OK
// with the result untouched.
TEST_F(ExternalObject, InvokeAnswersByIdAndKind)
{
    const WORD get = DISPATCH_PROPERTYGET, call = DISPATCH_METHOD;
    struct Case {
        DISPID id;
        WORD flags;
        const wchar_t* text;  // expected text, or null
        bool isTrue;          // expected Boolean true
    } cases[] = {
        {12345, get, L"Wibble", false},     {12345, call, nullptr, false},
        {12346, get, nullptr, true},        {12346, call, nullptr, false},
        {12347, get, nullptr, true},        {12347, call, L"Tindervale", false},
        {12348, get, nullptr, true},        {12348, call, L";", false},
        {4242, get | call, nullptr, false},
        // Both bits: the get column, then the call column.
        {12345, get | call, L"Wibble", false}, {12346, get | call, nullptr, true},
        {12347, get | call, L"Tindervale", false}, {12348, get | call, L";", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " flags " << c.flags);
        Result result;
        // An empty DISPPARAMS: no member is handed any argument.
        DISPPARAMS none{};
        EXPECT_EQ(m_external.Invoke(c.id, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &none, &result.value, nullptr,
                                    nullptr),
                  S_OK);
        if (c.text)
            EXPECT_TRUE(result.IsText(c.text));
        else if (c.isTrue)
            EXPECT_TRUE(result.IsTrue());
        else
            EXPECT_TRUE(result.Untouched());
    }
}

// Publish info is the main window's two publisher values joined by a semicolon. With none set,
// both sides are empty and the text is ";". After SetPublisherValues(L"그룹7", L"F1") it is
// "그룹7;F1".
TEST_F(ExternalObject, PublishInfoFollowsTheMainWindowsValues)
{
    auto publishInfo = [&] {
        Result result;
        // DISPPARAMS is null here, unlike the other tests, and the method still writes its text.
        m_external.Invoke(12348, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr, &result.value, nullptr,
                          nullptr);
        // A non-text result becomes a marker string, so a failure shows it in the message.
        return V_VT(&result.value) == VT_BSTR ? CString(V_BSTR(&result.value)) : CString(L"(not text)");
    };
    EXPECT_EQ(publishInfo(), CString(L";"));
    m_main.SetPublisherValues(L"그룹7", L"F1");
    EXPECT_EQ(publishInfo(), CString(L"그룹7;F1"));
}

namespace {

// A main window that counts the closes the pages ask of it.
class CRecordingHost : public CWnd, public IExternalHost {
public:
    // Counting closes lets the test see that a member acted even when there is no result variant
    // to write into.
    void CloseExternalWindow() override { ++closes; }
    CString GetPublishInfo() const override { return L"group;flag"; }
    int closes = 0;
};

}  // namespace

// Without a result variant there is nothing to write into (a write would
// end the program); every member still answers, and the close still acts.
TEST_F(ExternalObject, WithoutAResultVariantEveryCallSucceedsAndTheCloseStillActs)
{
    CRecordingHost host;
    // Replaces the m_main that SetUp installed; the pointer is cleared again at the end, before
    // host goes out of scope.
    theApp.m_pMainWnd = &host;
    struct Case {
        DISPID id;
        int closes;
    } cases[] = {{12345, 0}, {12346, 1}, {12347, 0}, {12348, 0}, {4242, 0}};
    for (const Case& c : cases) {
        host.closes = 0;
        EXPECT_EQ(m_external.Invoke(c.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                    nullptr, nullptr, nullptr, nullptr),
                  S_OK)
            << c.id;
        EXPECT_EQ(host.closes, c.closes) << c.id;
    }
    theApp.m_pMainWnd = nullptr;
}

TEST_F(ExternalObject, OnlyIDispatchIsAnsweredAndReleaseNeverFrees)
{
    void* object = reinterpret_cast<void*>(1);
    // object is seeded with a non-null value to show that a refused query writes null into it.
    EXPECT_EQ(m_external.QueryInterface(IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(m_external.QueryInterface(IID_IOleObject, &object), E_NOINTERFACE);
    ASSERT_EQ(m_external.QueryInterface(IID_IDispatch, &object), S_OK);
    EXPECT_EQ(object, static_cast<IDispatch*>(&m_external));
    // Release and AddRef return a count that moves from 0 to -1 and back. The object stays usable
    // afterwards, so its lifetime does not follow these counts.
    EXPECT_EQ(m_external.Release(), 0u);
    EXPECT_EQ(m_external.Release(), static_cast<ULONG>(-1));  // counts on, frees nothing
    EXPECT_EQ(m_external.AddRef(), 0u);
    // E_NOTIMPL is returned even for a null out pointer.
    EXPECT_EQ(m_external.GetTypeInfoCount(nullptr), E_NOTIMPL);
    EXPECT_EQ(IdOf(L"DoExternalValidatePage"), 12347);  // still usable
}
