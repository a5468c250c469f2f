#pragma once

// The main window's drawing tools: the five tool buttons and the clear button on the drawing
// panel, the pen width and colour choosers with their menus and the colour dialog, the actions
// that the buttons and the menus share, and the drawing surface they drive. The tools work only
// while a recording runs; the first tool chosen pictures the capture area and lays the surface
// over it, the last tool released takes it away. Width and colour changes go to the settings at
// once. The controls are made on the main window at its construction (InstallDrawingHooks hooks
// them in) and belong to it.

#include "panecast/Formqivpcpaint.h"
#include "panecast/PanecastMainHooks.h"

#include "platform/skin/TspSkinImagesMenu.h"
#include "platform/skin/TspSkinMenuSpeedButton.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

#include <array>
#include <cstdint>
#include <memory>

class TFormQIVPCMain;

// The 16 named pen colours of the colour actions (0x00BBGGRR), in the actions' order, and the 40
// preset colours of the preset menu, row by row of its 8 columns.
struct TDrawingNamedColor
{
    const char16_t* Name;
    const char16_t* Caption;
    TColor Value;
};
extern const std::array<TDrawingNamedColor, 16> DrawingNamedColors;
extern const std::array<TColor, 40> DrawingPresetColors;

// The drawing side of one main window, a component of it named "PanecastDrawing".
class TPanecastDrawing : public TComponent
{
public:
    explicit TPanecastDrawing(TFormQIVPCMain& Form);
    ~TPanecastDrawing() override;

    TFormQIVPCMain& Form;

    TspSkinSpeedButton* CbtnDrawEllipse = nullptr;
    TspSkinSpeedButton* CbtnDrawFrame = nullptr;
    TspSkinSpeedButton* CbtnDrawLine = nullptr;
    TspSkinSpeedButton* CbtnDrawArrow = nullptr;
    TspSkinSpeedButton* CbtnDrawPen = nullptr;
    TspSkinSpeedButton* CbtnDrawClear = nullptr;
    TspSkinMenuSpeedButton* CbtnDrawWidth = nullptr;
    TspSkinMenuSpeedButton* CbtnDrawColorDialog = nullptr;
    TspSkinMenuSpeedButton* CbtnDrawColorPresets = nullptr;
    TspSkinImagesMenu* CpumDrawColors = nullptr;
    TspSkinPopupMenu* CpumDrawWidth = nullptr;
    TspSkinPopupMenu* CpumDrawing = nullptr;
    TColorDialog* CdlgColor = nullptr;

    TActionList* CaclDrawing = nullptr;
    TAction* CactDrawingStop = nullptr;
    TAction* CactDrawingClear = nullptr;
    TAction* CactDrawingToolEllipse = nullptr;
    TAction* CactDrawingToolFrame = nullptr;
    TAction* CactDrawingToolLine = nullptr;
    TAction* CactDrawingToolArrow = nullptr;
    TAction* CactDrawingToolPen = nullptr;
    // Width n is CactDrawingWidth[n - 1]; the colours in the order of DrawingNamedColors.
    std::array<TAction*, 8> CactDrawingWidth{};
    std::array<TAction*, 16> CactDrawingColor{};

    // The surface while a tool is chosen, else null.
    TFormQIVPCPaint* FormQIVPCPaint() const { return FSurface.get(); }
    // The width the width button shows (its image index).
    int WidthImageIndex = 0;
    // The drawing menu paused the recording when it opened.
    bool MenuPaused = false;
    // The take the drawing menu paused is resumed once the menu's events have returned: resuming
    // may show a message, whose loop would free the surface while its own handlers still run.
    void QueueResume();
    // A queued resume not yet run; the menu opened again takes it back.
    bool ResumePending = false;

    // The five tool buttons with their tools and actions, in the panel's order.
    struct TToolButton
    {
        TspSkinSpeedButton* Button;
        int Tool;
        TAction* Action;
    };
    std::array<TToolButton, 5> ToolButtons() const;
    // Adds the stop, tool, width, colour and clear items of the drawing actions under root: the
    // surface's menu (whose sub-menus carry their names) and the tray's "Drawing" sub-menu.
    void FillDrawingMenu(TMenuItem* root, bool named);

private:
    friend void StartDrawing(TFormQIVPCMain& Form, int Tool, int Width, TColor Color);
    friend void CloseDrawingSurface(TFormQIVPCMain& Form);
    friend void EnableDrawingTools(TFormQIVPCMain& Form, bool Enabled);

    void BuildControls();
    void DestroySurface();
    void BuildActions();
    void BuildMenus();

    std::unique_ptr<TFormQIVPCPaint> FSurface;
    // Receives the queued resume.
    HWND FResumeWindow = nullptr;
};

// The drawing side of the window; null before the drawing hooks made it.
TPanecastDrawing* DrawingOf(TFormQIVPCMain& Form);

// A tool button was pressed or raised (its Down tells which): a pressed one raises the others,
// checks its action and starts drawing with the stored pen; a raised one ends drawing.
void DrawToolButtonClick(TFormQIVPCMain& Form, TspSkinSpeedButton* Button);
// Makes the surface over the capture rectangle, or gives an existing one the tool and pen.
void StartDrawing(TFormQIVPCMain& Form, int Tool, int Width, TColor Color);
// Raises the tool buttons and takes the surface away.
void CloseDrawingSurface(TFormQIVPCMain& Form);
// Raises every pressed tool button and runs its click.
void ReleaseToolButtons(TFormQIVPCMain& Form);
// Raises every pressed tool button but Button (may be null) and unchecks its action.
void ReleaseOtherToolButtons(TFormQIVPCMain& Form, TspSkinSpeedButton* Button);
// The tools and the clear button on or off (with the recording); off also raises the tool buttons
// without their clicks and takes the surface away.
void EnableDrawingTools(TFormQIVPCMain& Form, bool Enabled);
void SetDrawingTool(TFormQIVPCMain& Form, int Tool);
// The pen width or colour for the surface, shown on its button.
void SetDrawingWidth(TFormQIVPCMain& Form, int Width);
void SetDrawingColor(TFormQIVPCMain& Form, TColor Color);
// Checks the width and colour actions of the stored pen (none when no action has its value).
void UpdateWidthActions(TFormQIVPCMain& Form);
void UpdateColorActions(TFormQIVPCMain& Form);

// A width or colour action, a colour of the colour dialog (OK) and an item of the preset menu:
// the value is stored in the settings and given to the surface and the buttons.
void DrawingWidthAction(TFormQIVPCMain& Form, int Width);
void DrawingColorAction(TFormQIVPCMain& Form, TColor Color);
void DrawingDialogColor(TFormQIVPCMain& Form, TColor Color);
void DrawingPresetClick(TFormQIVPCMain& Form, int Index);
// The drawing menu opens or closes: a running recording pauses while it is open.
void CpumDrawingPopup(TFormQIVPCMain& Form);
void CpumDrawingClose(TFormQIVPCMain& Form);

// The colour button's glyph: 20 x 20, white, with a black-outlined square from (1, 1) to
// (19, 19) filled with the colour.
std::unique_ptr<TBitmap> ColorButtonGlyph(TColor Color);
// The preset menu's height for items in columns of images imageHeight high.
int PresetMenuHeight(int Items, int Columns, int ImageHeight);
// Where the preset menu opens for the colour button (screen rectangle): below it, or above it when
// it would pass the desktop's bottom or cover the taskbar's top edge (taskbarTop; none: below 0).
TPoint PresetMenuPlace(const TRect& Button, int MenuHeight, int DesktopBottom, int TaskbarTop);
// The colour dialog's rectangle placed under the colour button and kept on the desktop.
TRect ColorDialogPlace(const TRect& Dialog, const TRect& Button, const TRect& Desktop);

// Makes the drawing tools on every main window (through ShowDrawingPen), folds them away with the
// drawing panel and turns them on and off with the recording.
void InstallDrawingHooks(PanecastMainHooks& Hooks);
