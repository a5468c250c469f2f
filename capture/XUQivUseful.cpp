#include "capture/XUQivUseful.h"

#include "capture/WindowsVersionName.h"

#include "foundation/FileHelpers.h"
#include "foundation/SuiteConstants.h"
#include "foundation/SupportMailLink.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"

#include "platform/lang/TsiEscapes.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <vector>

TXUQivUseful* XUQivUseful = nullptr;

TXUQivUseful::TXUQivUseful(TComponent* AOwner) : TDataModule(AOwner)
{
    SetName(u"XUQivUseful");
    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"XUQivUseful.siLang");
}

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

UnicodeString TXUQivUseful::Text(const UnicodeString& id) const
{
    // The store keeps its line breaks as escapes; a store made without the escape option hands
    // them out as written.
    return siUnescapeText(siLang->GetText(id));
}

int TXUQivUseful::ShowMessageDlg(const UnicodeString& text, TUsefulButtons buttons)
{
    struct Button
    {
        TUsefulButtons flag;
        const char16_t* id;
        int result;
    };
    static constexpr Button order[] = {{ubOK, u"IDS_Button_OK", 0},
                                       {ubHelp, u"IDS_Button_Help", 1},
                                       {ubSendMail, u"IDS_Button_SendMail", 2}};
    tagTQivMsgDlgParams params; // owns its caption list
    std::vector<int> results;
    for (const Button& button : order) {
        if (buttons & button.flag) {
            params.ButtonCaptions->Add(Text(button.id));
            results.push_back(button.result);
        }
    }
    const int shown = ShowMessageDlgEx(text, 1, 0, &params);
    const int position = shown - 20;
    return position >= 0 && position < int(results.size()) ? results[size_t(position)] : 0;
}

void TXUQivUseful::WriteToSupport(const UnicodeString& text)
{
    const UnicodeString program = Application->ExeName();
    const UnicodeString subject = u"(" + REZOVUZI::GetVersionInfo(program, u"ProductName", true) + u" " +
                                  REZOVUZI::GetVersionInfo(program, u"FileVersion", true) + u")";
    const UnicodeString body =
        Text(u"IDS_DoNotChangeSubject") + u"\n\n" + Text(u"IDS_AdditionalInfo") + u"\n\n" + text;
    // Each field percent-encoded, so that no text of the subject or body can end its field or add
    // a header of its own.
    const UnicodeString link = MakeMailtoLink(ErrorMailTemplate, ErrorReportMailAddress, subject, body);
    ShellExecuteW(Application->Handle(), u"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
