#pragma once

// The Blu-ray menu compiler: turns a menu project's menu into the Blu-ray menu files of an
// output folder in two outside phases. The Discscape menu control loads the builder XML and
// builds the menu streams into the folder's BDMV/STREAM (85 % of the progress for its page
// phase, 10 % for its stream phase); then the Blu-ray finalizer receives a one-line finalizer XML
// naming the first stream and the titles' chapter times, and writes the disc structure (the last
// 5 %). Component events arrive on component threads; each is posted to the user-interface
// thread through a safe notifier, where all work and every receiver event happens.
//
// A finalizer that fails, or reports a failure, ends the compile with OnBuildFailed. A stop is
// reported at once; notifications already queued for the stopped compile (progress, finish)
// are dropped.

#include "discmenu/editor/BRMenuSerializer.h"
#include "discmenu/editor/TCBluRayMenu.h"
#include "discmenu/editor/TCQivBdSealer.h"
#include "discmenu/model/MenuCompiler.h"
#include "discmenu/model/SafeNotifier.h"

#include "platform/vcl/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace MenuBase {
class MenuProject;
}

namespace BluRayMenu {

class BluRayMenuCompiler : public MenuBase::MenuCompiler, public EditorBase::INotifyReceiver
{
public:
    BluRayMenuCompiler();
    ~BluRayMenuCompiler() override;

    bool StartBuild(MenuBase::MenuProject* project, const UnicodeString& folder) override;
    void RequestStop() override;
    void RequestPause() override;
    void Reset() override;
    MenuBase::MenuSerializer* GetSerializer() override { return serializer; }
    void SetSerializer(MenuBase::MenuSerializer* value) override;
    void OnNotify(int code, INT_PTR param) override;

    // The finalizer XML of a project built into folder; empty when the project has no title
    // sets, the stream folder does not exist or holds no ".m2ts" file.
    static UnicodeString BuildSealerXml(MenuBase::MenuProject* project, const UnicodeString& folder);
    // The chapter times (milliseconds, from the disc title's start) that the finalizer XML lists
    // for the project's title sets.
    static std::vector<double> ChapterMarks(MenuBase::MenuProject* project);

    TCBluRayMenuHolder& MenuControl() { return *menuControl; }

    // The notification codes posted to the compiler itself.
    enum Code
    {
        kBegun = 0,
        kProgress = 1,
        kFailed = 2,
        kStop = 3,
        kPause = 4,
        kFinished = 5,
        kLoaded = 6,
        kMenuBuilt = 7,
    };

private:
    void OnMenuBuildProgress(int operation, int page, int percent);
    void OnSealerProgress(int percent);
    void Post(int code, INT_PTR param = 0) { notifier->PostNotification(code, param); }

    std::unique_ptr<EditorBase::SafeNotifier> notifier;
    // Set from the start of a compile until its end, stop or failure: the component threads'
    // handlers read it (the base's running flag is set only after StartBuild returns, when the
    // threaded load may already have ended).
    std::atomic<bool> active{false};
    std::atomic<bool> stopped{false};
    std::atomic<int32_t> phaseStep{0};
    std::atomic<int32_t> pageCount{0};
    std::atomic<int32_t> progressBase{0};
    std::atomic<double> phaseDivisor{0};
    UnicodeString buildFolder;
    std::unique_ptr<TCBluRayMenuHolder> menuControl;
    std::unique_ptr<TCQivBdSealer> sealer;
    MenuBase::MenuProject* project = nullptr;
    MenuBase::MenuSerializer* serializer = nullptr;
};

} // namespace BluRayMenu
