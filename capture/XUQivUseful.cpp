#include "capture/XUQivUseful.h"

#include "capture/WindowsVersionName.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/WinString.h"

TXUQivUseful* XUQivUseful = nullptr;

TXUQivUseful::TXUQivUseful(TComponent* AOwner) : TDataModule(AOwner) {}

TXUQivUseful::~TXUQivUseful() = default;

void TXUQivUseful::CreateLog(const UnicodeString& path)
{
    auto stream = std::make_unique<TFileStream>(path, fmCreate);
    LogStream = std::move(stream);
    AddLog(u"Log created at: " + DateTimeToStr(Now()));
    AddLog(u"OS: " + GetWindowsVersionName());
    AddLog(u"");
}

void TXUQivUseful::AddLog(const UnicodeString& text)
{
    if (!LogStream) {
        return;
    }
    // The system code page of this platform is UTF-8, which has every character.
    std::string bytes = Platform::Utf16ToUtf8((text + u"\r\n").Std());
    LogStream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}
