#include "cutlane/HelpCommands.h"

#include "foundation/FileHelpers.h"
#include "foundation/QivHelp.h"
#include "foundation/QivRegistry.h"
#include "foundation/StringHelpers.h"
#include "foundation/SuiteConstants.h"
#include "foundation/SupportMailLink.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShell.h"

namespace HelpCommands {

const char16_t kSupportMailBody[] =
    u"Please do not change the subject of your e-mail, as it was generated automatically to help our "
    u"support staff categorize your letter according to the subject used in order to answer it as soon "
    u"as possible.";

namespace {

UnicodeString ReadMachineString(const char16_t* key, const char16_t* name, const char16_t* fallback)
{
    QivRegistry registry(HKEY_LOCAL_MACHINE, key);
    try {
        return registry.ReadString(name, fallback);
    } catch (const Exception&) {
        return fallback;
    }
}

void Open(const UnicodeString& address)
{
    ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Only the letters A to Z are lowered, as the address is compared with the domain.
UnicodeString AsciiLower(const UnicodeString& text)
{
    std::u16string out = text.Std();
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return UnicodeString(out);
}

} // namespace

void ShowHelp(HWND owner, const TsiLang* lang, const UnicodeString& topic)
{
    if (QivHelp::GetHelpType() == 3) {
        const UnicodeString language = QivHelp::SiteLanguage(lang ? lang->ActiveLanguage() : 0);
        if (QivHelp::ShowOnSite(owner, language, topic + u".aspx")) {
            return;
        }
    }
    QivHelp::Show(topic + u".htm");
}

UnicodeString HomePageAddress(const UnicodeString& address)
{
    if (AsciiLower(address).Pos(SuiteWebDomain) == 0) {
        return address;
    }
    return address + (address.Pos(u"?") > 0 ? u"&" : u"?") + u"SRC=InProductHomePage_CL";
}

void OpenHomePage()
{
    Open(HomePageAddress(ReadMachineString(CutlaneRegistryKey, u"IHome", HomePageLink)));
}

void OpenSupportPage()
{
    Open(ReadMachineString(CutlaneRegistryKey, u"ISupport", SupportPageLink));
}

UnicodeString SupportMailLink(const UnicodeString& address, const UnicodeString& productName,
                              const UnicodeString& fileVersion, const UnicodeString& body)
{
    return MakeMailtoLink(QuestionMailTemplate, address, u"(" + productName + u" " + fileVersion + u")",
                          body);
}

void SendSupportMail(const TsiLang* lang)
{
    const UnicodeString address = ReadMachineString(SuiteRegistryKey, u"ESupport", SupportMailAddress);
    if (address.Pos(u"@") == 0) {
        Open(address);
        return;
    }
    UnicodeString body = lang ? lang->GetText(u"IDS_14") : UnicodeString();
    if (body.IsEmpty()) {
        body = kSupportMailBody;
    }
    const UnicodeString exe = Application->ExeName();
    Open(SupportMailLink(address, REZOVUZI::GetVersionInfo(exe, u"ProductName", false),
                         REZOVUZI::GetVersionInfo(exe, u"FileVersion", false), body));
}

void OpenFacebook()
{
    Open(FacebookPageLink);
}

void OpenTwitter()
{
    Open(TwitterPageLink);
}

void OpenYoutube()
{
    Open(YoutubePageLink);
}

} // namespace HelpCommands
