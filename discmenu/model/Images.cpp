/*
 * Implements the raster drawings and turns each into one drawing command for the image component.
 * HeldFrame pairs a referenced frame with its entry in the global memory storage, and a command
 * names that entry by its identifier. FileImage keeps the path and appearance fields, changes them
 * through recording setters, and uses them for XML, hit test, bounds and track. Its XML carries no
 * in-memory frame, so after loading a frame has to be supplied again through SetImage.
 */
#include "discmenu/model/Images.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/GlobalMemoryStorage.h"
#include "discmenu/model/Intersections.h"
#include "discmenu/model/PathConverter.h"
#include "discmenu/model/Shapes.h"

#include "platform/com/ComBstr.h"

namespace Drawings {

using DrawingBase::ReadAttributeDouble;
using DrawingBase::ReadAttributeInt;
using DrawingBase::ReadAttributeText;
using DrawingBase::WriteInt;
using DrawingBase::WriteReal;
using DrawingBase::WriteText;
using EditorBase::AttributeChangeInfo;
using EditorBase::Node;
using EditorBase::PathConverter;

// HeldFrame

void HeldFrame::Replace(IUnknown* frame)
{
    // Keeps the identifier of a frame already held, and avoids releasing what may be its last
    // reference before adding one. A frame that could not be stored earlier is not tried again
    // here.
    if (frame == frame_) {
        return;
    }
    MemoryStorage::GlobalMemoryStorage* global = MemoryStorage::GlobalMemoryStorage::Instance();
    // The lock is held over the whole exchange, so removing the old entry and adding the new one
    // form one step for others that use Lock.
    IMemoryStorage* storage = global ? global->Lock() : nullptr;
    // An empty identifier means the frame has no entry. Without a storage the identifier is still
    // dropped, since it belongs to the outgoing frame.
    if (!id_.IsEmpty()) {
        if (storage) {
            storage->RemoveObject(Com::Bstr(id_.c_str()).Get());
        }
        id_ = UnicodeString();
    }
    if (frame_) {
        frame_->Release();
    }
    frame_ = frame;
    if (frame_) {
        frame_->AddRef();
        if (storage) {
            Com::Bstr key;
            // If storing fails, the frame stays held and the identifier stays empty, so GetId
            // returning empty does not mean there is no frame.
            if (SUCCEEDED(storage->AddObject(frame_, key.Out()))) {
                id_ = EditorBase::BstrText(key.Get());
            }
        }
    }
    // Tests global and not storage, because Lock enters the critical section even when it returns
    // null.
    if (global) {
        global->Unlock();
    }
}

// FileImage

FileImage::FileImage(const FileImage& prototype)
    : RasterObject(prototype), path(prototype.path), backColor(prototype.backColor),
      scaleType(prototype.scaleType), scaleColor(prototype.scaleColor), alpha(prototype.alpha),
      angle(prototype.angle)
{
}

// The angle is saved with its own sign; only the drawing command reverses it.
void FileImage::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    RasterObject::SaveToXml(element, converter);
    WriteText(element, u"path", converter ? converter->ToRelative(path) : path);
    WriteInt(element, u"backcolor", backColor);
    WriteInt(element, u"scaletype", scaleType);
    WriteInt(element, u"scalecolor", scaleColor);
    WriteInt(element, u"alpha", alpha);
    WriteReal(element, u"angle", angle);
}

// Values go through the setters, so each one read is handled as an attribute change. Where a
// reader returns false, the field keeps its present value.
bool FileImage::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!RasterObject::LoadFromXml(element, converter)) {
        return false;
    }
    UnicodeString text;
    if (ReadAttributeText(element, u"path", text)) {
        SetPath(converter ? converter->ToAbsolute(text) : text);
    }
    int value = 0;
    if (ReadAttributeInt(element, u"backcolor", value, -1)) {
        SetBackColor(value);
    }
    if (ReadAttributeInt(element, u"scaletype", value, -1)) {
        SetScaleType(value);
    }
    if (ReadAttributeInt(element, u"scalecolor", value, 255)) {
        SetScaleColor(value);
    }
    if (ReadAttributeInt(element, u"alpha", value, 255)) {
        SetAlpha(value);
    }
    double turn = 0;
    if (ReadAttributeDouble(element, u"angle", turn, 0)) {
        SetAngle(turn);
    }
    return true;
}

// Accepts the same names as the node XML; other names go to RasterObject, whose answer is
// returned.
bool FileImage::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"path") {
        SetPath(DrawingBase::VariantToText(value));
    } else if (name == u"backcolor") {
        SetBackColor(DrawingBase::VariantToInt(value));
    } else if (name == u"scaletype") {
        SetScaleType(DrawingBase::VariantToInt(value));
    } else if (name == u"scalecolor") {
        SetScaleColor(DrawingBase::VariantToInt(value));
    } else if (name == u"alpha") {
        SetAlpha(DrawingBase::VariantToInt(value));
    } else if (name == u"angle") {
        SetAngle(DrawingBase::VariantToDouble(value));
    } else {
        return RasterObject::SetAttribute(name, value);
    }
    return true;
}

void FileImage::SetPath(const UnicodeString& value)
{
    // The old value must be captured before the assignment, and EndAttributeChange then receives
    // the new one.
    AttributeChangeInfo* change = BeginAttributeChange(u"path", DrawingBase::TextValue(path).Get());
    path = value;
    EndAttributeChange(change, DrawingBase::TextValue(path).Get(), 0);
}

// The field is a reference to the caller's member, so reading it before and after the assignment
// yields the old and the new value. The name has to be the one SetAttribute knows for that member.
void FileImage::SetIntField(int& field, const char16_t* name, int value)
{
    AttributeChangeInfo* change = BeginAttributeChange(name, DrawingBase::IntValue(field).Get());
    field = value;
    EndAttributeChange(change, DrawingBase::IntValue(field).Get(), 1);
}

void FileImage::SetBackColor(int value)
{
    SetIntField(backColor, u"backcolor", value);
}

void FileImage::SetScaleType(int value)
{
    SetIntField(scaleType, u"scaletype", value);
}

void FileImage::SetScaleColor(int value)
{
    SetIntField(scaleColor, u"scalecolor", value);
}

void FileImage::SetAlpha(int value)
{
    SetIntField(alpha, u"alpha", value);
}

void FileImage::SetAngle(double value)
{
    AttributeChangeInfo* change = BeginAttributeChange(u"angle", DrawingBase::RealValue(angle).Get());
    angle = value;
    EndAttributeChange(change, DrawingBase::RealValue(angle).Get(), 1);
}

bool FileImage::HitTest(double x, double y, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    double x1, y1, x2, y2;
    // The corners are those of the unturned rectangle in frame coordinates; the rotation is left
    // to the test, which takes the angle with its stored sign.
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    return Intersections::PointInRotatedRect(Intersections::Point{x, y}, Intersections::Point{x1, y1},
                                             Intersections::Point{x2, y2}, angle, kHitMargin);
}

void FileImage::AddBounds(BoundRect* bounds, const CoordinateFrame* frame)
{
    // The helper gets the angle reversed, as the command does, while HitTest passes it unreversed.
    // A stored 30 arrives as -30, and 0 stays 0 and does not become -0.
    DrawingBase::AddRotatedRectBounds(GetRect(), angle == 0 ? 0.0 : -angle, metric, bounds, frame);
}

void FileImage::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return;
    }
    // The track type tells whether the proportions stay fixed while resizing. The track's "Angle"
    // is capitalised, unlike the node's "angle", and XML names are case-sensitive.
    WriteText(element, u"name", saveProportion ? u"RectangleRotatableFixedAspect" : u"RectangleRotatable");
    WriteReal(element, u"Angle", angle);
    rect->WriteTrack(element, metric, frame);
}

bool FileImage::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    double turn = 0;
    // Set before the rectangle is read, so a new angle remains even if the rectangle's ReadTrack
    // returns false.
    if (ReadAttributeDouble(element, u"Angle", turn, 0)) {
        SetAngle(turn);
    }
    return rect->ReadTrack(element, metric, frame);
}

// The scale type is a parameter because AdvancedImage may write a value derived from the
// rectangle, leaving the stored field alone.
void FileImage::WriteImageAttributes(SerializeInfo* info, int writtenScaleType)
{
    WriteInt(info->current, u"backcolor", backColor);
    WriteInt(info->current, u"scaletype", writtenScaleType);
    WriteInt(info->current, u"scalecolor", scaleColor);
    WriteInt(info->current, u"alpha", alpha);
    // Reversed for the component's direction of turning; an unturned image writes 0, not -0.
    WriteReal(info->current, u"angle", angle == 0 ? 0.0 : -angle);
}

// SimpleImage

Node* SimpleImage::Clone() const
{
    return new SimpleImage(*this);
}

UnicodeString SimpleImage::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawImageFromFile";
}

void SimpleImage::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    RasterObject::WriteCommand(info);
    WriteText(info->current, u"filepath", path);
    WriteImageAttributes(info, scaleType);
}

// AdvancedImage

AdvancedImage::AdvancedImage(const AdvancedImage& prototype) : FileImage(prototype)
{
    // The copy shares the frame but gets a storage entry of its own, so replacing or destroying
    // either drawing leaves the other's identifier valid.
    frame_.Replace(prototype.frame_.Get());
}

Node* AdvancedImage::Clone() const
{
    return new AdvancedImage(*this);
}

void AdvancedImage::SetImage(IUnknown* frame)
{
    BeginUpdate(nullptr);
    // Exchanged inside the update pair, so by EndUpdate both GetImage and GetStorageId describe
    // the new frame.
    frame_.Replace(frame);
    EndUpdate(nullptr, 0);
}

UnicodeString AdvancedImage::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawImageFromFileEx";
}

int AdvancedImage::GetCommandScaleType() const
{
    DrawingBase::Rect* rect = GetRect();
    // An explicit scale type of 0 or more wins over the fitting mode. For example, -1 with kCrop
    // gives 0x1110, whereas 5 with kCrop stays 5. Without a rectangle, or in another mode, the
    // negative value is written as it is.
    if (scaleType >= 0 || !rect) {
        return scaleType;
    }
    switch (rect->resizeMode) {
    case DrawingBase::Rect::kStretch:
        return 0x10;
    case DrawingBase::Rect::kShrink:
    case DrawingBase::Rect::kCrop:
        return 0x1110;
    case DrawingBase::Rect::kShrinkToFit:
        return 0x110;
    default:
        return scaleType;
    }
}

void AdvancedImage::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    RasterObject::WriteCommand(info);
    XML::XMLNodeWrapper& out = info->current;
    // The source rectangle is constant, whatever the image's fields hold. When there is no drawing
    // rectangle, the destination gets the same five numbers.
    WriteInt(out, u"src-metric", 3);
    WriteInt(out, u"src-x", 0);
    WriteInt(out, u"src-y", 0);
    WriteInt(out, u"src-width", 1);
    WriteInt(out, u"src-height", 1);
    if (DrawingBase::Rect* rect = GetRect()) {
        WriteInt(out, u"dst-metric", metric);
        WriteReal(out, u"dst-x", rect->GetLeft());
        WriteReal(out, u"dst-y", rect->GetTop());
        WriteReal(out, u"dst-width", rect->GetWidth());
        WriteReal(out, u"dst-height", rect->GetHeight());
    } else {
        WriteInt(out, u"dst-metric", 3);
        WriteInt(out, u"dst-x", 0);
        WriteInt(out, u"dst-y", 0);
        WriteInt(out, u"dst-width", 1);
        WriteInt(out, u"dst-height", 1);
    }
    WriteInt(out, u"cropscale", 1);
    // A command names a file or a stored frame, never both. A path takes precedence even while a
    // frame is held, so that frame is drawn only once the path is empty.
    if (!path.IsEmpty()) {
        WriteText(out, u"filepath", path);
    } else {
        WriteText(out, u"objectid", frame_.GetId());
    }
    WriteImageAttributes(info, GetCommandScaleType());
}

// StoredImage

StoredImage::StoredImage(const StoredImage& prototype) : RasterObject(prototype)
{
    frame_.Replace(prototype.frame_.Get());
}

Node* StoredImage::Clone() const
{
    return new StoredImage(*this);
}

void StoredImage::SetImage(IUnknown* frame)
{
    BeginUpdate(nullptr);
    frame_.Replace(frame);
    EndUpdate(nullptr, 0);
}

UnicodeString StoredImage::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawImageFromStorage";
}

void StoredImage::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    RasterObject::WriteCommand(info);
    WriteText(info->current, u"objectid", frame_.GetId());
    // This class has no appearance fields of its own, so it writes constants equal to FileImage's
    // defaults: -1, -1 and 255.
    WriteInt(info->current, u"backcolor", -1);
    WriteInt(info->current, u"scaletype", -1);
    WriteInt(info->current, u"scalecolor", 255);
}

} // namespace Drawings
