#pragma once

// The text drawings of a menu page: a text in a rectangle, optionally turned (SimpleText), and
// a text along the ellipse of its rectangle from a start angle (RoundText). Both draw through one
// "ImagePaint-DrawAnimatedText" command that the image-processing component lays out.

#include "discmenu/model/DrawingBase.h"

namespace Drawings {

using DrawingBase::BoundRect;
using DrawingBase::CoordinateFrame;
using DrawingBase::SerializeInfo;

class SimpleText : public DrawingBase::TextObject
{
public:
    static constexpr int kTypeId = 0x402;

    SimpleText() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    // The box turned by the angle, whether or not the text is rotatable.
    void AddBounds(BoundRect* bounds, const CoordinateFrame* frame) override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    UnicodeString GetDisplayText() override { return text; }

    // A recorded change (merge mode 1), nothing for the current value.
    virtual void SetAngle(double value);

    double angle = 0;
    bool rotatable = false;

protected:
    SimpleText(const SimpleText& prototype);
    ~SimpleText() override = default;
};

class RoundText : public DrawingBase::TextObject
{
public:
    static constexpr int kTypeId = 0x40C;

    RoundText() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    // The band of one font size outside the ellipse, along the swept arc.
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    void AddBounds(BoundRect* bounds, const CoordinateFrame* frame) override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    // "SimplePie": centre, radius and the two angles.
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    UnicodeString GetDisplayText() override { return text; }

    virtual void SetStartAngle(double value);
    virtual void SetSweepAngle(double value);

    double startAngle = 180.0;
    double sweepAngle = 180.0;

protected:
    RoundText(const RoundText& prototype);
    ~RoundText() override = default;

private:
    // The "font-size" in frame pixels.
    double FontSizeInPixels(const CoordinateFrame* frame) const;
};

} // namespace Drawings
