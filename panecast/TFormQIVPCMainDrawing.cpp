/*
 * Runs drawing on the recorded picture: the tool buttons, the menus, the pen's width and colour,
 * and the surface that is drawn on. The buttons' Down state is the lead: actions and menus change
 * a button and run DrawToolButtonClick, which opens, switches or closes the surface and keeps the
 * action's check mark in step. Width and colour go to Settings first, then to the open surface and
 * the button pictures. The ShowDrawingPen hook makes the component, and until then the functions
 * that look it up through DrawingOf do nothing. Opening the surface's menu pauses the take, and
 * closing it queues the resume.
 */
#include "panecast/TFormQIVPCMainDrawing.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TSettings.h"

#include "foundation/TSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinKernel.h"
#include "platform/win/gdi/WinRect.h"

#include <algorithm>

// The values hold blue in the high byte and red in the low one, so blue is 0x00FF0000. The first
// text completes the action's name and with it the id of its translation; the second is the
// English caption. An entry's position is also its index in CactDrawingColor.
const std::array<TDrawingNamedColor, 16> DrawingNamedColors = {{
    {u"Black", u"Black", 0x00000000},
    {u"Blue", u"Blue", 0x00FF0000},
    {u"Red", u"Red", 0x000000FF},
    // Pure fuchsia is the transparent colour of the program's windows, pure white one step off it.
    {u"Fuchsia", u"Fuchsia", 0x00FF01FF},
    {u"Lime", u"Lime", 0x0000FF00},
    {u"Aqua", u"Aqua", 0x00FFFF00},
    {u"Yellow", u"Yellow", 0x0000FFFF},
    {u"White", u"White", 0x00FFFFFE},
    {u"Gray", u"Gray", 0x00808080},
    {u"Silver", u"Silver", 0x00C0C0C0},
    {u"Maroon", u"Maroon", 0x00000080},
    {u"Green", u"Green", 0x00008000},
    {u"Olive", u"Olive", 0x00008080},
    {u"Navy", u"Navy", 0x00800000},
    {u"Purple", u"Purple", 0x00800080},
    {u"Teal", u"Teal", 0x00808000},
}};

// The position of a colour is its picture's index in CimlDrawColors and the item index that the
// menu reports, so the order must match the pictures. One line here is one row of the menu.
const std::array<TColor, 40> DrawingPresetColors = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x353333, 0x333333, //
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080, //
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999, //
    0xFF01FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0, //
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF00CC, 0xFFFFFE, //
};

namespace {

// Sharing one group other than 0 makes the tool buttons exclude each other.
constexpr int ToolGroup = 4;
constexpr int GlyphSize = 20;
constexpr int PresetColumns = 8;
// The message that runs a queued resume of the take.
constexpr UINT ResumeMessage = WM_APP + 1;

// Before the settings exist the pen is red here and 5 pixels wide in StoredWidth.
TColor StoredColor()
{
    return Settings ? Settings->DrawLineColor : TColor(0x000000FF);
}

int StoredWidth()
{
    return Settings ? Settings->DrawLineWidth : 5;
}

// The pictures of the tool buttons: what each tool draws, in black on white.
std::unique_ptr<TBitmap> ToolGlyph(int Tool)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(GlyphSize, GlyphSize);
    TCanvas* c = glyph->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, GlyphSize, GlyphSize));
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(2);
    // Set after the white background is filled, so that the ellipse and the rectangle are drawn as
    // outlines.
    c->Brush()->SetStyle(bsClear);
    switch (Tool) {
    case dtEllipse:
        c->Ellipse(3, 5, 18, 16);
        break;
    case dtRectangle:
        c->Rectangle(3, 5, 18, 16);
        break;
    case dtLine:
        c->MoveTo(3, 17);
        c->LineTo(17, 3);
        break;
    case dtArrow:
        c->MoveTo(3, 17);
        c->LineTo(16, 4);
        c->MoveTo(9, 4);
        c->LineTo(16, 4);
        c->LineTo(16, 11);
        break;
    case dtPencil:
        c->MoveTo(3, 15);
        c->LineTo(7, 9);
        c->LineTo(11, 13);
        c->LineTo(17, 4);
        break;
    // The clear button asks for dtNone and gets this cross.
    default: // clear
        c->MoveTo(4, 4);
        c->LineTo(16, 16);
        c->MoveTo(16, 4);
        c->LineTo(4, 16);
        break;
    }
    return glyph;
}

// The width button's picture for a width: a bar of that thickness.
std::unique_ptr<TBitmap> WidthGlyph(int Width)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(GlyphSize, GlyphSize);
    TCanvas* c = glyph->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, GlyphSize, GlyphSize));
    c->Brush()->SetColor(clBlack);
    // The bar stays between 1 and 16 pixels, which leaves a margin of 2 in the picture of 20. A
    // width of 5 gives a top of 7 and fills rows 7 to 11; a width of 40 is drawn as 16.
    const int thickness = std::clamp(Width, 1, GlyphSize - 4);
    const int top = (GlyphSize - thickness) / 2;
    c->FillRect(TRect(2, top, GlyphSize - 2, top + thickness));
    return glyph;
}

TRect ScreenRectOf(TControl* Control)
{
    const TPoint origin = Control->ClientToScreen(TPoint(0, 0));
    return TRect(origin.x, origin.y, origin.x + Control->Width(), origin.y + Control->Height());
}

} // namespace

// ---- The component -------------------------------------------------------------------------------

TPanecastDrawing::TPanecastDrawing(TFormQIVPCMain& Form) : TComponent(&Form), Form(Form)
{
    // DrawingOf finds the component by this name, so the two must agree.
    SetName(u"PanecastDrawing");
    // The order matters: the menus are filled with the actions, and the buttons are given the
    // menus and the clear action.
    BuildActions();
    BuildMenus();
    BuildControls();
    FResumeWindow = AllocateHWnd([this](TMessage& Message) {
        // A message whose resume was called off in the meantime finds ResumePending false and does
        // nothing.
        if (Message.Msg != ResumeMessage || !ResumePending) {
            return;
        }
        ResumePending = false;
        // The parameter Form hides the member of that name in the constructor, hence the explicit
        // this.
        Call(MainWindowHooks().ResumeCapture, this->Form);
    });
}

TPanecastDrawing::~TPanecastDrawing()
{
    if (FResumeWindow != nullptr) {
        // The window's handler holds a pointer to this component, so the window must not outlive
        // it. Destroying it also drops a resume message that is still waiting.
        DeallocateHWnd(FResumeWindow);
    }
}

void TPanecastDrawing::QueueResume()
{
    // The flag is what counts, the message just brings the handler round. Posting lets the current
    // event return first and leaves CpumDrawingPopup a chance to call the resume off.
    ResumePending = true;
    PostMessageW(FResumeWindow, ResumeMessage, 0, 0);
}

void TPanecastDrawing::DestroySurface()
{
    // "Stop Drawing" and the tools of the surface's own menu close it from inside its events, so
    // the window is hidden now and freed once they have returned.
    FSurface->Hide();
    // FSurface is empty from here on, so StartDrawing can make a new surface while the old form
    // still waits to be freed. Callers test FSurface first, as an empty one would be dereferenced
    // here.
    FSurface.release()->Release();
}

std::array<TPanecastDrawing::TToolButton, 5> TPanecastDrawing::ToolButtons() const
{
    // The one place that ties a button to its tool and action. It is built anew from the members
    // at each call, so it is of use once BuildControls has made the buttons.
    return {{{CbtnDrawEllipse, dtEllipse, CactDrawingToolEllipse},
             {CbtnDrawFrame, dtRectangle, CactDrawingToolFrame},
             {CbtnDrawLine, dtLine, CactDrawingToolLine},
             {CbtnDrawArrow, dtArrow, CactDrawingToolArrow},
             {CbtnDrawPen, dtPencil, CactDrawingToolPen}}};
}

void TPanecastDrawing::BuildActions()
{
    CaclDrawing = Make<TActionList>(this, u"CaclDrawing");
    const auto action = [this](const UnicodeString& name, const UnicodeString& caption,
                               TNotifyEvent execute) {
        auto* a = new TAction(this);
        a->SetName(name);
        a->SetCaption(GetTranslatedText(Form.CsiLang, name + u".Caption", caption));
        a->SetActionList(CaclDrawing);
        a->OnExecute = std::move(execute);
        return a;
    };
    CactDrawingStop =
        action(u"CactDrawingStop", u"Stop Drawing", [this](TObject*) { ReleaseToolButtons(Form); });
    CactDrawingStop->SetEnabled(false);
    CactDrawingClear = action(u"CactDrawingClear", u"Clear", [this](TObject*) {
        if (FSurface) {
            FSurface->Clear();
        }
    });
    CactDrawingClear->SetEnabled(false);
    // The tool actions press or raise their button and run its click, so that the menus and the
    // buttons behave alike.
    const auto tool = [this, &action](const char16_t* name, const char16_t* caption,
                                      TspSkinSpeedButton* TPanecastDrawing::*button) {
        return action(name, caption, [this, button](TObject*) {
            TspSkinSpeedButton* b = this->*button;
            b->SetDown(!b->Down());
            DrawToolButtonClick(Form, b);
        });
    };
    CactDrawingToolEllipse = tool(u"CactDrawingToolEllipse", u"Ellipse", &TPanecastDrawing::CbtnDrawEllipse);
    CactDrawingToolFrame = tool(u"CactDrawingToolFrame", u"Rectangle", &TPanecastDrawing::CbtnDrawFrame);
    CactDrawingToolLine = tool(u"CactDrawingToolLine", u"Line", &TPanecastDrawing::CbtnDrawLine);
    CactDrawingToolArrow = tool(u"CactDrawingToolArrow", u"Arrow", &TPanecastDrawing::CbtnDrawArrow);
    CactDrawingToolPen = tool(u"CactDrawingToolPen", u"Pencil", &TPanecastDrawing::CbtnDrawPen);
    for (int n = 1; n <= 8; ++n) {
        TAction* a = action(u"CactDrawingWidth" + IntToStr(n), n == 1 ? u"1 pixel" : IntToStr(n) + u" pixels",
                            [this, n](TObject*) { DrawingWidthAction(Form, n); });
        // Group 1 holds the widths and group 2 the colours, so checking one width clears the other
        // widths and leaves the colours alone.
        a->SetAutoCheck(true);
        a->SetGroupIndex(1);
        CactDrawingWidth[static_cast<size_t>(n - 1)] = a;
    }
    for (size_t i = 0; i < DrawingNamedColors.size(); ++i) {
        const TDrawingNamedColor& named = DrawingNamedColors[i];
        TAction* a = action(UnicodeString(u"CactDrawingColor") + named.Name, named.Caption,
                            [this, value = named.Value](TObject*) { DrawingColorAction(Form, value); });
        a->SetAutoCheck(true);
        a->SetGroupIndex(2);
        CactDrawingColor[i] = a;
    }
}

namespace {

// A menu item bound to the action, made by owner.
TMenuItem* AddActionItem(TComponent* owner, TMenuItem* parent, TAction* action, bool radio)
{
    auto* i = new TMenuItem(owner);
    i->SetAction(action);
    i->SetRadioItem(radio);
    parent->Add(i);
    return i;
}

} // namespace

void TPanecastDrawing::BuildMenus()
{
    CpumDrawWidth = Make<TspSkinPopupMenu>(this, u"CpumDrawWidth");
    CpumDrawWidth->SetSkinData(GlobalSkin());
    for (TAction* a : CactDrawingWidth) {
        AddActionItem(this, CpumDrawWidth->Items(), a, true);
    }

    CpumDrawing = Make<TspSkinPopupMenu>(this, u"CpumDrawing");
    CpumDrawing->SetSkinData(GlobalSkin());
    FillDrawingMenu(CpumDrawing->Items(), true);
    CpumDrawing->OnPopup = [this](TObject*) { CpumDrawingPopup(Form); };
    CpumDrawing->OnClose = [this](TObject*) { CpumDrawingClose(Form); };

    CpumDrawColors = Make<TspSkinImagesMenu>(this, u"CpumDrawColors");
    CpumDrawColors->SetSkinData(GlobalSkin());
    CpumDrawColors->SetImages(Form.CimlDrawColors);
    CpumDrawColors->SetColumnsCount(PresetColumns);
    for (int i = 0; i < static_cast<int>(DrawingPresetColors.size()); ++i) {
        // Item i shows picture i, so ItemIndex can be passed to DrawingPresetClick as an index
        // into DrawingPresetColors.
        CpumDrawColors->Add(i);
    }
    CpumDrawColors->OnItemClick = [this](TObject*) { DrawingPresetClick(Form, CpumDrawColors->ItemIndex()); };
    CpumDrawColors->OnMenuClose = [this](TObject*) { CbtnDrawColorPresets->SetDown(false); };

    CdlgColor = Make<TColorDialog>(this, u"CdlgColor");
    // Under the colour button, kept on the desktop.
    CdlgColor->OnPlace = [this](const TRect& Bounds) {
        return ColorDialogPlace(Bounds, ScreenRectOf(CbtnDrawColorDialog), Screen->DesktopRect());
    };
}

void TPanecastDrawing::BuildControls()
{
    TspSkinPanel* panel = Form.CpnlDraw;
    const auto text = [this](const UnicodeString& id, const UnicodeString& english) {
        return GetTranslatedText(Form.CsiLang, id, english);
    };
    const auto tool = [&](const char16_t* name, int slot, const char16_t* hint, int glyphOf) {
        // Buttons of 30 pixels every 32: slot 3 starts at 6 + 3 * 32 = 102.
        TspSkinSpeedButton* b = Make<TspSkinSpeedButton>(this, panel, name, 6 + slot * 32, 2, 30, 30)
                                    .Hint(text(UnicodeString(name) + u".Hint", hint));
        b->SetGroupIndex(ToolGroup);
        // Lets a click on the pressed tool raise it, which is how a button ends the drawing.
        b->SetAllowAllUp(true);
        // Stays disabled until EnableDrawingTools turns the tools on for a take.
        b->SetEnabled(false);
        b->SetShowHint(true);
        b->SetGlyph(ToolGlyph(glyphOf).get());
        b->OnClick = [this, b](TObject*) { DrawToolButtonClick(Form, b); };
        return b;
    };
    CbtnDrawEllipse = tool(u"CbtnDrawEllipse", 0, u"Ellipse", dtEllipse);
    CbtnDrawFrame = tool(u"CbtnDrawFrame", 1, u"Rectangle", dtRectangle);
    CbtnDrawLine = tool(u"CbtnDrawLine", 2, u"Line", dtLine);
    CbtnDrawArrow = tool(u"CbtnDrawArrow", 3, u"Arrow", dtArrow);
    CbtnDrawPen = tool(u"CbtnDrawPen", 4, u"Pencil", dtPencil);

    CbtnDrawClear = Make<TspSkinSpeedButton>(this, panel, u"CbtnDrawClear", 6 + 5 * 32 + 8, 2, 30, 30);
    CbtnDrawClear->SetAction(CactDrawingClear);
    // Linking the action brings its caption along, so the caption is emptied afterwards and the
    // picture stands alone.
    CbtnDrawClear->SetCaption(UnicodeString());
    CbtnDrawClear->SetGlyph(ToolGlyph(dtNone).get());
    CbtnDrawClear->SetEnabled(false);

    CbtnDrawWidth = Make<TspSkinMenuSpeedButton>(this, panel, u"CbtnDrawWidth", 220, 2, 120, 30)
                        .Caption(text(u"CbtnDrawWidth.Caption", u"Line Width"))
                        .Hint(text(u"CbtnDrawWidth.Hint", u"Select line width"));
    CbtnDrawWidth->SetSkinPopupMenu(CpumDrawWidth);

    CbtnDrawColorDialog = Make<TspSkinMenuSpeedButton>(this, panel, u"CbtnDrawColorDialog", 346, 2, 100, 30)
                              .Caption(text(u"CbtnDrawColorDialog.Caption", u"Color"))
                              .Hint(text(u"CbtnDrawColorDialog.Hint", u"Select line color"));
    CbtnDrawColorDialog->OnClick = [this](TObject*) {
        // Starts the dialog from the stored colour; a cancelled dialog changes nothing.
        CdlgColor->SetColor(StoredColor());
        if (CdlgColor->Execute()) {
            DrawingDialogColor(Form, CdlgColor->Color());
        }
    };
    CbtnDrawColorPresets = Make<TspSkinMenuSpeedButton>(this, panel, u"CbtnDrawColorPresets", 446, 2, 16, 30)
                               .Hint(text(u"CbtnDrawColorPresets.Hint", u"Select line color"));
    CbtnDrawColorPresets->OnClick = [this](TObject*) {
        // The colour of the pen shows selected, else none.
        const auto preset = std::find(DrawingPresetColors.begin(), DrawingPresetColors.end(), StoredColor());
        CpumDrawColors->SetItemIndex(preset == DrawingPresetColors.end()
                                         ? -1
                                         : static_cast<int>(preset - DrawingPresetColors.begin()));
        // The menu opens under the wider colour button to the left, not under the narrow button
        // that was clicked.
        const TRect button = ScreenRectOf(CbtnDrawColorDialog);
        const int height = PresetMenuHeight(CpumDrawColors->Count(), CpumDrawColors->ColumnsCount(),
                                            Form.CimlDrawColors->Height());
        const TRect desktop = Screen->DesktopRect();
        // -1 tells PresetMenuPlace that there is no taskbar to avoid.
        const int taskbarTop = Form.FTaskbarRect.IsEmpty() ? -1 : Form.FTaskbarRect.top;
        const TPoint at = PresetMenuPlace(button, height, desktop.bottom, taskbarTop);
        CpumDrawColors->Popup(at.x, at.y);
    };
    for (TControl* c : std::initializer_list<TControl*>{CbtnDrawWidth, CbtnDrawColorDialog,
                                                        CbtnDrawColorPresets, CbtnDrawClear}) {
        c->SetShowHint(true);
    }
}

TPanecastDrawing* DrawingOf(TFormQIVPCMain& Form)
{
    // Null until the ShowDrawingPen hook has made the component, which is why the callers test the
    // result.
    return dynamic_cast<TPanecastDrawing*>(Form.FindComponent(u"PanecastDrawing"));
}

// ---- Tools ---------------------------------------------------------------------------------------

void DrawToolButtonClick(TFormQIVPCMain& Form, TspSkinSpeedButton* Button)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    for (const auto& t : d->ToolButtons()) {
        if (t.Button != Button) {
            continue;
        }
        // The button's state has already changed when this runs, so it tells what is wanted. The
        // other tools are raised without running their clicks; their clicks would close the
        // surface that StartDrawing is about to switch to the new tool.
        if (Button->Down()) {
            ReleaseOtherToolButtons(Form, Button);
            t.Action->SetChecked(true);
            StartDrawing(Form, t.Tool, StoredWidth(), StoredColor());
        } else {
            t.Action->SetChecked(false);
            CloseDrawingSurface(Form);
        }
        return;
    }
}

void StartDrawing(TFormQIVPCMain& Form, int Tool, int Width, TColor Color)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    // Changing tools during drawing keeps the surface and what is drawn on it.
    if (d->FSurface) {
        d->FSurface->SetTool(Tool);
        d->FSurface->PenWidth = Width;
        d->FSurface->PenColor = Color;
        return;
    }
    // The press's own painting first, then the window out of the picture.
    Sleep(100);
    Application->ProcessMessages();
    // The messages may have made a surface, ended the take or raised the tool's button: a surface
    // made then would stay on top with nothing to close it.
    const auto buttons = d->ToolButtons();
    const bool toolDown =
        std::any_of(buttons.begin(), buttons.end(), [](const auto& t) { return t.Button->Down(); });
    if (d->FSurface || !Form.Recording() || !toolDown) {
        return;
    }
    // The rectangle of the running take comes first; the selection stands in while that is empty.
    const TRect area = Form.FCaptureRect.IsEmpty() ? Form.SelectionRect() : Form.FCaptureRect;
    RECT common{};
    const TRect window = Form.BoundsRect();
    // The main window is moved only when it overlaps the area, since it would otherwise cover part
    // of the drawing.
    if (Form.Visible() && IntersectRect(&common, &window, &area)) {
        PlaceBesideSelection(Form);
    }
    d->FSurface = std::make_unique<TFormQIVPCPaint>(Application, area, Tool, Width, Color);
    d->FSurface->CimgSurface->SetPopupMenu(d->CpumDrawing);
    d->FSurface->Show();
    d->CactDrawingStop->SetEnabled(true);
    d->CactDrawingClear->SetEnabled(true);
}

void CloseDrawingSurface(TFormQIVPCMain& Form)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    // Raising a pressed button runs its click, which calls this function again. That inner call
    // destroys the surface, so FSurface has to be tested after this line and not before. The
    // nesting ends because the button is already up by then.
    ReleaseToolButtons(Form);
    if (d->FSurface) {
        d->DestroySurface();
        d->CactDrawingStop->SetEnabled(false);
        d->CactDrawingClear->SetEnabled(false);
    }
}

void ReleaseToolButtons(TFormQIVPCMain& Form)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    for (const auto& t : d->ToolButtons()) {
        if (t.Button->Down()) {
            // Must come before the click, which would start the tool again if it still found the
            // button down.
            t.Button->SetDown(false);
            DrawToolButtonClick(Form, t.Button);
        }
    }
}

void ReleaseOtherToolButtons(TFormQIVPCMain& Form, TspSkinSpeedButton* Button)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    // A button pressed in the group has raised the others already; their actions follow.
    for (const auto& t : d->ToolButtons()) {
        // With nullptr no button matches, so every tool is raised and unchecked.
        // EnableDrawingTools uses this to reset them at the end of a take.
        if (t.Button == Button) {
            continue;
        }
        if (t.Button->Down()) {
            t.Button->SetDown(false);
        }
        t.Action->SetChecked(false);
    }
}

void TPanecastDrawing::FillDrawingMenu(TMenuItem* root, bool named)
{
    const auto item = [this](TMenuItem* parent, TAction* action, bool radio) {
        return AddActionItem(this, parent, action, radio);
    };
    const auto sub = [this, named](TMenuItem* parent, const UnicodeString& name,
                                   const UnicodeString& caption) {
        auto* i = new TMenuItem(this);
        // Component names must be unique within one owner, and this component owns both the
        // surface's menu and the tray's sub-menu, so just one of them is given names. The
        // translations are looked up by name in both cases.
        if (named) {
            i->SetName(name);
        }
        i->SetCaption(GetTranslatedText(Form.CsiLang, name + u".Caption", caption));
        parent->Add(i);
        return i;
    };
    item(root, CactDrawingStop, false);
    TMenuItem* tools = sub(root, u"CmniDrawingTool", u"Tool");
    for (TAction* a : {CactDrawingToolEllipse, CactDrawingToolFrame, CactDrawingToolLine,
                       CactDrawingToolArrow, CactDrawingToolPen}) {
        item(tools, a, false);
    }
    TMenuItem* widths = sub(root, u"CmniDrawingWidth", u"Width");
    for (TAction* a : CactDrawingWidth) {
        item(widths, a, true);
    }
    TMenuItem* colours = sub(root, u"CmniDrawingColor", u"Color");
    for (TAction* a : CactDrawingColor) {
        item(colours, a, true);
    }
    item(root, CactDrawingClear, false);
}

void EnableDrawingTools(TFormQIVPCMain& Form, bool Enabled)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    for (const auto& t : d->ToolButtons()) {
        t.Button->SetEnabled(Enabled);
    }
    d->CbtnDrawClear->SetEnabled(Enabled);
    // The tray's "Drawing" sub-menu offers the same actions as the surface's menu.
    if (TMenuItem* tray = Form.CpmiTrayDrawing) {
        // Filled the first time through; later calls just enable or disable the sub-menu.
        if (tray->Count() == 0) {
            d->FillDrawingMenu(tray, false);
        }
        tray->SetEnabled(Enabled);
    }
    if (!Enabled) {
        // The take has ended: no button stays pressed and the surface goes with it.
        ReleaseOtherToolButtons(Form, nullptr);
        if (d->FSurface) {
            d->DestroySurface();
        }
        d->CactDrawingStop->SetEnabled(false);
        d->CactDrawingClear->SetEnabled(false);
    }
}

void SetDrawingTool(TFormQIVPCMain& Form, int Tool)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d != nullptr && d->FormQIVPCPaint() != nullptr) {
        d->FormQIVPCPaint()->SetTool(Tool);
    }
}

void SetDrawingWidth(TFormQIVPCMain& Form, int Width)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    // An open surface draws with the new width from now on; without one, StartDrawing passes the
    // stored width along later. Storing it is left to DrawingWidthAction.
    if (d->FormQIVPCPaint() != nullptr) {
        d->FormQIVPCPaint()->PenWidth = Width;
    }
    d->WidthImageIndex = Width;
    d->CbtnDrawWidth->SetGlyph(WidthGlyph(Width).get());
}

void SetDrawingColor(TFormQIVPCMain& Form, TColor Color)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    // As with the width, an open surface takes the colour at once, and storing it is up to the
    // caller.
    if (d->FormQIVPCPaint() != nullptr) {
        d->FormQIVPCPaint()->PenColor = Color;
    }
    d->CbtnDrawColorDialog->SetGlyph(ColorButtonGlyph(Color).get());
}

void UpdateWidthActions(TFormQIVPCMain& Form)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    for (int n = 1; n <= 8; ++n) {
        // A stored width of 5 checks the fifth action, at index 4. A width outside 1 to 8 leaves
        // them all unchecked.
        d->CactDrawingWidth[static_cast<size_t>(n - 1)]->SetChecked(n == StoredWidth());
    }
}

void UpdateColorActions(TFormQIVPCMain& Form)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    for (size_t i = 0; i < DrawingNamedColors.size(); ++i) {
        // A pen colour that is not among the named ones leaves every colour action unchecked.
        d->CactDrawingColor[i]->SetChecked(DrawingNamedColors[i].Value == StoredColor());
    }
}

// ---- Width and colour ----------------------------------------------------------------------------

void DrawingWidthAction(TFormQIVPCMain& Form, int Width)
{
    if (Settings != nullptr) {
        Settings->DrawLineWidth = Width;
    }
    SetDrawingWidth(Form, Width);
    // A width outside 1 to 8 still applies to the pen but has no action to check.
    if (TPanecastDrawing* d = DrawingOf(Form); d != nullptr && Width >= 1 && Width <= 8) {
        d->CactDrawingWidth[static_cast<size_t>(Width - 1)]->SetChecked(true);
    }
}

void DrawingColorAction(TFormQIVPCMain& Form, TColor Color)
{
    if (Settings != nullptr) {
        Settings->DrawLineColor = Color;
    }
    SetDrawingColor(Form, Color);
}

void DrawingDialogColor(TFormQIVPCMain& Form, TColor Color)
{
    // The corrected colour is the one stored, shown and compared with the named colours, so that
    // the three agree. UpdateColorActions reads it back from Settings and therefore comes last.
    const TColor stored = CorrectPenColor(Color);
    if (Settings != nullptr) {
        Settings->DrawLineColor = stored;
    }
    SetDrawingColor(Form, stored);
    UpdateColorActions(Form);
}

void DrawingPresetClick(TFormQIVPCMain& Form, int Index)
{
    // Turns away -1, the index that stands for no selected colour.
    if (Index < 0 || Index >= static_cast<int>(DrawingPresetColors.size())) {
        return;
    }
    DrawingColorAction(Form, DrawingPresetColors[static_cast<size_t>(Index)]);
}

void CpumDrawingPopup(TFormQIVPCMain& Form)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr) {
        return;
    }
    const auto& hooks = MainWindowHooks();
    if (d->ResumePending) {
        // Opened again before the resume of its last closing ran: the take stays paused.
        d->ResumePending = false;
        // Makes this opening's close queue the resume again. The message already posted is ignored
        // unless the flag is set once more before it arrives; then the first message resumes and
        // clears the flag, and the second does nothing.
        d->MenuPaused = true;
        return;
    }
    d->MenuPaused = false;
    // A take the user had paused leaves MenuPaused false, so closing the menu does not set it
    // going again. Without a CapturePaused hook the take counts as running.
    if (Form.Recording() && !(hooks.CapturePaused && hooks.CapturePaused(Form))) {
        Call(hooks.PauseCapture, Form);
        d->MenuPaused = true;
    }
}

void CpumDrawingClose(TFormQIVPCMain& Form)
{
    TPanecastDrawing* d = DrawingOf(Form);
    if (d == nullptr || !d->MenuPaused) {
        return;
    }
    // Cleared before the resume is queued, so a second close event cannot queue another one.
    d->MenuPaused = false;
    d->QueueResume();
}

// ---- Geometry ------------------------------------------------------------------------------------

std::unique_ptr<TBitmap> ColorButtonGlyph(TColor Color)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(GlyphSize, GlyphSize);
    TCanvas* c = glyph->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, GlyphSize, GlyphSize));
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(Color);
    c->Rectangle(1, 1, 19, 19);
    return glyph;
}

int PresetMenuHeight(int Items, int Columns, int ImageHeight)
{
    if (Columns <= 0) {
        return 3;
    }
    const int rows = Items / Columns;
    const bool partial = Items % Columns != 0;
    // Each row takes the picture's height plus 10, with one pixel more per row and 3 for the
    // whole. The 40 colours in 8 columns at a height of 12 give 5 + 5 * 22 + 3 = 118; with 42
    // items the started sixth row makes it 5 + 6 * 22 + 1 + 3 = 141.
    return rows + (partial ? rows + 1 : rows) * (ImageHeight + 10) + (partial ? 1 : 0) + 3;
}

TPoint PresetMenuPlace(const TRect& Button, int MenuHeight, int DesktopBottom, int TaskbarTop)
{
    const int top = Button.bottom;
    const int bottom = top + MenuHeight;
    // A taskbar whose top is not below the button, such as one along the screen's upper edge, is
    // not in the way of a menu that opens downwards.
    const bool coversTaskbar = TaskbarTop >= 0 && TaskbarTop > top && TaskbarTop < bottom;
    if (bottom > DesktopBottom || coversTaskbar) {
        // Ends one pixel above the button. For a button from 700 to 730 and a height of 118, the
        // top is 730 - 118 - 30 - 1 = 581 and the bottom 699.
        return TPoint(Button.left, Button.bottom - MenuHeight - Button.Height() - 1);
    }
    return TPoint(Button.left, top);
}

TRect ColorDialogPlace(const TRect& Dialog, const TRect& Button, const TRect& Desktop)
{
    const int w = Dialog.Width();
    const int h = Dialog.Height();
    int left = Button.left;
    int top = Button.bottom;
    // Without room below, the dialog goes above the button with a gap of one pixel: a button top
    // of 700 and a height of 300 give 399.
    if (top + h > Desktop.bottom) {
        top = Button.top - 1 - h;
    }
    if (top < Desktop.top) {
        top = Desktop.top;
    }
    if (left + w > Desktop.right) {
        left = Desktop.right - w;
    }
    // The left edge is tested after the right one, and the top after the bottom, so a dialog
    // larger than the desktop keeps its upper left corner in view.
    if (left < Desktop.left) {
        left = Desktop.left;
    }
    return TRect(left, top, left + w, top + h);
}

// ---- Hooks ---------------------------------------------------------------------------------------

void InstallDrawingHooks(PanecastMainHooks& Hooks)
{
    Hooks.ShowDrawingPen = [](TFormQIVPCMain& Form, int Width, TColor Color) {
        // The window calls this hook whenever it shows the pen, so the component is made at the
        // first call and found by name later. The form owns it and frees it.
        if (DrawingOf(Form) == nullptr) {
            new TPanecastDrawing(Form);
        }
        // The buttons take the width and colour passed in, while the check marks are set from the
        // stored settings.
        SetDrawingWidth(Form, Width);
        SetDrawingColor(Form, Color);
        UpdateWidthActions(Form);
        UpdateColorActions(Form);
    };
    Hooks.ReleaseDrawingTools = ReleaseToolButtons;
    Hooks.EnableDrawingTools = EnableDrawingTools;
}
