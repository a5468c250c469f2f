/*
 * Moves pictures between media frames and GDI+ bitmaps, with an image-processing component doing
 * the work described in XML. Each run follows one order: create the component, hand it the XML,
 * add the picture and then the loader's optional sources, run it, and take result 0. Frames come
 * back through ReadFrame, which refuses layouts that a plain row copy cannot handle, and
 * CopyFrame, which writes the bitmap. BitmapToFrame is the way in for effects, while generated
 * pictures start from a blank frame. The video task bypasses the component and takes the first
 * frame of an XML video source.
 */
#include "components/bdmenu/ElementPictureTasks.h"

#include "components/bdmenu/AsyncResourceLoader.h"

#include "components/shared/MediaTransform.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cstdint>
#include <cstring>

namespace BluRayMenu {

namespace {

Com::ComPtr<IImageTransforms> NewImageTransforms()
{
    Com::ComPtr<IImageTransforms> transforms;
    if (FAILED(CoCreateInstance(CLSID_ImageTransforms, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                __uuidof(IImageTransforms), transforms.PutVoid())) ||
        !transforms) {
        return {};
    }
    return transforms;
}

// The VARIANT only borrows the caller's reference: there is no AddRef here and so no VariantClear
// either. Clearing it would release a reference that the caller still owns.
bool SetSource(IImageTransforms& transforms, IUnknown* source)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UNKNOWN;
    value.punkVal = source;
    return SUCCEEDED(transforms.SetSource(0, value));
}

// The XML, accepted by the component.
bool SetXml(IImageTransforms& transforms, const std::u16string& xml)
{
    const Com::Bstr text(xml);
    if (!text) {
        return false;
    }
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const HRESULT hr = transforms.SetXml(text.Get(), &accepted);
    // Both answers are needed, since the call can succeed as a call while the flag says the
    // description was not accepted.
    return SUCCEEDED(hr) && accepted == VARIANT_TRUE;
}

// The picture as source 0, then the loader's memory storage and image files cache when set.
bool AddSources(IImageTransforms& transforms, IUnknown* frame)
{
    if (!SetSource(transforms, frame)) {
        return false;
    }
    AsyncResourceLoader& loader = AsyncResourceLoader::Instance();
    // These two are extras: each is skipped when the loader has none, and the result of adding it
    // is ignored. Only a failure to set the picture itself stops the run.
    if (IUnknown* storage = loader.GetMemoryStorage()) {
        SetSource(transforms, storage);
    }
    if (IQivImageFilesCache* cache = loader.GetImageFilesCache()) {
        SetSource(transforms, cache);
    }
    return true;
}

// Runs the queued description; its result 0.
Com::ComPtr<IUnknown> RunTransform(IImageTransforms& transforms)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(transforms.Transform(&done)) || done != VARIANT_TRUE) {
        return {};
    }
    Com::Variant result;
    // Compared with S_OK rather than tested with SUCCEEDED, so S_FALSE also counts as no result.
    // The type check must come before punkVal is used, because the union holds something else for
    // other types.
    if (transforms.GetResult(0, &result) != S_OK || result.vt != VT_UNKNOWN || !result.punkVal) {
        return {};
    }
    return Com::ComPtr<IUnknown>::Adopt(result.Detach().punkVal); // takes the answer's reference
}

// The common path of both ApplyStateTransforms overloads. Every call makes its own component, so
// no description or source is left over from an earlier picture.
Com::ComPtr<IUnknown> TransformFrame(const std::u16string& transformsXml, IUnknown* frame)
{
    if (!frame || !IsPresent(transformsXml)) {
        return {};
    }
    Com::ComPtr<IImageTransforms> transforms = NewImageTransforms();
    if (!transforms || !SetXml(*transforms, transformsXml) || !AddSources(*transforms, frame)) {
        return {};
    }
    return RunTransform(*transforms);
}

// The frame's pixels when it is a 32-bit picture whose rows are exactly width x 4 bytes and whose
// buffer holds all of them.
struct FramePixels
{
    LONG width = 0;
    LONG height = 0;
    bool bottomUp = false;
    const BYTE* pixels = nullptr;
};

// On success out.pixels points into the frame's own buffer and is not a copy. The caller must
// therefore keep `frame` alive until the pixels have been read, which is why it is an output of
// its own.
bool ReadFrame(IUnknown* object, Com::ComPtr<IQivUncompressedVideoFrame>& frame, FramePixels& out)
{
    if (!object || FAILED(object->QueryInterface(__uuidof(IQivUncompressedVideoFrame), frame.PutVoid())) ||
        !frame) {
        return false;
    }
    LONG colorSpace = 0;
    LONG stride = 0;
    LONG size = 0;
    BYTE* buffer = nullptr;
    // These four results are not checked one by one. A width, height or stride left at 0 is turned
    // away by the size and stride tests below.
    frame->get_Width(&out.width);
    frame->get_Height(&out.height);
    frame->get_ColorSpace(&colorSpace);
    frame->get_Stride(0, &stride);
    if (FAILED(frame->get_Buffer(&buffer)) || !buffer || FAILED(frame->get_BufferSize(&size))) {
        return false;
    }
    // The bottom-up flag is masked out before the comparison, so BGRA passes with or without it.
    // The row order is taken from the sign of the stride instead.
    if ((colorSpace & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA || out.width <= 0 || out.height <= 0) {
        return false;
    }
    // The bitmap's rows are width x 4 bytes: a frame whose stride or buffer does not match its
    // size is refused rather than copied past either end.
    const int64_t rowBytes = int64_t(out.width) * 4;
    // Widened before the sign change, because negating the lowest LONG would overflow in 32 bits.
    // For a 1920 x 1080 frame rowBytes is 7680, so a stride of 7680 or -7680 passes and the buffer
    // must hold at least 8294400 bytes.
    const int64_t absStride = stride < 0 ? -int64_t(stride) : int64_t(stride);
    if (absStride != rowBytes || int64_t(size) < rowBytes * out.height) {
        return false;
    }
    out.bottomUp = stride < 0;
    out.pixels = buffer;
    return true;
}

// Copies without scaling, so the bitmap must already have exactly the frame's size. The frame must
// have passed ReadFrame, whose checks make the packed row arithmetic below stay inside the source
// buffer.
bool CopyFrame(const FramePixels& frame, Gdiplus::Bitmap& bitmap)
{
    if (bitmap.GetLastStatus() != Gdiplus::Ok || LONG(bitmap.GetWidth()) != frame.width ||
        LONG(bitmap.GetHeight()) != frame.height) {
        return false;
    }
    Gdiplus::Rect all(0, 0, frame.width, frame.height);
    Gdiplus::BitmapData locked{};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &locked) !=
        Gdiplus::Ok) {
        return false;
    }
    const size_t rowBytes = size_t(frame.width) * 4;
    for (LONG row = 0; row < frame.height; ++row) {
        // The two sides step differently: source rows follow each other at width x 4 bytes, while
        // the bitmap uses the stride GDI+ reports. That stride is signed, so the offset is
        // computed as ptrdiff_t.
        std::memcpy(static_cast<BYTE*>(locked.Scan0) + std::ptrdiff_t(row) * locked.Stride,
                    frame.pixels + size_t(row) * rowBytes, rowBytes);
    }
    // Unlocking commits the written pixels and has to come before the flip, as GDI+ does not work
    // on a bitmap whose bits are locked.
    bitmap.UnlockBits(&locked);
    if (frame.bottomUp) {
        // Stored bottom row first.
        bitmap.RotateFlip(Gdiplus::RotateNoneFlipY);
    }
    return true;
}

} // namespace

bool IsPresent(const std::u16string& text)
{
    return text.size() >= 2;
}

std::unique_ptr<Gdiplus::Bitmap> FrameToBitmap(IUnknown* object)
{
    // Holds the reference that keeps the pixel buffer valid until CopyFrame is done.
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    FramePixels pixels;
    if (!ReadFrame(object, frame, pixels)) {
        return nullptr;
    }
    auto bitmap =
        std::make_unique<Gdiplus::Bitmap>(pixels.width, pixels.height, Gdiplus::PixelFormat32bppARGB);
    if (!CopyFrame(pixels, *bitmap)) {
        return nullptr;
    }
    return bitmap;
}

bool FrameToBitmap(IUnknown* object, Gdiplus::Bitmap* bitmap)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    FramePixels pixels;
    // The order matters: the null test guards the dereference in CopyFrame, and ReadFrame fills
    // `pixels` before they are copied.
    return bitmap && ReadFrame(object, frame, pixels) && CopyFrame(pixels, *bitmap);
}

std::unique_ptr<Gdiplus::Bitmap> ApplyStateTransforms(const std::u16string& transformsXml, IUnknown* frame)
{
    Com::ComPtr<IUnknown> result = TransformFrame(transformsXml, frame);
    return result ? FrameToBitmap(result.Get()) : nullptr;
}

bool ApplyStateTransforms(const std::u16string& transformsXml, IUnknown* frame, Gdiplus::Bitmap* bitmap)
{
    Com::ComPtr<IUnknown> result = TransformFrame(transformsXml, frame);
    // The result must have the size of the caller's bitmap. A description that resizes the
    // picture, say from 200 x 50 to 100 x 25, gives false here, whereas the other overload makes a
    // bitmap of the new size.
    return result && FrameToBitmap(result.Get(), bitmap);
}

Com::ComPtr<IUnknown> BitmapToFrame(Gdiplus::Bitmap* bitmap)
{
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) {
        return {};
    }
    const LONG width = LONG(bitmap->GetWidth());
    const LONG height = LONG(bitmap->GetHeight());
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (width <= 0 || height <= 0 ||
        FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivUncompressedVideoFrame), frame.PutVoid())) ||
        !frame) {
        return {};
    }
    // Format and size go in first, because the default strides and the buffer allocated after them
    // depend on both.
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(width);
    frame->put_Height(height);
    frame->SetDefaultStrides();
    BYTE* buffer = nullptr;
    LONG size = 0;
    // The size is checked in 64 bits against the packed rows written below: a 720 x 480 picture
    // needs 1382400 bytes. A smaller buffer is refused before anything is copied.
    if (FAILED(frame->AllocateBuffer(-1)) || FAILED(frame->get_Buffer(&buffer)) || !buffer ||
        FAILED(frame->get_BufferSize(&size)) || int64_t(size) < int64_t(width) * height * 4) {
        return {};
    }
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData locked{};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &locked) !=
        Gdiplus::Ok) {
        return {};
    }
    const size_t rowBytes = size_t(width) * 4;
    for (LONG row = 0; row < height; ++row) {
        std::memcpy(buffer + size_t(row) * rowBytes,
                    static_cast<const BYTE*>(locked.Scan0) + std::ptrdiff_t(row) * locked.Stride, rowBytes);
    }
    bitmap->UnlockBits(&locked);
    // The caller gets a reference of its own through this pointer; the local `frame` drops its
    // reference on return.
    Com::ComPtr<IUnknown> unknown;
    frame->QueryInterface(IID_IUnknown, unknown.PutVoid());
    return unknown;
}

// ---- The video task ----

TaskXmlVideo::TaskXmlVideo(std::u16string sourceXml, IMenuButtonState* state)
    : sourceXml_(std::move(sourceXml)), state_(state)
{
}

// Defaulted here and not in the header, because releasing source_ needs the complete
// IQivXMLVideoSource, which the header only declares.
TaskXmlVideo::~TaskXmlVideo() = default;

bool TaskXmlVideo::Run()
{
    if (!IsPresent(sourceXml_)) {
        return false;
    }
    Com::ComPtr<IQivXMLVideoSource> source;
    if (FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivXMLVideoSource), source.PutVoid())) ||
        !source) {
        return false;
    }
    // The cache is handed over before the description is loaded, so that it is already in place
    // when the source opens its files.
    if (IQivVideoFilesCache* cache = AsyncResourceLoader::Instance().GetVideoFilesCache()) {
        source->SetVideoFilesCache(cache);
    }
    const Com::Bstr description(sourceXml_);
    // A string that could not be allocated is turned into E_OUTOFMEMORY, so one test covers both
    // that and a refused description.
    const HRESULT loaded = description ? source->LoadDescription(description.Get()) : E_OUTOFMEMORY;
    if (FAILED(loaded)) {
        return false;
    }
    Com::ComPtr<IUnknown> frame;
    if (FAILED(source->SetPosition(0)) || source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
        return false;
    }
    // Kept only once a first frame has been read, so after a failed first run GetSource still
    // gives null.
    source_ = source;
    MediaTransform transform;
    Gdiplus::Bitmap* picture = nullptr;
    // A null state or a failed conversion does not fail the task: the source is usable, and the
    // state merely keeps its picture. ToBitmap hands back a raw pointer, which the unique_ptr
    // takes over and passes on to the state.
    if (state_ && transform.ToBitmap(frame.Get(), &picture) && picture) {
        state_->SetImage(std::unique_ptr<Gdiplus::Bitmap>(picture));
    }
    return true;
}

// ---- The picture services ----

std::unique_ptr<Gdiplus::Bitmap> ImTransformRenderer::RenderTransforms(const std::u16string& generateXml,
                                                                       const std::u16string& transformsXml,
                                                                       int width, int height)
{
    // An absent description creates nothing.
    if (!IsPresent(generateXml)) {
        return nullptr;
    }
    Com::ComPtr<IImageTransforms> transforms = NewImageTransforms();
    if (!transforms || !SetXml(*transforms, generateXml)) {
        return nullptr;
    }
    // The description draws onto a source, so an empty frame of the wanted size stands in as the
    // picture.
    Com::ComPtr<IUnknown> blank = MediaTransform::NewBlankFrame(width, height);
    if (!blank || !AddSources(*transforms, blank.Get())) {
        return nullptr;
    }
    Com::ComPtr<IUnknown> result = RunTransform(*transforms);
    if (!result) {
        return nullptr;
    }
    if (IsPresent(transformsXml)) {
        if (std::unique_ptr<Gdiplus::Bitmap> transformed =
                ApplyStateTransforms(transformsXml, result.Get())) {
            return transformed;
        }
    }
    // No transforms, or transforms that failed: the picture as drawn.
    return FrameToBitmap(result.Get());
}

bool ImTransformRenderer::RenderEffects(Gdiplus::Bitmap* source, const std::u16string& effectsXml,
                                        std::unique_ptr<Gdiplus::Bitmap>& picture)
{
    if (!IsPresent(effectsXml)) {
        return false;
    }
    Com::ComPtr<IUnknown> frame = BitmapToFrame(source);
    if (!frame) {
        return false;
    }
    // A bitmap supplied by the caller is written in place and must match the size of the effect's
    // result. With an empty pointer a new bitmap is made, and the pointer stays empty on failure.
    if (picture) {
        return ApplyStateTransforms(effectsXml, frame.Get(), picture.get());
    }
    picture = ApplyStateTransforms(effectsXml, frame.Get());
    return picture != nullptr;
}

void InstallElementPictureServices()
{
    // Never destroyed: drawing threads may render while the process's statics go.
    static ImTransformRenderer* renderer = new ImTransformRenderer();
    // Each slot is filled only when empty, so a renderer set earlier stays and repeated calls
    // change nothing. The one object serves both roles.
    if (!GetElementPictureRenderer()) {
        SetElementPictureRenderer(renderer);
    }
    if (!GetEffectRenderer()) {
        SetEffectRenderer(renderer);
    }
}

} // namespace BluRayMenu
