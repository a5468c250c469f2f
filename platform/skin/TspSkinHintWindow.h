#pragma once

// The skinned hint window: the class library's hint window painted from the skin. With the
// custom-control entry of SkinDataName ("hint") its picture is the window's background and the
// text sits inside the entry's client rectangle in the entry's font colour; with a container but
// no usable entry the window takes the skin's button colours; without a container it is the
// plain hint.

#include "platform/skin/TspSkinBinding.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinHintWindow : public THintWindow, public TspSkinDataClient
{
public:
    explicit TspSkinHintWindow(TComponent* AOwner);
    ~TspSkinHintWindow() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    void SetSkinData(TspSkinData* Value);
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    void SetSkinDataName(const UnicodeString& Value);
    void ChangeSkinData() override;

    // Whether the window paints from its entry now.
    bool Skinned() const { return skinned_; }
    // The plain rectangle, with the entry's frame margins in place of the plain frame when skinned.
    TRect CalcHintRect(int MaxWidth, const UnicodeString& AHint, void* AData) override;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TspSkinBinding skin_;
    bool skinned_ = false;
    TRect margins_; // left, top, right and bottom distances of the client from the picture's edges
};
