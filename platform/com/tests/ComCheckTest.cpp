/*
 * Exercises the macros that check an HRESULT. Successes pass through silently; failures build a
 * message and hand it to the current reporter, after which OLE_CHECK throws ComError and
 * OLE_CHECK_REPORT returns the result. The fixture installs a reporter that collects messages in
 * reports, and the tests search those for the call's text, the system message, the source position
 * and any error object's description.
 */
#include "platform/com/Com.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

HRESULT FailWith(HRESULT hr)
{
    return hr;
}

// Captures what the checked call reports, and puts the previous reporter back afterwards.
class CheckedCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ =
            Com::SetCheckReporter([this](const std::u16string& message) { reports.push_back(message); });
    }
    // The installed reporter captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    void TearDown() override { Com::SetCheckReporter(previous_); }

    std::string Last() const
    {
        return reports.empty() ? std::string() : Platform::Utf16ToUtf8(reports.back());
    }

    std::vector<std::u16string> reports;

private:
    Com::CheckReporter previous_;
};

void SetDescription(const char16_t* text)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(text));
    Com::ComPtr<IErrorInfo> info;
    create->QueryInterface(IID_IErrorInfo, info.PutVoid());
    // Makes the object current for this thread only. The slot keeps a reference of its own, so
    // both local ones can go.
    SetErrorInfo(0, info.Get());
    create->Release();
}

TEST_F(CheckedCallTest, SuccessPassesThroughWithoutAReport)
{
    EXPECT_EQ(OLE_CHECK(FailWith(S_OK)), S_OK);
    EXPECT_EQ(OLE_CHECK(FailWith(S_FALSE)), S_FALSE);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CheckedCallTest, FailureNamesTheCallTheSystemMessageAndThePosition)
{
    struct Case
    {
        HRESULT hr;
        const char* systemText;
    } cases[] = {
        {E_NOINTERFACE, "No such interface supported (0x80004002)"},
        {REGDB_E_CLASSNOTREG, "Class not registered (0x80040154)"},
        {CO_E_NOTINITIALIZED, "CoInitialize has not been called. (0x800401F0)"},
        {DISP_E_TYPEMISMATCH, "Type mismatch. (0x80020005)"},
        {static_cast<HRESULT>(0x8ABCDEF0u), "Unknown error 0x8ABCDEF0 (0x8ABCDEF0)"},
    };
    for (const Case& c : cases) {
        int line = 0;
        try {
            // The checked call must stay on the very next line, as the message is compared with
            // this number. Anything put between the two makes the position check fail.
            line = __LINE__ + 1;
            OLE_CHECK(FailWith(c.hr));
            ADD_FAILURE() << "no exception for " << c.systemText;
        } catch (const Com::ComError& e) {
            EXPECT_EQ(e.Result(), c.hr);
            EXPECT_EQ(e.Message(), reports.back());
            EXPECT_EQ(std::string(e.what()), Last());
        }
        std::string message = Last();
        // The message quotes the source text of the checked expression, so renaming c or hr means
        // changing this string as well.
        EXPECT_NE(message.find("FailWith(c.hr)"), std::string::npos) << message;
        EXPECT_NE(message.find(c.systemText), std::string::npos) << message;
        EXPECT_NE(message.find("ComCheckTest.cpp, line " + std::to_string(line)), std::string::npos)
            << message;
    }
    EXPECT_EQ(reports.size(), 5u);
}

TEST_F(CheckedCallTest, ReportOnlyReturnsTheResultAndShowsTheErrorObjectOnce)
{
    SetDescription(u"The disk is full.");
    EXPECT_EQ(OLE_CHECK_REPORT(FailWith(E_FAIL)), E_FAIL);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(Last().find("Unspecified error"), std::string::npos);
    EXPECT_NE(Last().find("The disk is full."), std::string::npos);
    // The error object was taken: the next failure does not show a stale description.
    EXPECT_EQ(OLE_CHECK_REPORT(FailWith(E_FAIL)), E_FAIL);
    EXPECT_EQ(Last().find("The disk is full."), std::string::npos);
    IErrorInfo* none = nullptr;
    // S_FALSE means that the slot is empty: neither reported failure left an error object behind.
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
}

TEST_F(CheckedCallTest, AReporterThatThrowsDecidesInsteadOfComError)
{
    Com::CheckReporter mine = [](const std::u16string&) { throw std::logic_error("stop here"); };
    // The collecting reporter is kept so that it can be put back below; until then reports
    // receives nothing.
    Com::CheckReporter capturing = Com::SetCheckReporter(mine);
    EXPECT_THROW(OLE_CHECK_REPORT(FailWith(E_ABORT)), std::logic_error);
    EXPECT_THROW(OLE_CHECK(FailWith(E_ABORT)), std::logic_error);
    // SetCheckReporter hands back the one it replaced.
    Com::CheckReporter back = Com::SetCheckReporter(capturing);
    // Calling the returned reporter directly proves it is the throwing one, since the collecting
    // one would just store the text.
    EXPECT_THROW(back(u"x"), std::logic_error);
}

class CThrowing : public Com::ComObject<Com::DispatchImpl<IDispatch>>
{
protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override
    {
        // The exception must not cross the Invoke call. It comes back as DISP_E_EXCEPTION, and its
        // what() text travels with the failure into the report.
        throw std::runtime_error("the file header is damaged");
    }
};

TEST_F(CheckedCallTest, AnExceptionInADispatchMemberReachesTheMessage)
{
    auto object = Com::ComPtr<IDispatch>::Adopt(new CThrowing());
    EXPECT_EQ(OLE_CHECK_REPORT(Com::InvokeMember(object.Get(), 1, DISPATCH_METHOD, nullptr)),
              DISP_E_EXCEPTION);
    EXPECT_NE(Last().find("Exception occurred."), std::string::npos) << Last();
    EXPECT_NE(Last().find("the file header is damaged"), std::string::npos) << Last();
}

} // namespace
