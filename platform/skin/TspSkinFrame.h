#pragma once

// The skin frame: a component on a frame (or any windowed owner) that carries the frame's skin
// container. Setting it paints the owner in the skin's face colour and, with CtrlsSkinData unset,
// binds every skinned control the owner owns to it; CtrlsSkinData, when set, is the container the
// controls take instead. Callers ask SkinData() to learn whether the frame is skinned now. A
// container that is freed is forgotten and the owner goes back to its own colour.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinFrame : public TComponent
{
public:
    explicit TspSkinFrame(TComponent* AOwner);
    ~TspSkinFrame() override;

    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    TspSkinData* CtrlsSkinData() const { return ctrlsSkinData_; }
    void SetCtrlsSkinData(TspSkinData* Value);
    // Binds the owner's skinned controls again (after controls were added).
    void UpdateSkinCtrls();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Bind(TspSkinData*& Field, TspSkinData* Value);
    void Apply();

    TspSkinData* skinData_ = nullptr;
    TspSkinData* ctrlsSkinData_ = nullptr;
    TColor ownColor_ = clNone;
    bool colored_ = false;
};
