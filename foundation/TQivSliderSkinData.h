#pragma once

// A slider: the tracks left and right of its button and the button, normal and disabled.
// Declared in a skin with the type word "qivslider".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TQivSliderSkinData : public TspDataSkinCustomControl
{
public:
    explicit TQivSliderSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    int MaskButtonPicture = -1;
    TRect LeftTrackFrame;
    TRect RightTrackFrame;
    TRect ButtonRect;
    TRect DisabledLeftTrackFrame;
    TRect DisabledRightTrackFrame;
    TRect DisabledButtonRect;
    int FrameSize = 0;
    int OrientationType = -1;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
