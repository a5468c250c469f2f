#pragma once

// The layer tree of an effect document. A source layer turns one SingleSource description into
// frames: it opens the description on the XML video source, reads the frame at the current time,
// runs its effect chain over it on an image-transform object and keeps intermediate results so
// that a change late in the chain does not recompute its start. The root layer also draws the
// overlay layers onto its frame and applies the document's final transforms. Times are
// milliseconds, as the frames' time stamps.

#include "components/effects/LayerEffects.h"

#include "platform/com/ComPtr.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivOverlayPainter/QivOverlayPainter.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include <memory>
#include <string>
#include <vector>

namespace Effectdesk {

// The five texts one layer is updated from.
struct CSourceLayerParams
{
    std::u16string SourceXml;
    std::u16string OverlaySettingXml;
    std::u16string DestinationFormatXml;
    std::u16string VideoSourcesXml;
    std::u16string VideoTransformsXml;

    // Fills the texts from a SingleSource or VideoOverlay element given as its outer XML.
    void FromNode(const std::u16string& nodeXml);
};

// The operations a layer uses of its XML video source.
class VideoSource
{
public:
    virtual ~VideoSource() = default;
    virtual void Close() = 0;
    virtual void AttachCache(IUnknown* cache) = 0;
    virtual void Open(const std::u16string& sourceXml) = 0;
    virtual double Duration() = 0;
    virtual void Seek(double time) = 0;
    // The frame at the position, one reference for the caller, or null.
    virtual Com::ComPtr<IUnknown> Read() = 0;
    virtual void SetFullDescription(const std::u16string& xml) = 0;
};

// Creates the outside objects of the layers; the default creates the suite's components.
class LayerObjects
{
public:
    virtual ~LayerObjects() = default;
    virtual Com::ComPtr<IImageTransforms> CreateTransforms();
    virtual std::unique_ptr<VideoSource> CreateSource();
    virtual Com::ComPtr<IQivOverlayPainter> CreatePainter();
    virtual Com::ComPtr<IQivVideoFilesCache> CreateVideoFilesCache();
    virtual Com::ComPtr<IQivImageFilesCache> CreateImageFilesCache();
    // An independent copy of a frame, or null.
    static Com::ComPtr<IUnknown> Duplicate(IUnknown* frame);
};

// Copies the pixels, time stamp, duration and discontinuity of one frame into another of the
// same size and layout; false (nothing copied) otherwise.
bool CopyFramePixels(IUnknown* target, IUnknown* source);

class CSourceLayerBase
{
public:
    explicit CSourceLayerBase(std::shared_ptr<LayerObjects> objects);
    CSourceLayerBase(const CSourceLayerBase&) = delete;
    CSourceLayerBase& operator=(const CSourceLayerBase&) = delete;
    virtual ~CSourceLayerBase();

    virtual void Update(const CSourceLayerParams& params, IUnknown* videoFilesCache,
                        IUnknown* imageFilesCache);
    virtual void SetTime(double t, int force);
    virtual void DrawOnto(IUnknown* frame);
    // The image-transform object's current result, one reference, or null.
    virtual Com::ComPtr<IUnknown> GetResult();
    virtual void Process();
    virtual void Reset();
    virtual double GetTime() const;

    const CSourceLayerParams& Params() const { return params_; }
    const std::vector<std::unique_ptr<IEffect>>& Effects() const { return effects_; }
    int FirstChanged() const { return firstChanged_; }
    double Duration() const { return duration_; }

protected:
    int32_t UpdateEffect(size_t e, int& k, XmlUtils::CXmlDocumentCursor& cursor);
    void RunEffects(int first, int last);
    void SetSource(IUnknown* object);
    void SetSourceDescription(const std::u16string& sourceXml);
    // Hands the source its description with the effect chain put back.
    void SetFullDescriptionFromParams();

    std::shared_ptr<LayerObjects> objects_;
    // What was last given as source image 0: the picture when the transform object has no
    // result of its own (nothing ran, or it could not run the commands).
    Com::ComPtr<IUnknown> sourceImage_;
    // Whether the transform object ran commands since source image 0 was last set: until it
    // does, its result is what an earlier chain (or document) left there, and the layer's
    // picture is source image 0.
    bool ranSinceSource_ = false;
    CSourceLayerParams params_;
    std::vector<std::unique_ptr<IEffect>> effects_;
    int32_t firstChanged_ = -1;
    double time_ = 0;
    int32_t hasDuration_ = 0;
    std::unique_ptr<VideoSource> source_;
    Com::ComPtr<IImageTransforms> transforms_;
    Com::ComPtr<IUnknown> sourceFrame_;
    Com::ComPtr<IUnknown> prefixFrame_;
    double duration_ = 0;
    // Set by Reset: the source was closed and opens again at the next update.
    bool sourceClosed_ = false;
};

class CSourceLayer : public CSourceLayerBase
{
public:
    explicit CSourceLayer(std::shared_ptr<LayerObjects> objects = std::make_shared<LayerObjects>());
    ~CSourceLayer() override;

    // The document loader.
    void Load(const std::u16string& xml);
    void UpdateLayer(size_t index, const std::u16string& nodeName, const std::u16string& nodeXml);

    void Seek(double t);
    // The frame at the current time for the caller (a copy of its own), or null.
    Com::ComPtr<IUnknown> ReadVideo();
    void Close();
    // S_OK when the object replaced one of the caches, S_FALSE otherwise.
    HRESULT SetFilesCache(IUnknown* object);
    Com::ComPtr<IUnknown> VideoFilesCache() const;

    const std::vector<std::unique_ptr<CSourceLayerBase>>& Children() const { return children_; }
    bool HasFinalTransforms() const { return hasFinalTransforms_ != 0; }

private:
    std::vector<std::unique_ptr<CSourceLayerBase>> children_;
    Com::ComPtr<IQivVideoFilesCache> videoFilesCache_;
    Com::ComPtr<IQivImageFilesCache> imageFilesCache_;
    Com::ComPtr<IImageTransforms> finalTransforms_;
    // The root's last picture, shown under the overlays while there is no newer one. Held, not
    // copied: a picture of the layer is either replaced by a new one or rewritten with the
    // layer's next picture, which then is the last one.
    Com::ComPtr<IUnknown> lastPicture_;
    int32_t hasFinalTransforms_ = 0;
};

class CSourceOverlayLayer : public CSourceLayerBase
{
public:
    explicit CSourceOverlayLayer(std::shared_ptr<LayerObjects> objects);

    void Update(const CSourceLayerParams& params, IUnknown* videoFilesCache,
                IUnknown* imageFilesCache) override;
    void SetTime(double t, int force) override;
    void DrawOnto(IUnknown* frame) override;

    double StartTime() const { return startTime_; }
    double EndTime() const { return endTime_; }
    // The local time DrawOnto shows for a frame stamped t; false when nothing is drawn.
    bool LocalTimeFor(double t, double& local) const;

private:
    Com::ComPtr<IQivOverlayPainter> painter_;
    int32_t targetWidth_ = 320;
    int32_t targetHeight_ = 240;
    int32_t sourceWidth_ = 320;
    int32_t sourceHeight_ = 240;
    double startTime_ = 0;
    double endTime_ = 0;
    int32_t loop_ = 0;
};

} // namespace Effectdesk
