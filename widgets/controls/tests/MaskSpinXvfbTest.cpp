// The time spin edit under real keys, the clipboard and the wheel on a private X display: digits
// typed into the minutes, the value read right after a keystroke, a paste of "1:30" put on the
// clipboard by xclip, and a wheel notch down.

#include "widgets/controls/Jexmaskspin.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinClipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

} // namespace

TEST(ChildProcess, MaskSpinKeys)
{
    if (!std::getenv("ORBELLE_MASKSPIN_CHILD")) {
        GTEST_SKIP() << "runs only as the child of MaskSpinXvfb.KeysPasteAndWheel";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 120);
    auto* spin = new TJEXMaskSpin(form.get());
    spin->SetParent(form.get());
    spin->SetBounds(20, 20, 160, 22);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    TspSkinMaskEdit* edit = spin->Edit();
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return edit->Focused(); }, 30000));
    const TPoint centre = edit->ClientToScreen(TPoint(40, 11));
    ASSERT_TRUE(
        Drive({"mousemove", std::to_string(centre.x), std::to_string(centre.y)}, [] { return true; }));

    // "75" into the minutes; the correction cuts them to 59.
    int keyUps = 0;
    spin->OnKeyUp = [&](TObject*, WORD&, TShiftState) { ++keyUps; };
    edit->SetSelStart(3);
    edit->SetSelLength(1);
    ASSERT_TRUE(Drive({"type", "--delay", "60", "75"}, [&] { return keyUps >= 2; }));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !spin->CorrectionTimer()->Enabled(); }, 30000));
    EXPECT_EQ(spin->Value(), 59 * 60000);
    EXPECT_EQ(edit->Text(), UnicodeString(u"00:59:00.000"));

    // The value read right after a keystroke is the typed one, before the timer ran.
    spin->SetValue(0);
    edit->SetSelStart(6);
    edit->SetSelLength(1);
    keyUps = 0;
    ASSERT_TRUE(Drive({"type", "4"}, [&] { return keyUps >= 1; }));
    ASSERT_TRUE(spin->CorrectionTimer()->Enabled());
    EXPECT_EQ(spin->Value(), 40000);

    // "1:30" on the clipboard, pasted with the caret at the start.
    spin->SetValue(0);
    ASSERT_EQ(edit->Text(), UnicodeString(u"00:00:00.000"));
    // xclip owns the clipboard beside the test and serves one paste.
    const std::string text =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/clip.txt";
    {
        std::ofstream(text) << "1:30";
    }
    const pid_t xclip =
        TestSupport::StartProcess(TestSupport::FindProgram("xclip"),
                                  {"xclip", "-selection", "clipboard", "-loops", "1", "-i", text}, {});
    ASSERT_GT(xclip, 0);
    ASSERT_TRUE(TestSupport::PumpUntil([] { return Clipboard()->HasFormat(CF_UNICODETEXT); }, 30000));
    edit->SetSelStart(0);
    edit->SetSelLength(1);
    ASSERT_TRUE(Drive({"key", "ctrl+v"}, [&] { return edit->Text() == UnicodeString(u"13:00:00.000"); }));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !spin->CorrectionTimer()->Enabled(); }, 30000));
    EXPECT_EQ(spin->Value(), 13 * 3600000);
    TestSupport::WaitChild(xclip, 5);

    // A wheel notch down (-120) steps the current part, the hours, down by one.
    spin->SetSelection(mssHour);
    ASSERT_TRUE(Drive({"click", "5"}, [&] { return spin->Value() == 12 * 3600000; }));
}

TEST(MaskSpinXvfb, KeysPasteAndWheel)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("xclip");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.MaskSpinKeys", {"ORBELLE_MASKSPIN_CHILD=1"},
                                          "800x600x24", 120, 170),
              0);
}
