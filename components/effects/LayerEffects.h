#pragma once

// The effects of a layer's chain. The renderer does not interpret an effect: it keeps the
// element's XML and hands it to the image-transform object. What it decides is which effects
// changed between two documents (so that only the tail of the chain is recomputed) and which
// runs of elements form a mask group, which it renders itself.

#include "components/effects/EffectTimeline.h"

#include "components/shared/CXmlDocumentCursor.h"

#include "platform/com/ComPtr.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Gdiplus {
class GraphicsPath;
}

namespace Effectdesk {

// Bits of the change flags an effect reports after a Load.
constexpr int32_t kResultChanged = 1;
constexpr int32_t kShapeChanged = 2;
constexpr int32_t kDropPrefix = 16;

class IEffect
{
public:
    virtual ~IEffect() = default;
    // Reads the effect from element k of the cursor's selection; a mask group moves k past the
    // elements it consumes.
    virtual void Load(int& k, XmlUtils::CXmlDocumentCursor& cursor) = 0;
    virtual void AppendXml(std::u16string& text) const = 0;
    // Runs the effect alone on the image-transform object.
    virtual void Apply(IImageTransforms* transforms) = 0;
    virtual bool IsMask() const { return false; }

    int32_t flags = 0;
};

class CEffect : public IEffect
{
public:
    CEffect() : attributes(17) {}
    void Load(int& k, XmlUtils::CXmlDocumentCursor& cursor) override;
    void AppendXml(std::u16string& text) const override { text += xml; }
    void Apply(IImageTransforms* transforms) override;

    std::u16string xml;
    std::unordered_set<std::u16string> attributes;
    std::u16string name;
    std::u16string timeline;
    // The element's content (text and child elements), compared like the attributes.
    std::u16string content;
};

// The shape of a mask group, a serialised effect object of its own.
class CNewMask : public PictureLab::Serialize::Core::Effect
{
public:
    CNewMask();
    ~CNewMask() override;

    size_t OwnStreamSize() const override { return 12 + 8 * points.size(); }
    void OwnWrite(PictureLab::Serialize::ByteStream& stream) const override;
    bool OwnRead(PictureLab::Serialize::ByteStream& stream) override;
    std::u16string OwnXmlAttributes() const override;
    bool OwnFromXmlNode(const std::u16string& elementXml) override;
    void OwnReset() override;

    // Rebuilds the path for a frame of this size; an unusable description keeps the old shape.
    void BuildPath(int width, int height);

    std::unique_ptr<Gdiplus::GraphicsPath> path;
    int32_t pathDirty = 0;
    int32_t maskType = 1;
    int32_t metric = 0;
    std::vector<double> points;
};

class CMaskEffect : public IEffect
{
public:
    ~CMaskEffect() override;
    void Load(int& k, XmlUtils::CXmlDocumentCursor& cursor) override;
    void AppendXml(std::u16string& text) const override;
    void Apply(IImageTransforms* transforms) override;
    bool IsMask() const override { return true; }
    // Draws savedFrame over the transform object's current result through the shape.
    void Draw(IImageTransforms* transforms, IUnknown* savedFrame, double time);
    // The same onto a result frame the caller took.
    void DrawInto(IUnknown* result, IUnknown* savedFrame, double time);
    void DropSavedFrame();

    std::vector<std::unique_ptr<CEffect>> inner;
    CNewMask mask;
    std::u16string openingXml;
    std::u16string closingXml;
    // The picture the group started from, held (not copied); savedValid says whether it is the
    // one of the current time.
    Com::ComPtr<IUnknown> savedFrame;
    bool savedValid = false;
    // The copy the group draws into when its effects made no picture of their own.
    Com::ComPtr<IUnknown> workFrame;
    // Whether the shape was drawn into the effects' own result, which then no longer shows the
    // effects alone.
    bool drawnIntoResult = false;
};

// Whether the element at k opens a mask group: "ImageCopy" from buffer 0 to buffer 10.
bool IsMaskStart(int k, XmlUtils::CXmlDocumentCursor& cursor);

// Standard Base64 decoding; false for a text that is not Base64.
bool DecodeBase64(const std::u16string& text, std::vector<uint8_t>& bytes);
std::u16string EncodeBase64(const std::vector<uint8_t>& bytes);

// Wraps each frame in a bitmap and draws `saved` over `result` inside (or outside) the path.
// False when a frame is unusable (no pixels, or a buffer smaller than its size needs).
bool DrawThroughPath(IUnknown* result, IUnknown* saved, Gdiplus::GraphicsPath* path, bool inside,
                     CNewMask* rebuildFor);

} // namespace Effectdesk
