#include "platform/testing/HResultText.h"

#include "platform/win/WinError.h"

#include <cstdio>

namespace TestSupport {

namespace {

struct NamedResult
{
    HRESULT hr;
    const char* name;
};

const NamedResult kNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_HANDLE, "E_HANDLE"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_PENDING, "E_PENDING"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {REGDB_E_READREGDB, "REGDB_E_READREGDB"},
};

} // namespace

std::string HResultText(HRESULT hr)
{
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(hr)));
    std::string text = hex;
    for (const NamedResult& n : kNames) {
        if (n.hr == hr) {
            return text + " " + n.name;
        }
    }
    return text;
}

::testing::AssertionResult HResultEqual(const char* /*expectedText*/, const char* actualText,
                                        HRESULT expected, HRESULT actual)
{
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    // The expected side is named by its value: its text is usually a macro's expansion.
    return ::testing::AssertionFailure()
           << actualText << " is " << HResultText(actual) << ", expected " << HResultText(expected);
}

} // namespace TestSupport
