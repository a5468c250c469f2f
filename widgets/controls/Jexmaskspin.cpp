/*
 * Keeps a time in milliseconds as four part fields and shows it as masked text in an inner edit,
 * with an up-down that steps the current part. Typing and pasting change the text first and start
 * a timer; its handler reads the text back into the fields, clamps the total, renders it again and
 * fires OnChange. Code that sets a value goes the other way, from the fields to the text. The
 * table of parts, rebuilt for each format, tells both directions where a part stands. The inner
 * controls exist once the window is created, so much of the code also runs without them.
 */
#include "widgets/controls/Jexmaskspin.h"

#include "foundation/TJEXMaskSpinSkinData.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinClipboard.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinSound.h"
#include "platform/vcl/WinUser.h"
#include "widgets/controls/ControlsProperties.h"

#include <algorithm>

namespace {

constexpr int kLargestValue = 359999999; // 99:59:59.999
constexpr int kLargestMinutes = 3599999; // 59:59.999
constexpr double kMillisecondsPerDay = 86400000.0;

// Scales between milliseconds and the digits shown: a two-digit fraction uses Pow10(3 - 2) = 10.
// Zero or a negative n gives 1.
int Pow10(int n)
{
    int r = 1;
    while (n-- > 0) {
        r *= 10;
    }
    return r;
}

bool MinutesFormat(timeFormat f)
{
    return f == mmsszzz || f == mmss;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The digits of a part of the text; blanks and other characters count as zero.
int ReadNumber(const UnicodeString& text, int start, int length)
{
    int n = 0;
    for (int i = start; i < start + length && i < text.Length(); ++i) {
        const char16_t c = text[i + 1]; // UnicodeString counts from 1
        // A blank still takes up its decimal place, so a 4 followed by a blank reads as 40, not 4.
        n = n * 10 + (IsDigit(c) ? c - u'0' : 0);
    }
    return n;
}

// Fills up with zeros on the left; a value with more digits than length is not cut.
UnicodeString Padded(int value, int length)
{
    UnicodeString s = IntToStr(value);
    while (s.Length() < length) {
        s = u"0" + s;
    }
    return s;
}

} // namespace

TJEXMaskSpin::TJEXMaskSpin(TComponent* AOwner) : TspSkinControl(AOwner, u"JEXMaskSpin")
{
    RegisterControlsProperties();
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(200);
    timer_->OnTimer = [this](TObject* Sender) { OnCorrectionTime(Sender); };
    SetTabOrder(0);
    SetTabStop(true);
    // There is no edit yet, so this fills the table of parts and picks the current part; CreateWnd
    // calls it again to set the mask.
    SetEditMask();
}

TJEXMaskSpin::~TJEXMaskSpin()
{
    // The handler captures this, so the timer is stopped before the rest of the object goes.
    timer_->SetEnabled(false);
}

void TJEXMaskSpin::SetEnabled(bool Value)
{
    TspSkinControl::SetEnabled(Value);
    if (edit_) {
        edit_->SetEnabled(Value);
    }
    if (upDown_) {
        upDown_->SetEnabled(Value);
    }
}

// ---- Parts and the text ----

void TJEXMaskSpin::AddTimePart(TJEXMaskSpinSelection index, int position, int length, int largest)
{
    // Positions count from 1 within the text, separators included. A length of 0, as left by the
    // reset in SetEditMask, marks a part that the format lacks.
    parts_[index] = TimePart{static_cast<int16_t>(position), static_cast<int16_t>(length), largest};
}

// Rebuilds the table of parts for the current format, then makes its last part current. Code that
// asks PartPresent after a format change has to run after this.
void TJEXMaskSpin::SetEditMask()
{
    parts_ = {};
    UnicodeString mask;
    TJEXMaskSpinSelection select = mssMSec;
    switch (format_) {
    case hhmmsszzz:
    case hhmmsszz:
    case hhmmssz: {
        const int fraction = format_ == hhmmsszzz ? 3 : format_ == hhmmsszz ? 2 : 1;
        AddTimePart(mssHour, 1, 2, 99);
        AddTimePart(mssMin, 4, 2, 59);
        AddTimePart(mssSec, 7, 2, 59);
        // The limit stays 999 for shorter fractions too, because the field holds milliseconds
        // whatever number of digits is shown.
        AddTimePart(mssMSec, 10, fraction, 999);
        mask = fraction == 3   ? u"!99:99:99.999;1;0"
               : fraction == 2 ? u"!99:99:99.99;1;0"
                               : u"!99:99:99.9;1;0";
        break;
    }
    case hhmmss:
        AddTimePart(mssHour, 1, 2, 99);
        AddTimePart(mssMin, 4, 2, 59);
        AddTimePart(mssSec, 7, 2, 59);
        mask = u"!99:99:99;1;0";
        select = mssSec;
        break;
    case hhmm:
        AddTimePart(mssHour, 1, 2, 99);
        AddTimePart(mssMin, 4, 2, 59);
        mask = u"!99:99;1;0";
        select = mssMin;
        break;
    case mmsszzz:
        AddTimePart(mssMin, 1, 2, 59);
        AddTimePart(mssSec, 4, 2, 59);
        AddTimePart(mssMSec, 7, 3, 999);
        mask = u"!99:99.999;1;0";
        break;
    case mmss:
        AddTimePart(mssMin, 1, 2, 59);
        AddTimePart(mssSec, 4, 2, 59);
        mask = u"!99:99;1;0";
        select = mssSec;
        break;
    }
    // A format without hours can show 59:59.999 at the highest, so a larger upper bound is lowered
    // here and in the up-down.
    if (MinutesFormat(format_) && maxValue_ > kLargestMinutes) {
        maxValue_ = kLargestMinutes;
        if (upDown_) {
            upDown_->SetMax(maxValue_);
        }
    }
    if (edit_) {
        // The control's width is put back in case setting the mask changed it.
        const int width = Width();
        edit_->SetEditMask(mask);
        if (Width() != width) {
            SetBounds(Left(), Top(), width, Height());
        }
    }
    SetSelection(select);
}

// Makes a part current and selects its text. A part missing from the format is ignored, so
// current_ keeps naming the old one; without an edit the choice is just recorded.
void TJEXMaskSpin::SetSelection(TJEXMaskSpinSelection part)
{
    if (!PartPresent(part)) {
        return;
    }
    if (edit_) {
        // Part positions count from 1, SelStart from 0.
        edit_->SetSelStart(parts_[part].position - 1);
        edit_->SetSelLength(parts_[part].length);
    }
    current_ = part;
}

// The highest total, 99:59:59.999, is 359999999 and fits an int.
int TJEXMaskSpin::Total() const
{
    return hour_ * 3600000 + min_ * 60000 + sec_ * 1000 + msec_;
}

// The inverse of Total for values that are not negative. Hours take no remainder, as nothing
// stands above them: 3725250 gives 1 h, 2 min, 5 s and 250 ms.
void TJEXMaskSpin::SplitValue(int v)
{
    hour_ = v / 3600000;
    min_ = v / 60000 % 60;
    sec_ = v / 1000 % 60;
    msec_ = v % 1000;
}

// Puts a separator before each part present and cuts the first one off at the end, so the loop
// needs no case for whichever part leads. With hhmm, 1 h and 2 min build ":01:02" and return
// "01:02".
UnicodeString TJEXMaskSpin::Render(int h, int m, int s, int ms) const
{
    UnicodeString text;
    const int values[] = {h, m, s, ms};
    for (int p = mssHour; p <= mssMSec; ++p) {
        const TimePart& part = parts_[p];
        if (part.length == 0) {
            continue;
        }
        text += p == mssMSec ? u"." : u":";
        // A shorter fraction is cut, not rounded: 259 ms with two digits is 259 / 10 = 25.
        const int v = p == mssMSec ? values[p] / Pow10(3 - part.length) : values[p];
        text += Padded(v, part.length);
    }
    // The leading separator goes.
    return text.SubString(2, text.Length() - 1);
}

UnicodeString TJEXMaskSpin::GetTimeString() const
{
    return Render(hour_, min_, sec_, msec_);
}

UnicodeString TJEXMaskSpin::GetTimeString(int v) const
{
    // std::clamp needs a lower bound not above the upper one. SetEditMask can lower maxValue_
    // below minValue_, and the std::max covers that case; minValue_ then wins.
    v = std::clamp(v, minValue_, std::max(minValue_, maxValue_));
    return Render(v / 3600000, v / 60000 % 60, v / 1000 % 60, v % 1000);
}

UnicodeString TJEXMaskSpin::GetTimeFormatString(TJEXMaskSpinSelection part) const
{
    return u"%." + IntToStr(parts_[part].length) + u"d";
}

// Writes the fields to the edit, replacing whatever was typed there. The selection is saved and
// restored around it so that stepping or correcting does not move the user's caret.
void TJEXMaskSpin::ChangeTime()
{
    if (!edit_) {
        return;
    }
    const int width = Width();
    const int start = edit_->SelStart(), length = edit_->SelLength();
    edit_->SetText(GetTimeString());
    edit_->SetSelStart(start);
    edit_->SetSelLength(length);
    if (Width() != width) {
        SetBounds(Left(), Top(), width, Height());
    }
}

// ---- Value, bounds and parts ----

void TJEXMaskSpin::SetValue(int v)
{
    // The text, not the cached total, says what is shown: after typing, the cache is stale until
    // the correction, and a bound put back by the correction must still be rendered.
    int shown = Total();
    // Parts missing from the format count as zero in the comparison below.
    if (edit_) {
        const UnicodeString text = edit_->Text();
        int h = 0, m = 0, s = 0, ms = 0;
        if (PartPresent(mssHour)) {
            h = ReadNumber(text, parts_[mssHour].position - 1, parts_[mssHour].length);
        }
        if (PartPresent(mssMin)) {
            m = ReadNumber(text, parts_[mssMin].position - 1, parts_[mssMin].length);
        }
        if (PartPresent(mssSec)) {
            s = ReadNumber(text, parts_[mssSec].position - 1, parts_[mssSec].length);
        }
        if (PartPresent(mssMSec)) {
            // The digits are scaled up to milliseconds: a one-digit fraction showing 5 is 500.
            ms = ReadNumber(text, parts_[mssMSec].position - 1, parts_[mssMSec].length) *
                 Pow10(3 - parts_[mssMSec].length);
        }
        shown = h * 3600000 + m * 60000 + s * 1000 + ms;
    }
    // A negative value is dropped, not raised to the lower bound.
    if (v == shown || v < 0) {
        return;
    }
    v = std::clamp(v, minValue_, std::max(minValue_, maxValue_));
    // The fields are set before the up-down's position, so a UDChange run by that assignment finds
    // a difference of 0 and takes no step.
    SplitValue(v);
    value_ = Total();
    if (upDown_) {
        upDown_->SetPosition(value_);
    }
    ChangeTime();
}

// Runs a waiting correction at once, so that a getter called right after typing returns what the
// text says.
void TJEXMaskSpin::PendingCorrection()
{
    if (timer_->Enabled()) {
        timer_->SetEnabled(false);
        // The start time counts in days; moving it back by one gets past the 2 ms check in
        // OnCorrectionTime.
        correctionStart_ -= 1.0;
        OnCorrectionTime(timer_);
    }
}

// Reading can change the text and fire OnChange, because a pending correction is carried out
// first. The getters for the single parts work the same way.
int TJEXMaskSpin::GetValue()
{
    PendingCorrection();
    value_ = Total();
    return value_;
}

int TJEXMaskSpin::GetHour()
{
    PendingCorrection();
    return hour_;
}

int TJEXMaskSpin::GetMin()
{
    PendingCorrection();
    return min_;
}

int TJEXMaskSpin::GetSec()
{
    PendingCorrection();
    return sec_;
}

int TJEXMaskSpin::GetMSec()
{
    PendingCorrection();
    return msec_;
}

// Negative values are ignored and a bound above the maximum is cut to it. The field is set before
// the value is read, so both a pending correction and SetValue clamp to the new bound.
void TJEXMaskSpin::SetMinValue(int v)
{
    if (v == minValue_ || v < 0) {
        return;
    }
    v = std::min(v, maxValue_);
    minValue_ = v;
    if (GetValue() < v) {
        SetValue(v);
    }
    if (upDown_) {
        upDown_->SetMin(v);
    }
}

void TJEXMaskSpin::SetMaxValue(int v)
{
    if (v == maxValue_ || v < 0) {
        return;
    }
    // The new bound is kept at or above the minimum and within what the format can display.
    v = std::min(std::max(v, minValue_), kLargestValue);
    if (MinutesFormat(format_)) {
        v = std::min(v, kLargestMinutes);
    }
    maxValue_ = v;
    if (GetValue() > v) {
        SetValue(v);
    }
    if (upDown_) {
        upDown_->SetMax(v);
    }
}

// A part set beyond the bounds puts the whole value on the bound crossed. The parts are set
// directly: the cached total and the text still show the old value, so a SetValue of the bound
// could take it for no change.
void TJEXMaskSpin::ClampParts()
{
    // With a maximum of 60000, setting the seconds to 30 at 1 min totals 90000, so the fields
    // become 1 min and 0 s.
    if (Total() > maxValue_) {
        SplitValue(maxValue_);
    } else if (Total() < minValue_) {
        SplitValue(minValue_);
    }
    value_ = Total();
    if (upDown_) {
        upDown_->SetPosition(value_);
    }
    ChangeTime();
}

namespace {

// One part's setter: negative or unchanged values and absent parts are ignored.
template <class Apply> void SetPart(bool present, int v, int current, Apply apply)
{
    if (v < 0 || v == current || !present) {
        return;
    }
    apply();
}

} // namespace

void TJEXMaskSpin::SetHour(int v)
{
    SetPart(PartPresent(mssHour), v, hour_, [&] {
        hour_ = std::min(v, parts_[mssHour].largest);
        ClampParts();
    });
}

void TJEXMaskSpin::SetMin(int v)
{
    SetPart(PartPresent(mssMin), v, min_, [&] {
        // Too large a number is cut and does not carry over: 75 becomes 59 minutes, not an hour
        // and a quarter. The other parts do likewise with their own limits.
        min_ = std::min(v, parts_[mssMin].largest);
        ClampParts();
    });
}

void TJEXMaskSpin::SetSec(int v)
{
    SetPart(PartPresent(mssSec), v, sec_, [&] {
        sec_ = std::min(v, parts_[mssSec].largest);
        ClampParts();
    });
}

void TJEXMaskSpin::SetMSec(int v)
{
    SetPart(PartPresent(mssMSec), v, msec_, [&] {
        msec_ = std::min(v, parts_[mssMSec].largest);
        ClampParts();
    });
}

void TJEXMaskSpin::SetFormat(timeFormat f)
{
    if (f == format_) {
        return;
    }
    format_ = f;
    // During loading the mask changes but the fields stay as they are and the text is not rendered
    // from them.
    if (ComponentState() & csLoading) {
        SetEditMask();
        return;
    }
    SetEditMask();
    // Parts that the new format cannot show are cleared, or Total would go on counting them
    // unseen. Going from 01:02:05.250 to mmss leaves 02:05, or 125000.
    if (!PartPresent(mssHour)) {
        hour_ = 0;
    }
    if (!PartPresent(mssMin)) {
        min_ = 0;
    }
    if (!PartPresent(mssSec)) {
        sec_ = 0;
    }
    if (!PartPresent(mssMSec)) {
        msec_ = 0;
    }
    value_ = Total();
    ChangeTime();
    if (upDown_) {
        upDown_->SetPosition(value_);
    }
}

void TJEXMaskSpin::SetUseSkinFont(bool Value)
{
    useSkinFont_ = Value;
    if (edit_) {
        edit_->SetUseSkinFont(Value);
    }
}

void TJEXMaskSpin::SetUseSkinSize(bool Value)
{
    useSkinSize_ = Value;
    if (edit_) {
        edit_->SetUseSkinSize(Value);
    }
    // With skin sizing on, the layout may also change the control's height to that of the skin.
    ResizeComponent();
}

// ---- Stepping ----

bool TJEXMaskSpin::IncrementMSec(int d)
{
    // Adds d milliseconds to the whole value, so steps carry between parts. Returns false if the
    // step would cross a bound; the value then rests on that bound.
    const int v = GetValue();
    // The sum is formed in 64 bits because a large d could take it out of the int range before the
    // bounds are checked.
    const long long next = static_cast<long long>(v) + d;
    if (next >= minValue_ && next <= maxValue_) {
        SetValue(static_cast<int>(next));
        return true;
    }
    SetValue(next < minValue_ ? minValue_ : maxValue_);
    return false;
}

bool TJEXMaskSpin::IncrementSec(int d)
{
    return IncrementMSec(d * 1000);
}

bool TJEXMaskSpin::IncrementMin(int d)
{
    return IncrementSec(d * 60);
}

bool TJEXMaskSpin::IncrementHour(int d)
{
    // Each increment turns its unit into the next smaller one, down to milliseconds. One minute
    // added to 00:59:30 therefore gives 01:00:30.
    return IncrementMin(d * 60);
}

// Treats the distance between the up-down's position and the value as a number of steps of the
// current part. With seconds current and a value of 5000, position 5001 gives d = 1 and a value of
// 6000; the position is then set to 6000, ready for the next step.
void TJEXMaskSpin::UDChange(TObject* /*Sender*/)
{
    if (inUDChange_ || !upDown_) {
        return;
    }
    // Setting the position further down may call this handler again; the flag keeps that from
    // counting as another step.
    inUDChange_ = true;
    const int d = upDown_->Position() - GetValue();
    switch (current_) {
    case mssHour:
        IncrementHour(d);
        break;
    case mssMin:
        IncrementMin(d);
        break;
    case mssSec:
        IncrementSec(d);
        break;
    case mssMSec:
        // One step changes the last digit shown: 10 ms with a two-digit fraction.
        IncrementMSec(d * Pow10(3 - parts_[mssMSec].length));
        break;
    }
    upDown_->SetPosition(GetValue());
    inUDChange_ = false;
}

void TJEXMaskSpin::StepUpDown(int delta)
{
    if (!upDown_ || delta == 0) {
        return;
    }
    upDown_->SetPosition(upDown_->Position() + delta);
    // Called directly so that the step is made even if setting the position raises no event. If it
    // did, the position already equals the value and this call adds nothing.
    UDChange(upDown_);
}

void TJEXMaskSpin::UDClick(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    if (Enabled() && edit_ && !edit_->Focused() && edit_->CanFocus()) {
        // Focus moves to the edit so that the keys work there after a click on the buttons.
        edit_->SetFocus();
    }
}

// ---- Correction ----

void TJEXMaskSpin::StartCorrectionTimer()
{
    // A running timer is left alone, so further typing does not put the correction off.
    if (!timer_->Enabled()) {
        correctionStart_ = Now();
        timer_->SetEnabled(true);
    }
}

void TJEXMaskSpin::RefreshValue()
{
    OnCorrectionTime(timer_);
}

void TJEXMaskSpin::OnCorrectionTime(TObject* /*Sender*/)
{
    // Now() counts in days, hence the factor. A call within 2 ms of the start returns with the
    // timer still running.
    if ((Now() - correctionStart_) * kMillisecondsPerDay < 2) {
        return;
    }
    if (edit_) {
        const UnicodeString text = edit_->Text();
        auto read = [&](TJEXMaskSpinSelection p) {
            return ReadNumber(text, parts_[p].position - 1, parts_[p].length);
        };
        if (PartPresent(mssHour)) {
            hour_ = read(mssHour);
        }
        if (PartPresent(mssMin)) {
            // Typed minutes or seconds above 59 are cut to 59. Hours need no such limit, since two
            // digits end at 99.
            min_ = std::min(read(mssMin), 59);
        }
        if (PartPresent(mssSec)) {
            sec_ = std::min(read(mssSec), 59);
        }
        if (PartPresent(mssMSec)) {
            msec_ = read(mssMSec) * Pow10(3 - parts_[mssMSec].length);
        }
    }
    // Stopped before the value is set and OnChange fires: a getter called from there would
    // otherwise start this correction again through PendingCorrection.
    timer_->SetEnabled(false);
    const int total = Total();
    if (total < minValue_) {
        SetValue(minValue_);
    } else if (total > maxValue_) {
        SetValue(maxValue_);
    } else {
        // Rendering is needed for a value within bounds too, as the text may hold blanks or
        // numbers that were cut above.
        ChangeTime();
    }
    value_ = Total();
    if (upDown_) {
        upDown_->SetPosition(value_);
    }
    if (OnChange) {
        OnChange(this);
    }
}

// Finds the part at the caret and makes it current; select also highlights the whole part. If no
// part matches, current_ stays.
void TJEXMaskSpin::CorrectSelection(bool select)
{
    if (!edit_) {
        return;
    }
    const UnicodeString text = edit_->Text();
    const int caret = edit_->SelStart();
    // A part's range includes the place just after it, so a caret in front of a separator belongs
    // to the part on its left. In 00:00:00, caret 2 gives p = 3 and the hours. If a longer
    // selection begins on that separator, p becomes 4 and the minutes are taken.
    int p = caret + 1;
    if (edit_->SelLength() > 1 && caret < text.Length() &&
        (text[caret + 1] == u':' || text[caret + 1] == u'.')) {
        ++p;
    }
    for (int i = mssHour; i <= mssMSec; ++i) {
        const TimePart& part = parts_[i];
        if (part.length > 0 && part.position <= p && p <= part.position + part.length) {
            current_ = static_cast<TJEXMaskSpinSelection>(i);
            if (select) {
                SetSelection(current_);
            }
            return;
        }
    }
}

// ---- The inner edit ----

bool TJEXMaskSpin::edIsValidChar(char16_t c) const
{
    // Control characters such as Backspace must get through for editing to work; Enter is turned
    // away.
    return (c <= 31 && c != VK_RETURN) || c == u'+' || c == u'-' || IsDigit(c) ||
           c == FormatSettings.DecimalSeparator;
}

void TJEXMaskSpin::edKeyPress(TObject* /*Sender*/, char16_t& Key)
{
    if (!edIsValidChar(Key)) {
        Key = 0;
        MessageBeep(MB_OK);
        return;
    }
    StartCorrectionTimer();
    if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
}

// Handles paste, arrows and stepping itself and sets Key to 0 for what it has used. OnKeyDown of
// the control is called just for keys that remain.
void TJEXMaskSpin::edKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState Shift)
{
    const bool ctrl = Shift.Contains(ssCtrl);
    // The platform's edit pastes by itself on these keys; the control's own paste runs instead.
    if ((ctrl && Key == 'V') || (Shift.Contains(ssShift) && Key == VK_INSERT)) {
        // The message arrives in EditWndProc, which runs Paste.
        edit_->Perform(WM_PASTE, 0, 0);
        Key = 0;
        return;
    }
    const int length = edit_->Text().Length();
    const int start = edit_->SelStart(), sel = edit_->SelLength();
    auto selectOne = [&](int at) {
        // The inner std::max keeps the range valid when the text is empty.
        edit_->SetSelStart(std::clamp(at, 0, std::max(0, length - 1)));
        edit_->SetSelLength(1);
        Key = 0;
    };
    if (Key == VK_LEFT || Key == VK_RIGHT) {
        if (ctrl) {
            selectOne(Key == VK_LEFT ? 0 : length - 1);
        } else if (Shift.Contains(ssShift)) {
            // Shift with an arrow is swallowed, so the selection cannot be extended this way.
            Key = 0;
        } else if (Key == VK_RIGHT && start == length - 1 && sel == 1) {
            Key = 0;
        } else if (sel > 1) {
            if (Key == VK_RIGHT) {
                // Leaving a selected part to the right skips the separator: hours at start 0 with
                // length 2 lead to 3, the first minute digit. To the left, minutes at start 3 lead
                // to 1, the last hour digit.
                selectOne(start + sel >= length ? length - 1 : start + sel + 1);
            } else {
                selectOne(start >= 2 ? start - 2 : 0);
            }
        }
    } else if (Key == VK_UP || Key == VK_DOWN) {
        StepUpDown(Key == VK_UP ? 1 : -1);
        // Stepping rewrites the text, so the whole current part is selected again.
        SetSelection(current_);
        Key = 0;
    }
    if (Key != 0 && OnKeyDown) {
        OnKeyDown(this, Key, Shift);
    }
}

void TJEXMaskSpin::edKeyUp(TObject* /*Sender*/, WORD& Key, TShiftState Shift)
{
    // The current part follows the caret without highlighting the whole part, which would disturb
    // typing digit by digit.
    CorrectSelection(false);
    if (edit_->SelLength() == 0) {
        // The edit keeps one character selected, as a mask edit does: the one at the caret, or
        // the last one at the end of the text.
        const int length = edit_->Text().Length();
        const int at = std::min(edit_->SelStart(), length - 1);
        edit_->SetSelStart(std::max(0, at));
        edit_->SetSelLength(1);
    }
    if (OnKeyUp) {
        OnKeyUp(this, Key, Shift);
    }
}

void TJEXMaskSpin::edChange(TObject* /*Sender*/)
{
    // While the timer runs, OnChange waits for the correction, so listeners are not told of
    // half-typed text.
    if (!timer_->Enabled() && OnChange) {
        OnChange(this);
    }
}

// Writes the clipboard's digits over the digits of the text from the caret on, passing over
// separators. "12:34" pasted at the start of 00:00:00.000 gives 12:34:00.000; digits beyond the
// end of the text are dropped.
void TJEXMaskSpin::Paste()
{
    TClipboard* clip = Clipboard();
    if (!clip->HasFormat(CF_UNICODETEXT)) {
        return;
    }
    UnicodeString digits;
    {
        // The clipboard is closed on every path, also when reading it throws.
        struct Closer
        {
            TClipboard* c;
            ~Closer() { c->Close(); }
        };
        clip->Open();
        Closer closer{clip};
        const UnicodeString text = clip->AsText();
        for (int i = 0; i < text.Length(); ++i) {
            if (IsDigit(text[i + 1])) {
                digits += text[i + 1];
            }
        }
    }
    if (digits.IsEmpty()) {
        return;
    }
    UnicodeString text = edit_->Text();
    int d = 0;
    for (int i = edit_->SelStart(); i < text.Length() && d < digits.Length(); ++i) {
        if (IsDigit(text[i + 1])) {
            // d counts the digits used and is raised first because the string counts from 1.
            text[i + 1] = digits[++d];
        }
    }
    if (text != edit_->Text()) {
        const int start = edit_->SelStart();
        edit_->SetText(text);
        edit_->SetSelStart(start);
        // Pasted text may be out of range, so it goes through the same correction as typed text.
        StartCorrectionTimer();
    }
}

void TJEXMaskSpin::EditWndProc(TMessage& Message)
{
    // Catches pastes however they were started; other messages go to the edit's own procedure.
    if (Message.Msg == WM_PASTE) {
        Paste();
        return;
    }
    editWndProc_(Message);
}

// ---- Window, skin and layout ----

void TJEXMaskSpin::CreateWnd()
{
    TspSkinControl::CreateWnd();
    // The inner controls outlive a recreated window, so a second call must not build another set.
    if (edit_) {
        return;
    }
    edit_ = new TspSkinMaskEdit(this);
    edit_->SetParent(this);
    edit_->SetBounds(0, 0, Width(), Height());
    edit_->SetSkinData(SkinData());
    edit_->SetSkinDataName(SkinDataName());
    edit_->SetUseSkinFont(useSkinFont_);
    edit_->SetUseSkinSize(useSkinSize_);
    edit_->OnKeyPress = [this](TObject* s, char16_t& k) { edKeyPress(s, k); };
    edit_->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { edKeyDown(s, k, sh); };
    edit_->OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { edKeyUp(s, k, sh); };
    edit_->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { CorrectSelection(true); };
    edit_->OnEnter = [this](TObject*) {
        if (OnEnter) {
            OnEnter(this);
        }
    };
    edit_->OnExit = [this](TObject*) {
        if (OnExit) {
            OnExit(this);
        }
    };
    edit_->OnMouseWheel = [this](TObject*, TShiftState Shift, int WheelDelta, TPoint MousePos,
                                 bool& Handled) { Handled = DoMouseWheel(Shift, WheelDelta, MousePos); };
    // Needs edit_ to be assigned, and also chooses the current part that is selected below.
    SetEditMask();
    edit_->SetText(GetTimeString());
    SetSelection(current_);
    // Attached after the first text is set, so building the window does not report a change.
    edit_->OnChange = [this](TObject* s) { edChange(s); };
    edit_->Show();
    // The old procedure has to be saved before it is replaced, or EditWndProc would pass messages
    // to itself.
    editWndProc_ = edit_->WindowProc;
    edit_->WindowProc = [this](TMessage& m) { EditWndProc(m); };

    upDown_ = new TspSkinUpDown(this);
    upDown_->SetParent(this);
    upDown_->SetTabStop(false);
    upDown_->SetOrientation(udVertical);
    upDown_->SetMin(minValue_);
    upDown_->SetMax(maxValue_);
    upDown_->SetPosition(value_);
    upDown_->OnClick = [this](TObject* s, TUDBtnType b) { UDClick(s, b); };
    // Attached after the range and position are set, so these do not count as steps.
    upDown_->OnChange = [this](TObject* s) { UDChange(s); };
    upDown_->SetSkinData(SkinData());
    upDown_->Show();
    ChangeSkinData();
}

void TJEXMaskSpin::ResizeComponent()
{
    // The layout needs both inner controls; calls that come before they exist do nothing.
    if (!edit_ || !upDown_) {
        return;
    }
    const auto* entry =
        SkinData()
            ? dynamic_cast<const TspDataSkinCustomControl*>(SkinData()->GetControlByName(SkinDataName()))
            : nullptr;
    // The height test ends the recursion: once the control has the skin's height, the second pass
    // goes on to the layout.
    if (entry && useSkinSize_ && !entry->SkinRect.IsEmpty() && Height() != entry->SkinRect.Height()) {
        SetBounds(Left(), Top(), Width(), entry->SkinRect.Height());
        return; // the size change lays out again
    }
    edit_->SetBounds(0, 0, Width(), Height());
    const int uw = GetSystemMetrics(SM_CXVSCROLL);
    if (!entry) {
        upDown_->SetBounds(Width() - uw - 2, 1, uw, Height() - 2);
    } else {
        const TRect& sr = entry->SkinRect;
        const TRect& cl = entry->ClRect;
        // Keeps the skin's right margin at any width: with a skin 100 wide and cl.right at 97, a
        // control 150 wide gets 147. The bottom edge is found the same way.
        const int right = Width() - (sr.Width() - cl.right);
        const int bottom = Height() - (sr.Height() - cl.bottom);
        upDown_->SetBounds(right - uw, cl.top, uw, bottom - cl.top);
    }
}

void TJEXMaskSpin::BoundsChanged(bool SizeChanged)
{
    TspSkinControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        ResizeComponent();
    }
}

void TJEXMaskSpin::ChangeSkinData()
{
    TspSkinControl::ChangeSkinData();
    if (edit_) {
        edit_->ChangeSkinData();
    }
    if (upDown_ && SkinData()) {
        // The up-down takes its own skin names from this entry; an entry of another type leaves
        // them unchanged.
        if (auto* sd = dynamic_cast<TJEXMaskSpinSkinData*>(SkinData()->GetControlByName(SkinDataName()))) {
            upDown_->SetSkinDataName(sd->SkinUpDownName);
            upDown_->SetSkinButtonName(sd->SkinButtonName);
            upDown_->ChangeSkinData();
        }
    }
    ResizeComponent();
}

void TJEXMaskSpin::SetSkinDataName(const UnicodeString& Value)
{
    TspSkinControl::SetSkinDataName(Value);
    if (edit_) {
        edit_->SetSkinDataName(Value);
    }
    // The up-down's skin name is not Value itself but comes from the entry found under it, so it
    // is looked up again here.
    ChangeSkinData();
}

void TJEXMaskSpin::SetSkinData(TspSkinData* Value)
{
    TspSkinControl::SetSkinData(Value);
    if (upDown_) {
        upDown_->SetSkinData(Value);
    }
    if (edit_) {
        edit_->SetSkinData(Value);
    }
    ResizeComponent();
}

void TJEXMaskSpin::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Enabled() && edit_ && edit_->CanFocus()) {
        edit_->SetFocus();
    }
    TspSkinControl::MouseDown(Button, Shift, X, Y);
}

bool TJEXMaskSpin::DoMouseWheel(TShiftState /*Shift*/, int WheelDelta, TPoint /*MousePos*/)
{
    // A wheel turn during a pending correction is used up without a step.
    if (timer_->Enabled()) {
        return true;
    }
    // A delta of 240 makes two steps; one below 120 divides to 0, which StepUpDown ignores.
    StepUpDown(WheelDelta / 120);
    return true;
}

void TJEXMaskSpin::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CONTEXTMENU:
        // The message stops here, so the base class does not get to open a menu.
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
        // Reports the background as erased without painting it, which avoids flicker.
        Message.Result = 1;
        return;
    case CM_ENTER:
        // The base class handles the entry first; then the focus passes on to the edit, unless it
        // is already there.
        TspSkinControl::WndProc(Message);
        if (Enabled() && edit_ && edit_->CanFocus() && !edit_->Focused()) {
            edit_->SetFocus();
        }
        return;
    default:
        TspSkinControl::WndProc(Message);
    }
}
