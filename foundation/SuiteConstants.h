#pragma once

// The named texts the four programs of the suite share: registry key paths, web links and mail
// addresses of the maker's support, and the two mail templates.
//
// The constants are constant-initialised arrays, so they exist before any static constructor of
// a program runs and outlive its last code; nothing builds or frees them at run time.
//
// Registry key paths end with a backslash and name a key below a root that each reader chooses
// (HKEY_LOCAL_MACHINE for the installer's values, HKEY_CURRENT_USER for user settings); readers
// open them through QivRegistry and address values and subkeys relative to the key.

// HKEY_LOCAL_MACHINE: "Publisher" (compared with PublisherName) and "ESupport" (overrides
// SupportMailAddress).
inline constexpr char16_t SuiteRegistryKey[] = u"Software\\Orbelle\\";
// HKEY_CURRENT_USER: the settings all programs share ("UseSil", "NvidiaCodec", "VideoOutputMethod" ...).
inline constexpr char16_t CommonRegistryKey[] = u"Software\\Orbelle\\Common\\";
// HKEY_LOCAL_MACHINE: "UpdateListURL"; HKEY_CURRENT_USER: the update check's proxy values.
inline constexpr char16_t UpdateRegistryKey[] = u"Software\\Orbelle\\Update\\";
inline constexpr char16_t CutlaneRegistryKey[] = u"Software\\Orbelle\\Cutlane\\";
// The programs' keys; the editor reads their HKEY_LOCAL_MACHINE value "PathToExe" to start them.
inline constexpr char16_t CapstowRegistryKey[] = u"Software\\Orbelle\\Capstow\\";
inline constexpr char16_t PanecastRegistryKey[] = u"Software\\Orbelle\\Panecast\\";
inline constexpr char16_t PlatterlyRegistryKey[] = u"Software\\Orbelle\\Platterly\\";

// The key of the program being built: each program defines it as its own key, e.g.
//   extern const char16_t* const ProgramRegistryKey = CapstowRegistryKey;
// so the shared translation and skin modules read the running program's "CurLang", "SkinFrame"
// and link overrides ("IHome", "ISupport", "ICapstow", "IPresetPack") through it.
extern const char16_t* const ProgramRegistryKey;

// Web links; each is the default of a value under ProgramRegistryKey in HKEY_LOCAL_MACHINE
// ("IHome", "ISupport", "ICapstow", "IPresetPack") that overrides it when present.
inline constexpr char16_t HomePageLink[] = u"https://www.orbelle.com/";
inline constexpr char16_t SupportPageLink[] = u"https://www.orbelle.com/support/";
inline constexpr char16_t CapstowPageLink[] = u"https://www.orbelle.com/capstow/";
inline constexpr char16_t MenuPresetPackLink[] = u"https://www.orbelle.com/download/menu-preset-pack/";

// The maker's web domain: links on it get the program's source parameter, and an edition whose
// "ISupport" lies on it is the suite's own.
inline constexpr char16_t SuiteWebDomain[] = u"orbelle.com";
// The online help; "/<language>" and the page follow.
inline constexpr char16_t OnlineHelpLink[] = u"https://www.orbelle.com/help";
inline constexpr char16_t UserGuidesLink[] = u"https://www.orbelle.com/user-guides/";
// The installer of the newest version, offered when the update check finds one.
inline constexpr char16_t UpdateDownloadLink[] = u"https://www.orbelle.com/download/cutlane-setup.exe";
inline constexpr char16_t FacebookPageLink[] = u"https://www.facebook.com/orbelle";
inline constexpr char16_t TwitterPageLink[] = u"https://twitter.com/orbelle";
inline constexpr char16_t YoutubePageLink[] = u"https://www.youtube.com/orbelle";

// "ESupport" under SuiteRegistryKey in HKEY_LOCAL_MACHINE overrides SupportMailAddress.
inline constexpr char16_t SupportMailAddress[] = u"support@orbelle.com";
inline constexpr char16_t ErrorReportMailAddress[] = u"errors@orbelle.com";

// %1 the recipient, %2 the program's name and version, %3 the body.
inline constexpr char16_t QuestionMailTemplate[] =
    u"mailto:Orbelle Support<%1>?Subject=question Orbelle %2 &body=%3";
inline constexpr char16_t ErrorMailTemplate[] =
    u"mailto:Orbelle Support<%1>?Subject=error Orbelle %2 &body=%3";

// When "Publisher" under SuiteRegistryKey in HKEY_LOCAL_MACHINE equals it, the editor hides its
// update commands.
inline constexpr char16_t PublisherName[] = u"Orbelle Partner Edition";
