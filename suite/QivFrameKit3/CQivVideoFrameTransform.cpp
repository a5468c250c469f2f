/*
 * Turns an uncompressed picture into a new one of the size, colour space and shape set by
 * SetVideoFormat, using libswscale. Transform first describes the input as an Image with row 0 on
 * top, copies it to scratch memory where needed, deinterlaces it, and creates the result. It then
 * works out which part of the source goes to which part of the target, narrows both images to
 * those parts and scales between them. The scalers and scratch buffers are kept from frame to
 * frame, so one mutex is held for a whole transform. SetVideoFormat must succeed before
 * TransformFrame can.
 */
#include "suite/QivFrameKit3/CQivVideoFrameTransform.h"

#include "suite/QivFrameKit3/CQivUncompressedVideoFrame.h"
#include "suite/QivFrameKit3/ColorSpaces.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

using namespace Qiv;

namespace {

// Bottom-up layouts need no format of their own, because an Image already has its rows in display
// order. Whatever is not YUV420 is handed to the scaler as BGRA.
AVPixelFormat PixelFormatOf(const ColorSpaceInfo& cs)
{
    return cs.code == QivColorSpaceYUV420 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA;
}

// A picture's planes in display order: row 0 is the top row.
struct Image
{
    // Not owned; points to the entry that FindColorSpace returned.
    const ColorSpaceInfo* cs = nullptr;
    LONG width = 0;
    LONG height = 0;
    BYTE* data[3] = {};
    // Bytes from one displayed row to the next; negative when the rows lie bottom-up in memory.
    int linesize[3] = {};
};

// In pixels of the full-size plane; Crop converts it for the chroma planes.
struct Rect
{
    LONG x = 0;
    LONG y = 0;
    LONG w = 0;
    LONG h = 0;
};

// The planes of an input picture, checked against its buffer. A plane pointer the caller put
// outside the buffer is the caller's memory and is taken as given.
HRESULT InputImage(IQivUncompressedVideoFrame* frame, Image& image)
{
    LONG colorSpace = 0;
    BYTE* buffer = nullptr;
    LONG bufferSize = 0;
    if (FAILED(frame->get_Width(&image.width)) || FAILED(frame->get_Height(&image.height)) ||
        FAILED(frame->get_ColorSpace(&colorSpace)) || FAILED(frame->get_Buffer(&buffer)) ||
        FAILED(frame->get_BufferSize(&bufferSize))) {
        return E_INVALIDARG;
    }
    image.cs = FindColorSpace(colorSpace);
    // The frame may be another implementation of the interface, so the limits of the own class are
    // checked again.
    if (!image.cs || image.width < 1 || image.height < 1 ||
        image.width > CQivUncompressedVideoFrame::kMaxSide ||
        image.height > CQivUncompressedVideoFrame::kMaxSide) {
        return E_INVALIDARG;
    }
    bool bottomUp = IsBottomUp(colorSpace);
    for (int i = 0; i < image.cs->planes; ++i) {
        BYTE* plane = nullptr;
        LONG stride = 0;
        if (frame->get_Plane(i, &plane) != S_OK || !plane || FAILED(frame->get_Stride(i, &stride))) {
            return E_INVALIDARG;
        }
        LONG rows = PlaneRows(*image.cs, i, image.height);
        LONG rowBytes = PlaneRowBytes(*image.cs, i, image.width);
        // The minimum may be less than a full row, as with a chroma stride of width / 2 at an odd
        // width; CopyToScratch completes such rows.
        if (std::abs(stride) < MinimumStride(*image.cs, i, image.width)) {
            return E_INVALIDARG;
        }
        // Works out the lowest and the highest byte the rows touch. With 100 rows at stride -400
        // and the plane at offset 39600, they reach from 0 to 40000, so a buffer of 40000 bytes is
        // just enough.
        if (buffer && plane >= buffer && plane < buffer + bufferSize) {
            int64_t offset = plane - buffer;
            int64_t span = int64_t{rows - 1} * std::abs(stride);
            int64_t first = stride < 0 ? offset - span : offset;
            int64_t end = (stride < 0 ? offset : offset + span) + std::min<LONG>(rowBytes, std::abs(stride));
            if (first < 0 || end > bufferSize) {
                return E_INVALIDARG;
            }
        }
        if (bottomUp) {
            // Starts at the last stored row and steps the other way, which makes it the top row.
            // With 100 rows at stride 400, data is 39600 bytes in and linesize is -400.
            image.data[i] = plane + int64_t{rows - 1} * stride;
            image.linesize[i] = -stride;
        } else {
            image.data[i] = plane;
            image.linesize[i] = stride;
        }
    }
    return S_OK;
}

// Copies every plane whose rows are shorter than the pixels they hold (a chroma stride of
// width / 2 for an odd width), or every plane when `always`, into the scratch buffers with
// full rows, so nothing is read past what the caller laid out.
HRESULT CopyToScratch(Image& image, std::vector<BYTE> scratch[3], bool always)
{
    for (int i = 0; i < image.cs->planes; ++i) {
        LONG rows = PlaneRows(*image.cs, i, image.height);
        LONG rowBytes = PlaneRowBytes(*image.cs, i, image.width);
        LONG available = std::abs(image.linesize[i]);
        if (!always && available >= rowBytes) {
            continue;
        }
        try {
            // The size stays exact while the vector keeps its memory, so frames of equal size do
            // not allocate again.
            scratch[i].assign(static_cast<size_t>(rows) * rowBytes, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        LONG copy = std::min(available, rowBytes);
        for (LONG r = 0; r < rows; ++r) {
            BYTE* to = scratch[i].data() + static_cast<size_t>(r) * rowBytes;
            const BYTE* from = image.data[i] + int64_t{r} * image.linesize[i];
            std::memcpy(to, from, static_cast<size_t>(copy));
            // Fills the missing end of a row by repeating its last pixel. A chroma row of 3 bytes
            // with only 2 supplied gets byte 1 again as byte 2.
            for (LONG k = copy; k < rowBytes; ++k) {
                to[k] = to[k - image.cs->bytesPerPixel >= 0 ? k - image.cs->bytesPerPixel : 0];
            }
        }
        // From here on the image reads the copy, with positive steps even if the source ran
        // bottom-up. The scratch buffers must therefore outlive the image.
        image.data[i] = scratch[i].data();
        image.linesize[i] = rowBytes;
    }
    return S_OK;
}

// In place on planes that CopyToScratch made (full rows, top row first). Method 0 blends each
// row with its neighbours (1-2-1); method 1 keeps the top field and repeats its rows.
void Deinterlace(Image& image, LONG method)
{
    for (int i = 0; i < image.cs->planes; ++i) {
        LONG rows = PlaneRows(*image.cs, i, image.height);
        LONG rowBytes = image.linesize[i];
        BYTE* p = image.data[i];
        // A single row has no neighbour to blend with or to repeat.
        if (rows < 2) {
            continue;
        }
        if (method == 1) {
            // Rows 1, 3, 5 become copies of rows 0, 2, 4. With an odd number of rows the last one
            // belongs to the top field and stays.
            for (LONG r = 1; r < rows; r += 2) {
                std::memcpy(p + int64_t{r} * rowBytes, p + int64_t{r - 1} * rowBytes,
                            static_cast<size_t>(rowBytes));
            }
            continue;
        }
        // Holds the row above as it was before blending; that row has been overwritten in the
        // picture by the time the next one needs it. The first and the last row are left as they
        // are.
        std::vector<BYTE> previous(p, p + rowBytes);
        for (LONG r = 1; r + 1 < rows; ++r) {
            BYTE* row = p + int64_t{r} * rowBytes;
            const BYTE* next = row + rowBytes;
            for (LONG k = 0; k < rowBytes; ++k) {
                BYTE current = row[k];
                // The added 2 rounds to nearest: 10 above, 20 here and 50 below give 102 / 4, so
                // 25. The sum is at most 1022, so the result fits a byte.
                row[k] = static_cast<BYTE>((previous[k] + 2 * current + next[k] + 2) / 4);
                previous[k] = current;
            }
        }
    }
}

// Width divided by height as the picture should be seen. A given ratio wins over the pixel counts:
// 720x576 marked 16:9 counts as 1.78, without a ratio as 1.25.
double DisplayAspect(LONG ax, LONG ay, LONG w, LONG h)
{
    return ax > 0 && ay > 0 ? static_cast<double>(ax) / ay : static_cast<double>(w) / h;
}

// Rounds down, so 101 becomes 100 where chroma is shared by pairs of pixels.
LONG Even(LONG v, bool needEven)
{
    return needEven ? v & ~1 : v;
}

// Paints the whole picture, and the scaler then covers the middle. It must run before the target
// is cropped, or the borders would be out of its reach.
void FillBorder(const Image& out, LONG gray)
{
    if (out.cs->code == QivColorSpaceYUV420) {
        // Maps full-range gray to the 16 to 235 range of video luma: 0 gives 16, 128 gives 125 and
        // 255 gives 235. Chroma at 128 means no colour.
        BYTE y = static_cast<BYTE>(16 + gray * 219 / 255);
        for (int i = 0; i < 3; ++i) {
            LONG rows = PlaneRows(*out.cs, i, out.height);
            for (LONG r = 0; r < rows; ++r) {
                std::memset(out.data[i] + int64_t{r} * out.linesize[i], i == 0 ? y : 128,
                            static_cast<size_t>(PlaneRowBytes(*out.cs, i, out.width)));
            }
        }
        return;
    }
    for (LONG r = 0; r < out.height; ++r) {
        BYTE* row = out.data[0] + int64_t{r} * out.linesize[0];
        for (LONG x = 0; x < out.width; ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = static_cast<BYTE>(gray);
            // Fully opaque.
            row[4 * x + 3] = 255;
        }
    }
}

// The part of `image` inside `r` (offsets even for sub-sampled layouts).
void Crop(Image& image, const Rect& r)
{
    // Moves only the pointers and the size; no pixel is copied. For an offset of x 2 and y 10, the
    // chroma planes of a 4:2:0 picture move by 1 and 5. An odd offset would shift colour against
    // brightness by half a chroma pixel.
    for (int i = 0; i < image.cs->planes; ++i) {
        bool sub = i > 0 && image.cs->chroma420;
        LONG x = sub ? r.x / 2 : r.x;
        LONG y = sub ? r.y / 2 : r.y;
        image.data[i] += int64_t{y} * image.linesize[i] + int64_t{x} * image.cs->bytesPerPixel;
    }
    image.width = r.w;
    image.height = r.h;
}

// From this many pixels (of the source or of the target) on, a picture is converted by several
// threads; a smaller one costs less than waking them.
constexpr int64_t kThreadedPixels = int64_t{640} * 360;
// Upper limit, however many processors there are.
constexpr unsigned kMaxScalerThreads = 4;

// How many threads convert a picture: one for a small picture, and for planes that do not all
// start and step on 16-byte boundaries: the scaler then takes other code for some rows, and which
// rows those are depends on where its threads' slices begin, so the pixels would differ from one
// thread's. Bottom-up planes (negative steps) also stay with one thread: the scaler's frame
// interface takes rows top-down only.
int ScalerThreads(const Image& source, const Image& target)
{
    const int64_t pixels =
        std::max(int64_t{source.width} * source.height, int64_t{target.width} * target.height);
    if (pixels < kThreadedPixels) {
        return 1;
    }
    // Looks at the pointers as they are after cropping: an offset of 2 BGRA pixels moves a plane
    // by 8 bytes and so leads to one thread.
    for (const Image* image : {&source, &target}) {
        for (int i = 0; i < image->cs->planes; ++i) {
            if (image->linesize[i] <= 0 || image->linesize[i] % 16 != 0 ||
                reinterpret_cast<uintptr_t>(image->data[i]) % 16 != 0) {
                return 1;
            }
        }
    }
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxScalerThreads));
}

// Built through options because sws_getCachedContext takes no thread count. They must all be set
// before sws_init_context. Null on failure, and Transform then falls back to the single-threaded
// scaler.
SwsContext* MakeThreadedScaler(const Image& source, AVPixelFormat srcFormat, const Image& target,
                               AVPixelFormat dstFormat, int flags, int threads)
{
    SwsContext* scaler = sws_alloc_context();
    if (!scaler) {
        return nullptr;
    }
    if (av_opt_set_int(scaler, "srcw", source.width, 0) < 0 ||
        av_opt_set_int(scaler, "srch", source.height, 0) < 0 ||
        av_opt_set_int(scaler, "src_format", srcFormat, 0) < 0 ||
        av_opt_set_int(scaler, "dstw", target.width, 0) < 0 ||
        av_opt_set_int(scaler, "dsth", target.height, 0) < 0 ||
        av_opt_set_int(scaler, "dst_format", dstFormat, 0) < 0 ||
        av_opt_set_int(scaler, "sws_flags", flags, 0) < 0 ||
        av_opt_set_int(scaler, "threads", threads, 0) < 0 || sws_init_context(scaler, nullptr, nullptr) < 0) {
        sws_freeContext(scaler);
        return nullptr;
    }
    return scaler;
}

// The free callback for lent pixels. Passing null instead would make libavutil free memory it does
// not own.
void KeepPixels(void*, uint8_t*) {}

struct FrameFree
{
    // Works on its own copy of the pointer, since av_frame_free wants an address to set to null.
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// The planes as a frame of the scaler's frame interface, lending their pixels: the frame's
// buffer reference frees nothing.
std::unique_ptr<AVFrame, FrameFree> LentFrame(const Image& image, AVPixelFormat format)
{
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!frame) {
        return frame;
    }
    frame->format = format;
    frame->width = image.width;
    frame->height = image.height;
    for (int i = 0; i < image.cs->planes; ++i) {
        frame->data[i] = image.data[i];
        frame->linesize[i] = image.linesize[i];
    }
    // A target frame without a buffer reference would be given new memory by the scaler, and the
    // pixels would not land in the planes lent here.
    frame->buf[0] = av_buffer_create(image.data[0], 1, KeepPixels, nullptr, 0);
    if (!frame->buf[0]) {
        frame.reset();
    }
    return frame;
}

bool ScaleThreaded(SwsContext* scaler, const Image& source, AVPixelFormat srcFormat, const Image& target,
                   AVPixelFormat dstFormat)
{
    // Both frames live until the scaler is done and are then freed without touching the pixels.
    // False covers a failed allocation as well as a failed conversion.
    auto from = LentFrame(source, srcFormat);
    auto to = LentFrame(target, dstFormat);
    return from && to && sws_scale_frame(scaler, to.get(), from.get()) >= 0;
}

} // namespace

CQivVideoFrameTransform::~CQivVideoFrameTransform()
{
    // Accepts null, so scalers that were never made need no check.
    sws_freeContext(scaler_);
    sws_freeContext(threadedScaler_);
}

HRESULT CQivVideoFrameTransform::SetVideoFormat(IUnknown* format)
{
    if (!format) {
        return E_POINTER;
    }
    Com::ComPtr<IQivVideoFormat> video;
    if (FAILED(format->QueryInterface(IID_IQivVideoFormat, video.PutVoid())) || !video) {
        return E_NOINTERFACE;
    }
    // Everything is read and checked in locals before the members change, so a refused format
    // leaves the earlier one in force.
    LONG w = 0, h = 0, cs = 0, ax = 0, ay = 0;
    if (FAILED(video->get_Width(&w)) || FAILED(video->get_Height(&h)) || FAILED(video->get_ColorSpace(&cs)) ||
        FAILED(video->get_AspectRatioX(&ax)) || FAILED(video->get_AspectRatioY(&ay))) {
        return E_INVALIDARG;
    }
    // An aspect ratio of 0 is allowed and means that none is given.
    if (w < 1 || h < 1 || w > CQivUncompressedVideoFrame::kMaxSide ||
        h > CQivUncompressedVideoFrame::kMaxSide || !FindColorSpace(cs) || ax < 0 || ay < 0) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    hasFormat_ = true;
    width_ = w;
    height_ = h;
    colorSpace_ = cs;
    aspectX_ = ax;
    aspectY_ = ay;
    return S_OK;
}

HRESULT CQivVideoFrameTransform::get_ResizeMode(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = resizeMode_;
    return S_OK;
}

// 0 stretches the picture to the target size, 1 fits it inside with borders, and 2 fills the
// target and cuts off what stands over.
HRESULT CQivVideoFrameTransform::put_ResizeMode(LONG newVal)
{
    if (newVal < 0 || newVal > 2) {
        return E_INVALIDARG;
    }
    resizeMode_ = newVal;
    return S_OK;
}

HRESULT CQivVideoFrameTransform::get_DeinterlaceEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = deinterlace_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Turns deinterlacing on only for frames that are marked interlaced; others pass through Transform
// without it.
HRESULT CQivVideoFrameTransform::put_DeinterlaceEnabled(VARIANT_BOOL newVal)
{
    deinterlace_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CQivVideoFrameTransform::get_DeinterlaceMethod(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = deinterlaceMethod_;
    return S_OK;
}

// 0 blends neighbouring rows, 1 repeats the rows of the top field.
HRESULT CQivVideoFrameTransform::put_DeinterlaceMethod(LONG newVal)
{
    if (newVal != 0 && newVal != 1) {
        return E_INVALIDARG;
    }
    deinterlaceMethod_ = newVal;
    return S_OK;
}

HRESULT CQivVideoFrameTransform::get_CropScale(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = cropScale_;
    return S_OK;
}

HRESULT CQivVideoFrameTransform::put_CropScale(LONG newVal)
{
    if (newVal != 0) {
        return E_NOTIMPL;
    }
    cropScale_ = newVal;
    return S_OK;
}

HRESULT CQivVideoFrameTransform::get_DstBorderGrayScale(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = borderGray_;
    return S_OK;
}

// The range of one byte, which FillBorder relies on when it narrows the value.
HRESULT CQivVideoFrameTransform::put_DstBorderGrayScale(LONG newVal)
{
    if (newVal < 0 || newVal > 255) {
        return E_INVALIDARG;
    }
    borderGray_ = newVal;
    return S_OK;
}

HRESULT CQivVideoFrameTransform::SetAdditionalParam(BSTR name, VARIANT value)
{
    std::lock_guard lock(mutex_);
    return params_.Set(name, value);
}

HRESULT CQivVideoFrameTransform::GetAdditionalParam(BSTR name, VARIANT* value)
{
    std::lock_guard lock(mutex_);
    return params_.Get(name, value);
}

// Frees what is kept between frames; settings and format stay. The next TransformFrame makes the
// scalers and scratch buffers it needs again.
HRESULT CQivVideoFrameTransform::ReleaseBuffers()
{
    std::lock_guard lock(mutex_);
    sws_freeContext(scaler_);
    // Needed, because the next transform and the destructor would otherwise use or free the old
    // scaler.
    scaler_ = nullptr;
    sws_freeContext(threadedScaler_);
    threadedScaler_ = nullptr;
    for (std::vector<BYTE>& s : scratch_) {
        // Swapping with an empty vector gives the memory back, where clear would keep it.
        std::vector<BYTE>().swap(s);
    }
    return S_OK;
}

HRESULT CQivVideoFrameTransform::TransformFrame(IUnknown* input, IUnknown** output)
{
    if (!output) {
        return E_POINTER;
    }
    *output = nullptr;
    if (!input) {
        return E_POINTER;
    }
    // Held for the whole conversion, because the scalers and scratch buffers serve one frame at a
    // time.
    std::lock_guard lock(mutex_);
    // The vectors used on the way may throw, and no exception may cross the COM interface.
    try {
        return Transform(input, output);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CQivVideoFrameTransform::Transform(IUnknown* input, IUnknown** output)
{
    if (!hasFormat_) {
        return E_UNEXPECTED;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(input->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid())) || !frame) {
        return E_NOINTERFACE;
    }
    Image source;
    HRESULT hr = InputImage(frame.Get(), source);
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT_BOOL interlaced = VARIANT_FALSE;
    frame->get_Interlaced(&interlaced);
    bool deinterlace = deinterlace_ && interlaced != VARIANT_FALSE;
    // Deinterlacing works in place, so it forces a copy of every plane; the caller's picture is
    // never written to.
    hr = CopyToScratch(source, scratch_, deinterlace);
    if (FAILED(hr)) {
        return hr;
    }
    if (deinterlace) {
        Deinterlace(source, deinterlaceMethod_);
    }

    LONG srcAx = 0, srcAy = 0;
    frame->get_AspectRatioX(&srcAx);
    frame->get_AspectRatioY(&srcAy);

    // The new picture.
    auto* made = new (std::nothrow) CQivUncompressedVideoFrame();
    // Takes ownership at once, so every early return below frees the new frame. `made` stays only
    // as a way to a method called on the class itself.
    Com::ComPtr<IQivUncompressedVideoFrame> result = Com::ComPtr<IQivUncompressedVideoFrame>::Adopt(made);
    if (!result) {
        return E_OUTOFMEMORY;
    }
    // The result is marked with the format's ratio if both parts are given, and with the source's
    // otherwise.
    bool keepAspect = aspectX_ > 0 && aspectY_ > 0;
    // Stretched or cropped, the scaler writes every byte of the new picture's rows (its strides
    // are the default ones): zeroing them first would only cost time. Fitted, the borders are
    // filled and the zeroed buffer stays.
    const bool scalerFillsAll = resizeMode_ != 1;
    // The order matters: the default strides come from colour space and width, and the buffer size
    // from strides and height.
    if (FAILED(hr = result->put_ColorSpace(colorSpace_)) || FAILED(hr = result->put_Width(width_)) ||
        FAILED(hr = result->put_Height(height_)) ||
        FAILED(hr = result->put_AspectRatioX(keepAspect ? aspectX_ : srcAx)) ||
        FAILED(hr = result->put_AspectRatioY(keepAspect ? aspectY_ : srcAy)) ||
        FAILED(hr = result->SetDefaultStrides()) ||
        FAILED(hr = scalerFillsAll ? made->AllocateImpliedBufferToFill() : result->AllocateBuffer(-1))) {
        return hr;
    }
    Image target;
    target.cs = FindColorSpace(colorSpace_);
    target.width = width_;
    target.height = height_;
    bool targetBottomUp = IsBottomUp(colorSpace_);
    for (int i = 0; i < target.cs->planes; ++i) {
        BYTE* plane = nullptr;
        LONG stride = 0;
        if (result->get_Plane(i, &plane) != S_OK || !plane) {
            return E_OUTOFMEMORY;
        }
        result->get_Stride(i, &stride);
        LONG rows = PlaneRows(*target.cs, i, height_);
        // The same turn as in InputImage, so source and target both have their top row first.
        target.data[i] = targetBottomUp ? plane + int64_t{rows - 1} * stride : plane;
        target.linesize[i] = targetBottomUp ? -stride : stride;
    }

    // Where the picture goes, and which part of it.
    Rect dst{0, 0, width_, height_};
    Rect src{0, 0, source.width, source.height};
    double srcAspect = DisplayAspect(srcAx, srcAy, source.width, source.height);
    double dstAspect = DisplayAspect(aspectX_, aspectY_, width_, height_);
    if (resizeMode_ == 1) {
        bool even = target.cs->chroma420;
        // The source is wider in shape than the target, so it keeps the full width and gets
        // borders above and below. A 16:9 picture in 640x480 becomes 360 rows high and starts at
        // row 60.
        if (srcAspect > dstAspect) {
            dst.h = std::clamp<LONG>(Even(std::lround(height_ * dstAspect / srcAspect), even), 1, height_);
            dst.y = Even((height_ - dst.h) / 2, even);
        } else {
            // The other way round, with borders left and right: a 4:3 picture in 1280x720 becomes
            // 960 wide and starts at column 160. The lower clamp keeps extreme shapes from
            // shrinking to 0.
            dst.w = std::clamp<LONG>(Even(std::lround(width_ * srcAspect / dstAspect), even), 1, width_);
            dst.x = Even((width_ - dst.w) / 2, even);
        }
        if (dst.w != width_ || dst.h != height_) {
            FillBorder(target, borderGray_);
        }
    } else if (resizeMode_ == 2) {
        // Here the source is cut, so its layout decides about even offsets; the size of the part
        // may be odd.
        bool even = source.cs->chroma420;
        if (srcAspect > dstAspect) {
            // A 1920x1080 source for a 4:3 target keeps 1440 columns, starting at 240.
            src.w = std::clamp<LONG>(std::lround(source.width * dstAspect / srcAspect), 1, source.width);
            src.x = Even((source.width - src.w) / 2, even);
        } else {
            src.h = std::clamp<LONG>(std::lround(source.height * srcAspect / dstAspect), 1, source.height);
            src.y = Even((source.height - src.h) / 2, even);
        }
    }
    // Has to come after the border is painted and before ScalerThreads, which judges the final
    // pointers and sizes.
    Crop(source, src);
    Crop(target, dst);

    AVPixelFormat srcFormat = PixelFormatOf(*source.cs);
    AVPixelFormat dstFormat = PixelFormatOf(*target.cs);
    // Bicubic also for conversions at the same size: the point-sampling paths of the scaler
    // lose the V plane of BGRA to YUV conversions.
    const int flags = SWS_BICUBIC | SWS_ACCURATE_RND;
    const int threads = ScalerThreads(source, target);
    if (threads > 1) {
        // The values the threaded scaler is built from, apart from the constant flags. While they
        // stay equal, frame after frame uses the same scaler.
        const int key[7] = {int(source.width),  int(source.height), int(srcFormat), int(target.width),
                            int(target.height), int(dstFormat),     threads};
        if (!threadedScaler_ || !std::equal(key, key + 7, threadedKey_)) {
            sws_freeContext(threadedScaler_);
            threadedScaler_ = MakeThreadedScaler(source, srcFormat, target, dstFormat, flags, threads);
            // Stored even if no scaler was made; the null pointer alone makes the next frame try
            // again.
            std::copy(key, key + 7, threadedKey_);
        }
    }
    if (threads > 1 && threadedScaler_) {
        if (!ScaleThreaded(threadedScaler_, source, srcFormat, target, dstFormat)) {
            return E_FAIL;
        }
    } else {
        // Returns the same scaler while the parameters match, and otherwise frees it and makes a
        // new one. Storing the result is therefore required.
        scaler_ = sws_getCachedContext(scaler_, source.width, source.height, srcFormat, target.width,
                                       target.height, dstFormat, flags, nullptr, nullptr, nullptr);
        if (!scaler_) {
            return E_FAIL;
        }
        // The scaler expects four entries for planes and strides, one more than an Image has.
        const uint8_t* const srcSlice[4] = {source.data[0], source.data[1], source.data[2], nullptr};
        const int srcStride[4] = {source.linesize[0], source.linesize[1], source.linesize[2], 0};
        uint8_t* const dstSlice[4] = {target.data[0], target.data[1], target.data[2], nullptr};
        const int dstStride[4] = {target.linesize[0], target.linesize[1], target.linesize[2], 0};
        // The call reports the number of rows written; anything but the full height counts as
        // failure.
        if (sws_scale(scaler_, srcSlice, srcStride, 0, source.height, dstSlice, dstStride) != target.height) {
            return E_FAIL;
        }
    }

    // The times and flags of the input.
    Com::ComPtr<IQivMediaData> in;
    frame.As(&in);
    if (in) {
        VARIANT_BOOL flag = VARIANT_FALSE;
        double value = 0;
        // Copied only if the input has a time, so the result does not claim a time stamp of 0 that
        // was never set.
        if (SUCCEEDED(in->get_IsTimeStampExist(&flag)) && flag && SUCCEEDED(in->get_TimeStamp(&value))) {
            result->put_TimeStamp(value);
        }
        if (SUCCEEDED(in->get_IsDurationExist(&flag)) && flag && SUCCEEDED(in->get_Duration(&value))) {
            result->put_Duration(value);
        }
        if (SUCCEEDED(in->get_IsDiscontinuity(&flag))) {
            result->put_IsDiscontinuity(flag);
        }
    }
    // A deinterlaced picture is no longer marked interlaced, so a second transform will not filter
    // it again.
    result->put_Interlaced(deinterlace ? VARIANT_FALSE : interlaced);
    *output = result.Detach();
    return S_OK;
}
