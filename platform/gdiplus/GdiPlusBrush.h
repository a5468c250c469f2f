#pragma once

// GDI+ brushes: solid, hatched and linear gradients.

#include "platform/gdiplus/GdiPlusMatrix.h"
#include "platform/gdiplus/GdiPlusTypes.h"

#include <memory>

namespace Gdiplus {

struct BrushData;

class PLATFORM_API Brush
{
public:
    virtual ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    virtual Brush* Clone() const = 0;
    BrushType GetType() const { return type_; }
    Status GetLastStatus() const { return Ok; }
    const BrushData* Data() const { return data_.get(); }

protected:
    explicit Brush(BrushType type);
    std::unique_ptr<BrushData> data_;

private:
    BrushType type_;
};

class PLATFORM_API SolidBrush : public Brush
{
public:
    explicit SolidBrush(const Color& color);
    Brush* Clone() const override { return new SolidBrush(color_); }
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);

private:
    Color color_;
};

class PLATFORM_API HatchBrush : public Brush
{
public:
    HatchBrush(HatchStyle hatchStyle, const Color& foreColor, const Color& backColor = Color());
    Brush* Clone() const override { return new HatchBrush(style_, fore_, back_); }
    HatchStyle GetHatchStyle() const { return style_; }
    Status GetForegroundColor(Color* color) const;
    Status GetBackgroundColor(Color* color) const;

private:
    HatchStyle style_;
    Color fore_, back_;
};

// Colours run from the first point (or the rectangle's start edge) to the second and repeat
// beyond them as the wrap mode says (tiling by default).
class PLATFORM_API LinearGradientBrush : public Brush
{
public:
    LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    // Angle in degrees, clockwise from the x axis.
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, REAL angle,
                        BOOL isAngleScalable = FALSE);
    Brush* Clone() const override;

    Status GetLinearColors(Color* colors) const;
    Status SetLinearColors(const Color& color1, const Color& color2);
    Status GetRectangle(RectF* rect) const;
    // Colours at positions 0..1 along the gradient; replaces the two colours.
    Status SetInterpolationColors(const Color* presetColors, const REAL* blendPositions, INT count);
    // Factors (0..1 of the second colour) at positions along the gradient.
    Status SetBlend(const REAL* blendFactors, const REAL* blendPositions, INT count);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode() const { return wrap_; }
    Status SetGammaCorrection(BOOL useGammaCorrection)
    {
        gamma_ = useGammaCorrection;
        return Ok;
    }
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();

private:
    LinearGradientBrush();
    void Update();

    PointF p1_, p2_;
    RectF rect_;
    Color c1_, c2_;
    WrapMode wrap_ = WrapModeTile;
    BOOL gamma_ = FALSE;
};

} // namespace Gdiplus
