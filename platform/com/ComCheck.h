#pragma once

// The checked COM call of the programs:
//
//   OLE_CHECK(document->load(source, &ok));          // reports and raises Com::ComError on failure
//   HRESULT hr = OLE_CHECK_REPORT(player->Stop());   // reports, returns the failing result
//
// A failing result (FAILED(hr)) builds one message that names the call, the system message of the
// code and the description of the thread's error object if one is set (taking it), and the
// source position. The message goes to the reporter (standard error unless replaced). Then:
//   - CheckFailure::Raise (OLE_CHECK): a Com::ComError carrying the result and the message is
//     thrown;
//   - CheckFailure::Report (OLE_CHECK_REPORT): the result is returned.
// A reporter decides otherwise by throwing an exception of its own, which then propagates in
// place of ComError (a test reporter that throws stops the caller at the first failure).
// Success results (S_OK, S_FALSE ...) are returned untouched, without a report.
// Callable from any thread; the reporter runs on the calling thread.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace Com {

enum class CheckFailure
{
    Raise,
    Report,
};

class PLATFORM_API ComError : public std::runtime_error
{
public:
    ComError(HRESULT result, std::u16string message);

    HRESULT Result() const { return result_; }
    const std::u16string& Message() const { return message_; }

private:
    HRESULT result_;
    std::u16string message_;
};

using CheckReporter = std::function<void(const std::u16string& message)>;

// Installs the reporter for all threads and returns the previous one; an empty function brings
// back the default (standard error).
PLATFORM_API CheckReporter SetCheckReporter(CheckReporter reporter);

PLATFORM_API HRESULT CheckResult(HRESULT hr, const char16_t* callText, const char* file, int line,
                                 CheckFailure onFailure = CheckFailure::Raise);

// The system message of a result code: the known texts of COM, OLE Automation and Win32, else
// "Unknown error 0x%08X".
PLATFORM_API std::u16string ResultMessage(HRESULT hr);

// The message CheckResult reports, without the error object (for tools that print failures).
PLATFORM_API std::u16string CheckMessage(HRESULT hr, const char16_t* callText, const char* file, int line,
                                         const std::u16string& description = {});

} // namespace Com

#define OLE_CHECK(expr) ::Com::CheckResult((expr), u"" #expr, __FILE__, __LINE__, ::Com::CheckFailure::Raise)
#define OLE_CHECK_REPORT(expr)                                                                               \
    ::Com::CheckResult((expr), u"" #expr, __FILE__, __LINE__, ::Com::CheckFailure::Report)
