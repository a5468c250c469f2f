#include "suite/QivPictureLab3/ImageTransforms.h"

#include "suite/QivPictureLab3/CMemoryStorage.h"
#include "suite/QivPictureLab3/ImagePaint.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

bool NameIs(BSTR name, const char16_t* expected)
{
    return name && std::u16string_view(name, SysStringLen(name)) == expected;
}

QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A new 32-bit BGRA picture of w x h whose row y is copied from `top + y * step`; null on failure.
Com::ComPtr<IUnknown> NewFrame(LONG w, LONG h, const uchar* top, ptrdiff_t step)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IQivUncompressedVideoFrame, frame.PutVoid())) ||
        !frame) {
        return {};
    }
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(w);
    frame->put_Height(h);
    frame->put_AspectRatioX(w);
    frame->put_AspectRatioY(h);
    frame->SetDefaultStrides();
    BYTE* buffer = nullptr;
    if (FAILED(frame->AllocateBuffer(-1)) || FAILED(frame->get_Buffer(&buffer)) || !buffer) {
        return {};
    }
    for (LONG y = 0; y < h; ++y) {
        std::memcpy(buffer + size_t(y) * size_t(w) * 4, top + ptrdiff_t(y) * step, size_t(w) * 4);
    }
    Com::ComPtr<IUnknown> unknown;
    frame->QueryInterface(IID_IUnknown, unknown.PutVoid());
    return unknown;
}

// A new 32-bit picture holding `image` (converted to non-premultiplied BGRA); null on failure.
Com::ComPtr<IUnknown> MakeFrame(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return {};
    }
    return NewFrame(image.width(), image.height(), image.constBits(), image.bytesPerLine());
}

int FileTypeOf(const QByteArray& format)
{
    if (format == "gif") {
        return 2;
    }
    if (format == "tif" || format == "tiff") {
        return 1;
    }
    return 0;
}

} // namespace

ImageTransforms::ImageTransforms()
{
    // The pictures of the memory storage, for the effects of the rendering core that draw them.
    static std::once_flag registered;
    std::call_once(registered, [] {
        Qiv::SetStoredPictures(
            [](const std::string& key, int& width, int& height, std::vector<uint8_t>& bgra) {
                const QImage image = FrameImage(CMemoryStorage::FindObject(Platform::Utf8ToUtf16(key)).Get())
                                         .convertToFormat(QImage::Format_ARGB32);
                if (image.isNull()) {
                    return false;
                }
                width = image.width();
                height = image.height();
                bgra.resize(static_cast<size_t>(width) * height * 4);
                for (int y = 0; y < height; ++y) {
                    // ARGB32 in memory is B, G, R, A on the little-endian machines the suite runs on.
                    std::memcpy(bgra.data() + static_cast<size_t>(y) * width * 4, image.constScanLine(y),
                                static_cast<size_t>(width) * 4);
                }
                return true;
            });
    });
}
ImageTransforms::~ImageTransforms() = default;

HRESULT ImageTransforms::SetImageParam(BSTR name, VARIANT value)
{
    std::lock_guard lock(mutex_);
    if (NameIs(name, u"Time")) {
        VARIANT position;
        VariantInit(&position);
        if (FAILED(VariantChangeType(&position, &value, 0, VT_R8)) || !std::isfinite(position.dblVal)) {
            return E_INVALIDARG;
        }
        position_ = position.dblVal;
        return S_OK;
    }
    if (!NameIs(name, u"ImagePath")) {
        return S_OK;
    }
    if (value.vt != VT_BSTR || !value.bstrVal) {
        return E_INVALIDARG;
    }
    imagePath_.assign(value.bstrVal, SysStringLen(value.bstrVal));
    frameCount_ = 0;
    fileType_ = 0;
    delays_.clear();
    QImageReader reader(ToQString(imagePath_));
    if (!reader.canRead()) {
        imagePath_.clear();
        return E_FAIL;
    }
    fileType_ = FileTypeOf(reader.format());
    int count = reader.imageCount();
    if (count > 1) {
        // The delays come with the frames: read through them once.
        for (int i = 0; i < count; ++i) {
            QImage image = reader.read();
            if (image.isNull()) {
                break;
            }
            delays_.push_back(std::max(0, reader.nextImageDelay()));
        }
        frameCount_ = static_cast<int>(delays_.size());
        if (frameCount_ < 2) {
            frameCount_ = 0;
            delays_.clear();
        }
    }
    return S_OK;
}

HRESULT ImageTransforms::GetImageParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    if (NameIs(name, u"CountFrames") || NameIs(name, u"FileType")) {
        if (imagePath_.empty()) {
            return E_FAIL;
        }
        VariantClear(value);
        value->vt = VT_I4;
        value->lVal = NameIs(name, u"CountFrames") ? frameCount_ : fileType_;
        return S_OK;
    }
    if (NameIs(name, u"FrameDelay")) {
        VARIANT index;
        VariantInit(&index);
        if (FAILED(VariantChangeType(&index, value, 0, VT_I4)) || index.lVal < 0 ||
            size_t(index.lVal) >= delays_.size()) {
            return E_INVALIDARG;
        }
        int hundredths = delays_[size_t(index.lVal)] / 10;
        VariantClear(value);
        value->vt = VT_I4;
        value->lVal = hundredths;
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT ImageTransforms::SetXml(BSTR xml, VARIANT_BOOL* success)
{
    if (!success) {
        return E_POINTER;
    }
    *success = VARIANT_FALSE;
    if (!xml) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    auto command = ParseImageCommand(std::u16string(xml, SysStringLen(xml)));
    if (!command) {
        return S_OK;
    }
    queue_.push_back(*command);
    *success = VARIANT_TRUE;
    return S_OK;
}

HRESULT ImageTransforms::GetXml(BSTR* xml)
{
    if (xml) {
        *xml = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT ImageTransforms::SetSource(LONG index, VARIANT source)
{
    if (index < 0 || index >= kSlots) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    if ((source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) || !source.punkVal) {
        sources_[index].Reset();
        return E_INVALIDARG;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(source.punkVal->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid())) || !frame) {
        Com::ComPtr<IUnknown> helper;
        source.punkVal->QueryInterface(IID_IUnknown, helper.PutVoid());
        helpers_.push_back(helper);
        return S_OK;
    }
    source.punkVal->QueryInterface(IID_IUnknown, sources_[index].PutVoid());
    return S_OK;
}

HRESULT ImageTransforms::GetResult(LONG index, VARIANT* result)
{
    if (!result) {
        return E_POINTER;
    }
    VariantInit(result);
    if (index < 0 || index >= kSlots) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    if (!results_[index]) {
        return S_FALSE;
    }
    result->vt = VT_UNKNOWN;
    result->punkVal = results_[index].Get();
    result->punkVal->AddRef();
    return S_OK;
}

HRESULT ImageTransforms::Transform(VARIANT_BOOL* success)
{
    if (!success) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    std::vector<ImageCommand> commands;
    commands.swap(queue_);
    if (commands.empty()) {
        // Nothing to run: the picture is passed through.
        results_[0] = sources_[0];
        *success = VARIANT_TRUE;
        return S_OK;
    }
    bool ok = true;
    for (const ImageCommand& command : commands) {
        ok = Run(command) && ok;
    }
    *success = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

bool ImageTransforms::Run(const ImageCommand& command)
{
    try {
        switch (command.kind) {
        case ImageCommand::LoadImage:
            return Load(command.sourcePath, command.frame);
        case ImageCommand::Resize:
            return Resize(command.width, command.height);
        case ImageCommand::Paint:
            return Paint(command.paint);
        case ImageCommand::Compose:
            return Compose(command);
        case ImageCommand::Copy:
            return Copy(command.indexFrom, command.index, command.maskType);
        case ImageCommand::Chain:
            return RunChain(command.steps);
        case ImageCommand::Effects:
            return Effects(command);
        case ImageCommand::Clear:
            if (command.index < 0 || command.index >= kSlots) {
                return false;
            }
            results_[command.index].Reset();
            sources_[command.index].Reset();
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool ImageTransforms::Load(const std::u16string& path, long frame)
{
    results_[0].Reset();
    if (frame < 0) {
        return false;
    }
    auto restart = [&] {
        loader_ = std::make_unique<QImageReader>(ToQString(path));
        loaderPath_ = path;
        loaderNext_ = 0;
        loaderCount_ = std::max(1, loader_->imageCount());
        lastImage_.reset();
        lastFrame_ = -1;
    };
    if (path != loaderPath_ || !loader_) {
        restart();
    }
    // A still picture (or a frame beyond the last) shows the last picture there is.
    long wanted = std::min<long>(frame, loaderCount_ - 1);
    if (wanted < lastFrame_) {
        restart();
    }
    while (lastFrame_ < wanted) {
        QImage image = loader_->read();
        if (image.isNull()) {
            break;
        }
        lastImage_ = std::make_unique<QImage>(std::move(image));
        lastFrame_ = loaderNext_++;
    }
    if (!lastImage_) {
        return false;
    }
    results_[0] = MakeFrame(*lastImage_);
    return static_cast<bool>(results_[0]);
}

// Source 0 as a top-down picture; null when there is none or it is no readable BGRA frame.
QImage ImageTransforms::SourceImage()
{
    return FrameImage(sources_[0].Get());
}

bool ImageTransforms::FrameRows(IUnknown* object, FramePixels& pixels)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (!object || FAILED(object->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid())) ||
        !frame) {
        return false;
    }
    LONG w = 0, h = 0, stride = 0, colorSpace = 0, size = 0;
    BYTE* buffer = nullptr;
    frame->get_Width(&w);
    frame->get_Height(&h);
    frame->get_Stride(0, &stride);
    frame->get_ColorSpace(&colorSpace);
    frame->get_Buffer(&buffer);
    frame->get_BufferSize(&size);
    if ((colorSpace & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA || w <= 0 || h <= 0 || !buffer) {
        return false;
    }
    if (stride == 0) {
        stride = w * 4;
    }
    LONG absStride = stride < 0 ? -stride : stride;
    if (absStride < w * 4 || int64_t(absStride) * h > size) {
        return false;
    }
    pixels.width = w;
    pixels.height = h;
    pixels.stride = absStride;
    pixels.bottomUp = (colorSpace & QivColorSpaceBottomUp) != 0;
    pixels.buffer = buffer;
    return true;
}

QImage ImageTransforms::FrameImage(IUnknown* object)
{
    FramePixels pixels;
    if (!FrameRows(object, pixels)) {
        return QImage();
    }
    QImage source(pixels.buffer, pixels.width, pixels.height, pixels.stride, QImage::Format_ARGB32);
    if (pixels.bottomUp) {
        return source.mirrored(false, true);
    }
    return source.copy();
}

bool ImageTransforms::RunChain(const std::vector<ImageCommand>& steps)
{
    // The first step works on the sources; a resize after it scales the picture the step before
    // it left in result 0. A failing step ends the chain.
    bool chained = false;
    for (const ImageCommand& step : steps) {
        const bool ok = chained && step.kind == ImageCommand::Resize
                            ? ResizeImage(FrameImage(results_[0].Get()), step.width, step.height)
                            : Run(step);
        if (!ok) {
            return false;
        }
        chained = true;
    }
    return chained;
}

bool ImageTransforms::Resize(long width, long height)
{
    return ResizeImage(SourceImage(), width, height);
}

bool ImageTransforms::ResizeImage(const QImage& source, long width, long height)
{
    if (source.isNull()) {
        return false;
    }
    QImage scaled = source.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    results_[0] = MakeFrame(scaled);
    return static_cast<bool>(results_[0]);
}

bool ImageTransforms::Paint(const std::vector<PaintCommand>& commands)
{
    QImage image = SourceImage();
    if (image.isNull()) {
        return false;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    bool ok = PaintCommands(
        image, commands,
        [](const std::u16string& key) {
            return FrameImage(CMemoryStorage::FindObject(key).Get()).convertToFormat(QImage::Format_ARGB32);
        },
        [this](int index) {
            return index >= 0 && index < kSlots
                       ? FrameImage(sources_[index].Get()).convertToFormat(QImage::Format_ARGB32)
                       : QImage();
        },
        position_);
    results_[0] = MakeFrame(image);
    return ok && static_cast<bool>(results_[0]);
}

namespace {

struct AvFrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// The picture as the core's BGRA frame (Qt's 32-bit ARGB lies in memory as B, G, R, A).
std::unique_ptr<AVFrame, AvFrameFree> ToAvFrame(int width, int height, const uchar* top, ptrdiff_t step)
{
    std::unique_ptr<AVFrame, AvFrameFree> frame(av_frame_alloc());
    if (!frame) {
        return frame;
    }
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        frame.reset();
        return frame;
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(frame->data[0] + y * frame->linesize[0], top + ptrdiff_t(y) * step, size_t(width) * 4);
    }
    return frame;
}

std::unique_ptr<AVFrame, AvFrameFree> ToAvFrame(const QImage& image)
{
    return ToAvFrame(image.width(), image.height(), image.constBits(), image.bytesPerLine());
}

void ReleaseWrapped(void* opaque, uint8_t*)
{
    static_cast<IUnknown*>(opaque)->Release();
}

// A BGRA picture as the core's frame without a copy: the frame's buffer holds a reference to the
// picture and is read-only, so the core copies before it writes (as FFmpeg's filters do for a
// shared frame) and the picture is never changed; a bottom-up picture is read from its last row.
std::unique_ptr<AVFrame, AvFrameFree> WrapFrame(IUnknown* object, const ImageTransforms::FramePixels& pixels)
{
    std::unique_ptr<AVFrame, AvFrameFree> frame(av_frame_alloc());
    if (!frame) {
        return frame;
    }
    object->AddRef();
    const size_t bytes = size_t(pixels.stride) * size_t(pixels.height);
    frame->buf[0] = av_buffer_create(const_cast<uint8_t*>(pixels.buffer), bytes, ReleaseWrapped, object,
                                     AV_BUFFER_FLAG_READONLY);
    if (!frame->buf[0]) {
        object->Release();
        frame.reset();
        return frame;
    }
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = pixels.width;
    frame->height = pixels.height;
    if (pixels.bottomUp) {
        frame->data[0] = const_cast<uint8_t*>(pixels.buffer) + ptrdiff_t(pixels.height - 1) * pixels.stride;
        frame->linesize[0] = -pixels.stride;
    } else {
        frame->data[0] = const_cast<uint8_t*>(pixels.buffer);
        frame->linesize[0] = pixels.stride;
    }
    return frame;
}

// The core's BGRA frame as a new picture, copied once from the frame's rows.
Com::ComPtr<IUnknown> MakeFrame(const AVFrame* frame)
{
    if (frame->width <= 0 || frame->height <= 0 || !frame->data[0]) {
        return {};
    }
    return NewFrame(frame->width, frame->height, frame->data[0], frame->linesize[0]);
}

} // namespace

// A transition through the recut's core: picture A (source 1, or source 0 without it) gives way
// to picture B (source 2) over the fade-in that starts where the effect begins (over the whole
// effect without a fade-in); before the beginning the picture is A, after the fade-in B. B is
// scaled to A's size.
bool ImageTransforms::Compose(const ImageCommand& command)
{
    results_[0].Reset();
    QImage from = FrameImage(sources_[1].Get());
    if (from.isNull()) {
        from = FrameImage(sources_[0].Get());
    }
    QImage to = FrameImage(sources_[2].Get());
    if (from.isNull() || to.isNull()) {
        return false;
    }
    from = from.convertToFormat(QImage::Format_ARGB32);
    if (to.size() != from.size()) {
        to = to.scaled(from.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    to = to.convertToFormat(QImage::Format_ARGB32);
    const double span = command.fadeIn > 0 ? command.fadeIn : command.end - command.begin;
    const double weight = std::clamp((std::max(0.0, position_) - command.begin) / span, 0.0, 1.0);
    auto canvas = ToAvFrame(from);
    auto next = ToAvFrame(to);
    if (!canvas || !next) {
        return false;
    }
    Qiv::EffectElement transition;
    transition.name = "VideoCompose";
    transition.attributes["effectid"] = std::to_string(command.effectId);
    transition.attributes["randomnumber"] = std::to_string(command.randomNumber);
    Qiv::RenderTransition(transition, next.get(), canvas.get(), weight);
    results_[0] = MakeFrame(canvas.get());
    return static_cast<bool>(results_[0]);
}

// Source 0 through the effect list at the position.
bool ImageTransforms::Effects(const ImageCommand& command)
{
    // The core reads the source's pixels where they lie and its result is copied once into the
    // new picture.
    FramePixels pixels;
    if (!FrameRows(sources_[0].Get(), pixels)) {
        return false;
    }
    auto frame = WrapFrame(sources_[0].Get(), pixels);
    if (!frame) {
        return false;
    }
    if (!chain_ || chainText_ != command.effectsText) {
        chain_ = std::make_unique<Qiv::VideoEffectChain>(command.effects);
        chainText_ = command.effectsText;
    }
    AVFrame* result = frame.release();
    std::u16string error;
    const bool ok = chain_->Apply(result, position_, error);
    frame.reset(result);
    if (!ok) {
        results_[0].Reset();
        return false;
    }
    results_[0] = MakeFrame(frame.get());
    // The result is the source's picture at its time: it keeps the source's time and length.
    Com::ComPtr<IQivMediaData> from, to;
    if (results_[0] && SUCCEEDED(sources_[0]->QueryInterface(IID_IQivMediaData, from.PutVoid())) && from &&
        SUCCEEDED(results_[0]->QueryInterface(IID_IQivMediaData, to.PutVoid())) && to) {
        VARIANT_BOOL has = VARIANT_FALSE;
        double value = 0;
        if (SUCCEEDED(from->get_IsTimeStampExist(&has)) && has && SUCCEEDED(from->get_TimeStamp(&value))) {
            to->put_TimeStamp(value);
        }
        has = VARIANT_FALSE;
        if (SUCCEEDED(from->get_IsDurationExist(&has)) && has && SUCCEEDED(from->get_Duration(&value))) {
            to->put_Duration(value);
        }
    }
    return static_cast<bool>(results_[0]);
}

bool ImageTransforms::Copy(long from, long to, long maskType)
{
    // Masked copies are not offered: the caller keeps the picture it has.
    if (from < 0 || from >= kSlots || to < 0 || to >= kSlots || maskType != 0) {
        return false;
    }
    IUnknown* picture = results_[from] ? results_[from].Get() : sources_[from].Get();
    QImage image = FrameImage(picture);
    if (image.isNull()) {
        return false;
    }
    Com::ComPtr<IUnknown> copy = MakeFrame(image);
    if (!copy) {
        return false;
    }
    sources_[to] = copy;
    results_[to] = copy;
    return true;
}
