#pragma once

// Where the recording's pictures come from. The engine and the screen buffer grab the screen
// (ScreenFrameSource); tests hand them a source of their own to record known pictures on a clock
// they drive.

#include "components/grabber/PictureOverlays.h"
#include "components/grabber/ScreenFrameCapture.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

namespace Grabber {

class IFrameSource
{
public:
    // Fills `picture` (right - left by bottom - top, colour space 0x80000040, buffer allocated)
    // with the rectangle; false when nothing could be grabbed (the picture is then unchanged, but
    // for a display lost part way through a read).
    virtual bool Fill(IQivUncompressedVideoFrame* picture, const RECT& rect, bool wholeDesktop) = 0;
    // Lets go of what is kept between grabs (the memory DC and bitmap of the screen).
    virtual void DropMemory() {}

protected:
    ~IFrameSource() = default;
};

// The screen through a grabber that keeps its memory DC and bitmap from the first grab until
// DropMemory, drawing the overlays into each picture (the desktop with the cursor only).
class ScreenFrameSource final : public IFrameSource
{
public:
    explicit ScreenFrameSource(const CPictureOverlays& overlays) : overlays_(overlays) {}

    bool Fill(IQivUncompressedVideoFrame* picture, const RECT& rect, bool wholeDesktop) override;
    void DropMemory() override { grabber_.DropMemory(); }

private:
    const CPictureOverlays& overlays_;
    CFrameGrabber grabber_{GrabMemory::Kept};
};

} // namespace Grabber
