// The time spin edit driven through its inner edit and up-down, without a display.

#include "widgets/controls/Jexmaskspin.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kValue = 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4;

class MaskSpin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 100);
        spin = new TJEXMaskSpin(form.get());
        spin->SetParent(form.get());
        spin->SetBounds(10, 10, 150, 22);
        spin->HandleNeeded();
        ASSERT_NE(spin->Edit(), nullptr);
    }
    std::unique_ptr<TForm> form;
    TJEXMaskSpin* spin = nullptr;
};

} // namespace

TEST_F(MaskSpin, RendersByFormat)
{
    struct Case
    {
        timeFormat format;
        const char16_t* text;
    };
    const Case cases[] = {
        {hhmmsszzz, u"01:02:03.004"}, {hhmmsszz, u"01:02:03.00"}, {hhmmssz, u"01:02:03.0"},
        {hhmmss, u"01:02:03"},        {hhmm, u"01:02"},
    };
    spin->SetValue(kValue);
    for (const Case& c : cases) {
        spin->SetFormat(c.format);
        spin->SetValue(kValue);
        EXPECT_EQ(spin->Edit()->Text(), UnicodeString(c.text)) << c.format;
        EXPECT_EQ(spin->GetTimeString(), UnicodeString(c.text));
    }
    EXPECT_EQ(spin->GetTimeFormatString(mssMSec), UnicodeString(u"%.0d"));
}

TEST_F(MaskSpin, MinutesFormatsCapTheMaximumAndClearHours)
{
    spin->SetValue(kValue);
    spin->SetFormat(mmss);
    EXPECT_EQ(spin->MaxValue(), 3599999);
    EXPECT_EQ(spin->GetHour(), 0);
    EXPECT_EQ(spin->GetMSec(), 0);
    spin->SetMaxValue(5000000);
    EXPECT_EQ(spin->MaxValue(), 3599999);
    spin->SetFormat(hhmmsszzz);
    spin->SetMaxValue(400000000);
    EXPECT_EQ(spin->MaxValue(), 359999999);
}

TEST_F(MaskSpin, BoundsClampAndNegativesAreIgnored)
{
    spin->SetValue(5000);
    spin->SetValue(-1);
    EXPECT_EQ(spin->Value(), 5000);
    spin->SetMaxValue(3000);
    EXPECT_EQ(spin->Value(), 3000);
    spin->SetMinValue(4000); // limited to MaxValue
    EXPECT_EQ(spin->MinValue(), 3000);
    spin->SetSec(50);
    EXPECT_EQ(spin->Value(), 3000);
    EXPECT_EQ(spin->GetDuration(4000), UnicodeString(u"00:00:03.000"));
}

// Typing changes the text; the value read at once is what was typed, without waiting for the
// correction timer. Typed minutes above 59 are cut to 59; a value beyond MaxValue is put back to
// it and rendered, although the cached value equalled the bound before the typing.
TEST_F(MaskSpin, CorrectionTakesTheTextOver)
{
    struct Case
    {
        int maxValue;
        int before;
        const char16_t* typed;
        int value;
        const char16_t* text;
    };
    const Case cases[] = {
        {359999999, 0, u"00:75:00.000", 59 * 60000, u"00:59:00.000"},
        {10000, 10000, u"00:00:59.000", 10000, u"00:00:10.000"},
        {359999999, 0, u"00:00:03.500", 3500, u"00:00:03.500"},
    };
    for (const Case& c : cases) {
        spin->SetMaxValue(c.maxValue);
        spin->SetValue(c.before);
        int changes = 0;
        spin->OnChange = [&](TObject*) { ++changes; };
        spin->Edit()->SetText(c.typed);
        spin->StartCorrectionTimer();
        EXPECT_EQ(spin->Value(), c.value) << c.maxValue;
        EXPECT_EQ(spin->Edit()->Text(), UnicodeString(c.text));
        EXPECT_FALSE(spin->CorrectionTimer()->Enabled());
        EXPECT_GE(changes, 1);
        spin->OnChange = nullptr;
    }
}

TEST_F(MaskSpin, TimerCorrectsAfterItsInterval)
{
    spin->Edit()->SetText(u"00:00:07.000");
    spin->StartCorrectionTimer();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !spin->CorrectionTimer()->Enabled(); }, 30000));
    EXPECT_EQ(spin->Value(), 7000);
}

TEST_F(MaskSpin, StepsTheCurrentPart)
{
    spin->SetMaxValue(10500);
    spin->SetValue(8500);
    spin->SetSelection(mssSec);
    WORD up = VK_UP;
    spin->Edit()->OnKeyDown(spin->Edit(), up, TShiftState());
    EXPECT_EQ(spin->Value(), 9500);
    EXPECT_EQ(up, 0);
    up = VK_UP;
    spin->Edit()->OnKeyDown(spin->Edit(), up, TShiftState());
    EXPECT_EQ(spin->Value(), 10500);
    up = VK_UP;
    spin->Edit()->OnKeyDown(spin->Edit(), up, TShiftState());
    EXPECT_EQ(spin->Value(), 10500);
    EXPECT_EQ(spin->UpDown()->Position(), 10500);

    spin->SetSelection(mssMSec);
    WORD down = VK_DOWN;
    spin->Edit()->OnKeyDown(spin->Edit(), down, TShiftState());
    EXPECT_EQ(spin->Value(), 10499);
}

TEST_F(MaskSpin, CaretChoosesThePart)
{
    struct Case
    {
        int caret;
        TJEXMaskSpinSelection part;
    };
    const Case cases[] = {{0, mssHour}, {1, mssHour}, {3, mssMin}, {7, mssSec}, {9, mssMSec}, {11, mssMSec}};
    for (const Case& c : cases) {
        spin->Edit()->SetSelStart(c.caret);
        spin->Edit()->SetSelLength(0);
        spin->CorrectSelection(false);
        EXPECT_EQ(spin->CurrentPart(), c.part) << c.caret;
    }
}
