// Linked into every benchmark: a benchmark draws into pictures, never onto a screen, so it runs
// on Qt's offscreen platform unless the caller chose one; without it a benchmark of a window
// class aborts where there is no display, and measures a display server where there is one.
#include <cstdlib>

namespace {

const bool offscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

} // namespace
