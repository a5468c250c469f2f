/*
 * Stores how an outline is stroked: setters return a Status, the inline getters hand back the
 * fields as they are, and drawing code reads the pattern, miter limit and dash cap through
 * accessors of its own. A pen starts solid, with flat caps and mitred joins, and takes its width
 * and its colour or brush from the constructor.
 */
#pragma once

// GDI+ pens: a colour or brush, a width in world units, dashes, caps and joins.

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusTypes.h"

#include <memory>
#include <vector>

namespace Gdiplus {

class PLATFORM_API Pen
{
public:
    Pen(const Color& color, REAL width = 1.0f);
    Pen(const Brush* brush, REAL width = 1.0f);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    Pen* Clone() const;
    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    Status SetBrush(const Brush* brush);
    // brush_ keeps ownership, so the pointer is good only until the pen is destroyed or its brush
    // replaced.
    const Brush* GetBrush() const { return brush_.get(); }
    Status SetWidth(REAL width);
    REAL GetWidth() const { return width_; }
    Status SetDashStyle(DashStyle dashStyle);
    DashStyle GetDashStyle() const { return dashStyle_; }
    // Dash and gap lengths in multiples of the pen width.
    Status SetDashPattern(const REAL* dashArray, INT count);
    Status SetDashOffset(REAL dashOffset);
    REAL GetDashOffset() const { return dashOffset_; }
    Status SetDashCap(DashCap dashCap);
    Status SetStartCap(LineCap startCap);
    Status SetEndCap(LineCap endCap);
    Status SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap);
    LineCap GetStartCap() const { return startCap_; }
    LineCap GetEndCap() const { return endCap_; }
    Status SetLineJoin(LineJoin lineJoin);
    LineJoin GetLineJoin() const { return lineJoin_; }
    Status SetMiterLimit(REAL miterLimit);
    Status SetAlignment(PenAlignment penAlignment);
    PenAlignment GetAlignment() const { return alignment_; }
    Status GetLastStatus() const { return Ok; }

    // For the drawing code.
    const std::vector<REAL>& DashPattern() const { return dashPattern_; }
    REAL MiterLimit() const { return miterLimit_; }
    DashCap GetDashCap() const { return dashCap_; }

private:
    Color color_;
    std::unique_ptr<Brush> brush_;
    // Has no initialiser, so each constructor has to set it.
    REAL width_;
    DashStyle dashStyle_ = DashStyleSolid;
    // A pattern of 3, 1 on a pen of width 2 means dashes of 6 and gaps of 2; widening the pen
    // stretches both.
    std::vector<REAL> dashPattern_;
    REAL dashOffset_ = 0;
    DashCap dashCap_ = DashCapFlat;
    LineCap startCap_ = LineCapFlat;
    LineCap endCap_ = LineCapFlat;
    LineJoin lineJoin_ = LineJoinMiter;
    REAL miterLimit_ = 10;
    PenAlignment alignment_ = PenAlignmentCenter;
};

} // namespace Gdiplus
