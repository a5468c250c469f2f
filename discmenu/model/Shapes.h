#pragma once

// The vector drawings of a menu page: rectangles, lines, ellipses (circles too), sectors and
// pies, and the point-list drawings polyline and polygon. Each writes its node XML, image-paint
// commands (a fill command with the brush and an outline command with the pen, or one pen
// command for lines), its edit track for the image view control, a hit test and bounds.

#include "discmenu/model/DrawingBase.h"

#include "timeline/model/Structures.h"

#include <vector>

namespace Drawings {

using DrawingBase::BoundRect;
using DrawingBase::CoordinateFrame;
using DrawingBase::SerializeInfo;
using DrawingBase::Transform;

class Rect : public DrawingBase::RectObject
{
public:
    static constexpr int kTypeId = 0x400;

    Rect() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void Initialize() override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 2; }
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

protected:
    Rect(const Rect& prototype) = default;
    ~Rect() override = default;
};

class Line : public DrawingBase::RectObject
{
public:
    static constexpr int kTypeId = 0x404;

    Line() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void Initialize() override;
    // Within 2 pixels of the segment.
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 1; }
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

protected:
    Line(const Line& prototype) = default;
    ~Line() override = default;
};

class Ellipse : public DrawingBase::RectObject
{
public:
    static constexpr int kTypeId = 0x408;

    Ellipse() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // Inside the ellipse of the box grown by 2 pixels.
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 2; }
    // "Circle" (centre and radius) or "EllipseInRectangle".
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

    bool isCircle = false;

protected:
    Ellipse(const Ellipse& prototype);
    ~Ellipse() override = default;
};

class Sector : public DrawingBase::RectObject
{
public:
    static constexpr int kTypeId = 0x40A;

    Sector() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    // "ImagePaint-DrawPie" for a pie, "ImagePaint-DrawSector" otherwise.
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 2; }
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

    // Recorded changes (merge mode 1), nothing when the value is the current one.
    virtual void SetStartAngle(double value);
    virtual void SetSweepAngle(double value);
    virtual void SetRadiusRatio(double value);

    double startAngle = 270.0;
    double sweepAngle = 270.0;
    double radiusRatio = 0.5;
    bool isPie = false;

protected:
    Sector(const Sector& prototype);
    ~Sector() override = default;
};

// Drawings whose geometry is a list of points in the drawing's metric.
class PointSet : public DrawingBase::VectorObject
{
public:
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    void AddBounds(BoundRect* bounds, const CoordinateFrame* frame) override;
    void ApplyTransform(const Transform& transform, const CoordinateFrame* frame) override;

    // "points" with the command transform.
    virtual void WritePoints(SerializeInfo* info);
    // Pairs of "%lf" numbers separated by single spaces; mapped by the inverse transform when
    // one is given, else converted from frame units when a frame is given. One recorded change.
    virtual void SetPointsText(const UnicodeString& text, const CoordinateFrame* frame,
                               const Transform* transform);
    virtual UnicodeString GetPointsText(const CoordinateFrame* frame, const Transform* transform) const;
    virtual void AddPoint(double x, double y);
    virtual void AddPointD(const Structures::POINTD& point);
    virtual void ClearPoints();
    virtual int GetPointCount() const;
    // Null for an empty list.
    virtual const Structures::POINTD* GetPoints() const;

protected:
    PointSet() = default;
    PointSet(const PointSet& prototype);
    ~PointSet() override = default;

    // The points in frame units.
    std::vector<Structures::POINTD> FramePoints(const CoordinateFrame* frame) const;
    void WritePointsTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame,
                          const char16_t* name);
    bool ReadPointsTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame);

    std::vector<Structures::POINTD> points;
};

class Polyline : public PointSet
{
public:
    static constexpr int kTypeId = 0x405;

    Polyline() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void Initialize() override;
    // Within 2 pixels of a segment between consecutive points.
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 1; }
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

protected:
    Polyline(const Polyline& prototype) = default;
    ~Polyline() override = default;
};

class Polygon : public PointSet
{
public:
    static constexpr int kTypeId = 0x406;

    Polygon() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void Initialize() override;
    // Inside the closed ring, even-odd; no margin.
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 2; }
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

protected:
    Polygon(const Polygon& prototype) = default;
    ~Polygon() override = default;
};

// The hit margin of outlines, in frame pixels.
constexpr double kHitMargin = 2.0;

// The corners of a rectangle in frame units.
void FrameCorners(const DrawingBase::Rect* rect, int metric, const CoordinateFrame* frame, double& x1,
                  double& y1, double& x2, double& y2);
// The "CenterX", "CenterY", "Radius" of a circle track; false when one is missing. The box is a
// square around the centre, converted into the metric and set as the rectangle's corners.
void WriteCircleTrack(const DrawingBase::Rect* rect, int metric, const XML::XMLNodeWrapper& element,
                      const CoordinateFrame* frame);
bool ReadCircleTrack(DrawingBase::Rect* rect, int metric, const XML::XMLNodeWrapper& element,
                     const CoordinateFrame* frame);

} // namespace Drawings
