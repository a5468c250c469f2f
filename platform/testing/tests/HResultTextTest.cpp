#include "platform/testing/HResultText.h"

#include "platform/win/WinError.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(HResultTextTest, NamesCommonResultsAndShowsOthersInHex)
{
    struct Case
    {
        HRESULT hr;
        const char* text;
    };
    const Case cases[] = {
        {S_OK, "0x00000000 S_OK"},
        {S_FALSE, "0x00000001 S_FALSE"},
        {E_FAIL, "0x80004005 E_FAIL"},
        {E_INVALIDARG, "0x80070057 E_INVALIDARG"},
        {REGDB_E_CLASSNOTREG, "0x80040154 REGDB_E_CLASSNOTREG"},
        {static_cast<HRESULT>(0x8007001Fu), "0x8007001F"},
        {-1, "0xFFFFFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestSupport::HResultText(c.hr), c.text);
    }
}

TEST(HResultTextTest, ExpectHResultNamesBothResultsWhenTheyDiffer)
{
    EXPECT_HRESULT(E_FAIL, E_FAIL);
    const HRESULT hr = E_POINTER;
    EXPECT_NONFATAL_FAILURE(EXPECT_HRESULT(S_OK, hr), "hr is 0x80004003 E_POINTER, expected 0x00000000 S_OK");
}

TEST(HResultTextTest, Int32ValuesStillPrintAsNumbers)
{
    EXPECT_EQ(::testing::PrintToString(int32_t{-2147467259}), "-2147467259");
}

} // namespace
