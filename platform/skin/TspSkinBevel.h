#pragma once

// The skinned bevel: lines in the "bevel" entry's dark and light colours (the skin's shadow and
// highlight colours without an entry).

#include "platform/skin/TspSkinBinding.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"

class PLATFORM_API TspSkinBevel : public TGraphicControl
{
public:
    explicit TspSkinBevel(TComponent* AOwner);
    ~TspSkinBevel() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    void SetSkinData(TspSkinData* Value) { skin_.SetSkinData(Value); }
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    void SetSkinDataName(const UnicodeString& Value) { skin_.SetSkinDataName(Value); }
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape Value)
    {
        shape_ = Value;
        Invalidate();
    }

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TspSkinBinding skin_;
    TBevelShape shape_ = bsBox;
};
