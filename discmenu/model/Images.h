#pragma once

// The raster drawings of a menu page: an image file (SimpleImage), an image file or an in-memory
// frame with a source and destination rectangle and a fitting mode (AdvancedImage), and an
// in-memory frame only (StoredImage). In-memory frames reach the image-processing component
// through the process-wide memory storage, whose identifier the command names.

#include "discmenu/model/DrawingBase.h"

#include "platform/com/ComInterfaces.h"

namespace Drawings {

using DrawingBase::BoundRect;
using DrawingBase::CoordinateFrame;
using DrawingBase::SerializeInfo;

// One reference to a frame and one entry of it in the memory storage, for as long as it is held.
class HeldFrame
{
public:
    HeldFrame() = default;
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;
    ~HeldFrame() { Replace(nullptr); }

    // Nothing for the frame already held; otherwise the old identifier leaves the storage, the
    // old frame is released, and the new one is referenced and stored under a new identifier.
    void Replace(IUnknown* frame);
    IUnknown* Get() const { return frame_; }
    const UnicodeString& GetId() const { return id_; }

private:
    IUnknown* frame_ = nullptr;
    UnicodeString id_;
};

// What the two file images share: the path, colours, scale type, opacity and rotation, their
// node XML, the rotated hit test and bounds and the rotatable track.
class FileImage : public DrawingBase::RasterObject
{
public:
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    bool HitTest(double x, double y, const CoordinateFrame* frame) override;
    void AddBounds(BoundRect* bounds, const CoordinateFrame* frame) override;
    void WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame) override;

    // Recorded changes, also of an equal value (merge mode 0 for the path, 1 for the others).
    virtual void SetPath(const UnicodeString& value);
    virtual void SetBackColor(int value);
    virtual void SetScaleType(int value);
    virtual void SetScaleColor(int value);
    virtual void SetAlpha(int value);
    virtual void SetAngle(double value);

    UnicodeString path;
    int backColor = -1;
    int scaleType = -1;
    int scaleColor = 255;
    int alpha = 255;
    double angle = 0;

protected:
    FileImage() = default;
    FileImage(const FileImage& prototype);
    ~FileImage() override = default;

    // "backcolor", "scaletype" (the given one), "scalecolor", "alpha" and "angle" reversed.
    void WriteImageAttributes(SerializeInfo* info, int writtenScaleType);

private:
    void SetIntField(int& field, const char16_t* name, int value);
};

class SimpleImage : public FileImage
{
public:
    static constexpr int kTypeId = 0x401;

    SimpleImage() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 1; }

protected:
    SimpleImage(const SimpleImage& prototype) = default;
    ~SimpleImage() override = default;
};

class AdvancedImage : public FileImage
{
public:
    static constexpr int kTypeId = 0x40D;

    AdvancedImage() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 1; }

    // Without adding a reference.
    virtual IUnknown* GetImage() const { return frame_.Get(); }
    // Announced as a change, without an undo step.
    virtual void SetImage(IUnknown* frame);
    const UnicodeString& GetStorageId() const { return frame_.GetId(); }
    // The scale type the command carries: a negative one follows the rectangle's fitting mode.
    int GetCommandScaleType() const;

protected:
    AdvancedImage(const AdvancedImage& prototype);
    ~AdvancedImage() override = default;

private:
    HeldFrame frame_;
};

class StoredImage : public DrawingBase::RasterObject
{
public:
    static constexpr int kTypeId = 0x403;

    StoredImage() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override;
    UnicodeString GetCommandName(int index) override;
    void WriteCommand(SerializeInfo* info) override;
    int GetCommandCount() override { return 1; }

    virtual IUnknown* GetImage() const { return frame_.Get(); }
    virtual void SetImage(IUnknown* frame);
    const UnicodeString& GetStorageId() const { return frame_.GetId(); }

protected:
    StoredImage(const StoredImage& prototype);
    ~StoredImage() override = default;

private:
    HeldFrame frame_;
};

} // namespace Drawings
