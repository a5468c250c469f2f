#include "cutlane/Settings.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/UserFolders.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinShell.h"
#include "shell/TPCConfigData.h"

#include <memory>
#include <string>

namespace {

const UnicodeString& SettingsKey()
{
    static const UnicodeString key = UnicodeString(CutlaneRegistryKey) + u"Settings\\";
    return key;
}

// Registry calls that never raise: a value of the wrong type or a refused write counts as a
// failure, which keeps the default.
UnicodeString ReadString(QivRegistry& registry, const UnicodeString& name, const UnicodeString& def)
{
    try {
        return registry.ReadString(name, def);
    } catch (const Exception&) {
        return def;
    }
}

bool ReadBool(QivRegistry& registry, const UnicodeString& name, bool def)
{
    try {
        return registry.ReadBool(name, def);
    } catch (const Exception&) {
        return def;
    }
}

int ReadInteger(QivRegistry& registry, const UnicodeString& name, int def)
{
    try {
        return registry.ReadInteger(name, def);
    } catch (const Exception&) {
        return def;
    }
}

template <class F> void Quietly(F&& write)
{
    try {
        write();
    } catch (const Exception&) {
    }
}

void WriteCommonInteger(const UnicodeString& name, int value)
{
    QivRegistry common(HKEY_CURRENT_USER, CommonRegistryKey);
    Quietly([&] { common.WriteInteger(name, value); });
}

} // namespace

Settings::Settings()
    : TempDirectory(IncludeTrailingPathDelimiter(GetDefaultTempFolder())),
      VideoOutputMethod(PCConfigData && PCConfigData->PreferVideoBuffer ? 1 : 0)
{
}

void Settings::Load()
{
    {
        QivRegistry settings(HKEY_CURRENT_USER, SettingsKey());
        UnicodeString folder = ReadString(settings, u"TempDirectory", UnicodeString());
        if (folder.IsEmpty()) {
            QivRegistry older(HKEY_CURRENT_USER, SettingsKey() + u"Enviroment\\");
            folder = ReadString(older, u"TempDirectory", UnicodeString());
        }
        if (!folder.IsEmpty()) {
            TempDirectory = folder;
        }
        SetTempDirectory(IncludeTrailingPathDelimiter(GetTempDirectory()));
        KeepSoundQuality = ReadBool(settings, u"KeepSoundQuality", KeepSoundQuality);
        IgnoreExtraDataDifferences =
            ReadBool(settings, u"IgnoreExtraDataDifferences", IgnoreExtraDataDifferences);
        MessageCharset = ReadBool(settings, u"MessageCharset", MessageCharset);
        CheckUpdatesOnStart = ReadBool(settings, u"CheckUpdatesOnStart", CheckUpdatesOnStart);
    }
    QivRegistry common(HKEY_CURRENT_USER, CommonRegistryKey);
    SetVideoOutputMethod(ReadInteger(common, u"VideoOutputMethod", VideoOutputMethod));
    int intel = ReadInteger(common, u"IntelMedia", IntelMedia);
    intel = ReadInteger(common, u"OldIntelMedia", intel);
    Quietly([&] { common.DeleteValue(u"OldIntelMedia"); });
    SetIntelMedia(intel);
    SetNvidiaCodec(ReadInteger(common, u"NvidiaCodec", NvidiaCodec));
    SetAmdCodec(ReadInteger(common, u"AmdCodec", AmdCodec));
}

void Settings::Save()
{
    {
        QivRegistry settings(HKEY_CURRENT_USER, SettingsKey());
        Quietly([&] {
            if (settings.KeyExists(u"Enviroment\\")) {
                settings.DeleteKey(u"Enviroment\\");
            }
        });
        const UnicodeString folder = GetTempDirectory();
        Quietly([&] {
            settings.WriteString(u"TempDirectory", folder);
            settings.WriteBool(u"KeepSoundQuality", KeepSoundQuality);
            settings.WriteBool(u"IgnoreExtraDataDifferences", IgnoreExtraDataDifferences);
            settings.WriteBool(u"MessageCharset", MessageCharset);
            settings.WriteBool(u"CheckUpdatesOnStart", CheckUpdatesOnStart);
        });
    }
    QivRegistry common(HKEY_CURRENT_USER, CommonRegistryKey);
    Quietly([&] {
        common.WriteInteger(u"VideoOutputMethod", VideoOutputMethod);
        common.WriteInteger(u"IntelMedia", IntelMedia);
        common.WriteInteger(u"NvidiaCodec", NvidiaCodec);
        common.WriteInteger(u"AmdCodec", AmdCodec);
    });
}

UnicodeString Settings::GetTempDirectory()
{
    // A folder that cannot be made is still the path; its writers meet the failure.
    ForceDirectories(TempDirectory);
    return TempDirectory;
}

void Settings::SetTempDirectory(const UnicodeString& path)
{
    // Callers append file names to the folder directly, so it always ends in a delimiter.
    const UnicodeString folder = path.IsEmpty() ? path : IncludeTrailingPathDelimiter(path);
    if (folder != TempDirectory) {
        TempDirectory = folder;
    }
}

void Settings::SetVideoOutputMethod(int value)
{
    VideoOutputMethod = value;
    WriteCommonInteger(u"VideoOutputMethod", value);
}

void Settings::SetIntelMedia(int value)
{
    IntelMedia = value;
    WriteCommonInteger(u"IntelMedia", value);
}

void Settings::SetNvidiaCodec(int value)
{
    NvidiaCodec = value;
    WriteCommonInteger(u"NvidiaCodec", value);
}

void Settings::SetAmdCodec(int value)
{
    AmdCodec = value;
    WriteCommonInteger(u"AmdCodec", value);
}

void WriteOverlayCompatibility(const UnicodeString& program)
{
    if (program.IsEmpty()) {
        return;
    }
    QivRegistry shims(HKEY_CURRENT_USER, u"Software\\Microsoft\\Direct3D\\Shims\\EnableOverlays");
    Quietly([&] {
        if (!shims.ValueExists(program) || shims.ReadInteger(program, 0) != 1) {
            shims.WriteInteger(program, 1);
        }
    });
}

Settings& GetSettings()
{
    // Made on the first call, never from a static constructor; destroyed at exit.
    static Settings settings;
    return settings;
}

namespace {

UnicodeString ProgramName()
{
    return ChangeFileExt(ExtractFileName(Application->ExeName()), UnicodeString());
}

} // namespace

UnicodeString GetDefaultTempFolder()
{
    // The user's data folder, not the cache: the screen recordings and captures handed back to
    // the program are saved here and stay on the user's timelines, and a cleaner may empty the
    // cache at any time.
    const UnicodeString folder(
        Platform::UserProgramFolder(Platform::UserBaseFolder::Data, ProgramName().c_str()));
    return folder.IsEmpty() ? UnicodeString(u"Temp/") : folder;
}

UnicodeString GetAutosaveFolder()
{
    const UnicodeString folder(
        Platform::UserProgramFolder(Platform::UserBaseFolder::State, ProgramName().c_str()));
    return folder.IsEmpty() ? IncludeTrailingPathDelimiter(GetDefaultTempFolder()) : folder;
}

UnicodeString GetVideosFolder()
{
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYVIDEO | CSIDL_FLAG_CREATE, nullptr, 0, path))) {
        return UnicodeString();
    }
    return IncludeTrailingPathDelimiter(UnicodeString(path));
}
