#pragma once

// What the work areas panel's tests share: a builder that records the changes the panel asks of
// it (and carries them out), a disc-menu frame double over that builder, a recorder of the
// panel's events, a file dialog that answers with a prepared file, and styles with one or three
// work areas on the main page.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/editor/Frameworkareas.h"

#include "platform/vcl/Dialogs.h"

#include <string>
#include <vector>

namespace WorkAreasTest {

struct BuilderCall
{
    std::string what;
    int index = 0;
    UnicodeString path;
    MenuBase::MediaTimes range{-1, -1};
    int scope = 0;
};

class RecordingBuilder : public SimpleMenu::Builder
{
public:
    using SimpleMenu::Builder::Builder;
    bool SetWorkAreaFile(int index, const UnicodeString& path, const MenuBase::MediaTimes* range) override
    {
        calls.push_back({"area", index, path, range ? *range : MenuBase::MediaTimes{-1, -1}, 0});
        return SimpleMenu::Builder::SetWorkAreaFile(index, path, range);
    }
    bool SetBackgroundMusic(int index, const UnicodeString& path, const MenuBase::MediaTimes* range,
                            int scope) override
    {
        calls.push_back({"music", index, path, range ? *range : MenuBase::MediaTimes{-1, -1}, scope});
        return SimpleMenu::Builder::SetBackgroundMusic(index, path, range, scope);
    }
    bool SetPageTitle(int index, const UnicodeString& title, int scope) override
    {
        calls.push_back({"title", index, title, MenuBase::MediaTimes{-1, -1}, scope});
        return SimpleMenu::Builder::SetPageTitle(index, title, scope);
    }
    std::vector<BuilderCall> calls;
};

class FakeMenuFrame : public IWorkAreasMenuFrame
{
public:
    explicit FakeMenuFrame(SimpleMenu::Builder* b) : builder(b) {}
    SimpleMenu::Builder* GetBuilder() override { return builder; }
    int GetCurrentPageIndex() override { return page; }
    MenuBase::Menu* GetCurrentMenu() override
    {
        return builder && builder->GetProject() ? builder->GetProject()->GetMenu() : nullptr;
    }
    void SetOpenDialogFilter(const UnicodeString& value) override { filter = value; }

    SimpleMenu::Builder* builder;
    int page = 0;
    UnicodeString filter;
};

struct EventRecorder : IDiskMenuSettingsEventsReceiver
{
    void OnWorkAreaChanging(TFrameWorkAreas*, bool starting, int index, const UnicodeString& path) override
    {
        log.push_back(std::string(starting ? "area+ " : "area- ") + std::to_string(index) + " " +
                      SimpleMenuTest::Utf8(path));
    }
    void OnMenuSettingsChanging(TFrameWorkAreas*, bool starting) override
    {
        log.push_back(starting ? "settings+" : "settings-");
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
};

// Answers every file dialog with the next prepared name (cancelled when there is none) and keeps
// the filters it was shown.
class AnsweringDialogs : public Platform::TDialogHost
{
public:
    AnsweringDialogs() { previous = Platform::SetDialogHost(this); }
    ~AnsweringDialogs() override { Platform::SetDialogHost(previous); }
    bool RunFileDialog(const Platform::TFileDialogRequest& request,
                       Platform::TFileDialogAnswer& answer) override
    {
        titles.push_back(request.Title);
        if (answers.empty()) {
            return false;
        }
        answer.Files = {answers.front()};
        answers.erase(answers.begin());
        return true;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return false;
    }

    std::vector<UnicodeString> answers;
    std::vector<UnicodeString> titles;
    Platform::TDialogHost* previous = nullptr;
};

// A work area object of the main page.
inline std::string WorkAreaObject(int number, int x)
{
    const std::string n = std::to_string(number);
    return "<SimpleMenu.WorkArea" + n + " typeid=\"#1400\"><Rect typeid=\"#0200\" x1=\"" + std::to_string(x) +
           "\" y1=\"200\" x2=\"" + std::to_string(x + 160) + "\" y2=\"290\"/></SimpleMenu.WorkArea" + n + ">";
}

// A page title object showing "Welcome".
inline const char* TitleObject()
{
    return "<SimpleMenu.PageTitle typeid=\"#0807\"><Content typeid=\"#080B\"><DrawObject typeid=\"#0402\" "
           "metric=\"3\" text=\"Welcome\"><Rect typeid=\"#0200\" x1=\"0\" y1=\"0\" x2=\"1\" "
           "y2=\"1\"/></DrawObject>"
           "</Content><Rect typeid=\"#0200\" x1=\"300\" y1=\"20\" x2=\"600\" "
           "y2=\"60\"/></SimpleMenu.PageTitle>";
}

// The controls of work area index (0 .. 2) of the panel.
inline TspSkinPanel* AreaPanel(TFrameWorkAreas* p, int i)
{
    TspSkinPanel* all[] = {p->pnlWorkArea1, p->pnlWorkArea2, p->pnlWorkArea3};
    return all[i];
}
inline TImage* AreaPreview(TFrameWorkAreas* p, int i)
{
    TImage* all[] = {p->ivWorkAreaPreview1, p->ivWorkAreaPreview2, p->ivWorkAreaPreview3};
    return all[i];
}
inline TImage* AreaAddImage(TFrameWorkAreas* p, int i)
{
    TImage* all[] = {p->imgAddWA1, p->imgAddWA2, p->imgAddWA3};
    return all[i];
}
inline TLabel* AreaText(TFrameWorkAreas* p, int i)
{
    TLabel* all[] = {p->txtWorkArea1, p->txtWorkArea2, p->txtWorkArea3};
    return all[i];
}

} // namespace WorkAreasTest
