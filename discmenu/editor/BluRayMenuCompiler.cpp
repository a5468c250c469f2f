/*
 * Runs a Blu-ray menu compile as a chain of notifications that the compiler posts to itself.
 * StartBuild serializes the menu and opens the XML in the control; the end of that load starts the
 * stream build, the end of the build starts the finalizer, and the finalizer's progress reaching
 * 100 ends the compile. The component handlers touch nothing but atomics and post codes, while
 * OnNotify calls the components and the receiver. The flags active and stopped are tested at both
 * ends, before posting and again before acting, because a compile can end while a code is queued.
 */
#include "discmenu/editor/BluRayMenuCompiler.h"

#include "discmenu/editor/MenuUtils.h"
#include "discmenu/editor/SharedStoresHandOver.h"
#include "discmenu/editor/SimpleMenuObjects.h"
#include "discmenu/model/MenuDocument.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include "platform/msxml/XmlEscape.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace BluRayMenu {

BluRayMenuCompiler::BluRayMenuCompiler()
    : notifier(std::make_unique<EditorBase::SafeNotifier>(this)),
      menuControl(std::make_unique<TCBluRayMenuHolder>()), sealer(std::make_unique<TCQivBdSealer>())
{
    menuControl->SetEnableAutoRefresh(false);
    // The files caches go over when a build starts: making their components loads the media
    // libraries, which the window this compiler is made with does not wait for.
    MenuBuild::HandOverMemoryStorage(*menuControl);
    // The progress counters are atomics because this handler changes them on a component thread
    // while Reset clears them from OnNotify.
    menuControl->OnBuildProgress = [this](int operation, int page, int percent) {
        if (active.load()) {
            OnMenuBuildProgress(operation, page, percent);
        }
    };
    menuControl->OnBuildBegin = [this](int success) {
        if (!active.load()) {
            return;
        }
        // A menu without a visible page has failed: nothing is announced as started after it.
        if (pageCount.load() <= 0) {
            Post(kFailed);
        } else if (success > 0) {
            Post(kBegun);
        } else if (!stopped.load()) {
            Post(kFailed);
        }
    };
    // A successful end here is not the end of the compile: kMenuBuilt makes OnNotify start the
    // finalizer.
    menuControl->OnBuildEnd = [this](int success) {
        if (!active.load()) {
            return;
        }
        if (success > 0) {
            Post(kMenuBuilt);
        } else if (!stopped.load()) {
            Post(kFailed);
        }
    };
    menuControl->OnOpenXMLEnd = [this](int) {
        if (active.load()) {
            Post(kLoaded);
        }
    };
    sealer->OnProgressGlobal = [this](int percent) {
        if (active.load()) {
            OnSealerProgress(percent);
        }
    };
    sealer->OnProgressCurrent = [](int) {};
    sealer->OnBuildFailed = [this](const std::u16string&) {
        if (active.load() && !stopped.load()) {
            Post(kFailed);
        }
    };
    VARIANT on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    menuControl->SetAdditionalParam(u"EnableBuildM2TSThreadScheme", on);
}

BluRayMenuCompiler::~BluRayMenuCompiler()
{
    // Cleared first, so that events raised while the control stops are no longer posted.
    active.store(false);
    // The control's worker is stopped before the handlers' owner goes.
    menuControl->Stop();
    // The explicit resets fix the order notifier, control, sealer. Plain member destruction would
    // run the other way round.
    notifier.reset();
    menuControl.reset();
    sealer.reset();
}

void BluRayMenuCompiler::SetSerializer(MenuBase::MenuSerializer* value)
{
    serializer = value;
}

bool BluRayMenuCompiler::StartBuild(MenuBase::MenuProject* value, const UnicodeString& folder)
{
    if (IsRunning()) {
        return false;
    }
    // Reset leaves this flag set. Without clearing it here, OnNotify would drop every notification
    // of the new compile except a stop.
    stopped.store(false);
    if (folder.IsEmpty() || !value || !serializer || !DirectoryExists(folder)) {
        return false;
    }
    // Folder and project are kept for kLoaded and kMenuBuilt, which run after this method has
    // returned. The project is not owned and has to outlive the compile.
    buildFolder = folder;
    project = value;
    MenuBuild::HandOverFilesCaches(*menuControl);
    menuControl->MenuCommand(u"<command name=\"removeall\"/>");
    MenuBase::Menu* menu = project->GetMenu();
    if (!menu) {
        return false;
    }
    // The serializer is borrowed, so it goes back to editing mode straight after the one call,
    // before the empty result is tested and can return early.
    serializer->SetMode(MenuBase::MenuSerializer::kBuild);
    const UnicodeString text = serializer->Serialize(menu, -1);
    serializer->SetMode(MenuBase::MenuSerializer::kEditing);
    if (text.IsEmpty()) {
        return false;
    }
    // Set before OpenXml because the load may end on its own thread before the call returns;
    // OnOpenXMLEnd would then find the flag clear and kLoaded would never be posted.
    active.store(true);
    bool loading = false;
    if (FAILED(menuControl->OpenXml(text.Std(), 1, &loading)) || !loading) {
        // The control refused the load: no event will come.
        active.store(false);
        return false;
    }
    return true;
}

void BluRayMenuCompiler::RequestStop()
{
    if (IsRunning()) {
        // Set at once, so progress and the finish already queued are dropped.
        stopped.store(true);
        // The control itself is stopped later, in OnNotify. kStop is the one code that still
        // passes there once stopped is set.
        Post(kStop);
    }
}

void BluRayMenuCompiler::RequestPause()
{
    if (IsRunning()) {
        Post(kPause);
    }
}

// Leaves the compiler inert: with active clear and stopped set, late events and queued codes do
// nothing until the next StartBuild. The counters return to zero so that the next compile measures
// its progress from the start.
void BluRayMenuCompiler::Reset()
{
    active.store(false);
    progressBase.store(0);
    phaseStep.store(0);
    phaseDivisor.store(0);
    pageCount.store(0);
    stopped.store(true);
    MenuBase::MenuCompiler::Reset();
}

// Turns the progress of each operation into one percentage for the whole compile. progressBase
// holds what finished phases have earned, phaseDivisor scales the running phase, and phaseStep is
// the last step posted in it.
void BluRayMenuCompiler::OnMenuBuildProgress(int operation, int page, int percent)
{
    const int pages = pageCount.load();
    if (pages <= 0) {
        Post(kFailed);
        return;
    }
    if (operation == 3) {
        // This operation reports on the whole build, so its percentage is scaled directly: 50
        // gives 47. The value also becomes the base to which the finalizer's share is added.
        const int value = static_cast<int>(percent * 0.95);
        Post(kProgress, value);
        progressBase.store(value);
        return;
    }
    // Work done so far, at 100 units a page: page 1 at 50 percent is 150.
    const int t = page * 100 + percent;
    // The end of a phase zeroes the divisor but leaves phaseStep, so the phaseStep test keeps late
    // events of operation 0 from opening the 85 percent phase again. With 2 pages the divisor is
    // about 2.35, and t = 100 gives step 42.
    if (operation == 0 && phaseDivisor.load() == 0 && phaseStep.load() == 0) {
        phaseDivisor.store(pages * 100.0 / 85.0);
    } else if (operation == 2 && phaseDivisor.load() == 0) {
        // Spreads all pages over 10 steps: with 2 pages the divisor is 20, and t = 100 gives step
        // 5.
        phaseDivisor.store(pages * 10.0);
    }
    const double divisor = phaseDivisor.load();
    // Between phases the divisor is zero; the step is then 0 instead of a division by zero.
    const int step = divisor != 0 ? static_cast<int>(t / divisor) : 0;
    // In the first phase the base is 0, so a value is posted only when the whole number has grown,
    // not for every event.
    if (progressBase.load() + step > phaseStep.load()) {
        phaseStep.store(step);
        Post(kProgress, progressBase.load() + step);
        // The last page is complete: the divisor is freed for the next phase and the steps earned
        // move into the base.
        if (t == pages * 100) {
            phaseDivisor.store(0);
            progressBase.fetch_add(phaseStep.load());
        }
    }
}

void BluRayMenuCompiler::OnSealerProgress(int percent)
{
    if (pageCount.load() < 1) {
        Post(kFailed);
        return;
    }
    // The finalizer fills the last twentieth: with a base of 95, its 40 percent is posted as 97.
    Post(kProgress, static_cast<int>(progressBase.load() + percent * 0.05));
    if (percent >= 100) {
        // Posted after the last progress value, because handling kFinished resets the compiler and
        // anything queued behind it is dropped.
        Post(kFinished);
    }
}

void BluRayMenuCompiler::OnNotify(int code, INT_PTR param)
{
    // After a stop (or the end) only the stop itself is still carried out.
    if (code != kStop && (stopped.load() || !active.load())) {
        return;
    }
    switch (code) {
    case kBegun:
        GetEvents()->OnBuildStarted(this);
        break;
    case kProgress:
        GetEvents()->OnBuildProgress(this, static_cast<int>(param));
        break;
    case kFailed:
        // Reset runs before the event, so a second kFailed already queued is dropped and the
        // receiver hears of one failure.
        Reset();
        GetEvents()->OnBuildFailed(this);
        break;
    case kStop:
        stopped.store(true);
        menuControl->Stop();
        GetEvents()->OnBuildStopped(this);
        Reset();
        break;
    case kPause:
        menuControl->Pause();
        break;
    case kFinished:
        Reset();
        GetEvents()->OnBuildFinished(this);
        break;
    case kLoaded: {
        MenuBase::Menu* menu = project ? project->GetMenu() : nullptr;
        // Counted before Build starts, since the begin and progress handlers treat a count of zero
        // as a failure. The count covers visible pages, the same ones that Serialize wrote for
        // page index -1.
        pageCount.store(menu ? menu->CountVisiblePages() : 0);
        menuControl->Stop();
        if (FAILED(menuControl->Build(buildFolder.Std(), 1))) {
            Reset();
            GetEvents()->OnBuildFailed(this);
        }
        break;
    }
    case kMenuBuilt: {
        const UnicodeString xml = BuildSealerXml(project, buildFolder);
        // The finalizer's answer is checked: a structure it could not write fails the compile.
        if (xml.IsEmpty() || FAILED(sealer->Build(xml.Std()))) {
            // The flags are read again because the compile may have been stopped or ended during
            // the finalizer call; the failure is then not reported on top of that.
            if (!stopped.load() && active.load()) {
                Reset();
                GetEvents()->OnBuildFailed(this);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Lays the titles end to end and gives each mark its time on that joined line. With a first title
// of 60000 ms marked at 0 and 20000, and a second marked at 100 and 5000, neither cut nor ranged,
// the result is 20000 and 65000.
std::vector<double> BluRayMenuCompiler::ChapterMarks(MenuBase::MenuProject* value)
{
    std::vector<double> marks;
    MenuBase::TitleSetList* titleSets = value ? value->GetTitleSets() : nullptr;
    if (!titleSets) {
        return marks;
    }
    double accumulated = 0;
    for (int i = 0; i < titleSets->Count(); ++i) {
        MenuBase::TitleSet* base = titleSets->GetAt(i);
        TimeLineEditing::TimeLine* timeline = base ? base->GetTimeLine() : nullptr;
        auto* titleSet = dynamic_cast<SimpleMenu::TitleSet*>(base);
        SimpleMenu::ChapterList* chapters = titleSet ? titleSet->GetChapters() : nullptr;
        TimeLineEditing::MarkerList* markers = timeline ? timeline->GetMarkers() : nullptr;
        if (chapters && markers) {
            bool first = true;
            for (int j = 0; j < markers->GetCount(); ++j) {
                // Chapters and markers are paired by index. A marker beyond the end of the chapter
                // list has no chapter and is skipped.
                SimpleMenu::Chapter* chapter = j < chapters->GetCount() ? chapters->GetAt(j) : nullptr;
                TimeLineEditing::Marker* marker = markers->GetAt(j);
                if (!chapter || !marker || !chapter->IsEnabled()) {
                    continue;
                }
                // A mark inside a deleted stretch has no place in the output: it is dropped, as
                // the chapter buttons count it out too.
                double t = marker->GetTime();
                if (!MenuUtils::MapTimeToOutput(timeline, t)) {
                    continue;
                }
                // A negative rangeStart means no range. Otherwise the time is made relative to
                // where the title's range begins.
                if (titleSet->rangeStart >= 0) {
                    t -= titleSet->rangeStart;
                }
                // The disc has a chapter at the title's start: the first mark is written only
                // when it lies more than 300 ms after it.
                if (!first || t > 300) {
                    marks.push_back(t + accumulated);
                }
                // Cleared even when the mark was too close to the start to be written. Disabled
                // marks and marks in deleted stretches never get here, so the 300 ms test falls on
                // the first mark that counts.
                first = false;
            }
        }
        // Added for title sets without marks as well, or the marks of later titles would come too
        // early.
        accumulated += MenuUtils::TitleDuration(timeline);
    }
    return marks;
}

UnicodeString BluRayMenuCompiler::BuildSealerXml(MenuBase::MenuProject* value, const UnicodeString& folder)
{
    if (!value || folder.IsEmpty() || !value->GetTitleSets()) {
        return UnicodeString();
    }
    // Accepts the output folder at any of three levels: "out" and "out/BDMV" both become
    // "out/BDMV/STREAM", and a path already ending in STREAM stays as it is.
    UnicodeString streamFolder = ExcludeTrailingPathDelimiter(folder);
    const UnicodeString last = ExtractFileName(streamFolder);
    if (last != u"STREAM") {
        if (last != u"BDMV") {
            streamFolder += u"/BDMV";
        }
        streamFolder += u"/STREAM";
    }
    if (!DirectoryExists(streamFolder)) {
        return UnicodeString();
    }
    std::unique_ptr<TStringList> files(new TStringList());
    MenuUtils::ListFiles(streamFolder, u"*.m2ts", files.get());
    if (files->Count() == 0) {
        return UnicodeString();
    }
    // Sorting makes the choice of the first file independent of the order in which the folder is
    // listed.
    files->Sort();
    // Both paths stand inside quoted attributes, where an ampersand or a quote in a folder name
    // would break the XML. The folder attribute carries the caller's folder, not the stream folder
    // derived from it.
    std::u16string xml =
        u"<BluRay folder=\"" +
        MsXml::EscapeXmlText(folder.Std(), MsXml::XmlEscaping::AttributeAndApostrophe) +
        u"\"><VideoFile Filename=\"" +
        MsXml::EscapeXmlText(files->Strings(0).Std(), MsXml::XmlEscaping::AttributeAndApostrophe) +
        u"\" Copy=\"1\"><HighSegments/><Chapters>";
    for (double mark : ChapterMarks(value)) {
        xml += u"<Chapter>" + FloatToStr(mark).Std() + u"</Chapter>";
    }
    xml += u"</Chapters></VideoFile></BluRay>";
    return UnicodeString(xml);
}

} // namespace BluRayMenu
