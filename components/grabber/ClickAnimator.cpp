#include "components/grabber/ClickAnimator.h"

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/gdiplus/GdiPlusPen.h"

#include <algorithm>
#include <cmath>

void ClickAnimator::SetOptions(int32_t ID, int32_t Animation, int32_t Color, double, int32_t HotSpotX,
                               int32_t HotSpotY)
{
    if (ID < kFirstId || ID > kLastId) {
        return;
    }
    std::lock_guard lock(mutex_);
    Entry& e = entries_[ID - kFirstId];
    if (Color != -1) {
        e.color = static_cast<uint32_t>(Color) | 0xFF000000u;
    }
    if (Animation != -1) {
        e.kind = Animation;
    }
    e.hotX = HotSpotX;
    e.hotY = HotSpotY;
}

ClickAnimator::Entry ClickAnimator::EntryAt(int index) const
{
    if (index < 0 || index >= kEntryCount) {
        return Entry{};
    }
    std::lock_guard lock(mutex_);
    return entries_[index];
}

bool ClickAnimator::Draws(int index) const
{
    return DrawsKind(EntryAt(index).kind);
}

void ClickAnimator::Draw(int index, HDC hdc, float progress, float x, float y, float size) const
{
    Draw(EntryAt(index), hdc, progress, x, y, size);
}

namespace {

// Looks kept at most: a recording's marks take a handful for each kind of click.
constexpr size_t kKeptLooks = 64;
// The largest look kept reaches this far from its centre (its picture 257 x 257 pixels): a mark
// is 70 pixels across, and larger ones are drawn straight, so the kept looks stay below 17 MiB.
constexpr LONG kLargestKeptReach = 128;

} // namespace

void ClickAnimator::Draw(const Entry& entry, HDC hdc, float progress, float x, float y, float size) const
{
    if (!DrawsKind(entry.kind)) {
        return;
    }
    Gdiplus::Graphics graphics(hdc);
    if (graphics.GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    const float cx = x - static_cast<float>(entry.hotX), cy = y - static_cast<float>(entry.hotY);
    const bool whole = std::floor(cx) == cx && std::floor(cy) == cy && std::abs(cx) < 1.0e6f &&
                       std::abs(cy) < 1.0e6f && std::isfinite(progress) && std::isfinite(size);
    uint32_t mask = 0;
    {
        std::lock_guard lock(mutex_);
        mask = colorMask_;
    }
    if (const Sprite sprite = whole ? SpriteFor(entry, entry.color & mask, progress, size) : Sprite{};
        sprite.picture) {
        graphics.DrawImage(sprite.picture.get(), static_cast<INT>(cx) - sprite.half,
                           static_cast<INT>(cy) - sprite.half);
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    DrawEntry(entry, graphics, progress, x, y, size);
}

ClickAnimator::Sprite ClickAnimator::SpriteFor(const Entry& e, uint32_t color, float progress,
                                               float size) const
{
    const Look look{e.kind, color, progress, size};
    std::lock_guard lock(spritesMutex_);
    if (auto found = sprites_.find(look); found != sprites_.end()) {
        return found->second;
    }
    // Bounds of the mark centred at the origin, made square around it.
    Entry centred = e;
    centred.hotX = centred.hotY = 0;
    const RECT r = Bounds(centred, progress, 0, 0, size);
    const LONG reach = std::max({-r.left, -r.top, r.right, r.bottom, LONG(1)});
    if (reach > kLargestKeptReach) {
        return Sprite{}; // a mark of that size is drawn straight on the picture
    }
    Sprite sprite;
    sprite.half = static_cast<int>(reach);
    sprite.picture = std::make_shared<Gdiplus::Bitmap>(2 * sprite.half + 1, 2 * sprite.half + 1,
                                                       Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(sprite.picture.get());
    if (sprite.picture->GetLastStatus() != Gdiplus::Ok || graphics.GetLastStatus() != Gdiplus::Ok) {
        return Sprite{};
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    centred.color = color;
    DrawEntry(centred, graphics, progress, static_cast<float>(sprite.half), static_cast<float>(sprite.half),
              size);
    if (sprites_.size() >= kKeptLooks) {
        sprites_.clear();
    }
    sprites_.emplace(look, sprite);
    return sprite;
}

void ClickAnimator::Draw(int index, Gdiplus::Graphics& graphics, float progress, float x, float y,
                         float size) const
{
    DrawEntry(EntryAt(index), graphics, progress, x, y, size);
}

RECT ClickAnimator::Bounds(const Entry& entry, float progress, float x, float y, float size)
{
    if (!DrawsKind(entry.kind)) {
        return RECT{0, 0, 0, 0};
    }
    // Every kind stays within half the size times the progress (at least 1) of its centre: the
    // rings' widest diameter is progress x size, the cross's bars are size long and at most
    // progress x size / 2 thick, the circle's diameter is progress x size. Four pixels more
    // cover the rings' pen of 3 and the antialiased edges.
    const double half = std::max(1.0, std::abs(double(progress))) * std::abs(double(size)) / 2 + 4;
    const double cx = double(x) - entry.hotX, cy = double(y) - entry.hotY;
    auto clamp = [](double v) { return static_cast<LONG>(std::clamp(v, -1.0e9, 1.0e9)); };
    return RECT{clamp(std::floor(cx - half)), clamp(std::floor(cy - half)), clamp(std::ceil(cx + half) + 1),
                clamp(std::ceil(cy + half) + 1)};
}

void ClickAnimator::DrawEntry(const Entry& e, Gdiplus::Graphics& graphics, float progress, float x, float y,
                              float size) const
{
    uint32_t mask = 0;
    {
        std::lock_guard lock(mutex_);
        mask = colorMask_;
    }
    const Gdiplus::Color color(static_cast<Gdiplus::ARGB>(e.color & mask));
    const float cx = x - static_cast<float>(e.hotX);
    const float cy = y - static_cast<float>(e.hotY);
    switch (e.kind) {
    case Rings: {
        // Three rings around one centre, each three quarters of the one before.
        float s = size;
        float d = progress * s;
        for (int i = 0; i < 3; ++i) {
            Gdiplus::Pen pen(color, 3.0f);
            graphics.DrawEllipse(&pen, cx - d / 2, cy - d / 2, d, d);
            s *= 0.75f;
            d = progress * s;
        }
        break;
    }
    case Cross: {
        // Two bars of full length whose thickness grows up to half the size.
        const float h = 0.25f * size * progress;
        Gdiplus::SolidBrush brush(color);
        graphics.FillRectangle(&brush, cx - h, cy - size / 2, 2 * h, size);
        graphics.FillRectangle(&brush, cx - size / 2, cy - h, size, 2 * h);
        break;
    }
    case Circle: {
        const float r = progress * size * 0.5f;
        Gdiplus::SolidBrush brush(color);
        graphics.FillEllipse(&brush, cx - r, cy - r, 2 * r, 2 * r);
        break;
    }
    default:
        break;
    }
}
