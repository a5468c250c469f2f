/*
 * The time lives in three integers and the masked text is a view of them: ShowTime formats the
 * integers into the text, while TakeText parses the text by character position and hands the parts
 * to SetTime, which clamps them and formats again. Typed digits reach the integers only when
 * TakeText runs, as it does on Up, Down, Enter and the loss of the focus.
 */
#include "platform/skin/TspSkinTimeEdit.h"

#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <string>

TspSkinTimeEdit::TspSkinTimeEdit(TComponent* AOwner) : TspSkinMaskEdit(AOwner)
{
    SetEditMask(u"00:00:00;1;0");
    ShowTime();
}

void TspSkinTimeEdit::SetShowSeconds(bool Value)
{
    if (showSeconds_ != Value) {
        showSeconds_ = Value;
        SetEditMask(Value ? u"00:00:00;1;0" : u"00:00;1;0");
        if (!Value) {
            second_ = 0;
        }
        ShowTime();
    }
}

void TspSkinTimeEdit::SetTime(int Hour, int Minute, int Second)
{
    hour_ = std::clamp(Hour, 0, 23);
    minute_ = std::clamp(Minute, 0, 59);
    second_ = showSeconds_ ? std::clamp(Second, 0, 59) : 0;
    ShowTime();
}

void TspSkinTimeEdit::ShowTime()
{
    char buffer[16];
    if (showSeconds_) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour_, minute_, second_);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", hour_, minute_);
    }
    const std::u16string wide(buffer, buffer + std::char_traits<char>::length(buffer));
    const UnicodeString text(wide.c_str(), static_cast<int>(wide.size()));
    if (Text() != text) {
        SetText(text);
    }
}

void TspSkinTimeEdit::TakeText()
{
    // The mask keeps the separators in place: the parts are the digit pairs at 0, 3 and 6; a
    // blank digit counts as 0.
    const UnicodeString text = Text();
    auto part = [&](int at) {
        int v = 0;
        for (int i = at; i < at + 2; ++i) {
            const char16_t c = i < text.Length() ? text.c_str()[i] : u'0';
            v = v * 10 + (c >= u'0' && c <= u'9' ? c - u'0' : 0);
        }
        return v;
    };
    // A 7 followed by a blank in the hours reads as 70, which SetTime clamps to 23.
    SetTime(part(0), part(3), showSeconds_ ? part(6) : 0);
}

void TspSkinTimeEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_UP || Key == VK_DOWN) {
        // Digits typed so far are taken over first, so the step starts from what the user sees. Up
        // in the minutes of 12:59:00 gives (59 + 1 + 60) % 60 = 0 and leaves the hour at 12.
        TakeText();
        const int step = Key == VK_UP ? 1 : -1;
        const int caret = SelStart();
        // The part under the caret wraps within its own range.
        if (caret <= 2) {
            hour_ = (hour_ + step + 24) % 24;
        } else if (caret <= 5 || !showSeconds_) {
            minute_ = (minute_ + step + 60) % 60;
        } else {
            second_ = (second_ + step + 60) % 60;
        }
        ShowTime();
        // ShowTime may have replaced the text; restoring the caret lets a repeated key step the
        // same part.
        SetSelStart(caret);
        Key = 0;
    } else if (Key == VK_RETURN) {
        TakeText();
    }
    TspSkinMaskEdit::KeyDown(Key, Shift);
}

void TspSkinTimeEdit::DoExit()
{
    TakeText();
    TspSkinMaskEdit::DoExit();
}
