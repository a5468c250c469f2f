#include "capstow/CompanionPrograms.h"

#include "capstow/CapstowLog.h"

#include "foundation/FileHelpers.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinShell.h"

#include <string>

namespace {

using CapstowLog::Log;

constexpr char16_t kAdvButtonsKey[] = u"Software\\Orbelle\\Capstow\\AdvButtons\\";
// The program's source tag on the maker's pages, and the suffix telling that the suite's video
// editor is installed.
constexpr char16_t kSourceTag[] = u"SRC=InProduct_CS";
constexpr char16_t kEditorSuffix[] = u"_CL";
// One argument as the program's command line is split again: inside quotes, a quote is escaped
// with a backslash, and backslashes before a quote (or the closing one) are doubled, so that a
// name holding quotes or blanks stays one argument.
UnicodeString Quoted(const UnicodeString& text)
{
    std::u16string out = u"\"";
    size_t slashes = 0;
    for (const char16_t c : std::u16string(text.c_str())) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, u'\\');
    out += u'"';
    return UnicodeString(out);
}

UnicodeString QuerySeparator(const UnicodeString& link)
{
    return link.Pos(u"?") > 0 ? u"&" : u"?";
}

bool HasProgramFile(const char16_t* key)
{
    return !QivRegistry(HKEY_LOCAL_MACHINE, key).ReadString(u"PathToExe", u"").IsEmpty();
}

UnicodeString FolderOf(const UnicodeString& file)
{
    const int last = file.LastDelimiter(u"\\/");
    return last > 1 ? file.SubString(1, last - 1) : UnicodeString();
}

void Open(const UnicodeString& file, const UnicodeString& parameters, const UnicodeString& folder)
{
    Log(u"ShellExecute: " + file);
    ShellExecuteW(Application->Handle(), u"open", file.c_str(),
                  parameters.IsEmpty() ? nullptr : parameters.c_str(),
                  folder.IsEmpty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
}

} // namespace

bool IsWebAddress(const UnicodeString& Link)
{
    const UnicodeString lower = Link.LowerCase();
    return lower.Pos(u"http://") == 1 || lower.Pos(u"https://") == 1;
}

UnicodeString ReadCompanionValue(int32_t Button, const UnicodeString& ValueName)
{
    QivRegistry buttons(HKEY_LOCAL_MACHINE, kAdvButtonsKey);
    const UnicodeString prefix = u"Button_" + IntToStr(Button);
    if (ValueName == u"ProgramExeName") {
        const UnicodeString programKey = buttons.ReadString(prefix + u"_Registry", u"");
        if (programKey.IsEmpty()) {
            return UnicodeString();
        }
        return QivRegistry(HKEY_LOCAL_MACHINE, programKey).ReadString(u"PathToExe", u"");
    }
    return buttons.ReadString(prefix + u"_" + ValueName, u"");
}

UnicodeString AddCampaignParameter(const UnicodeString& Link)
{
    const UnicodeString publisher =
        QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey).ReadString(u"Publisher", u"").Trim();
    if (publisher.IsEmpty()) {
        return Link;
    }
    return Link + QuerySeparator(Link) + u"utm_campaign=" + publisher;
}

UnicodeString AddSourceTag(const UnicodeString& Link)
{
    if (Link.LowerCase().Pos(SuiteWebDomain) == 0) {
        return Link;
    }
    // The suite has one video editor of its own; its presence is what the page is told.
    const bool editor = HasProgramFile(CutlaneRegistryKey);
    return Link + QuerySeparator(Link) + kSourceTag + (editor ? kEditorSuffix : u"");
}

void RunCompanionProgram(const CaptureHistoryManager& History, int32_t Button,
                         const CompanionProgramHost& Host)
{
    const auto text = [&Host](const char16_t* id) {
        return Host.Translate ? Host.Translate(id) : UnicodeString();
    };
    const UnicodeString program = ReadCompanionValue(Button, u"ProgramExeName");
    if (!program.IsEmpty() && FileExists(program)) {
        const UnicodeString name = ReadCompanionValue(Button, u"ProgramName");
        if (name.Pos(u"Video") > 0 && name.Pos(u"Editor") > 0) {
            // Closing the box any other way than with Yes keeps Capstow running.
            if (ShowMessageDlg(text(u"IDS_SpliceryRun"), CapstowLog::kMessageKindConfirmation,
                               MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo)) != mrYes) {
                return;
            }
            if (Host.HideWindow) {
                Host.HideWindow();
            }
            UnicodeString parameters;
            for (int32_t i = 0; i < History.GetFilmCount(); ++i) {
                parameters += Quoted(History.GetFilmFileName(i)) + u" ";
            }
            Open(program, parameters, UnicodeString());
            if (Host.CloseWindow) {
                Host.CloseWindow();
            }
            return;
        }
        const UnicodeString film = History.GetCurrentFilmFileName();
        if (!film.IsEmpty() && FileExists(film)) {
            // The folder as the system takes it: quotes would be part of its name here.
            Open(program, Quoted(film), FolderOf(film));
        } else {
            Open(program, UnicodeString(), UnicodeString());
        }
        return;
    }
    UnicodeString page = ReadCompanionValue(Button, u"Web").Trim();
    // Only a web page is offered: the value could name any program or document otherwise.
    if (page.IsEmpty() || !IsWebAddress(page)) {
        return;
    }
    page = AddSourceTag(AddCampaignParameter(page));
    tagTQivMsgDlgParams params;
    params.ButtonCaptions->Add(text(u"RequestToUser_ButtonDownload"));
    params.ButtonCaptions->Add(text(u"RequestToUser_ButtonCancel"));
    const UnicodeString question =
        ReadCompanionValue(Button, u"ProgramName") + u"\n" + text(u"RequestToUser_Message");
    if (ShowMessageDlgEx(question, CapstowLog::kMessageKindConfirmation, 0, &params) ==
        CapstowLog::kFirstCustomResult) {
        Log(u"ShellExecute: " + page);
        ShellExecuteW(Application->Handle(), u"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}
