#pragma once

// The picture of the preview player: the engine's current picture scaled into the control in
// its own proportion, centred on black; black without a picture.

#include "platform/vcl/Controls.h"

#include <functional>

class TBitmap;

class TPlayerScreen : public TCustomControl
{
public:
    explicit TPlayerScreen(TComponent* AOwner);

    // Where the picture comes from; called on each paint.
    std::function<TBitmap*()> PictureSource;
    // The rectangle the picture takes in the client area; empty without a picture.
    TRect PictureRect() const;

protected:
    void Paint() override;
};
