/*
 * Declares a drawing surface whose calls take pens, brushes, images and fonts from the sibling
 * headers and report through a returned Status. A caller builds it over an HDC or an Image, checks
 * GetLastStatus because a constructor cannot return a result, then sets modes, transform and clip
 * before drawing. Inline overloads taking a point or rectangle structure unpack it and forward to
 * the overload taking separate coordinates. A few inline members give fixed answers and touch no
 * state. The rest of the state sits behind one owned pointer to GraphicsData, beside the last
 * status.
 */
#pragma once

// The GDI+ drawing surface over a DC or an image. Coordinates follow GDI+: with the default pixel
// offset mode pixel centres lie on whole coordinates, so shapes at whole coordinates cover whole
// pixels without antialiasing and half ones at their edges with it.

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusFont.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/gdiplus/GdiPlusMatrix.h"
#include "platform/gdiplus/GdiPlusPath.h"
#include "platform/gdiplus/GdiPlusPen.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/win/gdi/WinGdi.h"

#include <memory>
#include <vector>

namespace Gdiplus {

// Declared but not defined here, so code including this header can hold and pass a pointer to it
// but cannot reach its members or delete it.
struct GraphicsData;

class PLATFORM_API Graphics
{
public:
    // Explicit, so a bare HDC or Image* passed where a const Graphics& is expected does not
    // quietly build a temporary surface.
    explicit Graphics(HDC hdc);
    // Images of an indexed format give a graphics whose status is OutOfMemory, as GDI+ does.
    explicit Graphics(Image* image);
    // Has to be defined where GraphicsData is complete, since unique_ptr deletes it there; an
    // inline default here would not compile for includers.
    ~Graphics();
    // Deleting the copy operations also leaves the class without move operations, so a Graphics is
    // passed by reference or pointer.
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // The caller owns the result and must delete it. Trouble with the surface shows in
    // GetLastStatus, not as a null pointer, and the same goes for FromImage.
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }

    // Does nothing and leaves the last status alone, so an earlier error can still be read
    // afterwards.
    Status Flush(int = 0) { return Ok; }
    // A DC of the surface; for an image, its pixels go back on ReleaseHDC.
    HDC GetHDC();
    // Pair it with each GetHDC and pass that same handle: for an image, what GDI drew on the DC is
    // not in the image before this call.
    void ReleaseHDC(HDC hdc);

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const;
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const;
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const;
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const;
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const;
    Status SetCompositingQuality(CompositingQuality quality);
    CompositingQuality GetCompositingQuality() const;
    // Accepts any value and discards it; there is no matching getter.
    Status SetTextContrast(UINT) { return Ok; }
    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const;
    Status SetPageScale(REAL scale);
    REAL GetPageScale() const;
    // Fixed, whatever resolution the DC or image has. At this value a 72-point length is 96 pixels
    // and a 12-point one is 16.
    REAL GetDpiX() const { return 96.0f; }
    REAL GetDpiY() const { return 96.0f; }

    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    // With the default prepend order the newest step acts on coordinates first. After
    // TranslateTransform(10, 0) and ScaleTransform(2, 2), point (1, 1) is scaled to (2, 2) and
    // then moved to (12, 2). With append for the scale it would be moved to (11, 1) and then
    // scaled to (22, 2).
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    // The angle is in degrees, and positive values turn clockwise on a surface whose y axis points
    // down.
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

    // The default mode throws away the current clip. To narrow it instead, pass
    // CombineModeIntersect or use IntersectClip.
    Status SetClip(const Graphics* g, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const Rect& rect, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const GraphicsPath* path, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const Region* region, CombineMode combineMode = CombineModeReplace);
    Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
    Status IntersectClip(const Rect& rect) { return SetClip(rect, CombineModeIntersect); }
    Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }
    Status ResetClip();
    Status GetClipBounds(RectF* rect) const;
    // Same answer as GetClipBounds, with no further step of its own.
    Status GetVisibleClipBounds(RectF* rect) const { return GetClipBounds(rect); }
    BOOL IsClipEmpty() const;
    BOOL IsVisible(REAL x, REAL y) const;

    // Keep the returned value: Restore needs it to know which state to bring back. A value from
    // BeginContainer goes to EndContainer instead.
    GraphicsState Save();
    Status Restore(GraphicsState state);
    GraphicsContainer BeginContainer();
    // Maps srcrect onto dstrect for what is drawn inside. With a source of (0, 0, 100, 100) and a
    // destination of (10, 10, 50, 50), point (100, 100) lands on (60, 60).
    GraphicsContainer BeginContainer(const RectF& dstrect, const RectF& srcrect, Unit unit);
    Status EndContainer(GraphicsContainer state);

    // Fills the whole surface (inside the clip) with the colour, alpha included.
    Status Clear(const Color& color);

    // This REAL and INT pairing recurs below. Arguments mixing int and float match neither
    // overload better, so the call is ambiguous and does not compile; cast them all to one type.
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, const PointF& pt1, const PointF& pt2)
    {
        return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
    }
    Status DrawLine(const Pen* pen, const Point& pt1, const Point& pt2)
    {
        return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
    }
    // Joins neighbouring points without closing the figure: three points give two segments.
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    // The outline is centred on the edges, so a pen one unit wide on (0, 0, 10, 10) touches pixels
    // 0 to 10, eleven across, without antialiasing.
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangle(const Pen* pen, const RectF& rect)
    {
        return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status DrawRectangle(const Pen* pen, const Rect& rect)
    {
        return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status DrawRectangles(const Pen* pen, const RectF* rects, INT count);
    // Covers one pixel less each way than the outline of the same rectangle: (0, 0, 10, 10) fills
    // pixels 0 to 9 without antialiasing.
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, const RectF& rect)
    {
        return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillRectangle(const Brush* brush, const Rect& rect)
    {
        return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillRectangles(const Brush* brush, const RectF* rects, INT count);
    // The rectangle is the bounding box, not a centre and radii: (10, 10, 20, 20) gives a circle
    // of radius 10 around (20, 20).
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawEllipse(const Pen* pen, const RectF& rect)
    {
        return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status DrawEllipse(const Pen* pen, const Rect& rect)
    {
        return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, const RectF& rect)
    {
        return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillEllipse(const Brush* brush, const Rect& rect)
    {
        return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    // Angles are in degrees, clockwise from the positive x axis. In the box (0, 0, 100, 100),
    // start 0 and sweep 90 run from (100, 50) to (50, 100).
    Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle)
    {
        return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
    }
    Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle);
    // Unlike DrawLines, joins the last point back to the first, so three points give three sides.
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    // The fill mode matters only where the outline crosses or overlaps itself: a five-pointed star
    // drawn in one stroke keeps an empty centre with the alternate default and is filled with the
    // winding mode.
    Status FillPolygon(const Brush* brush, const PointF* points, INT count,
                       FillMode fillMode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, INT count,
                       FillMode fillMode = FillModeAlternate);
    // The curve starts at the first point and ends at the fourth; the middle two pull it and are
    // generally not on it.
    Status DrawBezier(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4)
    {
        return DrawBezier(pen, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
    }
    // Each curve starts where the previous one ended, so count is one more than a multiple of
    // three: 4 points make one curve, 7 make two.
    Status DrawBeziers(const Pen* pen, const PointF* points, INT count);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    // Takes no fill mode, because the path carries its own.
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillRegion(const Brush* brush, const Region* region);

    // At the image's physical size (its resolution against 96 dots per inch), as GDI+ does.
    Status DrawImage(Image* image, REAL x, REAL y);
    // Sized by resolution, not by pixel count: an image 200 pixels wide at 192 dots per inch is
    // drawn 100 wide. Use an overload with a width and height to fix the size.
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, const PointF& point) { return DrawImage(image, point.X, point.Y); }
    Status DrawImage(Image* image, const Point& point) { return DrawImage(image, point.X, point.Y); }
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, const RectF& rect)
    {
        return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status DrawImage(Image* image, const Rect& rect)
    {
        return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
    }
    // Three points: the destination's upper left, upper right and lower left corners.
    Status DrawImage(Image* image, const PointF* destPoints, INT count);
    // The fourth corner follows from the other three, so the image can be sheared: (0, 0), (10, 0)
    // and (2, 5) put it at (12, 5).
    Status DrawImage(Image* image, const Point* destPoints, INT count);
    Status DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit srcUnit);
    Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                     Unit srcUnit);
    Status DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr, void* callback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr, void* callback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(Image* image, const RectF& destRect, const RectF& sourceRect, Unit srcUnit,
                     const ImageAttributes* imageAttributes = nullptr);

    // A length of -1 means the string is null-terminated.
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                      const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                      const StringFormat* stringFormat, const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                      const StringFormat* stringFormat, const Brush* brush);
    // The two counts are optional outputs, left null when the caller needs only the box.
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* stringFormat, RectF* boundingBox,
                         INT* codepointsFitted = nullptr, INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const SizeF& layoutRectSize,
                         const StringFormat* stringFormat, SizeF* size, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                         const StringFormat* stringFormat, RectF* boundingBox) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                         RectF* boundingBox) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                         RectF* boundingBox) const;
    // One region per measurable character range of the format: the boxes its characters take
    // when the text is drawn into layoutRect with the format (wrapped lines give a box per line);
    // a range outside the text gives an empty region. regionCount must equal the format's count
    // of ranges.
    Status MeasureCharacterRanges(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                                  const StringFormat* stringFormat, INT regionCount, Region* regions) const;

    // Reading does not reset the value, so a second read gives the same answer until another call
    // stores a new one.
    Status GetLastStatus() const { return lastStatus_; }
    // Lends the pointer without giving up ownership, so it must not be deleted or kept beyond this
    // object. The state it leads to can be changed even through a const Graphics.
    GraphicsData* Data() const { return data_.get(); }

private:
    std::unique_ptr<GraphicsData> data_;
    // Mutable so that const members can record a result too. It starts as Ok, so a constructor
    // that fails has to store its error here.
    mutable Status lastStatus_ = Ok;
};

} // namespace Gdiplus
