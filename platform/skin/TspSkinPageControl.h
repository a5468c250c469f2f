#pragma once

// The skinned page control: the class library's page control whose tabs paint from a button-kind
// entry of the skin (the normal picture for the tabs, the down picture for the active one) and
// whose page area and pages take the skin's face colour. Without such an entry, or with a damaged
// one, a loaded skin still gives the tabs, the page area and the captions its face, window, shadow
// and text colours; only without a skin does it paint as the plain page control. Switching pages
// is the class library's.

#include "platform/skin/TspSkinBinding.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinPageControl : public TPageControl, public TspSkinDataClient
{
public:
    explicit TspSkinPageControl(TComponent* AOwner);
    ~TspSkinPageControl() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    void SetSkinData(TspSkinData* Value);
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    void SetSkinDataName(const UnicodeString& Value);
    // Reads the entry again, gives the pages the skin's face colour and repaints.
    void ChangeSkinData() override;
    // Whether the tabs paint from the entry now.
    bool Skinned() const { return skinned_; }

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Whether a loaded skin gives its colours (with or without the tab entry).
    bool SkinColoured() const;
    void PaintInSkinColours();
    // The page shown on the I-th visible tab.
    TTabSheet* TabPage(int TabIndex) const;

    TspSkinBinding skin_;
    bool skinned_ = false;
};
