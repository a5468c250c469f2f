#pragma once

// The drawing surface of a running recording: a borderless window that stays on top and covers
// exactly the capture area, showing the picture of that area taken when it was made. The user
// draws on that frozen picture with the pencil, lines, rectangles, ellipses and arrows in the pen's
// width and colour, anti-aliased; the screen grabber records the window like any other. A shape
// follows the mouse while its button is held: every move puts back the part of the picture the
// shape covered at the stroke's start and draws the shape anew. User-interface thread only.

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

#include <memory>

class TPopupMenu;

// The drawing tools, as the surface and the main window number them.
enum TPanecastDrawTool : int
{
    dtNone = 0,
    dtPencil = 1,
    dtLine = 2,
    dtRectangle = 3,
    dtEllipse = 4,
    dtArrow = 5,
};

// The head and shaft of an arrow from its tail (the stroke's start) to its tip (the mouse): the
// angle of the line from the tip to the tail, the side the head opens to, the two barbs, the notch
// between them and the end of the shaft inside the head.
struct TArrowShape
{
    double Angle = 0;
    int Sign = 1;
    double Barb1X = 0, Barb1Y = 0;
    double Barb2X = 0, Barb2Y = 0;
    double NotchX = 0, NotchY = 0;
    double ShaftEndX = 0, ShaftEndY = 0;
};
TArrowShape ArrowShape(const TPoint& Tail, const TPoint& Tip);

// The cursor the surface shows for a tool (the default cursor for none).
TCursor DrawToolCursor(int Tool);

class TFormQIVPCPaint : public TForm
{
public:
    // Placed at the capture rectangle, which it pictures at once; the tool, pen width and colour
    // (0x00BBGGRR) to draw with.
    TFormQIVPCPaint(TComponent* AOwner, const TRect& CaptureRect, int Tool, int PenWidth, TColor PenColor);
    ~TFormQIVPCPaint() override;

    // Stores a changed tool and shows its cursor; a value outside 0 to 5 keeps the cursor.
    void SetTool(int Tool);
    int Tool() const { return FTool; }
    // Puts the picture taken at the start back over the whole surface, erasing every stroke.
    void Clear();

    // The pen, set directly by the main window.
    int PenWidth = 5;
    TColor PenColor = 0x000000FF;

    TImage* CimgSurface = nullptr;

    // The picture of the capture area taken at creation, and the copy of the picture taken when
    // the stroke in progress began (null between strokes).
    TBitmap* Screenshot() const { return FScreenshot.get(); }
    TBitmap* BeforeStroke() const { return FBeforeStroke.get(); }
    // The surface's picture, strokes included.
    TBitmap* Picture() const;
    bool Drawing() const { return FDrawing; }
    const TPoint& StartPoint() const { return FStartPoint; }
    const TPoint& CurrentPoint() const { return FCurrentPoint; }

    void CimgSurfaceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CimgSurfaceMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void CimgSurfaceMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Alt+F4 closes the program's main window.
    void FormShortCut(TWMKey& Msg, bool& Handled);

private:
    void DrawStroke(int X, int Y);

    std::unique_ptr<TBitmap> FScreenshot;
    int FTool = dtNone;
    TPoint FStartPoint;
    TPoint FCurrentPoint;
    bool FDrawing = false;
    std::unique_ptr<TBitmap> FBeforeStroke;
};
