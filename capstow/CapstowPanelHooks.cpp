/*
 * Connects Capstow's window to its device tiles, film history and camcorder bar by filling a table
 * of callbacks. The Make hooks build a part and hand its ownership to the window; the rest look
 * the part up from the form at each call and forward to it, doing nothing when it is absent.
 * Events travel the other way through callbacks set on the new part, which lead back to the window
 * or to another hook.
 */
#include "capstow/CapstowPanelHooks.h"

#include "capstow/CFullScreen.h"
#include "capstow/CaptureHistoryItems.h"
#include "capstow/CaptureHistoryManager.h"
#include "capstow/CapturedFilmList.h"
#include "capstow/CompanionPrograms.h"
#include "capstow/DVTransportPanel.h"
#include "capstow/DevicePanelItems.h"
#include "capstow/DevicePanelManager.h"
#include "capstow/TCapstowMainForm.h"

// Run this before the window is made, since its constructor calls the Make hooks. A film history
// hook that is already set is kept, but one for the device panel, the captured files or the
// camcorder is replaced.
void InstallCapstowPanelHooks(CapstowMainFormHooks& Hooks)
{
    InstallCapstowFullScreenHooks(Hooks);
    Hooks.MakeDevicePanelManager = [](TCapstowMainForm& form) -> std::unique_ptr<CapstowOwnedPart> {
        // Pictures go only into an empty list, so a list that already has some does not get them a
        // second time.
        if (form.PILDevices && form.PILDevices->Count() == 0) {
            AddDevicePictures(form.PILDevices);
        }
        AddDevicePanelItems(form.QivGraphicPanelDivecesList, form.PILDevices);
        auto manager = std::make_unique<DevicePanelManager>(form.QivGraphicPanelDivecesList, form.PILDevices);
        TCapstowMainForm* window = &form;
        // The window owns the manager, so the plain pointer held here stays valid as long as the
        // callback. The text is looked up at each call, not stored.
        manager->OnTranslate = [window](const UnicodeString& id) { return window->siLang->GetText(id); };
        // The handler is read from the shared table when a tile is clicked, not copied now, so it
        // may be installed after this hook or replaced later.
        manager->OnDeviceSelect = [window](int32_t index) {
            if (GetCapstowMainFormHooks().OnDeviceTileSelected) {
                GetCapstowMainFormHooks().OnDeviceTileSelected(*window, index);
            }
        };
        return manager;
    };
    // The device list that device connection fills and reads.
    Hooks.DevicePanelClear = [](TCapstowMainForm& form) {
        if (DevicePanelManager* manager = DevicePanelManagerOf(form)) {
            manager->Clear();
        }
    };
    Hooks.DevicePanelAddDevice = [](TCapstowMainForm& form, int32_t type, const UnicodeString& name) {
        if (DevicePanelManager* manager = DevicePanelManagerOf(form)) {
            manager->AddDevice(type, name);
        }
    };
    Hooks.DevicePanelRefresh = [](TCapstowMainForm& form) {
        if (DevicePanelManager* manager = DevicePanelManagerOf(form)) {
            manager->Refresh();
        }
    };
    // Once this hook and the name hook are set, the engine's own device list no longer answers for
    // them. Without a panel the count is therefore 0 and each name is empty.
    Hooks.DevicePanelDeviceCount = [](TCapstowMainForm& form) {
        DevicePanelManager* manager = DevicePanelManagerOf(form);
        return manager ? manager->GetDeviceCount() : 0;
    };
    Hooks.DevicePanelDeviceName = [](TCapstowMainForm& form, int32_t index) {
        DevicePanelManager* manager = DevicePanelManagerOf(form);
        return manager ? manager->GetDeviceName(index) : UnicodeString();
    };
    // The capture history over its panel; it keeps the captured files for the hand-back at the end
    // of the run too.
    if (!Hooks.MakeCaptureHistoryManager) {
        Hooks.MakeCaptureHistoryManager = [](TCapstowMainForm& form,
                                             bool twoPerPage) -> std::unique_ptr<CapstowOwnedPart> {
            // The form is the owner of the image list and frees it, so the manager and the panel
            // items need not.
            auto* pictures = new TspPngImageList(&form);
            pictures->SetName(u"PILTopButtons");
            AddTopButtonPictures(pictures);
            AddCaptureHistoryItems(form.QivGraphicPanelCaptureHistory, pictures);
            auto manager =
                std::make_unique<CaptureHistoryManager>(form.QivGraphicPanelCaptureHistory, twoPerPage);
            TCapstowMainForm* window = &form;
            // The button callback needs the manager itself. Returning the unique_ptr moves only
            // the ownership, so this address stays right, and the callback lives inside the object
            // it points to.
            CaptureHistoryManager* history = manager.get();
            manager->OnTranslate = [window](const UnicodeString& id) { return window->siLang->GetText(id); };
            manager->OnTopButton = [window, history](int32_t button) {
                // A new host is filled for each click; its functions capture the window pointer
                // and nothing local to this callback.
                CompanionProgramHost host;
                host.Translate = [window](const UnicodeString& id) { return window->siLang->GetText(id); };
                host.HideWindow = [window] { window->Hide(); };
                host.CloseWindow = [window] { window->Close(); };
                RunCompanionProgram(*history, button, host);
            };
            // A film's click does nothing in Capstow.
            manager->OnFilmClick = [](const UnicodeString&) {};
            return manager;
        };
    }
    // Taking the hook by reference makes the assignment reach the table. An empty std::function
    // tests false, so a function plugged in beforehand, for instance by a test, survives.
    const auto setHook = [](auto& hook, auto function) {
        if (!hook) {
            hook = function;
        }
    };
    setHook(Hooks.CaptureHistoryAddFilm, [](TCapstowMainForm& form, const UnicodeString& file) {
        if (CaptureHistoryManager* history = CaptureHistoryManagerOf(form)) {
            history->AddFilm(file);
        }
    });
    setHook(Hooks.CaptureHistoryShowLast, [](TCapstowMainForm& form) {
        if (CaptureHistoryManager* history = CaptureHistoryManagerOf(form)) {
            history->ShowLast();
        }
    });
    setHook(Hooks.CaptureHistorySetBackground, [](TCapstowMainForm& form, TBitmap* background) {
        if (CaptureHistoryManager* history = CaptureHistoryManagerOf(form)) {
            history->SetBackground(background);
        }
    });
    setHook(Hooks.CaptureHistoryRefresh, [](TCapstowMainForm& form) {
        if (CaptureHistoryManager* history = CaptureHistoryManagerOf(form)) {
            history->Refresh();
        }
    });
    // This list is separate from the history panel. The file is recorded before the history tries
    // to read it, so a film the history refuses with an exception is still handed back.
    Hooks.FileCaptured = [](TCapstowMainForm& form, const UnicodeString& file) {
        if (CapturedFilmList* films = CapturedFilmsOf(form)) {
            films->AddFilm(file);
        }
    };
    Hooks.MakeDVTransportPanel = [](TCapstowMainForm& form) -> std::unique_ptr<CapstowOwnedPart> {
        return std::make_unique<DVTransportPanel>(form);
    };
    // Camcorder events can come while no bar exists, so this hook and the two below check for it
    // at each call.
    Hooks.DVCamStatusChange = [](TCapstowMainForm& form, int32_t status) {
        if (DVTransportPanel* bar = DVTransportPanelOf(form)) {
            bar->DVCamStatusChange(status);
        }
    };
    Hooks.ShowDVTime = [](TCapstowMainForm& form, uint32_t hour, uint32_t minute, uint32_t second) {
        if (DVTransportPanel* bar = DVTransportPanelOf(form)) {
            bar->ShowDVTime(hour, minute, second);
        }
    };
    Hooks.UpdateDVControls = [](TCapstowMainForm& form, bool enable) {
        if (DVTransportPanel* bar = DVTransportPanelOf(form)) {
            bar->UpdateDVControls(enable);
        }
    };
}
