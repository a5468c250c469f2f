/*
 * Turns a failing HRESULT into one readable message, hands it to the installed reporter and then
 * throws or returns, as the caller chose. CheckResult drives the path: it takes the thread's error
 * description, has CheckMessage join it with the text from ResultMessage and the source position,
 * and calls the reporter, or writes to standard error when none is installed. The reporter is
 * shared by the threads, so it is read and replaced under one mutex. A success code returns before
 * any of this work starts.
 */
#include "platform/com/ComCheck.h"

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Com {

namespace {

struct KnownResult
{
    HRESULT hr;
    const char16_t* text;
};

// HRESULT_FROM_WIN32 for the table, at compile time.
constexpr HRESULT Win32Result(DWORD code)
{
    // The low 16 bits keep the Win32 code, the facility starts at bit 16 and the top bit marks
    // failure: ERROR_FILE_NOT_FOUND (2) becomes 0x80070002. A code of 0 would not stay a success
    // here, so the table passes error codes only.
    return static_cast<HRESULT>((code & 0x0000FFFFu) | (static_cast<uint32_t>(FACILITY_WIN32) << 16) |
                                0x80000000u);
}

// The search stops at the first match, so a second row with the same code would never be used.
// E_ACCESSDENIED, E_HANDLE, E_OUTOFMEMORY and E_INVALIDARG already have the Win32 form and need no
// Win32Result row.
constexpr KnownResult kKnownResults[] = {
    {E_NOTIMPL, u"Not implemented"},
    {E_NOINTERFACE, u"No such interface supported"},
    {E_POINTER, u"Invalid pointer"},
    {E_ABORT, u"Operation aborted"},
    {E_FAIL, u"Unspecified error"},
    {E_UNEXPECTED, u"Catastrophic failure"},
    {E_ACCESSDENIED, u"Access is denied."},
    {E_HANDLE, u"The handle is invalid."},
    {E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, u"The parameter is incorrect."},
    {E_PENDING, u"The data necessary to complete this operation is not yet available."},
    {CLASS_E_NOAGGREGATION, u"Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, u"ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, u"Class not registered"},
    {REGDB_E_READREGDB, u"Could not read key from registry"},
    {REGDB_E_WRITEREGDB, u"Could not write key to registry"},
    {REGDB_E_IIDNOTREG, u"Interface not registered"},
    {CO_E_NOTINITIALIZED, u"CoInitialize has not been called."},
    {CO_E_CLASSSTRING, u"Invalid class string"},
    {CO_E_DLLNOTFOUND, u"DLL for class not found"},
    {CO_E_ERRORINDLL, u"Error in the DLL"},
    {RPC_E_CHANGED_MODE, u"Cannot change thread mode after it is set."},
    {SELFREG_E_CLASS, u"The server could not register its classes."},
    {CONNECT_E_CANNOTCONNECT, u"The sink cannot be connected to this connection point."},
    {CONNECT_E_OVERRIDDEN, u"The connection point is overridden."},
    {DISP_E_UNKNOWNINTERFACE, u"Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, u"Member not found."},
    {DISP_E_PARAMNOTFOUND, u"Parameter not found."},
    {DISP_E_TYPEMISMATCH, u"Type mismatch."},
    {DISP_E_UNKNOWNNAME, u"Unknown name."},
    {DISP_E_NONAMEDARGS, u"No named arguments."},
    {DISP_E_BADVARTYPE, u"Bad variable type."},
    {DISP_E_EXCEPTION, u"Exception occurred."},
    {DISP_E_OVERFLOW, u"Out of present range."},
    {DISP_E_BADINDEX, u"Invalid index."},
    {DISP_E_UNKNOWNLCID, u"Unknown language."},
    {DISP_E_ARRAYISLOCKED, u"Memory is locked."},
    {DISP_E_BADPARAMCOUNT, u"Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, u"Parameter not optional."},
    {TYPE_E_ELEMENTNOTFOUND, u"Element not found."},
    {TYPE_E_LIBNOTREGISTERED, u"Library not registered."},
    {Win32Result(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified."},
    {Win32Result(ERROR_PATH_NOT_FOUND), u"The system cannot find the path specified."},
    {Win32Result(ERROR_INVALID_DATA), u"The data is invalid."},
    {Win32Result(ERROR_NOT_SUPPORTED), u"The request is not supported."},
    {Win32Result(ERROR_DISK_FULL), u"There is not enough space on the disk."},
    {Win32Result(ERROR_ALREADY_EXISTS), u"Cannot create a file when that file already exists."},
    {Win32Result(ERROR_MOD_NOT_FOUND), u"The specified module could not be found."},
    {Win32Result(ERROR_PROC_NOT_FOUND), u"The specified procedure could not be found."},
    {Win32Result(ERROR_CANCELLED), u"The operation was canceled by the user."},
    {Win32Result(ERROR_TIMEOUT), u"This operation returned because the timeout period expired."},
    {Win32Result(ERROR_REGISTRY_CORRUPT),
     u"The structure of one of the files containing registry data is corrupted."},
};

struct ReporterSlot
{
    std::mutex mutex;
    // Empty stands for the default, standard error.
    CheckReporter reporter;
};

ReporterSlot& Slot()
{
    static ReporterSlot* slot = new ReporterSlot(); // usable from static constructors and at exit
    return *slot;
}

void ReportToStandardError(const std::u16string& message)
{
    std::string text = Platform::Utf16ToUtf8(message);
    // The message is an argument and not the format, because the call text in it may contain
    // percent signs.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::u16string Hex(HRESULT hr)
{
    char buffer[16];
    // The cast prints a negative HRESULT as its bit pattern, so E_FAIL gives 0x80004005; with the
    // terminator that takes 11 of the 16 characters.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return Platform::Utf8ToUtf16(buffer);
}

} // namespace

// The base class gets a UTF-8 copy for what(). Bases are initialised before members, so that
// conversion reads `message` before it is moved into message_.
ComError::ComError(HRESULT result, std::u16string message)
    : std::runtime_error(Platform::Utf16ToUtf8(message)), result_(result), message_(std::move(message))
{
}

CheckReporter SetCheckReporter(CheckReporter reporter)
{
    ReporterSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    CheckReporter previous = std::move(slot.reporter);
    slot.reporter = std::move(reporter);
    // The caller never gets an empty function: if the default was active it receives
    // ReportToStandardError itself, and passing that back later restores the same output.
    if (!previous) {
        previous = &ReportToStandardError;
    }
    return previous;
}

std::u16string ResultMessage(HRESULT hr)
{
    for (const KnownResult& known : kKnownResults) {
        if (known.hr == hr) {
            return known.text;
        }
    }
    return u"Unknown error " + Hex(hr);
}

std::u16string CheckMessage(HRESULT hr, const char16_t* callText, const char* file, int line,
                            const std::u16string& description)
{
    std::u16string message = u"The call ";
    message += callText && *callText ? callText : u"(unnamed)";
    message += u" failed: " + ResultMessage(hr) + u" (" + Hex(hr) + u").";
    if (!description.empty()) {
        message += u"\n" + description;
    }
    if (file && *file) {
        const char* slash = std::strrchr(file, '/');
        message += u"\nSource: " + Platform::Utf8ToUtf16(slash ? slash + 1 : file) + u", line " +
                   Platform::FormatInt(line);
    }
    return message;
}

HRESULT CheckResult(HRESULT hr, const char16_t* callText, const char* file, int line, CheckFailure onFailure)
{
    if (SUCCEEDED(hr)) {
        return hr;
    }
    // Taken once and before the reporter runs, since a reporter that makes checked calls of its
    // own could use up the thread's error description.
    std::u16string message = CheckMessage(hr, callText, file, line, TakeErrorDescription());
    // A copy, so the function being called stays valid when another thread installs a new reporter
    // meanwhile.
    CheckReporter reporter;
    {
        ReporterSlot& slot = Slot();
        std::lock_guard lock(slot.mutex);
        reporter = slot.reporter;
    }
    // Called outside the lock: a reporter may show a dialog, check further calls or throw.
    if (reporter) {
        reporter(message);
    } else {
        ReportToStandardError(message);
    }
    // Reached only if the reporter returned normally; an exception of its own has already left
    // this function.
    if (onFailure == CheckFailure::Raise) {
        throw ComError(hr, message);
    }
    return hr;
}

} // namespace Com
