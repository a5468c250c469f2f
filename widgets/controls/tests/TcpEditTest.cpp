// The IPv4 address edit: texts made canonical (a table), and under real keys and the mouse on a
// private X display: digits walking the caret from octet to octet, an overflowing digit carried
// on, Backspace and Delete, Shift+arrows kept inside an octet, the double click, Ctrl+V and
// letters.

#include "widgets/controls/Jextcpedit.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TextCase
{
    const char16_t* given;
    const char16_t* shown;
};

class TcpEditText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TcpEditText, ShowsTheCanonicalAddress)
{
    TForm form(nullptr);
    auto* edit = new TJEXTCPEdit(&form);
    edit->SetParent(&form);
    EXPECT_EQ(edit->GetText(), UnicodeString(u"0.0.0.0"));
    edit->SetText(GetParam().given);
    EXPECT_EQ(edit->GetText(), UnicodeString(GetParam().shown));
    // The bounds follow the shown text: octet k starts after the k-th dot.
    const UnicodeString shown = edit->GetText();
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(shown[edit->Bound(k)], u'.') << k;
    }
    EXPECT_EQ(edit->Bound(4), shown.Length() + 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, TcpEditText,
                         ::testing::Values(TextCase{u"192.168.001.010", u"192.168.1.10"},
                                           TextCase{u"300.1", u"255.0.0.1"}, TextCase{u"1.2.3", u"1.2.0.3"},
                                           TextCase{u"1.2.3.4.5", u"1.2.3.0"}, TextCase{u"abc", u"0.0.0.0"},
                                           TextCase{u"-5.1.1.1", u"0.1.1.1"}, TextCase{u"", u"0.0.0.0"},
                                           TextCase{u"10.20.30.999", u"10.20.30.255"}));

TEST(TcpEdit, OctetsAreClampedAndPlacesMapToOctets)
{
    TForm form(nullptr);
    auto* edit = new TJEXTCPEdit(&form);
    edit->SetParent(&form);
    edit->SetText(u"10.200.3.44");
    edit->SetOctet(1, 300);
    edit->SetOctet(2, -4);
    edit->SetOctet(4, 9);
    edit->SetOctet(-1, 9);
    EXPECT_EQ(edit->GetText(), UnicodeString(u"10.255.0.44"));
    // "10.255.0.44": positions 0..2 are octet 0 (2 before the dot), 3..6 octet 1 ...
    const std::vector<std::pair<int, int>> places{{0, 0}, {2, 0}, {3, 1}, {6, 1}, {7, 2}, {9, 3}, {11, 3}};
    for (const auto& [pos, octet] : places) {
        EXPECT_EQ(edit->OctetAt(pos), octet) << pos;
    }
    edit->SetSelStart(5);
    edit->SelectOctet();
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 3);
}

TEST(TcpEdit, TextPublishedByName)
{
    TForm form(nullptr);
    auto* edit = new TJEXTCPEdit(&form);
    edit->SetParent(&form);
    SetPropValue(edit, u"Text", u"300.1");
    EXPECT_EQ(GetPropValue(edit, u"Text"), UnicodeString(u"255.0.0.1"));
}

// The form's picture as a bitmap file in the artefact folder.
void Keep(TForm& form, const std::string& name)
{
    TBitmap shot;
    shot.SetSize(form.ClientWidth(), form.ClientHeight());
    HDC dc = GetDC(form.Handle());
    BitBlt(shot.Canvas()->Handle(), 0, 0, shot.Width(), shot.Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(form.Handle(), dc);
    form.Repaint();
    shot.SaveToFile(UnicodeString((TestSupport::ArtifactFolder() + "/" + name + ".bmp").c_str()));
}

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

TEST(ChildProcess, TcpEditKeys)
{
    if (!std::getenv("ORBELLE_TCPEDIT_CHILD")) {
        GTEST_SKIP() << "runs only as the child of TcpEditXvfb.TypesDeletesAndSelects";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 120);
    auto* edit = new TJEXTCPEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 20, 200, 22);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    edit->SetFocus();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return edit->Focused(); }, 30000));
    int keyUps = 0;
    // Modifiers are released after the key they hold: only the key itself counts.
    edit->OnKeyUp = [&](TObject*, WORD& k, TShiftState) {
        if (k != VK_SHIFT && k != VK_CONTROL) {
            ++keyUps;
        }
    };
    // One key and the state it leaves: text, caret, selection length.
    auto key = [&](const std::string& name, const char16_t* text, int caret, int length = 0) {
        keyUps = 0;
        const bool reached = Drive({"key", name}, [&] { return keyUps >= 1; });
        EXPECT_TRUE(reached) << name;
        EXPECT_EQ(edit->GetText(), UnicodeString(text)) << name;
        EXPECT_EQ(edit->SelStart(), caret) << name;
        EXPECT_EQ(edit->SelLength(), length) << name;
    };

    // 1, 9, 2 from the start: the caret stays before the first dot; the next 1 goes on into the
    // second octet.
    edit->SetSelStart(0);
    key("1", u"1.0.0.0", 1);
    key("9", u"19.0.0.0", 2);
    key("2", u"192.0.0.0", 3);
    key("1", u"192.1.0.0", 5);
    // A keypad digit is a digit.
    key("KP_7", u"192.17.0.0", 6);

    // 9 into the middle of 255 walks on and lands in the next octet.
    edit->SetText(u"255.0.0.0");
    edit->SetSelStart(1);
    key("9", u"255.9.0.0", 5);
    // In the last octet an overflowing digit is dropped.
    edit->SetText(u"1.1.1.255");
    edit->SetSelStart(7);
    key("9", u"1.1.1.255", 8);

    // Backspace at the start of the second octet only moves the caret before the first dot;
    // once more removes the 2 of 192.
    edit->SetText(u"192.168.1.10");
    edit->SetSelStart(4);
    key("BackSpace", u"192.168.1.10", 3);
    key("BackSpace", u"19.168.1.10", 2);
    // Delete takes the character after the caret; at an octet's end nothing.
    key("Delete", u"19.168.1.10", 2);
    edit->SetSelStart(3);
    key("Delete", u"19.68.1.10", 3);
    // A selection is deleted as a whole; the octet never becomes empty.
    edit->SetSelStart(3);
    edit->SetSelLength(2);
    key("BackSpace", u"19.0.1.10", 3);

    // Shift+Left at the start of an octet does not cross the dot; Shift+Right stops at the
    // octet's end.
    edit->SetText(u"192.168.1.10");
    edit->SetSelStart(4);
    key("shift+Left", u"192.168.1.10", 4, 0);
    key("shift+Right", u"192.168.1.10", 4, 1);
    key("shift+Right", u"192.168.1.10", 4, 2);
    key("shift+Right", u"192.168.1.10", 4, 3);
    key("shift+Right", u"192.168.1.10", 4, 3);
    // Plain arrows and Home/End move the caret as in any edit.
    key("Left", u"192.168.1.10", 4);
    key("Left", u"192.168.1.10", 3);
    key("End", u"192.168.1.10", 12);

    // Letters, the dot and Ctrl+V change nothing.
    key("a", u"192.168.1.10", 12);
    key("period", u"192.168.1.10", 12);
    key("ctrl+v", u"192.168.1.10", 12);

    // A double click selects exactly the octet under the pointer: the first characters are the
    // first octet, past the end of the text the last one.
    const TPoint first = edit->ClientToScreen(TPoint(6, 11));
    ASSERT_TRUE(Drive({"mousemove", std::to_string(first.x), std::to_string(first.y)}, [] { return true; }));
    ASSERT_TRUE(Drive({"click", "--repeat", "2", "--delay", "80", "1"},
                      [&] { return edit->SelStart() == 0 && edit->SelLength() == 3; }));
    const TPoint past = edit->ClientToScreen(TPoint(190, 11));
    ASSERT_TRUE(Drive({"mousemove", std::to_string(past.x), std::to_string(past.y)}, [] { return true; }));
    ASSERT_TRUE(Drive({"click", "--repeat", "2", "--delay", "80", "1"},
                      [&] { return edit->SelStart() == 10 && edit->SelLength() == 2; }));
    // Typing over the selected octet replaces it.
    key("7", u"192.168.1.7", 11);
    Keep(*form, "tcpedit-typed");
}

TEST(TcpEditXvfb, TypesDeletesAndSelects)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.TcpEditKeys", {"ORBELLE_TCPEDIT_CHILD=1"},
                                          "800x600x24", 120, 170),
              0);
}
