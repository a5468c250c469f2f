/*
 * Draws the two kinds of element state: a static picture rendered from its transforms, and a video
 * frame taken from a media source. Each keeps its XML text, from which Clone builds a copy, and
 * renders or opens on first need. A static picture comes back from the render task through
 * SetImage, under the state's lock. A video state opens its source once, keeps a poster for Draw,
 * and moves through the source for Render and DrawInRect. The rectangle must be set before
 * rendering, because picture sizes are taken from it.
 */
#include "components/bdmenu/MenuElementStates.h"

#include "components/bdmenu/AsyncResourceLoader.h"

#include "components/shared/CXmlNode.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cmath>
#include <cstring>

namespace BluRayMenu {

using XmlUtils::CXmlNode;

// Sets every byte of the picture to zero, which is fully transparent in 32-bit ARGB. A picture
// that is null or cannot be locked is left as it is.
void ClearPicture(Gdiplus::Bitmap* picture)
{
    if (!picture) {
        return;
    }
    Gdiplus::Rect all(0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()));
    Gdiplus::BitmapData data{};
    if (picture->LockBits(&all, Gdiplus::ImageLockModeWrite, picture->GetPixelFormat(), &data) !=
        Gdiplus::Ok) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(std::abs(data.Stride));
    for (UINT row = 0; row < data.Height; ++row) {
        // The stride may be negative, with the rows running backwards in memory from Scan0. Each
        // row is therefore addressed with the signed stride and cleared by its absolute length.
        std::memset(static_cast<BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(row) * data.Stride, 0,
                    rowBytes);
    }
    picture->UnlockBits(&data);
}

// Finds where a source of sw x sh goes in an area of w x h, centred. A 1920x1080 source in 400x400
// gives 711x400 at x -155 in mode 0, and 400x225 at y 87 in mode 1. Mode 2 keeps the source size.
// Any other mode or an empty size answers false and leaves `rect` unset.
bool FitPicture(int resize, int w, int h, int sw, int sh, FitRect& rect)
{
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) {
        return false;
    }
    const double sourceShape = static_cast<double>(sw) / sh;
    const double shape = static_cast<double>(w) / h;
    int dw = 0;
    int dh = 0;
    switch (resize) {
    case 0: // covers the area, cutting the overflow
    case 1: // fits inside, with empty bands
        if (resize == 0 ? sourceShape <= shape : shape <= sourceShape) {
            dw = w;
            // Multiplied as 64-bit before dividing, so large sizes do not overflow; the fraction
            // is dropped.
            dh = static_cast<int>(static_cast<long long>(sh) * w / sw);
        } else {
            dh = h;
            dw = static_cast<int>(static_cast<long long>(sw) * h / sh);
        }
        break;
    case 2:
        dw = sw;
        dh = sh;
        break;
    default:
        return false;
    }
    rect = {(w - dw) / 2, (h - dh) / 2, dw, dh};
    return true;
}

// ---- Image-transform task ----

TaskImTransform::TaskImTransform(std::u16string transformsXml, std::u16string effectsXml, int width,
                                 int height, CMenuElementStaticState* state)
    : transformsXml_(std::move(transformsXml)), effectsXml_(std::move(effectsXml)), width_(width),
      height_(height), state_(state)
{
}

// Renders on the calling thread and gives the picture to the state, which must outlive the task
// since only a plain pointer is held. When nothing can be rendered, the state keeps the picture it
// had.
bool TaskImTransform::Run()
{
    IElementPictureRenderer* renderer = GetElementPictureRenderer();
    if (!renderer || !state_ || transformsXml_.empty()) {
        return false;
    }
    std::unique_ptr<Gdiplus::Bitmap> picture = renderer->RenderTransforms(
        transformsXml_, effectsXml_.size() > 1 ? effectsXml_ : std::u16string(), width_, height_);
    if (!picture) {
        return false;
    }
    state_->SetImage(std::move(picture));
    return true;
}

// ---- Static-picture state ----

void CMenuElementStaticState::FromXml(const std::u16string& text)
{
    picture_.reset();
    xmlText_ = text;
    transformsXml_.clear();
    CXmlNode root;
    CXmlNode transforms;
    // The `load` attribute asks for a time to render; every state renders on first use instead.
    if (root.FromXmlString(text) && root.GetNode(u"transforms", transforms)) {
        transformsXml_ = transforms.GetXml(u"");
    }
}

std::unique_ptr<IBluRayMenuElement> CMenuElementStaticState::Clone() const
{
    // The copy is parsed again from the kept text. The picture, the rectangle and the effects are
    // not carried over.
    auto state = std::make_unique<CMenuElementStaticState>();
    state->FromXml(xmlText_);
    return state;
}

void CMenuElementStaticState::SetRect(int left, int top, int right, int bottom, int resize)
{
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    resize_ = resize;
}

void CMenuElementStaticState::SetImage(std::unique_ptr<Gdiplus::Bitmap> picture)
{
    // Pictures are rendered on the loader's threads while the window's thread draws them.
    std::unique_ptr<Gdiplus::Bitmap> old;
    // Declared after `old`, so the lock is released first and the replaced bitmap is destroyed
    // outside it.
    std::lock_guard<std::mutex> hold(lock_);
    old.swap(picture_);
    picture_ = std::move(picture);
}

// Must be called without holding `lock_`: the task ends in SetImage, which takes this
// non-recursive mutex.
void CMenuElementStaticState::RenderPicture()
{
    TaskImTransform task(transformsXml_, effectsXml_, right_ - left_, bottom_ - top_, this);
    task.Run();
}

// Renders on first use. The bitmap still belongs to the state and is valid only until the next
// SetImage, Unload or FromXml; null when rendering failed.
Gdiplus::Bitmap* CMenuElementStaticState::GetImage(double)
{
    if (!picture_) {
        RenderPicture();
    }
    return picture_.get();
}

void CMenuElementStaticState::Unload()
{
    std::lock_guard<std::mutex> hold(lock_);
    picture_.reset();
}

void CMenuElementStaticState::Load()
{
    RenderPicture();
}

// Never renders: until a picture has been loaded, nothing is drawn.
void CMenuElementStaticState::Draw(Gdiplus::Graphics* graphics, double)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (picture_ && graphics) {
        graphics->DrawImage(picture_.get(), left_, top_, right_ - left_, bottom_ - top_);
    }
}

void CMenuElementStaticState::DrawInRect(Gdiplus::Graphics* graphics, double, int left, int top, int right,
                                         int bottom)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (picture_ && graphics) {
        graphics->DrawImage(picture_.get(), left, top, right - left, bottom - top);
    }
}

void CMenuElementStaticState::Render(Gdiplus::Graphics* graphics, double, int, double scale)
{
    // Rendered before the lock is taken, because SetImage locks the same mutex and would deadlock
    // under it.
    if (!picture_) {
        RenderPicture();
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (picture_ && graphics) {
        graphics->DrawImage(picture_.get(), static_cast<Gdiplus::REAL>(left_ * scale),
                            static_cast<Gdiplus::REAL>(top_ * scale),
                            static_cast<Gdiplus::REAL>((right_ - left_) * scale),
                            static_cast<Gdiplus::REAL>((bottom_ - top_) * scale));
    }
}

// ---- Video state ----

CMenuElementVideoState::CMenuElementVideoState() = default;

CMenuElementVideoState::~CMenuElementVideoState() = default;

void CMenuElementVideoState::FromXml(const std::u16string& text)
{
    // Everything taken from the old text is dropped, including the open source, so that OpenSource
    // starts again with the new description. Without a MultiSource node `sourceXml_` stays empty
    // and no source is opened.
    poster_.reset();
    frame_.reset();
    source_.Reset();
    furthestFrame_ = 0;
    xmlText_ = text;
    sourceXml_.clear();
    CXmlNode root;
    CXmlNode video;
    CXmlNode multiSource;
    if (root.FromXmlString(text) && root.GetNode(u"video", video) &&
        video.GetNode(u"MultiSource", multiSource)) {
        sourceXml_ = multiSource.GetXml(u"");
    }
}

std::unique_ptr<IBluRayMenuElement> CMenuElementVideoState::Clone() const
{
    auto state = std::make_unique<CMenuElementVideoState>();
    state->SetMenu(menu_);
    state->FromXml(xmlText_);
    return state;
}

void CMenuElementVideoState::SetRect(int left, int top, int right, int bottom, int resize)
{
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    resize_ = resize;
}

void CMenuElementVideoState::Advance()
{
    if (source_) {
        source_->Advance(0.0);
    }
}

// Turns the source's current frame into a picture in `into`. Without effects, modes 0 to 2 give a
// picture of the rectangle's size and other modes the raw frame; with effects, the fitted picture
// goes through the effect renderer. With `reuse`, an existing bitmap of the right size is drawn
// over instead of allocating one per frame.
bool CMenuElementVideoState::ConvertCurrent(bool reuse, std::unique_ptr<Gdiplus::Bitmap>& into)
{
    Com::ComPtr<IUnknown> current;
    if (!source_ || source_->get_CurrentFrame(current.Put()) != S_OK || !current) {
        return false;
    }
    if (!transform_) {
        transform_ = std::make_unique<MediaTransform>();
    }
    Gdiplus::Bitmap* made = nullptr;
    if (!transform_->ToBitmap(current.Get(), &made) || !made) {
        return false;
    }
    std::unique_ptr<Gdiplus::Bitmap> picture(made);
    const int w = right_ - left_;
    const int h = bottom_ - top_;
    const bool effects = effectsXml_.size() >= 2;
    FitRect fit;
    const bool fitted = FitPicture(resize_, w, h, static_cast<int>(picture->GetWidth()),
                                   static_cast<int>(picture->GetHeight()), fit);
    if (!effects && !fitted) {
        // Stretched to the rectangle when drawn.
        into = std::move(picture);
        return true;
    }
    if (!fitted) {
        // The fitting step refuses other modes when effects follow.
        return false;
    }
    std::unique_ptr<Gdiplus::Bitmap> area;
    Gdiplus::Bitmap* target = nullptr;
    if (!effects && reuse && into && static_cast<int>(into->GetWidth()) == w &&
        static_cast<int>(into->GetHeight()) == h) {
        target = into.get();
    } else {
        area = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
        target = area.get();
    }
    // A reused bitmap still shows the previous frame, and a fitted picture may leave bands that
    // nothing else would cover.
    ClearPicture(target);
    {
        Gdiplus::Graphics graphics(target);
        graphics.DrawImage(picture.get(), fit.x, fit.y, fit.width, fit.height);
    }
    if (!effects) {
        // Empty when `into` itself was drawn on, which then already holds the result.
        if (area) {
            into = std::move(area);
        }
        return true;
    }
    IEffectRenderer* renderer = GetEffectRenderer();
    if (!renderer) {
        return false;
    }
    if (!reuse) {
        into.reset();
    }
    return renderer->RenderEffects(target, effectsXml_, into);
}

// Opens the source once and makes the poster from its first frame. If the object cannot be
// created, the next call tries again; after a refused description the source stays set, so it is
// not tried again until FromXml.
void CMenuElementVideoState::OpenSource()
{
    if (source_ || sourceXml_.empty() || xmlText_.empty()) {
        return;
    }
    if (FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivXMLVideoSource), source_.PutVoid())) ||
        !source_) {
        source_.Reset();
        return;
    }
    if (IQivVideoFilesCache* cache = AsyncResourceLoader::Instance().GetVideoFilesCache()) {
        source_->SetVideoFilesCache(cache);
    }
    const HRESULT hr = source_->LoadDescription(Com::Bstr(sourceXml_).Get());
    if (FAILED(hr)) {
        // A refused description leaves the source without frames.
        return;
    }
    source_->get_TimeBase(&timeBase_);
    Advance();
    std::unique_ptr<Gdiplus::Bitmap> poster;
    if (ConvertCurrent(false, poster)) {
        poster_ = std::move(poster);
    }
}

// Brings `frame_` to a time in seconds. With a time base of 40 ms, 1.5 s is frame 37. The source
// advances once if that is beyond the furthest frame so far, so drawing the same time twice does
// not move it. A negative time asks to catch up with its absolute value.
void CMenuElementVideoState::TakeFrame(double time)
{
    if (!source_ || !(timeBase_ > 0)) {
        return;
    }
    if (time == 0) {
        Advance();
        furthestFrame_ = 0;
    }
    const bool catchUp = time < 0;
    const double t = std::fabs(time);
    const double frameNumber = std::trunc(t * 1000.0 / timeBase_);
    // Clamped before the cast, as converting a double beyond the range of int is undefined.
    const int n = frameNumber < 2147483647.0 ? static_cast<int>(frameNumber) : 2147483647;
    if (n > furthestFrame_) {
        furthestFrame_ = n;
        Advance();
    }
    if (catchUp) {
        double positionMs = 0;
        source_->get_PositionMs(&positionMs);
        const double p = positionMs * 0.001;
        if (t <= p) {
            return;
        }
        // Only a lag of more than one second is skipped: at -3.0 with the source at 1500 ms, it
        // skips 1500 ms forward. When the source is already at or past the time, the return above
        // keeps the old frame.
        if (t - p > 1) {
            source_->SkipForward((t - p) * 1000.0);
        }
    }
    ConvertCurrent(true, frame_);
}

// Opens the source if needed. If no new frame could be taken, the last one is drawn again.
void CMenuElementVideoState::Render(Gdiplus::Graphics* graphics, double time, int, double scale)
{
    OpenSource();
    TakeFrame(time);
    if (frame_ && graphics) {
        graphics->DrawImage(frame_.get(), static_cast<Gdiplus::REAL>(left_ * scale),
                            static_cast<Gdiplus::REAL>(top_ * scale),
                            static_cast<Gdiplus::REAL>((right_ - left_) * scale),
                            static_cast<Gdiplus::REAL>((bottom_ - top_) * scale));
    }
}

// Shows only the poster, whatever the time, and does not open the source.
void CMenuElementVideoState::Draw(Gdiplus::Graphics* graphics, double)
{
    if (poster_ && graphics) {
        graphics->DrawImage(poster_.get(), left_, top_, right_ - left_, bottom_ - top_);
    }
}

// Draws the source's current frame stretched to the given rectangle, without FitPicture. It does
// not open the source, so nothing appears before Load or Render has done so. It shares the source
// and `furthestFrame_` with TakeFrame, so drawing through either one moves the other.
void CMenuElementVideoState::DrawInRect(Gdiplus::Graphics* graphics, double time, int left, int top,
                                        int right, int bottom)
{
    if (!source_ || !(timeBase_ > 0)) {
        return;
    }
    if (time == 0) {
        Advance();
        furthestFrame_ = 0;
    }
    const double frameNumber = std::trunc(time * 1000.0 / timeBase_);
    if (frameNumber > furthestFrame_) {
        furthestFrame_ = frameNumber < 2147483647.0 ? static_cast<int>(frameNumber) : 2147483647;
        Advance();
    }
    Com::ComPtr<IUnknown> current;
    if (source_->get_CurrentFrame(current.Put()) != S_OK || !current) {
        return;
    }
    if (!transform_) {
        transform_ = std::make_unique<MediaTransform>();
    }
    Gdiplus::Bitmap* made = nullptr;
    if (!transform_->ToBitmap(current.Get(), &made) || !made) {
        return;
    }
    std::unique_ptr<Gdiplus::Bitmap> picture(made);
    // The effects work on the frame at its own size, before stretching; if they fail, nothing is
    // drawn.
    if (effectsXml_.size() >= 2) {
        std::unique_ptr<Gdiplus::Bitmap> withEffects;
        IEffectRenderer* renderer = GetEffectRenderer();
        if (!renderer || !renderer->RenderEffects(picture.get(), effectsXml_, withEffects) || !withEffects) {
            return;
        }
        picture = std::move(withEffects);
    }
    if (graphics) {
        graphics->DrawImage(picture.get(), left, top, right - left, bottom - top);
    }
}

// Drops only the poster. The source stays open and keeps its position, which Load relies on.
void CMenuElementVideoState::Unload()
{
    poster_.reset();
}

void CMenuElementVideoState::Load()
{
    OpenSource();
    if (source_ && !poster_) {
        // After an Unload the source is still open: the poster is its current frame again.
        std::unique_ptr<Gdiplus::Bitmap> poster;
        if (ConvertCurrent(false, poster)) {
            poster_ = std::move(poster);
        }
    }
}

} // namespace BluRayMenu
