#pragma once

// One snapshot of the running preview, taken off the user-interface thread: the thread asks the
// capture control's player core for its next picture and keeps it as a bitmap.

#include "suite/QivDxGrab4/TCVideoDxCapture4.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <memory>

class TSnapShotThread : public TThread
{
public:
    TSnapShotThread(bool CreateSuspended, TCVideoDxCapture4* Control);

    // The result, owned by the thread; empty when the snapshot failed. A termination handler
    // may take it over (release it).
    std::unique_ptr<TBitmap> Bitmap;

protected:
    void Execute() override;

private:
    TCVideoDxCapture4* control_;
};

// The preview's next picture as a new bitmap (the caller owns it), in the output's display
// aspect; null when the control has no player core or no picture comes within about 5 s. Calls
// the player core without the engine lock.
TBitmap* GetSnapShotBitmap(TCVideoDxCapture4* control);
