#include "capture/VideoCaptureBase.h"

#include "foundation/FileHelpers.h"

#include "platform/vcl/Forms.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinSystemInfo.h"

#include <memory>
#include <vector>

namespace Qiv_VideoCapture {

CaptureWait& EngineLock()
{
    // Never destroyed: the error-polling thread may still hold it while statics go away.
    static auto* lock = new CaptureWait;
    return *lock;
}

void RaiseDeviceError(int32_t code, const UnicodeString& text)
{
    if (code == 0) {
        return;
    }
    UnicodeString message = code == -3 ? UnicodeString(DeviceNotRespondingText) : text;
    message = Trim(message);
    if (!message.IsEmpty()) {
        // The shell appends its error-id label and the id when it shows the error.
        message += u" ";
    }
    throw CaptureError(code, message);
}

void ShowErrorHelp(int32_t id)
{
    const UnicodeString path = UnicodeString(Platform::ProgramDataFolder()) + u"capstow.chm";
    if (REZOVUZI::FileExists(path) != 1) {
        return;
    }
    const UnicodeString link = u"mk:@MSITStore:" + path + u"::/e" + IntToStr(id) + u".htm";
    ShellExecuteW(nullptr, u"open", link.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

namespace {

std::vector<CountryStandard> CountryTable()
{
    return {
        {1, u"USA", u"NTSC_M"},
        {2, u"Canada", u"NTSC_M"},
        {82, u"Korea (South)", u"NTSC_M"},
        {81, u"Japan", u"NTSC_M_J"},
        {7, u"Russia", u"PAL_B"},
        {33, u"France", u"PAL_B"},
        {34, u"Spain", u"PAL_B"},
        {49, u"Germany", u"PAL_B"},
        {39, u"Italy", u"PAL_B"},
        {45, u"Denmark", u"PAL_B"},
        {46, u"Sweden", u"PAL_B"},
        {47, u"Norway", u"PAL_B"},
        {48, u"Poland", u"PAL_B"},
        {268, u"Swaziland", u"PAL_B"},
        {43, u"Austria", u"PAL_B"},
        {61, u"Australia", u"PAL_B"},
        {351, u"Portugal", u"PAL_B"},
        {352, u"Luxembourg", u"PAL_B"},
        {354, u"Iceland", u"PAL_B"},
        {355, u"Albania", u"PAL_B"},
        {356, u"Malta", u"PAL_B"},
        {357, u"Cyprus", u"PAL_B"},
        {358, u"Finland", u"PAL_B"},
        {421, u"Slovak Republic", u"PAL_B"},
        {44, u"United Kingdom", u"PAL_B"},
        {353, u"Ireland", u"PAL_B"},
        {420, u"Czech Republic", u"PAL_B"},
        {40, u"Romania", u"PAL_B"},
        {359, u"Bulgaria", u"PAL_B"},
    };
}

// The English names the system reports today where a row keeps an older spelling: without them
// the United States, Korea, Slovakia, Czechia and Eswatini would find no standard.
UnicodeString RowNameOf(const UnicodeString& reported)
{
    struct Alias
    {
        const char16_t* reported;
        const char16_t* row;
    };
    static constexpr Alias aliases[] = {
        {u"United States", u"USA"},         {u"Korea", u"Korea (South)"},
        {u"South Korea", u"Korea (South)"}, {u"Slovakia", u"Slovak Republic"},
        {u"Czechia", u"Czech Republic"},    {u"Eswatini", u"Swaziland"},
    };
    for (const Alias& alias : aliases) {
        if (AnsiSameText(reported, alias.reported)) {
            return alias.row;
        }
    }
    return reported;
}

UnicodeString SystemEnglishCountryName()
{
    const int length = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGCOUNTRY, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[size_t(length)]);
    if (!buffer) {
        return {};
    }
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGCOUNTRY, buffer.get(), length) != length) {
        return {};
    }
    return UnicodeString(buffer.get());
}

} // namespace

UnicodeString GetVideoStandardName()
{
    const UnicodeString name = RowNameOf(SystemEnglishCountryName());
    for (const CountryStandard& row : CountryTable()) {
        if (AnsiSameText(row.Country, name)) {
            return row.Standard;
        }
    }
    return {};
}

UnicodeString GetFileExtensionByFourCC(uint32_t fcc)
{
    using Platform::FourCC;
    const auto is = [fcc](LONG code) { return fcc == uint32_t(code); };
    if (is(FourCC("MPG1")) || is(FourCC("MPG2")) || is(FourCC("MPG4"))) {
        return u"mpg";
    }
    if (is(FourCC("WMV1")) || is(FourCC("WMV2")) || is(FourCC("WMV3")) || is(FourCC("WMVA"))) {
        return u"wmv";
    }
    if (is(FourCC("dvsd"))) {
        return u"dv";
    }
    return u"avi";
}

} // namespace Qiv_VideoCapture
