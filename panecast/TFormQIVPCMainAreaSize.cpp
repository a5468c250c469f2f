/*
 * Ties the panel's two number fields, the preset menu and the recorder's selection together, so
 * that a change in one reaches the others. A field's change event resizes the selection and then
 * looks for a matching preset; a chosen preset writes the fields, whose change events do the rest.
 * Two Tag values stop this circle from feeding itself: a field's Tag tells idle, copying and
 * typing apart, and the preset button's Tag is 1 while a preset is merely checked.
 * BuildAreaSizeControls has to run before the functions that use the menu, and
 * InstallAreaSizeHooks gives the main window its entry points.
 */
#include "panecast/TFormQIVPCMainAreaSize.h"

#include "panecast/TFormQIVPCMain.h"

#include "foundation/QivRegistry.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScreenScale.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinRegistry.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The fields' Tag: idle (spin buttons and presets apply), the program copies the selection's
// size in (changes are ignored), the user types.
constexpr NativeInt FieldIdle = 0;
// Taken from the header so that whoever fills the fields sets the same number that the handlers
// here test.
constexpr NativeInt FieldCopying = AreaFieldCopying;
// With this tag FieldValue reads the field's text instead of its value, and CedtAreaChange caps
// the number without resizing the selection.
constexpr NativeInt FieldTyping = 2;

// The size presets in menu order; the first is "Custom...".
constexpr const char16_t* PresetCaptions[] = {
    u"Custom...",      u"320x240, 4:3",     u"480x360, 4:3",    u"640x360, 16:9",   u"640x480, 4:3",
    u"800x600, 4:3",   u"854x480, 16:9",    u"1024x768, 4:3",   u"1280x720, 16:9",  u"1360x768",
    u"1366x768, 16:9", u"1680x1050, 16:10", u"1920x1080, 16:9", u"2560x1440, 16:9", u"3840x2160, 16:9",
};

// Rounds to the nearest pixel, halves away from zero. At a ratio of 1.5, 1280 physical pixels
// become 853 logical ones (853.33), and 853 logical ones come back as 1280 (1279.5).
int Scaled(int Value, double Ratio)
{
    return static_cast<int>(std::lround(Value * Ratio));
}

TspSkinSpinEdit* Field(TFormQIVPCMain& Form, bool Width)
{
    return Width ? Form.CedtAreaWidth : Form.CedtAreaHeight;
}

// A whole number with an optional sign and blanks around it; false for anything else or one that
// does not fit an int.
bool TryInteger(const UnicodeString& Text, int& Value)
{
    // Value is written at the very end, so the caller's variable keeps its old content when the
    // text is rejected. Blank text and a lone sign fail at the length test below, because i is
    // then already past the end.
    const UnicodeString t = Text.Trim();
    int i = 1;
    const bool negative = t.Length() > 0 && t[1] == u'-';
    if (t.Length() > 0 && (t[1] == u'-' || t[1] == u'+')) {
        ++i;
    }
    if (i > t.Length()) {
        return false;
    }
    long long v = 0;
    for (; i <= t.Length(); ++i) {
        if (t[i] < u'0' || t[i] > u'9') {
            return false;
        }
        v = v * 10 + (t[i] - u'0');
        // Tested after each digit, so v cannot overflow however long the text is. The limit
        // applies to the digits without their sign, so -2147483648 is rejected as well.
        if (v > 2147483647LL) {
            return false;
        }
    }
    Value = static_cast<int>(negative ? -v : v);
    return true;
}

// The field's value as an integer: while the user types, the number typed so far.
int FieldValue(const TspSkinSpinEdit* Edit)
{
    int typed = 0;
    // Text that is no number, such as an emptied field, falls through to the last value the spin
    // edit took over.
    if (Edit->Tag() == FieldTyping && TryInteger(Edit->Edit()->Text(), typed)) {
        return typed;
    }
    return static_cast<int>(Edit->Value());
}

// The far edge of the field's side on the virtual desktop, and the selection's near edge.
int DesktopEnd(bool Width)
{
    const TRect desktop = Screen->DesktopRect();
    return Width ? desktop.right : desktop.bottom;
}

int SelectionStart(const TRect& R, bool Width)
{
    return Width ? R.left : R.top;
}

// The selection with its side set to Size from its near edge; moved back by the excess when it
// would pass the desktop's far edge.
TRect SizedSelection(TRect R, bool Width, int Size)
{
    const int end = DesktopEnd(Width);
    // References into the copy R let the same steps serve both directions and leave the caller's
    // rectangle alone.
    int& start = Width ? R.left : R.top;
    int& stop = Width ? R.right : R.bottom;
    stop = start + Size;
    // With the desktop ending at 1920, a left edge of 1500 and a size of 600, the right edge would
    // be 2100; the excess of 180 moves the left edge to 1320 and the right edge stops at 1920.
    if (stop > end) {
        start -= stop - end;
        stop = end;
    }
    return R;
}

void ApplyField(TFormQIVPCMain& Form, bool Width)
{
    // Without a selection there is nothing to size and the field just keeps its number.
    if (IPanecastSelection* selection = Form.Selection()) {
        selection->SetBoundsRect(SizedSelection(selection->BoundsRect(), Width,
                                                AreaSelectionPixels(FieldValue(Field(Form, Width)))));
    }
}

void RepaintPanels(TFormQIVPCMain& Form)
{
    // Position, size and order stay as they are; SWP_FRAMECHANGED makes Windows work out the
    // window's frame again although its size is unchanged.
    SetWindowPos(Form.Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Form.Invalidate();
    Form.CpnlArea->Invalidate();
    Form.CpnlDraw->Invalidate();
}

// The drawing panel's button released and its click run: the drawing panel folds.
void ReleaseDrawing(TFormQIVPCMain& Form)
{
    Form.CbtnDrawing->SetDown(false);
    if (Form.CbtnDrawing->OnClick) {
        Form.CbtnDrawing->OnClick(Form.CbtnDrawing);
    }
}

void ConnectField(TFormQIVPCMain& Form, bool Width)
{
    TspSkinSpinEdit* edit = Field(Form, Width);
    TFormQIVPCMain* form = &Form;
    // Five characters are enough for the largest value, and the step of 2 keeps an even size even.
    // The design values are set before OnChange is connected below, so they cannot resize a
    // selection.
    edit->SetMinValue(36);
    edit->SetMaxValue(50000);
    edit->SetValue(36);
    edit->SetIncrement(2);
    edit->Edit()->SetMaxLength(5);
    edit->SetTag(FieldIdle);
    edit->OnEditEnter = [form, Width](TObject*) { CedtAreaEditEnter(*form, Width); };
    edit->OnEditExit = [form, Width](TObject*) { CedtAreaEditExit(*form, Width); };
    edit->OnEditKeyDown = [form, Width](TObject*, WORD& Key, TShiftState) {
        CedtAreaEditKeyDown(*form, Width, Key);
    };
    edit->OnChange = [form, Width](TObject*) { CedtAreaChange(*form, Width); };
    // Typing changes the text only (the spin edit takes it over on leaving or Enter); each typed
    // change is a change of the user's.
    edit->Edit()->OnChange = [form, Width](TObject*) {
        // A text change outside typing is passed over here, since the value's own OnChange deals
        // with it.
        if (Field(*form, Width)->Tag() == FieldTyping) {
            CedtAreaChange(*form, Width);
        }
    };
    edit->OnUpButtonClick = [form, Width](TObject*) { CedtAreaUpButtonClick(*form, Width); };
    edit->OnDownButtonClick = [form, Width](TObject*) { CedtAreaDownButtonClick(*form, Width); };
}

} // namespace

int AreaFieldPixels(int Logical)
{
    return Scaled(Logical, Platform::ScreenPixelRatio());
}

int AreaSelectionPixels(int Physical)
{
    return Scaled(Physical, 1.0 / Platform::ScreenPixelRatio());
}

void BuildAreaSizeControls(TFormQIVPCMain& Form)
{
    Form.CpumAreaSize = Make<TspSkinPopupMenu>(&Form, u"CpumAreaSize");
    TFormQIVPCMain* form = &Form;
    int index = 0;
    for (const char16_t* caption : PresetCaptions) {
        auto* item = new TMenuItem(&Form);
        item->SetName(index == 0 ? UnicodeString(u"MenuItemCustom")
                                 : u"MenuItemSize" + UnicodeString(std::to_string(index).c_str()));
        item->SetCaption(caption);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->OnClick = [form, item](TObject*) { MenuItemSizeClick(*form, item); };
        Form.CpumAreaSize->Items()->Add(item);
        ++index;
    }
    // Relies on "Custom..." being the first caption. MenuItemSizeClick compares against this
    // item's caption to tell that there is no size to apply.
    Form.MenuItemCustom = Form.CpumAreaSize->Items()->Items(0);
    Form.MenuItemCustom->SetChecked(true);
    Form.CbtnAreaSize = Make<TspSkinMenuSpeedButton>(&Form, Form.CpnlArea, u"CbtnAreaSize", 164, 5, 150, 25)
                            .Caption(Form.MenuItemCustom->Caption())
                            .Hint(u"Select area size");
    Form.CbtnAreaSize->SetSkinPopupMenu(Form.CpumAreaSize);
    // 0 means that a menu click applies its size; CheckAreaSizePreset raises it to 1 for the
    // length of its own click.
    Form.CbtnAreaSize->SetTag(0);
    // The two fields are used here, not made, so they must exist before this function is called.
    ConnectField(Form, true);
    ConnectField(Form, false);
}

bool ParseAreaSizeCaption(const UnicodeString& Caption, int& Width, int& Height)
{
    // For "1280x720, 16:9" the comma is at 9, which leaves "1280x720"; the "x" at 5 then splits it
    // into 1280 and 720. "1360x768" has no comma and is taken whole, and "Custom..." fails for
    // want of an "x".
    const int comma = Caption.Pos(u",");
    const UnicodeString size = comma > 0 ? Caption.SubString(1, comma - 1) : Caption;
    const int x = size.Pos(u"x");
    if (x <= 0) {
        return false;
    }
    int w = 0, h = 0;
    if (!TryInteger(size.SubString(1, x - 1), w) ||
        !TryInteger(size.SubString(x + 1, size.Length() - x), h) || w <= 0 || h <= 0) {
        return false;
    }
    // Written after both numbers have passed, so a failed call leaves the caller's variables
    // unchanged.
    Width = w;
    Height = h;
    return true;
}

void ToggleAreaPanel(TFormQIVPCMain& Form)
{
    if (!Form.CpnlArea->Enabled() || !Form.CbtnSelectArea->Down()) {
        return;
    }
    // A panel that is wanted but suppressed counts as closed, so the click brings it back instead
    // of folding it.
    if (!Form.FAreaPanelWanted || Form.FAreaPanelSuppressed) {
        // Open.
        Form.FAreaPanelWanted = true;
        Form.FAreaPanelSuppressed = false;
        if (!Form.FDrawPanelOpen) {
            // Room below for the panel: the window moves up when its bottom would leave the screen.
            const int frame = Form.Height() - Form.ClientHeight();
            if (Form.Top() + frame + TFormQIVPCMain::OpenClientHeight > Screen->Height()) {
                // Puts the opened window's bottom on the screen's last row. With a frame of 10 and
                // a screen 1080 high, a top of 1000 becomes 971, which is 1080 - 10 - 99.
                Form.SetTop(Screen->Height() + Form.ClientHeight() - Form.Height() -
                            TFormQIVPCMain::OpenClientHeight);
            }
            // Holds back the window's painting while its height changes in steps. Windows keeps
            // one such lock at a time, so it has to be given back with nullptr right after the
            // loop.
            LockWindowUpdate(Form.Handle());
            for (int height = Form.ClientHeight(); height < TFormQIVPCMain::OpenClientHeight;) {
                height =
                    std::min(height + TFormQIVPCMain::LowerPanelHeight, TFormQIVPCMain::OpenClientHeight);
                Form.SetClientHeight(height);
            }
            LockWindowUpdate(nullptr);
        } else if (Form.CbtnDrawing->Down()) {
            ReleaseDrawing(Form);
        }
        Form.CpnlDraw->Hide();
        Form.CpnlArea->Show();
        RepaintPanels(Form);
        return;
    }
    // Fold.
    if (!Form.FDrawPanelOpen) {
        for (int height = Form.ClientHeight(); height > TFormQIVPCMain::FoldedClientHeight;) {
            // The open height of 99 reaches 64 in one step. A height between the two goes straight
            // to 64, so the loop cannot end below the folded height.
            height = height < TFormQIVPCMain::OpenClientHeight ? TFormQIVPCMain::FoldedClientHeight
                                                               : height - TFormQIVPCMain::LowerPanelHeight;
            Form.SetClientHeight(height);
        }
        Form.CpnlArea->Hide();
        Form.CpnlDraw->Show();
        Form.FAreaPanelWanted = false;
    } else if (Form.CbtnDrawing->Down()) {
        // The drawing panel is in front, so this click changes over to the area panel instead of
        // folding; FAreaPanelWanted stays true for that reason.
        ReleaseDrawing(Form);
        Form.CpnlDraw->Hide();
        Form.CpnlArea->Show();
    } else if (Form.CpnlArea->Visible()) {
        // The lower panel has to stay open for drawing, so the window keeps its height and the two
        // panels merely change places.
        Form.CpnlArea->Hide();
        Form.CpnlDraw->Show();
        Form.FAreaPanelWanted = false;
    }
    Form.FAreaPanelSuppressed = false;
}

void UpdateAreaSizePresets(TFormQIVPCMain& Form)
{
    const TRect desktop = Screen->DesktopRect();
    TMenuItem* items = Form.CpumAreaSize->Items();
    for (int i = 0; i < items->Count(); ++i) {
        TMenuItem* item = items->Items(i);
        int w = 0, h = 0;
        // A caption without a size, which is "Custom...", counts as fitting. At a ratio of 1.5 a
        // desktop of 1280 x 720 logical pixels is 1920 x 1080 physical ones, so "1920x1080, 16:9"
        // stays and "2560x1440, 16:9" goes.
        const bool fits = !ParseAreaSizeCaption(item->Caption(), w, h) ||
                          (w <= AreaFieldPixels(desktop.Width()) && h <= AreaFieldPixels(desktop.Height()));
        item->SetEnabled(fits);
        item->SetVisible(fits);
    }
}

void CheckAreaSizePreset(TFormQIVPCMain& Form, int Width, int Height)
{
    TMenuItem* items = Form.CpumAreaSize->Items();
    TMenuItem* match = Form.MenuItemCustom;
    for (int i = 0; i < items->Count(); ++i) {
        int w = 0, h = 0;
        if (ParseAreaSizeCaption(items->Items(i)->Caption(), w, h) && w == Width && h == Height) {
            match = items->Items(i);
            break;
        }
    }
    // A match that UpdateAreaSizePresets has hidden is not checked; the preset shown before stays
    // in place.
    if (match == nullptr || !match->Enabled() || !match->Visible()) {
        return;
    }
    // Makes MenuItemSizeClick stop after the check mark and the caption. Without it the click
    // would write the fields, whose change events lead back here. It must return to 0 afterwards,
    // or a user's choice would no longer apply its size.
    Form.CbtnAreaSize->SetTag(1);
    match->Click();
    Form.CbtnAreaSize->SetTag(0);
}

void MenuItemSizeClick(TFormQIVPCMain& Form, TMenuItem* Item)
{
    Item->SetChecked(true);
    Form.CbtnAreaSize->SetCaption(Item->Caption());
    if (Form.CbtnAreaSize->Tag() != 0 || Item->Caption() == Form.MenuItemCustom->Caption()) {
        return;
    }
    int w = 0, h = 0;
    if (!ParseAreaSizeCaption(Item->Caption(), w, h)) {
        return;
    }
    // Each new value runs CedtAreaChange, which sizes the selection and checks the presets again.
    // Going from 640x480 to 1280x720, the button passes through "Custom..." at 1280x480 before the
    // height brings the chosen preset back.
    if (FieldValue(Form.CedtAreaWidth) != w) {
        Form.CedtAreaWidth->SetValue(w);
    }
    if (FieldValue(Form.CedtAreaHeight) != h) {
        Form.CedtAreaHeight->SetValue(h);
    }
}

void CedtAreaEditEnter(TFormQIVPCMain& Form, bool Width)
{
    Field(Form, Width)->SetTag(FieldTyping);
}

void CedtAreaEditExit(TFormQIVPCMain& Form, bool Width)
{
    TspSkinSpinEdit* edit = Field(Form, Width);
    if (edit->Tag() != FieldTyping) {
        return;
    }
    IPanecastSelection* selection = Form.Selection();
    if (selection != nullptr) {
        TRect r = selection->BoundsRect();
        const int stop = SelectionStart(r, Width) + AreaSelectionPixels(FieldValue(edit));
        // A typed size that would pass the desktop's edge leaves the selection as it was.
        if (stop <= DesktopEnd(Width)) {
            (Width ? r.right : r.bottom) = stop;
            selection->SetBoundsRect(r);
        }
    }
    // Comes last because FieldValue above reads the typed text only while the field is still
    // tagged as typing.
    edit->SetTag(FieldIdle);
}

void CedtAreaEditKeyDown(TFormQIVPCMain& Form, bool Width, WORD Key)
{
    TspSkinSpinEdit* edit = Field(Form, Width);
    if (Key != VK_RETURN || (edit->Tag() != FieldIdle && edit->Tag() != FieldTyping)) {
        return;
    }
    // The typed text first becomes the value.
    edit->TakeText();
    // Unlike leaving the field, Enter moves the selection back from the desktop's edge when the
    // new size needs the room.
    ApplyField(Form, Width);
}

void CedtAreaChange(TFormQIVPCMain& Form, bool Width)
{
    TspSkinSpinEdit* edit = Field(Form, Width);
    IPanecastSelection* selection = Form.Selection();
    if (edit->Tag() == FieldCopying || selection == nullptr) {
        return;
    }
    if (edit->Tag() == FieldTyping) {
        // Typed: the value is kept within the desktop from the selection's edge (even), the
        // selection stays as it is until the field is left.
        const int start = SelectionStart(selection->BoundsRect(), Width);
        // The largest size that fits, in the field's physical pixels. At a ratio of 1.5, with the
        // desktop ending at 1280 and the selection starting at 101, it is 1769, which is lowered
        // to 1768.
        int room = AreaFieldPixels(DesktopEnd(Width) - start);
        if (FieldValue(edit) > room) {
            if (room % 2 != 0) {
                --room;
            }
            edit->SetValue(room);
            return; // the change of that value checks the preset
        }
    } else {
        ApplyField(Form, Width);
    }
    CheckAreaSizePreset(Form, FieldValue(Form.CedtAreaWidth), FieldValue(Form.CedtAreaHeight));
}

void CedtAreaUpButtonClick(TFormQIVPCMain& Form, bool Width)
{
    TspSkinSpinEdit* edit = Field(Form, Width);
    if (edit->Tag() != FieldIdle && edit->Tag() != FieldTyping) {
        return;
    }
    // Runs ahead of the spin edit's own step, so that an odd size lands on the next even one: 101
    // becomes 100 here and 102 after the step.
    if (FieldValue(edit) % 2 != 0) {
        edit->SetValue(FieldValue(edit) - 1);
    }
    // The step that follows must not pass the desktop's edge: the selection moves back first.
    IPanecastSelection* selection = Form.Selection();
    if (selection != nullptr) {
        const TRect r = selection->BoundsRect();
        // With a left edge of 1000, a value of 920 and a desktop ending at 1920 at ratio 1, the
        // step to 922 would pass the edge by 2, so the selection moves left by 2 and keeps its
        // size. While typing, CedtAreaChange would otherwise cap the value and undo the step.
        const int excess = SelectionStart(r, Width) +
                           AreaSelectionPixels(FieldValue(edit) + static_cast<int>(edit->Increment())) -
                           DesktopEnd(Width);
        if (excess > 0) {
            selection->SetBoundsRect(Width ? TRect(r.left - excess, r.top, r.right - excess, r.bottom)
                                           : TRect(r.left, r.top - excess, r.right, r.bottom - excess));
        }
    }
}

void CedtAreaDownButtonClick(TFormQIVPCMain& Form, bool Width)
{
    TspSkinSpinEdit* edit = Field(Form, Width);
    if (edit->Tag() != FieldIdle && edit->Tag() != FieldTyping) {
        return;
    }
    // Mirrors the up button: 101 becomes 102 here and 100 after the step.
    if (FieldValue(edit) % 2 != 0) {
        edit->SetValue(FieldValue(edit) + 1);
    }
}

double GetDpiScale(bool VistaOrLater)
{
    if (!VistaOrLater) {
        return 1.0;
    }
    // 96 stands for no scaling, and a value or key that cannot be read ends up the same way. A
    // stored 144 gives a factor of 1.5.
    int applied = 96;
    try {
        QivRegistry metrics(HKEY_CURRENT_USER, u"Control Panel\\Desktop\\WindowMetrics");
        applied = metrics.ReadInteger(u"AppliedDPI", 96);
    } catch (const Exception&) {
        applied = 96;
    }
    if (applied <= 96) {
        return 1.0;
    }
    const double factor = applied / 96.0;
    try {
        QivRegistry windows(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows");
        if (windows.KeyExists(u"DWM")) {
            QivRegistry dwm(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\DWM");
            // Scaling is dropped only when the value exists and is off; a missing key or value
            // leaves the factor from the desktop metrics.
            if (dwm.ValueExists(u"UseDpiScaling") && !dwm.ReadBool(u"UseDpiScaling", true)) {
                return 1.0;
            }
        }
    } catch (const Exception&) {
        // A value of another type: scaling stays as the desktop metrics say.
    }
    return factor;
}

void InstallAreaSizeHooks(PanecastMainHooks& Hooks)
{
    Hooks.ToggleAreaPanel = ToggleAreaPanel;
    Hooks.UpdateAreaSizePresets = UpdateAreaSizePresets;
    Hooks.CheckAreaSizePreset = CheckAreaSizePreset;
    // The screen's own device-pixel ratio when it scales; the desktop's stored metrics otherwise.
    Hooks.GetDpiScale = [](bool VistaOrLater) {
        const double ratio = Platform::ScreenPixelRatio();
        return ratio > 1.0 ? ratio : GetDpiScale(VistaOrLater);
    };
}
