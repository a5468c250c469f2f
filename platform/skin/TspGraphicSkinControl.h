#pragma once

// The base of the skin pack's controls without a window of their own (labels ...): the same
// binding to a skin container as TspSkinControl, and alpha blending of all the control paints.

#include "platform/skin/TspSkinBinding.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Export.h"

class PLATFORM_API TspGraphicSkinControl : public TGraphicControl, public TspSkinDataClient
{
public:
    explicit TspGraphicSkinControl(TComponent* AOwner);
    ~TspGraphicSkinControl() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    // Binds the control to the container (none: the plain look), then ChangeSkinData.
    virtual void SetSkinData(TspSkinData* Value);
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    virtual void SetSkinDataName(const UnicodeString& Value);
    // Reads the entry again (GetSkinData) and repaints.
    void ChangeSkinData() override;
    int ControlIndex() const { return FIndex; }

    // With AlphaBlend on, whatever the control paints is laid over what lies behind it with the
    // opacity AlphaBlendValue (0 invisible ... 255 opaque).
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool Value);
    int AlphaBlendValue() const { return alphaBlendValue_; }
    // Clamped into 0 ... 255.
    void SetAlphaBlendValue(int Value);

protected:
    TspGraphicSkinControl(TComponent* AOwner, const UnicodeString& ASkinDataName);

    // Finds the entry: FIndex becomes its index in the container, or -1.
    virtual void GetSkinData();
    void Notification(TComponent* AComponent, TOperation Operation) override;

    template <class T> T* SkinEntry() const { return skin_.Entry<T>(); }
    const QImage* SkinEntryPicture(const TspDataSkinControl* Entry) const
    {
        return skin_.EntryPicture(Entry);
    }
    TspSkinColors SkinColors() const { return skin_.Colors(); }

    int FIndex = -1;

private:
    void ApplyAlphaBlend();

    TspSkinBinding skin_;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 200;
};
