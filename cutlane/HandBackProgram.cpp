#include "cutlane/HandBackProgram.h"

#include "foundation/QivRegistry.h"
#include "foundation/StringHelpers.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinShell.h"

#include <cstring>
#include <string>

namespace {

// Thirty-two hexadecimal digits of a fresh random identifier.
UnicodeString RandomPart()
{
    GUID guid{};
    CoCreateGuid(&guid);
    std::u16string digits;
    for (char16_t c : Platform::GuidToString(guid)) {
        if (c != u'{' && c != u'}' && c != u'-') {
            digits += c;
        }
    }
    return UnicodeString(digits);
}

} // namespace

HandBackProgram::HandBackProgram() : resultFiles_(std::make_unique<TStringList>()) {}

HandBackProgram::~HandBackProgram() = default;

UnicodeString HandBackProgram::ProgramPath() const
{
    QivRegistry machine(HKEY_LOCAL_MACHINE, RegistryKey());
    const UnicodeString path = machine.ReadString(u"PathToExe", u"");
    // An installation names the programs by their file names alone, so that it may be moved: they
    // are beside the running program.
    if (!path.IsEmpty() && path.Pos(u"/") == 0) {
        return IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())) + path;
    }
    return path;
}

std::vector<UnicodeString> HandBackProgram::ExistingResultFiles() const
{
    std::vector<UnicodeString> files;
    for (int i = 0; i < resultFiles_->Count(); ++i) {
        const UnicodeString name = resultFiles_->Strings(i);
        if (!name.IsEmpty() && FileExists(name)) {
            files.push_back(name);
        }
    }
    return files;
}

HANDLE HandBackProgram::CreateMapping()
{
    // A name taken by another mapping is never opened: the list would then come from whoever
    // made it. A fresh random part is tried a few times before giving up.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const UnicodeString name = BaseMappingName() + u"_" + RandomPart();
        HANDLE mapping =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, MappingSize, name.c_str());
        if (!mapping) {
            errorText_ = u"The shared memory for the file list cannot be created (error " +
                         IntToStr(static_cast<int>(GetLastError())) + u").";
            return nullptr;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            usedMappingName_ = name;
            return mapping;
        }
        CloseHandle(mapping);
    }
    errorText_ = u"The shared memory for the file list cannot be created: its name is taken.";
    return nullptr;
}

bool HandBackProgram::Execute()
{
    resultFiles_->Clear();
    truncated_ = false;
    errorText_ = UnicodeString();
    usedMappingName_ = UnicodeString();

    const UnicodeString program = ProgramPath();
    if (program.IsEmpty() || !FileExists(program)) {
        return false;
    }
    HANDLE mapping = CreateMapping();
    if (!mapping) {
        return false;
    }
    UnicodeString commandLine = REZOVUZI::MakeQuotedString(program);
    for (const UnicodeString& argument : QuotedArguments(usedMappingName_)) {
        commandLine += u" " + argument;
    }
    const bool ran = RunAndWait(commandLine);
    if (ran) {
        ReadResult(mapping);
    }
    CloseHandle(mapping);
    return ran;
}

bool HandBackProgram::RunAndWait(const UnicodeString& commandLine)
{
    std::u16string buffer = commandLine.Std();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        const DWORD error = GetLastError();
        errorText_ = u"The program " + REZOVUZI::MakeQuotedString(ProgramPath()) +
                     u" cannot be started (error " + IntToStr(static_cast<int>(error)) + u").";
        return false;
    }
    // Until the program shows its window the editor keeps answering (every 50 ms, without spinning
    // a processor); a program that ends without one ends this wait as well.
    while (WaitForInputIdle(process.hProcess, 50) == WAIT_TIMEOUT) {
        Application->ProcessMessages();
    }
    TCustomForm* mainForm = Application->MainForm();
    if (mainForm) {
        mainForm->SetVisible(false);
    }
    ShowWindow(Application->Handle(), SW_HIDE);
    WaitForSingleObject(process.hProcess, INFINITE);
    ShowWindow(Application->Handle(), SW_RESTORE);
    if (mainForm) {
        mainForm->SetVisible(true);
        mainForm->BringToFront();
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void HandBackProgram::ReadResult(HANDLE mapping)
{
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (!view) {
        return;
    }
    constexpr int maxUnits = MappingSize / 2;
    char16_t units[maxUnits];
    std::memcpy(units, view, sizeof(units));
    UnmapViewOfFile(view);
    int length = 0;
    while (length < maxUnits && units[length] != 0) {
        ++length;
    }
    truncated_ = length == maxUnits;
    resultFiles_->SetText(UnicodeString(units, length));
}

UnicodeString MainWindowMappingName()
{
    return u"CUTLANE_" + IntToStr(static_cast<long long>(reinterpret_cast<uintptr_t>(Application->Handle())));
}

bool RunHandBackProgram(HandBackProgram& program, std::vector<UnicodeString>& files,
                        const HandBackNotice& notice)
{
    const HandBackNotice show = notice ? notice : [](const UnicodeString& text, int kind) {
        ShowMessageDlg(text, kind, static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK)));
    };
    files.clear();
    if (!program.Execute()) {
        if (!program.ErrorText().IsEmpty()) {
            show(program.ErrorText(), 1);
        }
        return false;
    }
    if (program.ResultTruncated()) {
        show(u"The list of files the program handed back was too long and may be incomplete.", 0);
    }
    files = program.ExistingResultFiles();
    return true;
}
