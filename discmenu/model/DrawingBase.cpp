/*
 * Gives page drawings their shared behaviour: XML persistence, recorded attribute edits, hit
 * tests, bounds, resizing and output as command elements. When serializing, a flat drawing appends
 * one element per command to the caller's SerializeInfo target, keeps it in current while the
 * subclass's WriteCommand fills it, and then lets its effects append theirs; a group hands the
 * same info to its items in turn. Editing goes through a small track document, which GetTrackXml
 * writes from the geometry and SetTrackXml turns back into geometry. Children are looked up by
 * name at each use and may be null, so the names used in Initialize and in the getters must stay
 * in step.
 */
#include "discmenu/model/DrawingBase.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/TextTranslator.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"

#include <algorithm>
#include <cmath>

namespace DrawingBase {

using EditorBase::AttributeChangeInfo;
using EditorBase::Node;
using EditorBase::PathConverter;
using EditorBase::PropertyList;

namespace {

// Null comes back both when no child has the name and when the child found is of another class,
// because the cast fails then. Callers have to test the result.
template <class T> T* NamedChild(const EditorBase::CompositeNode* node, const char16_t* name)
{
    return dynamic_cast<T*>(node->FindChild(name));
}

// Gives an empty string when the document can't deliver its XML, so callers see a failure as an
// empty track.
UnicodeString DocumentText(const XML::XMLDocumentWrapper& document)
{
    Com::Bstr text;
    UnicodeString result;
    if (document.GetXML(text.Out())) {
        result = EditorBase::BstrText(text.Get());
    }
    return result;
}

// Every property of the list as an attribute of the same name and value.
void WriteProperties(const PropertyList* list, XML::XMLNodeWrapper element)
{
    int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
        element.SetAttributeValue(list->GetNameAt(i).c_str(), list->GetValueAt(i).Get());
    }
}

// A list without a "visible" property counts as not visible. The list itself must not be null;
// WritePen and WriteBrush test it first.
bool ListVisible(const PropertyList* list)
{
    EditorBase::VariantValue value = list->GetValue(u"visible");
    return !value.IsEmpty() && VariantToBool(value.Get());
}

} // namespace

// A result of 0 can mean a stored zero, a missing property or a null list; a caller that must tell
// them apart has to ask the list itself.
double PropertyDouble(const PropertyList* list, const UnicodeString& name)
{
    if (!list) {
        return 0;
    }
    EditorBase::VariantValue value = list->GetValue(name);
    return value.IsEmpty() ? 0 : VariantToDouble(value.Get());
}

// DrawObject

DrawObject::DrawObject(const DrawObject& prototype) : CompositeNode(prototype), visible(prototype.visible) {}

EffectList* DrawObject::GetEffects() const
{
    return NamedChild<EffectList>(this, u"Effects");
}

void DrawObject::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
    XML::XMLNodeWrapper out = element;
    out.SetAttributeValue(u"visible", BoolValue(visible).Get());
}

// Writes the field directly instead of calling SetVisible, so loading does not go through the
// change recording. If the attribute can't be read, visible keeps the value it had.
bool DrawObject::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    int value = 0;
    if (ReadAttributeInt(element, u"visible", value, 0)) {
        visible = value != 0;
    }
    return true;
}

// Each class in the chain handles its own attribute names through the recording setters and passes
// other names to its base class. A new attribute needs a branch here as well as lines in SaveToXml
// and LoadFromXml.
bool DrawObject::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"visible") {
        SetVisible(VariantToBool(value));
        return true;
    }
    return CompositeNode::SetAttribute(name, value);
}

void DrawObject::SetVisible(bool value)
{
    // The old value has to be captured before the assignment, and the new one is passed after it.
    // No comparison is made first, so setting the same value again still runs through both calls.
    AttributeChangeInfo* change = BeginAttributeChange(u"visible", BoolValue(visible).Get());
    visible = value;
    EndAttributeChange(change, BoolValue(visible).Get(), 0);
}

// The base object has no geometry: it is not hit, adds no bounds, writes no commands and refuses
// tracks. Subclasses override what they support.
bool DrawObject::HitTest(double /*x*/, double /*y*/, const CoordinateFrame* /*frame*/)
{
    return false;
}

void DrawObject::AddBounds(BoundRect* /*bounds*/, const CoordinateFrame* /*frame*/) {}

void DrawObject::Serialize(SerializeInfo* /*info*/) {}

// Appends the effects in list order, which becomes the order of their elements in target. A
// drawing without an "Effects" child writes nothing here.
void DrawObject::SerializeEffects(SerializeInfo* info)
{
    EffectList* effects = GetEffects();
    if (!info || !effects || !info->target.IsValid()) {
        return;
    }
    int count = effects->GetChildCount();
    for (int i = 0; i < count; ++i) {
        if (Effect* effect = effects->GetItem(i)) {
            effect->Serialize(info);
        }
    }
}

void DrawObject::ApplyTransform(const Transform& /*transform*/, const CoordinateFrame* /*frame*/) {}

UnicodeString DrawObject::GetTrackXml(const CoordinateFrame* /*frame*/)
{
    return UnicodeString();
}

bool DrawObject::SetTrackXml(const UnicodeString& /*text*/, const CoordinateFrame* /*frame*/)
{
    return false;
}

// FlatDrawObject

FlatDrawObject::FlatDrawObject(const FlatDrawObject& prototype)
    : DrawObject(prototype), metric(prototype.metric)
{
}

void FlatDrawObject::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    DrawObject::SaveToXml(element, converter);
    WriteInt(element, u"metric", metric);
}

bool FlatDrawObject::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!DrawObject::LoadFromXml(element, converter)) {
        return false;
    }
    // The result is ignored, so an unreadable "metric" does not make the load fail.
    ReadAttributeInt(element, u"metric", metric, 3);
    return true;
}

bool FlatDrawObject::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"metric") {
        SetMetric(VariantToInt(value));
        return true;
    }
    return DrawObject::SetAttribute(name, value);
}

void FlatDrawObject::SetMetric(int value)
{
    AttributeChangeInfo* change = BeginAttributeChange(u"metric", IntValue(metric).Get());
    metric = value;
    EndAttributeChange(change, IntValue(metric).Get(), 0);
}

// The subclass supplies the number of commands, their names and their contents; this method owns
// the loop and the elements. The element is appended before WriteCommand runs, so a WriteCommand
// that returns early still leaves an element holding "metric".
void FlatDrawObject::Serialize(SerializeInfo* info)
{
    if (!info || !info->target.IsValid()) {
        return;
    }
    int count = GetCommandCount();
    for (int i = 0; i < count; ++i) {
        // Set before the calls below so that WriteCommand, which gets no index argument, can tell
        // which command it is filling.
        info->commandIndex = i;
        info->current = info->target.AppendNode(GetCommandName(i).c_str());
        if (info->current.IsValid()) {
            // Coordinates are written in the drawing's own units, not converted to frame units, so
            // the element has to carry the metric they are measured in.
            WriteInt(info->current, u"metric", metric);
            WriteCommand(info);
        }
    }
    // Comes after the loop so that the effect elements follow the drawing's own commands in
    // target.
    SerializeEffects(info);
}

UnicodeString FlatDrawObject::GetTrackXml(const CoordinateFrame* frame)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper track = document.AppendNode(u"track");
    WriteTrack(track, frame);
    return DocumentText(document);
}

// Text that does not parse is refused before the drawing is touched. After that the result is
// whatever the subclass's ReadTrack reports.
bool FlatDrawObject::SetTrackXml(const UnicodeString& text, const CoordinateFrame* frame)
{
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return false;
    }
    return ReadTrack(document.GetRootNode(), frame);
}

// GroupDrawObject

Node* GroupDrawObject::Clone() const
{
    return new GroupDrawObject(*this);
}

void GroupDrawObject::Initialize()
{
    // The base class is initialized first, and the list is made only if the lookup finds none, so
    // a second call does not add another. The number 0x201 is the type id in the DrawObjectList
    // alias and must match it.
    DrawObject::Initialize();
    if (!GetItems()) {
        CreateNamedChild(0x201, u"DrawObjects", kInvariable);
    }
}

DrawObjectList* GroupDrawObject::GetItems() const
{
    return NamedChild<DrawObjectList>(this, u"DrawObjects");
}

// Stops at the first item that is hit and reports only that there was a hit, not which item it
// was. The items' visible flag is not consulted.
bool GroupDrawObject::HitTest(double x, double y, const CoordinateFrame* frame)
{
    DrawObjectList* items = GetItems();
    int count = items ? items->GetChildCount() : 0;
    for (int i = 0; i < count; ++i) {
        DrawObject* item = items->GetItem(i);
        if (item && item->HitTest(x, y, frame)) {
            return true;
        }
    }
    return false;
}

void GroupDrawObject::AddBounds(BoundRect* bounds, const CoordinateFrame* frame)
{
    DrawObjectList* items = GetItems();
    int count = items ? items->GetChildCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (DrawObject* item = items->GetItem(i)) {
            item->AddBounds(bounds, frame);
        }
    }
}

// Does not test target itself, since flat items and effects do so before appending. Nested groups
// work by recursion, with the same info passed down.
void GroupDrawObject::Serialize(SerializeInfo* info)
{
    DrawObjectList* items = GetItems();
    if (!info || !items) {
        return;
    }
    int count = items->GetChildCount();
    for (int i = 0; i < count; ++i) {
        if (DrawObject* item = items->GetItem(i)) {
            item->Serialize(info);
        }
        // Drops the element the item left in current, so that nothing run later can add attributes
        // to a finished command.
        info->current = XML::XMLNodeWrapper();
    }
}

// Every item gets the same transform, so the items keep their places relative to each other when
// the group is moved or resized.
void GroupDrawObject::ApplyTransform(const Transform& transform, const CoordinateFrame* frame)
{
    DrawObjectList* items = GetItems();
    int count = items ? items->GetChildCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (DrawObject* item = items->GetItem(i)) {
            item->ApplyTransform(transform, frame);
        }
    }
}

UnicodeString GroupDrawObject::GetTrackXml(const CoordinateFrame* frame)
{
    BoundRect bounds;
    AddBounds(&bounds, frame);
    // Covers a group without items as well as one whose items add no bounds.
    if (bounds.IsEmpty()) {
        return UnicodeString();
    }
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper track = document.AppendNode(u"track");
    WriteText(track, u"name", u"Rectangle");
    WriteFixed(track, u"Left", bounds.left);
    WriteFixed(track, u"Top", bounds.top);
    WriteFixed(track, u"Right", bounds.right);
    WriteFixed(track, u"Bottom", bounds.bottom);
    return DocumentText(document);
}

// Scale and offset are worked out for each axis on its own. With from running 10 to 30 and to
// running 100 to 160, sx is 60 / 20 = 3 and dx is 100 - 3 * 10 = 70, so 10 maps to 100 and 30 maps
// to 160.
Transform MapBoundsTransform(const BoundRect& from, const BoundRect& to)
{
    Transform t;
    double fromWidth = from.GetWidth();
    double fromHeight = from.GetHeight();
    if (fromWidth != 0) {
        t.sx = to.GetWidth() / fromWidth;
        t.dx = to.left - t.sx * from.left;
    } else {
        // Dividing by a zero width is avoided by a pure move. A vertical line at 10 mapped to 100
        // to 160 gets dx = 100 + 30 - 10 = 120 and lands on 130, the middle.
        t.dx = to.left + to.GetWidth() / 2 - from.left;
    }
    if (fromHeight != 0) {
        t.sy = to.GetHeight() / fromHeight;
        t.dy = to.top - t.sy * from.top;
    } else {
        t.dy = to.top + to.GetHeight() / 2 - from.top;
    }
    return t;
}

// Measures the items' present bounds in frame units and applies the one transform that takes them
// to the track's rectangle. The track's "name" is not checked; the attributes read are the four
// that GetTrackXml writes.
bool GroupDrawObject::SetTrackXml(const UnicodeString& text, const CoordinateFrame* frame)
{
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return false;
    }
    XML::XMLNodeWrapper track = document.GetRootNode();
    BoundRect target;
    // All four edges are required. If one can't be read, the method returns before any item has
    // changed.
    if (!ReadAttributeDouble(track, u"Left", target.left, 0) ||
        !ReadAttributeDouble(track, u"Top", target.top, 0) ||
        !ReadAttributeDouble(track, u"Right", target.right, 0) ||
        !ReadAttributeDouble(track, u"Bottom", target.bottom, 0)) {
        return false;
    }
    // The edges were filled in directly rather than through AddPoint, so the flag has to be
    // cleared by hand.
    target.empty = false;
    BoundRect current;
    AddBounds(&current, frame);
    // With no extent there is nothing to map from. The track was still readable, so this counts as
    // success.
    if (current.IsEmpty()) {
        return true;
    }
    ApplyTransform(MapBoundsTransform(current, target), frame);
    return true;
}

// RasterObject

RasterObject::RasterObject(const RasterObject& prototype)
    : FlatDrawObject(prototype), saveProportion(prototype.saveProportion)
{
}

Rect* RasterObject::GetRect() const
{
    return NamedChild<Rect>(this, u"Rect");
}

void RasterObject::Initialize()
{
    FlatDrawObject::Initialize();
    if (!GetRect()) {
        CreateNamedChild(Rect::kTypeId, u"Rect", kInvariable);
    }
}

void RasterObject::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    FlatDrawObject::SaveToXml(element, converter);
    WriteInt(element, u"saveproportion", saveProportion ? 1 : 0);
}

bool RasterObject::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!FlatDrawObject::LoadFromXml(element, converter)) {
        return false;
    }
    int value = 0;
    if (ReadAttributeInt(element, u"saveproportion", value, 0)) {
        saveProportion = value != 0;
    }
    return true;
}

bool RasterObject::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"saveproportion") {
        SetSaveProportion(VariantToBool(value));
        return true;
    }
    return FlatDrawObject::SetAttribute(name, value);
}

void RasterObject::SetSaveProportion(bool value)
{
    AttributeChangeInfo* change = BeginAttributeChange(u"saveproportion", BoolValue(saveProportion).Get());
    saveProportion = value;
    EndAttributeChange(change, BoolValue(saveProportion).Get(), 0);
}

// The rectangle is stored in the drawing's metric while the point is in frame units, so metric and
// frame go along for the conversion, as they do for bounds, transforms and tracks below.
bool RasterObject::HitTest(double x, double y, const CoordinateFrame* frame)
{
    Rect* rect = GetRect();
    return rect && rect->Contains(x, y, metric, frame);
}

void RasterObject::AddBounds(BoundRect* bounds, const CoordinateFrame* frame)
{
    if (Rect* rect = GetRect()) {
        rect->AddBounds(bounds, metric, frame);
    }
}

void RasterObject::ApplyTransform(const Transform& transform, const CoordinateFrame* frame)
{
    if (Rect* rect = GetRect()) {
        rect->ApplyTransform(transform, metric, frame);
    }
}

void RasterObject::WriteCommand(SerializeInfo* info)
{
    Rect* rect = GetRect();
    if (!info || !rect) {
        return;
    }
    // Works on copies, because MapPoint changes its arguments and the stored rectangle must stay
    // as it is.
    double ax = rect->x1;
    double ay = rect->y1;
    double bx = rect->x2;
    double by = rect->y2;
    info->commandTransform.MapPoint(ax, ay, false);
    info->commandTransform.MapPoint(bx, by, false);
    // The corners are sorted after the mapping, since they may be stored or mapped in either
    // order. Mapped x values of 30 and 10 give "left" 10 and "right" 30.
    WriteReal(info->current, u"left", std::min(ax, bx));
    WriteReal(info->current, u"top", std::min(ay, by));
    WriteReal(info->current, u"right", std::max(ax, bx));
    WriteReal(info->current, u"bottom", std::max(ay, by));
}

void RasterObject::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    // The track name tells the reader of the track whether the proportions are to be kept; the
    // coordinates are written the same way in both cases.
    WriteText(element, u"name", saveProportion ? u"RectangleFixedAspect" : u"Rectangle");
    if (Rect* rect = GetRect()) {
        rect->WriteTrack(element, metric, frame);
    }
}

bool RasterObject::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    Rect* rect = GetRect();
    return rect && rect->ReadTrack(element, metric, frame);
}

// VectorObject

PropertyList* VectorObject::GetPen() const
{
    return NamedChild<PropertyList>(this, u"PenProperties");
}

PropertyList* VectorObject::GetBrush() const
{
    return NamedChild<PropertyList>(this, u"BrushProperties");
}

PropertyList* VectorObject::GetTextProperties() const
{
    return NamedChild<PropertyList>(this, u"TextProperties");
}

// Creates the list only if no property list of that name exists, so existing properties are kept.
// The names passed in must match those used by GetPen, GetBrush and GetTextProperties.
void VectorObject::CreatePropertyList(const UnicodeString& name)
{
    if (!NamedChild<PropertyList>(this, name.c_str())) {
        CreateNamedChild(PropertyList::kTypeId, name, kInvariable);
    }
}

// An invisible pen is stated by a zero alpha, and its other properties are left out. Without a pen
// list no pen attribute is written at all, which is not the same output.
void VectorObject::WritePen(SerializeInfo* info)
{
    PropertyList* pen = GetPen();
    if (!info || !pen) {
        return;
    }
    if (!ListVisible(pen)) {
        WriteInt(info->current, u"pen-alpha", 0);
        return;
    }
    WriteProperties(pen, info->current);
}

void VectorObject::WriteBrush(SerializeInfo* info)
{
    PropertyList* brush = GetBrush();
    if (!info || !brush) {
        return;
    }
    if (!ListVisible(brush)) {
        WriteInt(info->current, u"solid", 0);
        return;
    }
    WriteInt(info->current, u"solid", 1);
    WriteProperties(brush, info->current);
}

void VectorObject::WriteTextProperties(SerializeInfo* info)
{
    PropertyList* properties = GetTextProperties();
    if (info && properties) {
        WriteProperties(properties, info->current);
    }
}

// RectObject

Rect* RectObject::GetRect() const
{
    return NamedChild<Rect>(this, u"Rect");
}

void RectObject::Initialize()
{
    VectorObject::Initialize();
    if (!GetRect()) {
        CreateNamedChild(Rect::kTypeId, u"Rect", kInvariable);
    }
}

bool RectObject::HitTest(double x, double y, const CoordinateFrame* frame)
{
    Rect* rect = GetRect();
    return rect && rect->Contains(x, y, metric, frame);
}

void RectObject::AddBounds(BoundRect* bounds, const CoordinateFrame* frame)
{
    if (Rect* rect = GetRect()) {
        rect->AddBounds(bounds, metric, frame);
    }
}

void RectObject::ApplyTransform(const Transform& transform, const CoordinateFrame* frame)
{
    if (Rect* rect = GetRect()) {
        rect->ApplyTransform(transform, metric, frame);
    }
}

// For mapped corners (30, 5) and (10, 25), form 0 writes x1 30, y1 5, x2 10, y2 25 and so keeps
// the corner order. Form 1 writes left 10, top 5, right 30, bottom 25, and form 2 writes left 10,
// top 5, width 20, height 20. Any other form writes nothing.
void RectObject::WriteRectAttributes(SerializeInfo* info, int form, const UnicodeString& prefix)
{
    Rect* rect = GetRect();
    if (!info || !rect) {
        return;
    }
    double ax = rect->x1;
    double ay = rect->y1;
    double bx = rect->x2;
    double by = rect->y2;
    info->commandTransform.MapPoint(ax, ay, false);
    info->commandTransform.MapPoint(bx, by, false);
    // Captures by reference, so it uses the corners' current command element and the caller's
    // prefix; "rect-" and "left" become "rect-left".
    auto write = [&](const char16_t* name, double value) {
        WriteReal(info->current, (prefix + UnicodeString(name)).c_str(), value);
    };
    switch (form) {
    case 0:
        write(u"x1", ax);
        write(u"y1", ay);
        write(u"x2", bx);
        write(u"y2", by);
        break;
    case 1:
        write(u"left", std::min(ax, bx));
        write(u"top", std::min(ay, by));
        write(u"right", std::max(ax, bx));
        write(u"bottom", std::max(ay, by));
        break;
    case 2:
        write(u"left", std::min(ax, bx));
        write(u"top", std::min(ay, by));
        write(u"width", std::fabs(bx - ax));
        write(u"height", std::fabs(by - ay));
        break;
    default:
        break;
    }
}

// TextObject

TextObject::TextObject(const TextObject& prototype)
    : RectObject(prototype), textKey(prototype.textKey), text(prototype.text),
      needTranslation(prototype.needTranslation)
{
}

void TextObject::Initialize()
{
    // Makes the "Rect" child; the geometry methods inherited from RectObject do nothing without
    // it.
    RectObject::Initialize();
    CreatePropertyList(u"PenProperties");
    CreatePropertyList(u"BrushProperties");
    CreatePropertyList(u"TextProperties");
}

void TextObject::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    RectObject::SaveToXml(element, converter);
    WriteText(element, u"text-key", textKey);
    WriteText(element, u"text", text);
    WriteInt(element, u"needtranslation", needTranslation ? 1 : 0);
}

bool TextObject::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!RectObject::LoadFromXml(element, converter)) {
        return false;
    }
    ReadAttributeText(element, u"text-key", textKey);
    ReadAttributeText(element, u"text", text);
    int value = 0;
    if (ReadAttributeInt(element, u"needtranslation", value, 0)) {
        needTranslation = value != 0;
    }
    return true;
}

bool TextObject::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"text") {
        SetText(VariantToText(value));
    } else if (name == u"text-key") {
        SetTextKey(VariantToText(value));
    } else if (name == u"needtranslation") {
        SetNeedTranslation(VariantToBool(value));
    } else {
        // RectObject and VectorObject have no SetAttribute of their own, so the call goes straight
        // to FlatDrawObject. If one of them gains an override, this call must be changed to reach
        // it.
        return FlatDrawObject::SetAttribute(name, value);
    }
    return true;
}

void TextObject::SetText(const UnicodeString& value)
{
    // An equal value returns before BeginAttributeChange, so no change is recorded for it. The
    // other two setters below do the same.
    if (value == text) {
        return;
    }
    AttributeChangeInfo* change = BeginAttributeChange(u"text", TextValue(text).Get());
    text = value;
    EndAttributeChange(change, TextValue(text).Get(), 0);
}

void TextObject::SetTextKey(const UnicodeString& value)
{
    if (value == textKey) {
        return;
    }
    AttributeChangeInfo* change = BeginAttributeChange(u"text-key", TextValue(textKey).Get());
    textKey = value;
    EndAttributeChange(change, TextValue(textKey).Get(), 0);
}

void TextObject::SetNeedTranslation(bool value)
{
    if (value == needTranslation) {
        return;
    }
    AttributeChangeInfo* change = BeginAttributeChange(u"needtranslation", BoolValue(needTranslation).Get());
    needTranslation = value;
    EndAttributeChange(change, BoolValue(needTranslation).Get(), 0);
}

// With an empty text it returns at once, and the element that FlatDrawObject::Serialize appended
// keeps just its "metric".
void TextObject::WriteCommand(SerializeInfo* info)
{
    if (!info || text.IsEmpty()) {
        return;
    }
    // Everything goes onto the one element in current, so the prefix keeps the rectangle's names
    // apart from those of the property lists. The text is written last, after all the list
    // properties.
    WriteRectAttributes(info, 1, u"rect-");
    WritePen(info);
    WriteBrush(info);
    WriteTextProperties(info);
    WriteText(info->current, u"text", GetDisplayText());
}

void TextObject::ApplyTransform(const Transform& transform, const CoordinateFrame* frame)
{
    RectObject::ApplyTransform(transform, frame);
    PropertyList* properties = GetTextProperties();
    if (!properties) {
        return;
    }
    // These sizes follow the horizontal scale alone: with sx = 2 a font size of 12 becomes 24,
    // while a purely vertical stretch leaves it at 12.
    for (const char16_t* name :
         {u"font-size", u"edge-dist", u"shadow-blursize", u"shadow-distancex", u"shadow-distancey"}) {
        double value = PropertyDouble(properties, name) * transform.sx;
        properties->SetProperty(name, RealValue(value).Get());
    }
}

// Looks up textKey, not the current text, so it can be repeated for another language. The result
// is assigned directly and not through SetText, so no change is recorded.
void TextObject::Translate(EditorBase::ITranslator* translator)
{
    if (!translator || !needTranslation || textKey.IsEmpty()) {
        return;
    }
    UnicodeString translated = translator->Translate(textKey);
    // An empty translation leaves the present text in place.
    if (!translated.IsEmpty()) {
        text = translated;
    }
}

// Effect

Effect::Effect()
{
    // This is the node's own name; the effect's name is held separately in effectName and saved as
    // the attribute "name".
    SetName(u"Effect");
}

Effect::Effect(const Effect& prototype)
    : CompositeNode(prototype), effectName(prototype.effectName), active(prototype.active)
{
}

Node* Effect::Clone() const
{
    return new Effect(*this);
}

void Effect::Initialize()
{
    CompositeNode::Initialize();
    if (!GetProperties()) {
        CreateNamedChild(PropertyList::kTypeId, u"EffectProperties", kInvariable);
    }
}

PropertyList* Effect::GetProperties() const
{
    return NamedChild<PropertyList>(this, u"EffectProperties");
}

void Effect::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
    WriteText(element, u"name", effectName);
    // Written only for an inactive effect, so an element without "active" stands for an active
    // one, in line with the field's initial value.
    if (!active) {
        WriteInt(element, u"active", 0);
    }
}

bool Effect::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    ReadAttributeText(element, u"name", effectName);
    int value = 1;
    if (ReadAttributeInt(element, u"active", value, 0)) {
        active = value != 0;
    }
    return true;
}

bool Effect::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"name") {
        SetEffectName(VariantToText(value));
    } else if (name == u"active") {
        SetActive(VariantToBool(value));
    } else {
        return CompositeNode::SetAttribute(name, value);
    }
    return true;
}

void Effect::SetEffectName(const UnicodeString& value)
{
    if (value == effectName) {
        return;
    }
    AttributeChangeInfo* change = BeginAttributeChange(u"name", TextValue(effectName).Get());
    effectName = value;
    EndAttributeChange(change, TextValue(effectName).Get(), 0);
}

void Effect::SetActive(bool value)
{
    if (value == active) {
        return;
    }
    AttributeChangeInfo* change = BeginAttributeChange(u"active", BoolValue(active).Get());
    active = value;
    EndAttributeChange(change, BoolValue(active).Get(), 0);
}

// Appends straight to target and leaves info->current alone, so the effect becomes an element
// beside the drawing's commands, not inside one.
void Effect::Serialize(SerializeInfo* info)
{
    PropertyList* properties = GetProperties();
    if (!info || !info->target.IsValid() || !active || !properties) {
        return;
    }
    UnicodeString name = effectName;
    // The prefix is added only if the name does not contain it yet: "Blur" becomes
    // "ImageTransform-Blur", and "ImageTransform-Blur" stays as it is. effectName itself is not
    // changed.
    if (name.Pos(u"ImageTransform-") == 0) {
        name = UnicodeString(u"ImageTransform-") + name;
    }
    XML::XMLNodeWrapper element = info->target.AppendNode(name.c_str());
    int count = properties->GetCount();
    for (int i = 0; i < count; ++i) {
        element.SetAttributeValue(properties->GetNameAt(i).c_str(),
                                  VariantToText(properties->GetValueAt(i).Get()).c_str());
    }
}

// Bounds of a turned rectangle

void AddRotatedRectBounds(const Rect* rect, double angle, int metric, BoundRect* bounds,
                          const CoordinateFrame* frame)
{
    if (!rect || !bounds) {
        return;
    }
    // At these angles the turned rectangle covers the same area, so the plain bounds are exact and
    // avoid the rounding of sine and cosine.
    if (angle == 0 || angle == 180 || angle == 360) {
        rect->AddBounds(bounds, metric, frame);
        return;
    }
    double x1 = rect->x1;
    double y1 = rect->y1;
    double x2 = rect->x2;
    double y2 = rect->y2;
    // The corners are converted to frame units before turning, so the turn and its centre are
    // computed in the units of the resulting bounds.
    ConvertPoint(x1, y1, metric, frame, false);
    ConvertPoint(x2, y2, metric, frame, false);
    double cx = (x1 + x2) / 2;
    double cy = (y1 + y2) / 2;
    double t = angle * M_PI / 180;
    double c = std::cos(t);
    double s = std::sin(t);
    auto turn = [&](double u, double v, double& ou, double& ov) {
        ou = u * c + v * s;
        ov = v * c - u * s;
    };
    // Two neighbouring corners are enough, because the other two are their mirror images through
    // the centre and have the same absolute distances from it.
    double au = 0, av = 0, bu = 0, bv = 0;
    turn(x1 - cx, y1 - cy, au, av);
    turn(cx - x1, y1 - cy, bu, bv);
    // For corners (0, 0) and (4, 2) turned by 90 degrees, the centre is (2, 1) and the offsets
    // become (-1, 2) and (-1, -2), apart from rounding. So ex is 1 and ey is 2, and the bounds run
    // from (1, -1) to (3, 3).
    double ex = std::max(std::fabs(au), std::fabs(bu));
    double ey = std::max(std::fabs(av), std::fabs(bv));
    bounds->AddPoint(cx - ex, cy - ey);
    bounds->AddPoint(cx + ex, cy + ey);
}

} // namespace DrawingBase
