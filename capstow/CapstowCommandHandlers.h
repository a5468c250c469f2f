#pragma once

// The smaller commands and events of Capstow's main window (TCapstowMainFormCommands.cpp): the
// output path with its browse button and drop target, the first show and the close of the
// window, devices that arrive or leave, the device's driver dialog, the Scheduler tab's enabling
// rules, the preview, capture and mute commands, the change of the interface language, the
// window state kept in the registry, and About, Help, Exit and the maker's pages.
//
// InstallCapstowCommandHooks sets the hook that makes the commands' actions and binds these
// handlers when the window is made. Every function runs on the user-interface thread and takes
// the window it works on.

#include "capstow/CapstowMainFormHooks.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>

class TCapstowMainForm;

namespace CapstowCommands {

// The addresses of the maker's pages the three link commands open.
inline constexpr char16_t kFacebookPage[] = u"https://www.facebook.com/OrbelleSoftware";
inline constexpr char16_t kTwitterPage[] = u"https://twitter.com/OrbelleSoftware";
inline constexpr char16_t kYoutubePage[] = u"https://www.youtube.com/user/OrbelleSoftware";

// The actions, images, menu, driver button and form state saver of the commands, and every
// handler of this unit bound to its control; called once by the window's constructor.
void BindCommands(TCapstowMainForm& form);

// An action of the window's action list with its caption, hint and, unless 0, its shortcut.
TAction* MakeAction(TCapstowMainForm& form, const char16_t* name, const UnicodeString& caption,
                    const UnicodeString& hint, TShortCut shortCut);

// ---- output path ----
void SetOutputPath(TCapstowMainForm& form, const UnicodeString& path);
void FilesDroppedOnPath(TCapstowMainForm& form, TStrings* files);
void ButtonBrowseClick(TCapstowMainForm& form);

// ---- the window ----
void FormShow(TCapstowMainForm& form);
void TimerShowFormTimer(TCapstowMainForm& form);
void FormClose(TCapstowMainForm& form, TCloseAction& action);

// ---- devices ----
void DeviceArrived(TCapstowMainForm& form, int32_t deviceNum, const UnicodeString& deviceName,
                   int32_t deviceType);
void TimerDeviceArrivedTimer(TCapstowMainForm& form);
void DeviceRemoved(TCapstowMainForm& form, int32_t deviceNum);
void ButtonDeviceDriverInterfaceClick(TCapstowMainForm& form);

// ---- Scheduler tab ----
void CheckBoxClick(TCapstowMainForm& form, TObject* sender);
void EnableDependents(TCapstowMainForm& form, TControl* box);

// ---- preview, capture and mute ----
void ActionMuteUpdate(TCapstowMainForm& form);
void ActionMuteExecute(TCapstowMainForm& form);

// ---- language ----
// The next language (after the last the first) after the user confirmed it; "CurLang" keeps it.
void ActionChangeLanguageExecute(TCapstowMainForm& form);
// The texts set at run time, the disk note, the caption and the panels in the new language.
void siLangChangeLanguage(TCapstowMainForm& form);

// ---- window state ----
void FormStateLoad(const UnicodeString& name, int& value);
void FormStateSave(const UnicodeString& name, int value);

// ---- About, Help and the maker's pages ----
void ActionAboutExecute(TCapstowMainForm& form);
void ActionHelpExecute(TCapstowMainForm& form);
// Opens a web page with the shell; only an http or https address is opened (anything else could
// start a program or open a local file). False when nothing was opened.
bool OpenWebPage(TCapstowMainForm& form, const UnicodeString& address);

} // namespace CapstowCommands

// Sets the hooks of this unit; the other hooks stay as they are.
void InstallCapstowCommandHooks(CapstowMainFormHooks& hooks);
