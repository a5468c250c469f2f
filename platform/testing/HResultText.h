#pragma once

// Readable HRESULTs in failure messages. HRESULT is a typedef of a 32-bit int, so a GoogleTest
// printer for it would change how every int32_t prints; instead HResultText() names a result
// ("0x80004005 E_FAIL") and EXPECT_HRESULT / ASSERT_HRESULT compare two results and print both
// that way. Plain EXPECT_EQ on HRESULTs keeps working and prints decimal numbers.

#include "platform/win/WinTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// The result as eight hex digits, followed by its symbolic name when it is a common one.
std::string HResultText(HRESULT hr);

::testing::AssertionResult HResultEqual(const char* expectedText, const char* actualText, HRESULT expected,
                                        HRESULT actual);

} // namespace TestSupport

#define EXPECT_HRESULT(expected, actual) EXPECT_PRED_FORMAT2(::TestSupport::HResultEqual, expected, actual)
#define ASSERT_HRESULT(expected, actual) ASSERT_PRED_FORMAT2(::TestSupport::HResultEqual, expected, actual)
