#pragma once

// Platform-internal seam: a note of every text run drawn, for the tests that check that what the
// windows draw can be read. While an observer is set, each run drawn through GDI's text calls (and
// the class library's item views, which draw with Qt) is handed to it with its colour, the colour
// of the pixels under it just before it was drawn, where it lies and how much of it the clip
// lets through; the class library names the control being painted (TextContext). Without an
// observer nothing is measured.

#include "platform/win/Export.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Gdi {

struct DrawnText
{
    std::u16string text;
    uint32_t color = 0;           // 0xRRGGBB of the text
    uint32_t background = 0;      // 0xRRGGBB most common under the run before it was drawn
    bool backgroundKnown = false; // false when the device could not be read or was see-through
    // The run's box and the part of it the clip (and the device's edge) lets through, in device
    // pixels; a run cut by its control has a visible width below its width.
    int left = 0, top = 0, width = 0, height = 0;
    int visibleLeft = 0, visibleRight = 0;
    std::string context;   // the control being painted, as the class library named it; may be empty
    bool disabled = false; // the control being painted is disabled (it draws its texts greyed)
};

using TextObserver = std::function<void(const DrawnText&)>;

// Sets (or, with an empty function, removes) the observer; on the user-interface thread.
PLATFORM_API void SetTextObserver(TextObserver observer);
PLATFORM_API bool TextObserved();
// Hands a run to the observer (for drawing code outside GDI's text calls).
PLATFORM_API void NoteDrawnText(const DrawnText& run);

// While a TextContextScope lives, runs drawn are noted with its name and whether its control is
// disabled (the innermost scope wins).
class PLATFORM_API TextContextScope
{
public:
    explicit TextContextScope(std::string name, bool disabled = false);
    ~TextContextScope();
    TextContextScope(const TextContextScope&) = delete;
    TextContextScope& operator=(const TextContextScope&) = delete;

private:
    std::string previous_;
    bool previousDisabled_ = false;
};
PLATFORM_API const std::string& CurrentTextContext();

} // namespace Gdi
