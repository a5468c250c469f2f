#pragma once

// The abstract drawing objects of a menu page and their two typed lists. A drawing knows its
// place (a "Rect" child or points of its own), its look (the pen, brush and text property lists),
// its optional image effects, and how to describe itself as image-paint commands: elements
// appended to a "transforms" element that the image-processing component draws into a frame.
// The page editor hit-tests drawings, collects their bounds in frame units and moves or resizes
// them through a small "track" XML document.
//
// The named children (the "Rect", the property lists, "Effects", "DrawObjects") are found by
// name and class at each use, so that a child removed or replaced by loading never leaves a
// stale pointer behind.

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/DrawingGeometry.h"
#include "discmenu/model/PropertyList.h"

namespace DrawingBase {

class DrawObject;
class Effect;

using DrawObjectList = EditorBase::NodeList<DrawObject, 0x201>;
using EffectList = EditorBase::NodeList<Effect, 0x204>;

struct SerializeInfo
{
    // The element the commands are appended to, and the command being written.
    XML::XMLNodeWrapper target;
    XML::XMLNodeWrapper current;
    // Applied to the coordinates written into commands.
    Transform commandTransform;
    int commandIndex = 0;
};

class DrawObject : public EditorBase::CompositeNode
{
public:
    // Everything writes and reads "visible" after the children.
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // A point in frame units hits the object.
    virtual bool HitTest(double x, double y, const CoordinateFrame* frame);
    // The extent in frame units.
    virtual void AddBounds(BoundRect* bounds, const CoordinateFrame* frame);
    // Appends the object's commands to info.target; visible is not consulted.
    virtual void Serialize(SerializeInfo* info);
    virtual void SerializeEffects(SerializeInfo* info);
    // Moves or scales by a transform in frame units.
    virtual void ApplyTransform(const Transform& transform, const CoordinateFrame* frame);
    virtual UnicodeString GetTrackXml(const CoordinateFrame* frame);
    virtual bool SetTrackXml(const UnicodeString& text, const CoordinateFrame* frame);

    // A recorded change "visible".
    void SetVisible(bool value);
    bool IsVisible() const { return visible; }
    // The child "Effects", or null.
    EffectList* GetEffects() const;

protected:
    DrawObject() = default;
    DrawObject(const DrawObject& prototype);
    ~DrawObject() override = default;

    bool visible = true;
};

class FlatDrawObject : public DrawObject
{
public:
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    // One element per command, each with "metric", then the effects.
    void Serialize(SerializeInfo* info) override;
    UnicodeString GetTrackXml(const CoordinateFrame* frame) override;
    bool SetTrackXml(const UnicodeString& text, const CoordinateFrame* frame) override;

    // A recorded change "metric".
    virtual void SetMetric(int value);
    virtual UnicodeString GetCommandName(int index) = 0;
    // Fills info.current.
    virtual void WriteCommand(SerializeInfo* info) = 0;
    virtual int GetCommandCount() = 0;
    virtual void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) = 0;
    virtual bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) = 0;

    int GetMetric() const { return metric; }

protected:
    FlatDrawObject() = default;
    FlatDrawObject(const FlatDrawObject& prototype);
    ~FlatDrawObject() override = default;

    int metric = 3;
};

class GroupDrawObject : public DrawObject
{
public:
    static constexpr int kTypeId = 0x202;

    GroupDrawObject() = default;

    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    // Creates "DrawObjects".
    void Initialize() override;
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    void AddBounds(BoundRect* bounds, const CoordinateFrame* frame) override;
    // The items' commands; the group's own effects are not written.
    void Serialize(SerializeInfo* info) override;
    void ApplyTransform(const Transform& transform, const CoordinateFrame* frame) override;
    // A "Rectangle" track of the items' bounds; empty when they are empty.
    UnicodeString GetTrackXml(const CoordinateFrame* frame) override;
    // Maps the items' bounds onto the track's rectangle.
    bool SetTrackXml(const UnicodeString& text, const CoordinateFrame* frame) override;

    DrawObjectList* GetItems() const;

protected:
    GroupDrawObject(const GroupDrawObject& prototype) = default;
    ~GroupDrawObject() override = default;
};

// The transform that maps the rectangle from onto the rectangle to. An axis without extent in
// from is not scaled: it moves to the middle of to.
Transform MapBoundsTransform(const BoundRect& from, const BoundRect& to);

class RasterObject : public FlatDrawObject
{
public:
    // Creates "Rect".
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    void AddBounds(BoundRect* bounds, const CoordinateFrame* frame) override;
    void ApplyTransform(const Transform& transform, const CoordinateFrame* frame) override;
    // "left", "top", "right", "bottom" of the mapped corners.
    void WriteCommand(SerializeInfo* info) override;
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

    // A recorded change "saveproportion".
    void SetSaveProportion(bool value);
    bool GetSaveProportion() const { return saveProportion; }
    Rect* GetRect() const;

protected:
    RasterObject() = default;
    RasterObject(const RasterObject& prototype);
    ~RasterObject() override = default;

    bool saveProportion = false;
};

class VectorObject : public FlatDrawObject
{
public:
    // "pen-alpha" = 0 alone when the pen is not visible; otherwise every pen property.
    virtual void WritePen(SerializeInfo* info);
    // "solid" = 0 alone when the brush is not visible; otherwise "solid" = 1 and every property.
    virtual void WriteBrush(SerializeInfo* info);
    virtual void WriteTextProperties(SerializeInfo* info);

    EditorBase::PropertyList* GetPen() const;
    EditorBase::PropertyList* GetBrush() const;
    EditorBase::PropertyList* GetTextProperties() const;

protected:
    VectorObject() = default;
    VectorObject(const VectorObject& prototype) = default;
    ~VectorObject() override = default;

    // The named property list child, made through the factory.
    void CreatePropertyList(const UnicodeString& name);
};

class RectObject : public VectorObject
{
public:
    // Creates "Rect".
    void Initialize() override;
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    void AddBounds(BoundRect* bounds, const CoordinateFrame* frame) override;
    void ApplyTransform(const Transform& transform, const CoordinateFrame* frame) override;
    // Form 0 "x1", "y1", "x2", "y2"; 1 "left", "top", "right", "bottom"; 2 "left", "top",
    // "width", "height"; each name behind prefix.
    virtual void WriteRectAttributes(SerializeInfo* info, int form, const UnicodeString& prefix);

    Rect* GetRect() const;

protected:
    RectObject() = default;
    RectObject(const RectObject& prototype) = default;
    ~RectObject() override = default;
};

class TextObject : public RectObject
{
public:
    // Creates "Rect" and the pen, brush and text property lists.
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    int GetCommandCount() override { return 1; }
    // Only for a non-empty text: the rectangle ("rect-"), pen, brush, text properties, "text".
    void WriteCommand(SerializeInfo* info) override;
    // Also scales the font and effect sizes of the text properties by sx.
    void ApplyTransform(const Transform& transform, const CoordinateFrame* frame) override;
    void Translate(EditorBase::ITranslator* translator) override;

    // Recorded changes, only when the value differs.
    virtual void SetText(const UnicodeString& value);
    virtual void SetTextKey(const UnicodeString& value);
    virtual void SetNeedTranslation(bool value);
    virtual UnicodeString GetDisplayText() = 0;

    const UnicodeString& GetText() const { return text; }
    const UnicodeString& GetTextKey() const { return textKey; }
    bool GetNeedTranslation() const { return needTranslation; }

protected:
    TextObject() = default;
    TextObject(const TextObject& prototype);
    ~TextObject() override = default;

    UnicodeString textKey;
    UnicodeString text;
    bool needTranslation = false;
};

// An image effect: its name and properties become one "ImageTransform-" command.
class Effect : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x203;

    Effect();

    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    // Creates "EffectProperties".
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    // Only an active effect with its property list.
    virtual void Serialize(SerializeInfo* info);

    // Recorded changes "name" and "active", only when the value differs.
    void SetEffectName(const UnicodeString& value);
    void SetActive(bool value);
    const UnicodeString& GetEffectName() const { return effectName; }
    bool IsActive() const { return active; }
    EditorBase::PropertyList* GetProperties() const;

protected:
    Effect(const Effect& prototype);
    ~Effect() override = default;

    UnicodeString effectName;
    bool active = true;
};

// The bounds of the rectangle turned by angle degrees about its middle, in frame units.
void AddRotatedRectBounds(const Rect* rect, double angle, int metric, BoundRect* bounds,
                          const CoordinateFrame* frame);
// A double property of the list; 0 without list or property.
double PropertyDouble(const EditorBase::PropertyList* list, const UnicodeString& name);

} // namespace DrawingBase
