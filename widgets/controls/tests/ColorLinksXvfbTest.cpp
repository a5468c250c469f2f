// The colour scheme list under the real mouse and keyboard on a private X display, in the suite's
// skin: saving a scheme by typing its name and pressing Enter, the overwrite question (Cancel keeps
// the save dialog with the name, Ok saves), refusing a name of blanks and the deletion of the
// default scheme. Each of the three dialogs is kept as a screenshot.

#include "widgets/controls/Jexcolorlinks.h"

#include "foundation/TSkinData.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Registry.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const UnicodeString kPath = u"Software\\Orbelle\\Test\\Colors";

bool SchemeExists(const UnicodeString& name)
{
    TRegistry reg;
    return reg.KeyExists(kPath + u"\\" + name);
}

std::vector<std::string> ClickAt(TControl* c)
{
    const TPoint p = c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2));
    return {"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y), "click", "1"};
}

// Whether the window of that title is mapped on the display.
bool OnScreen(TForm* form)
{
    return form->Visible() && TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name",
                                                    "^" + form->Caption().ToUtf8() + "$"})
                                  .Succeeded();
}

// The display has no window manager to give a new window the keyboard, so the test gives it, as a
// window manager would, before typing.
std::vector<std::string> TypeInto(TForm* form, const std::string& text)
{
    return {"search",      "--sync", "--onlyvisible", "--name",  "^" + form->Caption().ToUtf8() + "$",
            "windowfocus", "--sync", "type",          "--delay", "20",
            text};
}

// The dialog's area of the screen as a PNG artefact (the display has no window manager, so no
// frame).
void Capture(TForm* form, const std::string& name)
{
    const TPoint origin = form->ClientToScreen(TPoint(0, 0));
    const std::string geometry =
        std::to_string(form->ClientWidth() + 8) + "x" + std::to_string(form->ClientHeight() + 40) + "+" +
        std::to_string(std::max(0, origin.x - 4)) + "+" + std::to_string(std::max(0, origin.y - 34));
    const std::string out = TestSupport::ArtifactFolder() + "/" + name + ".png";
    EXPECT_TRUE(
        TestSupport::RunTool({"import", "-window", "root", "-crop", geometry, "+repage", out}).Succeeded());
}

// Steps run one after another from a timer, each once its condition holds; a modal dialog runs
// its own message loop, so the steps go on while it is open.
class Script
{
public:
    struct Step
    {
        const char* what;
        std::function<bool()> ready;
        std::function<void()> action;
    };

    explicit Script(std::vector<Step> steps)
        : steps_(std::move(steps)), timer_(std::make_unique<TTimer>(nullptr))
    {
        timer_->SetInterval(20);
        timer_->OnTimer = [this](TObject*) { Tick(); };
        timer_->SetEnabled(true);
    }
    ~Script()
    {
        for (pid_t pid : children_) {
            TestSupport::WaitChild(pid, 30);
        }
    }
    bool Done() const { return next_ >= steps_.size(); }
    const char* Waiting() const { return Done() ? "nothing" : steps_[next_].what; }
    void Xdotool(const std::vector<std::string>& args)
    {
        children_.push_back(TestSupport::StartXdotool(args));
    }

private:
    void Tick()
    {
        if (running_ || Done() || !steps_[next_].ready()) {
            return;
        }
        running_ = true;
        Step& step = steps_[next_++];
        if (step.action) {
            step.action();
        }
        running_ = false;
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    bool running_ = false;
    std::vector<pid_t> children_;
    std::unique_ptr<TTimer> timer_;
};

} // namespace

TEST(ChildProcess, ColorLinksDialogs)
{
    if (!std::getenv("ORBELLE_COLORLINKS_CHILD")) {
        GTEST_SKIP() << "runs only as the child of ColorLinksXvfb.SavesOverwritesAndRefuses";
    }
    TestSupport::ScratchFolder registry;
    ::setenv("ORBELLE_REGISTRY_DIR", registry.Path().c_str(), 1);
    Application->Initialize();
    auto skin = std::make_unique<TSkinData>(nullptr);
    SkinData = skin.get();

    auto form = std::make_unique<TForm>(nullptr);
    form->SetCaption(u"Colours");
    form->SetBounds(100, 80, 460, 300);
    auto* links = new TJEXColorLinks(form.get());
    links->SetParent(form.get());
    links->SetSkinData(skin->GlobalSkinData);
    links->SetRegistryPath(kPath);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));

    TForm* save = links->SaveDialog();
    TForm* question = links->QuestionDialog();
    TForm* message = links->MessageDialog();
    auto shown = [](TForm* f) { return [f] { return OnScreen(f); }; };
    auto hidden = [](TForm* f) { return [f] { return !f->Visible(); }; };
    const UnicodeString name = u"  Warm  ";
    UnicodeString kept;
    Script* self = nullptr;
    Script script({
        {"the main window", [] { return true; }, [&] { self->Xdotool(ClickAt(links->SaveAsButton())); }},
        {"the save dialog", shown(save),
         [&] {
             Capture(save, "colorlinks-save");
             self->Xdotool(TypeInto(save, name.ToUtf8()));
         }},
        {"the typed name", [&] { return links->NameEdit()->Text() == name; },
         [&] {
             self->Xdotool({"key", "Return"});
         }},
        {"the saved scheme", [&] { return !save->Visible() && SchemeExists(name); },
         [&] { self->Xdotool(ClickAt(links->SaveAsButton())); }},
        // The same name again: the question, Cancel keeps the dialog and the name.
        {"the save dialog again", shown(save), [&] { self->Xdotool(TypeInto(save, name.ToUtf8())); }},
        {"the name again", [&] { return links->NameEdit()->Text() == name; },
         [&] {
             self->Xdotool({"key", "Return"});
         }},
        {"the question", shown(question),
         [&] {
             Capture(question, "colorlinks-overwrite");
             self->Xdotool(ClickAt(static_cast<TControl*>(question->FindComponent(u"btnQuestionCancel"))));
         }},
        {"the question closed", hidden(question),
         [&] {
             kept = links->NameEdit()->Text();
             self->Xdotool(ClickAt(static_cast<TControl*>(save->FindComponent(u"btnSaveOk"))));
         }},
        {"the question once more", shown(question),
         [&] { self->Xdotool(ClickAt(static_cast<TControl*>(question->FindComponent(u"btnQuestionOk")))); }},
        {"the overwritten scheme", [&] { return !question->Visible() && !save->Visible(); },
         [&] { self->Xdotool(ClickAt(links->SaveAsButton())); }},
        // A name of blanks is refused. The dialog was hidden with the keyboard on its Ok button;
        // shown again, the keyboard is at the name, so the blanks are typed, not a press of Ok.
        {"the save dialog a third time", shown(save), [&] { self->Xdotool(TypeInto(save, "   ")); }},
        {"the blanks", [&] { return links->NameEdit()->Text() == u"   "; },
         [&] {
             self->Xdotool({"key", "Return"});
         }},
        {"the empty-name message", shown(message),
         [&] { self->Xdotool(ClickAt(static_cast<TControl*>(message->FindComponent(u"btnMessageOk")))); }},
        {"the message closed", hidden(message),
         [&] { self->Xdotool(ClickAt(static_cast<TControl*>(save->FindComponent(u"btnSaveCancel")))); }},
        // The default scheme cannot be deleted.
        {"the save dialog closed", hidden(save),
         [&] {
             links->SchemeBox()->SetItemIndex(0);
             self->Xdotool(ClickAt(links->DeleteButton()));
         }},
        {"the delete message", shown(message),
         [&] {
             Capture(message, "colorlinks-message");
             self->Xdotool(ClickAt(static_cast<TControl*>(message->FindComponent(u"btnMessageOk"))));
         }},
        {"the end", hidden(message), nullptr},
    });
    self = &script;
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return script.Done(); }, 30000))
        << "waiting for " << script.Waiting();

    EXPECT_EQ(kept, name);
    EXPECT_TRUE(SchemeExists(name));
    EXPECT_TRUE(SchemeExists(u"Default Color Scheme"));
    EXPECT_FALSE(SchemeExists(u"   "));
    EXPECT_EQ(links->MessageLabel()->Caption(), u"The default color scheme can not be deleted.");
    std::vector<UnicodeString> listed;
    for (int i = 0; i < links->SchemeBox()->Items()->Count(); ++i) {
        listed.push_back(links->SchemeBox()->Items()->Strings(i));
    }
    EXPECT_EQ(listed, (std::vector<UnicodeString>{u"Default Color Scheme", name}));
    const TPoint origin = form->ClientToScreen(TPoint(0, 0));
    TestSupport::RunTool({"import", "-window", "root", "-crop",
                          std::to_string(form->ClientWidth()) + "x" + std::to_string(form->ClientHeight()) +
                              "+" + std::to_string(origin.x) + "+" + std::to_string(origin.y),
                          "+repage", TestSupport::ArtifactFolder() + "/colorlinks-control.png"});
    form.reset();
    SkinData = nullptr;
}

TEST(ColorLinksXvfb, SavesOverwritesAndRefuses)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ColorLinksDialogs", {"ORBELLE_COLORLINKS_CHILD=1"},
                                          "800x600x24", 150, 310),
              0);
}
