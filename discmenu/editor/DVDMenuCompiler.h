#pragma once

// The DVD menu compiler: turns a menu project's menu into DVD menus in the VIDEO_TS folder of an
// output folder, through the XML-driven DVD menu component and the DVD menu control attached to
// it (once per compiler; the storage and the files caches go with the first attachment). The
// component's events arrive on its worker and are posted to the user-interface thread through a
// safe notifier, where all work and every receiver event happens. There is no finalizer phase.
//
// A stop is reported at once; a build that then ends without success reports nothing more, and
// notifications already queued for the stopped compile are dropped.

#include "discmenu/editor/TCXmlDVDMenu.h"
#include "discmenu/model/MenuCompiler.h"
#include "discmenu/model/SafeNotifier.h"

#include "platform/vcl/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace MenuBase {
class MenuProject;
}

namespace DVDMenu {

class DVDMenuCompiler : public MenuBase::MenuCompiler, public EditorBase::INotifyReceiver
{
public:
    DVDMenuCompiler();
    ~DVDMenuCompiler() override;

    bool StartBuild(MenuBase::MenuProject* project, const UnicodeString& folder) override;
    void RequestStop() override;
    void RequestPause() override;
    void Reset() override;
    MenuBase::MenuSerializer* GetSerializer() override { return serializer; }
    void SetSerializer(MenuBase::MenuSerializer* value) override { serializer = value; }
    void OnNotify(int code, INT_PTR param) override;
    // Attaches the DVD menu control to the XML component (and hands over the storage and the
    // caches) unless that was done; whether the control is attached.
    virtual bool AttachMenuControl();

    // The folder a compile into folder writes into: folder itself when it is "VIDEO_TS", else
    // its "VIDEO_TS" child.
    static UnicodeString TargetFolder(const UnicodeString& folder);

    TCXmlDVDMenu& ScriptedMenu() { return *scriptedMenu; }
    TDVDMenuAdvanced4& MenuControl() { return *menuControl; }
    bool IsAttached() const { return attached; }
    // How often the storage and the caches were handed over.
    int HandOvers() const { return handOvers; }

    enum Code
    {
        kBegun = 0,
        kProgress = 1,
        kFailed = 2,
        kStop = 3,
        kPause = 4,
        kFinished = 5,
        kLoaded = 6,
    };

private:
    void Post(int code, INT_PTR param = 0) { notifier->PostNotification(code, param); }

    std::unique_ptr<EditorBase::SafeNotifier> notifier;
    bool attached = false;
    int handOvers = 0;
    // Set from the start of a compile until its end: the component thread's handlers read it.
    std::atomic<bool> active{false};
    std::atomic<bool> stopped{false};
    // Set by a requested stop (the build's end sets `stopped` as well).
    std::atomic<bool> userStopped{false};
    std::atomic<int32_t> pageCount{0};
    UnicodeString buildFolder;
    std::unique_ptr<TCXmlDVDMenu> scriptedMenu;
    std::unique_ptr<TDVDMenuAdvanced4> menuControl;
    MenuBase::MenuProject* project = nullptr;
    MenuBase::MenuSerializer* serializer = nullptr;
};

} // namespace DVDMenu
