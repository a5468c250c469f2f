#pragma once

// The image-processing object: pictures read through Qt's image readers (still pictures and the
// frames of multi-frame ones, composed as the reader shows them), resized with smooth scaling;
// picture effects and transitions rendered by the recut's rendering core (transitions as its
// cross-fade), at the position set as "Time".
// Sources and results are media frame objects, 32-bit blue, green, red, alpha.

#include "suite/QivPictureLab3/ImageCommandParser.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QImage;
class QImageReader;

class ImageTransforms : public Com::ComObject<Com::DispatchImpl<IImageTransforms>>
{
public:
    ImageTransforms();

    HRESULT STDMETHODCALLTYPE SetImageParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetImageParam(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE SetXml(BSTR xml, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE GetXml(BSTR* xml) override;
    HRESULT STDMETHODCALLTYPE SetSource(LONG index, VARIANT source) override;
    HRESULT STDMETHODCALLTYPE GetResult(LONG index, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE Transform(VARIANT_BOOL* success) override;

protected:
    ~ImageTransforms() override;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // Pictures 0 to 15: the effect chains keep a copy of the picture in slot 10.
    static constexpr LONG kSlots = 16;

    bool Run(const ImageCommand& command);
    bool Load(const std::u16string& path, long frame);
    bool RunChain(const std::vector<ImageCommand>& steps);
    bool Resize(long width, long height);
    bool ResizeImage(const QImage& source, long width, long height);
    bool Paint(const std::vector<PaintCommand>& commands);
    bool Compose(const ImageCommand& command);
    bool Effects(const ImageCommand& command);
    bool Copy(long from, long to, long maskType);
    QImage SourceImage();

public:
    // A BGRA frame's pixels where they lie: rows of `stride` bytes, the last row first when
    // `bottomUp`.
    struct FramePixels
    {
        LONG width = 0;
        LONG height = 0;
        LONG stride = 0;
        bool bottomUp = false;
        const BYTE* buffer = nullptr;
    };
    // False for anything but a BGRA frame whose buffer holds its rows.

private:
    static bool FrameRows(IUnknown* frame, FramePixels& pixels);
    // A copy of a BGRA frame's picture, top row first; null for anything else.
    static QImage FrameImage(IUnknown* frame);

    std::mutex mutex_;
    std::vector<ImageCommand> queue_;
    Com::ComPtr<IUnknown> sources_[kSlots];
    Com::ComPtr<IUnknown> results_[kSlots];
    // Sources that are no pictures (the memory storage, an image files cache): kept beside the
    // pictures, never in place of one.
    std::vector<Com::ComPtr<IUnknown>> helpers_;

    // The position on a compose request's timeline ("Time").
    double position_ = 0;

    // The picture named by "ImagePath".
    std::u16string imagePath_;
    int frameCount_ = 0;
    int fileType_ = 0;
    std::vector<int> delays_; // ms per frame

    // The reader loads frames in order; a frame before its position starts it again.
    std::u16string loaderPath_;
    std::unique_ptr<QImageReader> loader_;
    int loaderNext_ = 0;
    int loaderCount_ = 0;
    std::unique_ptr<QImage> lastImage_;
    int lastFrame_ = -1;

    // The core's chain of the last effect list, kept while the list stays the same.
    std::string chainText_;
    std::unique_ptr<Qiv::VideoEffectChain> chain_;
};
