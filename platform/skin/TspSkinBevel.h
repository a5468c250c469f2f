#pragma once

// The skinned bevel: lines in the "bevel" entry's dark and light colours (the skin's shadow and
// highlight colours without an entry).

#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"

class PLATFORM_API TspSkinBevel : public TspGraphicSkinControl
{
public:
    explicit TspSkinBevel(TComponent* AOwner);
    ~TspSkinBevel() override;

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape Value)
    {
        shape_ = Value;
        Invalidate();
    }

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
};
