#pragma once

// The shapes of the click marks: one entry per mouse message from WM_LBUTTONDOWN (513) to
// WM_MBUTTONDBLCLK (521), each with its colour, kind (0 nothing, 1 rings, 2 cross, 3 circle) and
// hot spot. The recording's pictures and the click-animation surface draw through it.
//
// Options are set on the creator's thread while recording or timer threads draw: each call
// reads or writes the entries under the animator's own lock, so a drawing sees one whole entry.

#include "platform/vcl/Messages.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace Gdiplus {
class Bitmap;
class Graphics;
} // namespace Gdiplus

class ClickAnimator
{
public:
    enum Kind : int32_t
    {
        None = 0,
        Rings = 1,
        Cross = 2,
        Circle = 3,
    };
    static constexpr int kFirstId = WM_LBUTTONDOWN;
    static constexpr int kLastId = WM_MBUTTONDBLCLK;
    // One entry more than there are messages, as the marks and sounds are laid out.
    static constexpr int kEntryCount = 10;

    struct Entry
    {
        uint32_t color = 0; // ARGB
        int32_t kind = None;
        int32_t hotX = 0;
        int32_t hotY = 0;
    };

    // IDs outside WM_LBUTTONDOWN to WM_MBUTTONDBLCLK are ignored. Color -1 and Animation -1 keep the entry's
    // colour and kind; any other colour is made opaque. The hot spot is always set; MaxSize is not used.
    void SetOptions(int32_t ID, int32_t Animation, int32_t Color, double MaxSize, int32_t HotSpotX,
                    int32_t HotSpotY);
    // Draws entry index (message - WM_LBUTTONDOWN) on hdc, antialiased, at (x, y) less the entry's hot spot:
    // progress (0 to 1) of the full size in pixels. Nothing for an entry of another kind.
    void Draw(int index, HDC hdc, float progress, float x, float y, float size) const;
    // The same on a graphics object the caller prepared (the surface clears it first).
    void Draw(int index, Gdiplus::Graphics& graphics, float progress, float x, float y, float size) const;
    // Draw with an entry read before (EntryAt), so that what is drawn matches bounds taken from it.
    // At a whole pixel (x and y whole numbers) the mark is drawn once for each look on a picture of
    // its own, kept, and laid over hdc from then on: a recording's marks take the same few looks
    // at every click, since they age by the frame interval.
    void Draw(const Entry& entry, HDC hdc, float progress, float x, float y, float size) const;
    // A rectangle (right and bottom exclusive) holding every pixel Draw changes for the entry at
    // (x, y) with that progress and size; empty for an entry that draws nothing.
    static RECT Bounds(const Entry& entry, float progress, float x, float y, float size);

    // Whether entry index draws anything.
    bool Draws(int index) const;
    Entry EntryAt(int index) const;

private:
    static bool DrawsKind(int32_t kind) { return kind == Rings || kind == Cross || kind == Circle; }
    void DrawEntry(const Entry& e, Gdiplus::Graphics& graphics, float progress, float x, float y,
                   float size) const;

    // A mark's look on a transparent picture, drawn with its centre at (half, half).
    struct Sprite
    {
        std::shared_ptr<Gdiplus::Bitmap> picture;
        int half = 0;
    };
    // Kind, colour, progress and size (their bits): what a mark's look depends on.
    using Look = std::tuple<int32_t, uint32_t, float, float>;
    Sprite SpriteFor(const Entry& e, uint32_t color, float progress, float size) const;

    mutable std::mutex mutex_;
    Entry entries_[kEntryCount];
    uint32_t colorMask_ = 0xFFFFFFFFu;
    mutable std::mutex spritesMutex_;
    mutable std::map<Look, Sprite> sprites_;
};
