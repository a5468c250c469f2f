#pragma once

// The geometry of the drawing objects of a menu page: the rectangle node that places most of
// them, an accumulating bounding box, a scale-and-offset mapping, the frame a page is drawn into
// and the conversion between a drawing's units (its metric) and the frame's units.
//
// Metrics: 1 is percent of the frame's width (x) or height (y), 3 a fraction of it (0 ... 1
// spans the frame), any other value frame units unchanged. The frame's own transform applies
// after the unit conversion.

#include "discmenu/model/Node.h"

namespace DrawingBase {

class BoundRect
{
public:
    virtual ~BoundRect() = default;

    void AddPoint(double x, double y);
    // The other's corners, whether or not it is empty.
    void AddRect(const BoundRect& other);
    double GetWidth() const { return right - left; }
    double GetHeight() const { return bottom - top; }
    bool IsEmpty() const { return empty; }

    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    bool empty = true;
};

// Maps (x, y) to (dx + sx x, dy + sy y); no rotation or shear.
class Transform
{
public:
    virtual ~Transform() = default;

    void SetTranslation(double x, double y);
    void SetScale(double x, double y);
    // The inverse only when both scales are nonzero; otherwise the point stays.
    void MapPoint(double& x, double& y, bool inverse) const;
    // This transform first, then other.
    void Append(const Transform& other);
    void AppendTranslation(double x, double y);
    void AppendScale(double x, double y);

    double dx = 0;
    double dy = 0;
    double sx = 1;
    double sy = 1;
};

struct CoordinateFrame
{
    int width = 0;
    int height = 0;
    Transform frameTransform;
};

// In place; nothing without a frame. To object units only when the frame has a size.
void ConvertPoint(double& x, double& y, int metric, const CoordinateFrame* frame, bool toObjectUnits);
// One length along the width, without the frame transform.
void ConvertLength(double& value, int metric, const CoordinateFrame* frame, bool toObjectUnits);

// Two corners, not ordered, in the units of the drawing that owns the rectangle, and the mode by
// which content is fitted into it: -1 stretch, 0 shrink, 1 shrink to fit, 2 crop.
class Rect : public EditorBase::Node
{
public:
    static constexpr int kTypeId = 0x200;
    static constexpr int kStretch = -1;
    static constexpr int kShrink = 0;
    static constexpr int kShrinkToFit = 1;
    static constexpr int kCrop = 2;

    Rect();

    int GetTypeId() const override { return kTypeId; }
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    EditorBase::Node* Clone() const override;

    virtual double GetWidth() const;
    virtual double GetHeight() const;
    virtual double GetCenterX() const;
    virtual double GetCenterY() const;
    virtual double GetLeft() const;
    virtual double GetRight() const;
    virtual double GetTop() const;
    virtual double GetBottom() const;
    virtual double GetAspect() const;
    virtual void SetX1(double value);
    virtual void SetY1(double value);
    virtual void SetX2(double value);
    virtual void SetY2(double value);
    virtual void SetResizeMode(int mode);
    virtual void CopyCoords(const Rect* other);
    // The point in frame units lies in the rectangle, borders included.
    virtual bool Contains(double x, double y, int metric, const CoordinateFrame* frame) const;
    virtual void AddBounds(BoundRect* bounds, int metric, const CoordinateFrame* frame) const;
    // The transform is given in frame units.
    virtual void ApplyTransform(const Transform& transform, int metric, const CoordinateFrame* frame);
    virtual void SetCoords(double x1, double y1, double x2, double y2);
    // A "track" document: kind 0 "Rectangle", 1 "RectangleFixedAspect", 2 "RectangleFixedSize".
    virtual UnicodeString GetTrackXml(int kind, int metric, const CoordinateFrame* frame);
    virtual bool SetTrackXml(const UnicodeString& text, int metric, const CoordinateFrame* frame);
    // "Left", "Top", "Right", "Bottom" in frame units.
    virtual void WriteTrack(const XML::XMLNodeWrapper& element, int metric, const CoordinateFrame* frame);
    // All four required; false and nothing changed otherwise.
    virtual bool ReadTrack(const XML::XMLNodeWrapper& element, int metric, const CoordinateFrame* frame);

    double x1 = 0;
    double x2 = 0;
    double y1 = 0;
    double y2 = 0;
    int resizeMode = kStretch;

protected:
    Rect(const Rect& prototype);
    ~Rect() override = default;

private:
    void SetCoordinate(double& field, const char16_t* name, double value);
};

// The one table of names that the drawing classes and their image-paint commands share: node
// attributes (1-27), command names (28-47), command attributes (48-127), edit-track names
// (128-172). Index 0 is empty; the count is 172.
constexpr int kDrawingNameCount = 172;
const char16_t* DrawingName(int index);

} // namespace DrawingBase
