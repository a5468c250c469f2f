#pragma once

// What the grabber's tests share: a window at a known place painted in known colours, input by
// xdotool, pixels of pictures and DIB sections, synthetic pictures and kept screenshots.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace GrabberTest {

// Red, green, blue of a pixel.
struct Rgb
{
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::string ToString(const Rgb& c);
inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << ToString(c);
}
// Mostly red, as an antialiased red line is at its middle.
bool Reddish(const Rgb& c);

// A window of the four quarter colours at a known screen rectangle, shown and on the screen.
class QuartersWindow
{
public:
    static constexpr int kWidth = 160, kHeight = 120;
    static const Rgb kQuarters[4];

    QuartersWindow(int left, int top);
    ~QuartersWindow();
    // The colour the window shows at its own point.
    static Rgb Expected(int x, int y);
    TForm& Form() { return *form_; }
    int Left() const { return left_; }
    int Top() const { return top_; }

private:
    std::unique_ptr<TForm> form_;
    int left_, top_;
};

// A frameless form whose client area is width x height at (left, top) in a plain colour,
// shown and exposed.
std::unique_ptr<TForm> PlainForm(int left, int top, int width, int height, TColor color);

// Runs xdotool and waits for it to end.
bool Xdotool(const std::vector<std::string>& args);
// Moves the pointer with xdotool and waits until the desktop has it there (a motion sent to a
// display that has just started can be lost, so it is sent again).
bool MoveMouse(int x, int y);

// The child test's environment switch: the child runs when it is set.
bool IsChild(const char* variable);

// The pixel at a picture point of a bottom-up 32-bit picture (colour space 0x80000040) or a
// bottom-up DIB section.
Rgb FramePixel(IQivUncompressedVideoFrame* frame, int x, int y);
Rgb DibPixel(HBITMAP dib, int x, int y);
// A new bottom-up DIB section of bpp bits and its bits.
HBITMAP MakeDib(int width, int height, int bpp, void** bits);
// A new picture of the colour space with default strides, its buffer filled with one BGRA colour
// as far as it reaches.
Com::ComPtr<IQivUncompressedVideoFrame> MakeFrame(int width, int height, LONG colorSpace, uint32_t bgra);

// The screen rectangle as a picture, without cursor or overlays.
Com::ComPtr<IQivUncompressedVideoFrame> GrabScreen(int left, int top, int width, int height);
// Saves a picture as a PNG in the artefact folder under name.
void KeepFrame(IQivUncompressedVideoFrame* frame, const std::string& name);

} // namespace GrabberTest
