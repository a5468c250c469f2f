#pragma once

// The form skinner: one per skinned form, owned by the form. It gives the form the skin's window
// and text colours and keeps the frame options of the form description. When the container's
// SkinnableForm is on, the pack is meant to draw the frame; our stand-in leaves the frame to the
// window manager in both cases and reports the choice through SkinnedFrame.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/win/Export.h"

class TCustomForm;

class PLATFORM_API TspDynamicSkinForm : public TComponent
{
public:
    explicit TspDynamicSkinForm(TComponent* AOwner);
    ~TspDynamicSkinForm() override;

    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    // Applies the skin's colours to the form again (after the skin changed).
    void UpdateSkin();
    // Whether the container asks for skinned title bars and borders.
    bool SkinnedFrame() const { return skinData_ && skinData_->SkinnableForm() && !skinData_->Empty(); }

    bool ShowCaptionButtons = true;
    bool ShowSystemMenu = true;
    bool Sizeable = true;
    bool MinimizeButton = true;
    bool MaximizeButton = true;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomForm* Form() const;

    TspSkinData* skinData_ = nullptr;
};
