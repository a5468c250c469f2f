// The note of drawn texts that the readability checks rest on: each text a control draws comes
// with its colour, the colour under it and how much of it the control lets show.

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include "platform/testing/TextContrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

TEST(TextContrastTest, RatiosFollowTheGuidelinesFormula)
{
    const struct
    {
        uint32_t a, b;
        double ratio;
    } cases[] = {{0x000000, 0xFFFFFF, 21.0},
                 {0xFFFFFF, 0xFFFFFF, 1.0},
                 {0xE6E6E6, 0xF0F0F0, 1.10},
                 {0x767676, 0xFFFFFF, 4.54}};
    for (const auto& c : cases) {
        EXPECT_NEAR(TestSupport::ContrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a << " on " << c.b;
        EXPECT_NEAR(TestSupport::ContrastRatio(c.b, c.a), c.ratio, 0.01) << "the order does not matter";
    }
}

// A form with a readable label, a pale one planted on a light panel and one too narrow for its
// caption: the faults name exactly the pale and the cut one, with their form and control.
TEST(TextContrastTest, APaleLabelAndACutCaptionAreFoundAndNamed)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName(u"Planted");
    form->SetBounds(0, 0, 300, 120);
    auto* panel = new TPanel(form.get());
    panel->SetName(u"Ground");
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 300, 120);
    panel->SetCaption(u"");
    panel->SetParentBackground(false);
    panel->SetColor(static_cast<TColor>(0xF0F0F0));
    auto label = [&](const char16_t* name, const char16_t* caption, TColor colour, int y, int width) {
        auto* l = new TLabel(form.get());
        l->SetName(name);
        l->SetParent(panel);
        l->SetAutoSize(false);
        l->SetBounds(8, y, width, 16);
        l->SetCaption(caption);
        l->Font()->SetColor(colour);
        return l;
    };
    label(u"Readable", u"Dark on light", static_cast<TColor>(0x202020), 8, 200);
    label(u"Pale", u"Pale on light", static_cast<TColor>(0xE6E6E6), 36, 200);
    label(u"Narrow", u"Show capturing history", static_cast<TColor>(0x202020), 64, 60);
    form->Show();

    TestSupport::TextRecorder texts;
    texts.PaintWhole(form.get());
    const auto& noted = texts.Texts();
    auto find = [&](const std::u16string& t) {
        return std::find_if(noted.begin(), noted.end(), [&](const auto& n) { return n.text == t; });
    };
    ASSERT_NE(find(u"Dark on light"), noted.end());
    EXPECT_TRUE(find(u"Dark on light")->backgroundKnown);
    EXPECT_EQ(find(u"Dark on light")->background, 0xF0F0F0u) << "the panel under the label";
    EXPECT_EQ(find(u"Dark on light")->control, "Planted.Readable (TLabel)");

    const std::vector<std::string> faults = texts.Faults();
    ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
    EXPECT_EQ(
        faults[0].rfind("Planted.Pale (TLabel): \"Pale on light\" contrast 1.10:1 (#E6E6E6 on #F0F0F0)", 0),
        0u)
        << faults[0];
    EXPECT_NE(faults[1].find("Planted.Narrow (TLabel): \"Show capturing history\" cut: "), std::string::npos)
        << faults[1];
}

// The controls Qt draws itself: a combo box whose value is pale on its light field, a button too
// narrow for its caption, a disabled check box (its greyed text is exempt) and a readable edit.
// The faults name the combo box and the button, nothing else.
TEST(TextContrastTest, TheTextsOfQtDrawnControlsAreCheckedToo)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName(u"Planted");
    form->SetBounds(0, 0, 300, 160);
    auto* combo = new TComboBox(form.get());
    combo->SetName(u"PaleCombo");
    combo->SetParent(form.get());
    combo->SetBounds(8, 8, 200, 24);
    combo->SetStyle(csDropDownList);
    combo->Items()->Add(u"Pale value");
    combo->SetItemIndex(0);
    combo->Font()->SetColor(static_cast<TColor>(0xE6E6E6));
    auto* button = new TButton(form.get());
    button->SetName(u"NarrowButton");
    button->SetParent(form.get());
    button->SetBounds(8, 40, 50, 25);
    button->SetCaption(u"Return to preview mode");
    auto* check = new TCheckBox(form.get());
    check->SetName(u"Off");
    check->SetParent(form.get());
    check->SetBounds(8, 72, 200, 20);
    check->SetCaption(u"Greyed");
    check->SetEnabled(false);
    auto* edit = new TEdit(form.get());
    edit->SetName(u"Readable");
    edit->SetParent(form.get());
    edit->SetBounds(8, 100, 200, 24);
    edit->SetText(u"Plain value");
    form->Show();

    TestSupport::TextRecorder texts;
    texts.PaintWhole(form.get());
    const std::vector<std::string> faults = texts.Faults();
    ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0].rfind("Planted.PaleCombo (TComboBox): \"Pale value\" contrast ", 0), 0u) << faults[0];
    EXPECT_EQ(faults[1].rfind("Planted.NarrowButton (TButton): \"Return to preview mode\" cut: ", 0), 0u)
        << faults[1];
}

} // namespace
