#pragma once

// The skin pack's skin-data classes: one object per entry of a skin text, named by its IDName and
// read from the section of that name. The programs derive their own entry kinds from these bases.
//
// Keys of the bases (read before, and written before, those of a derived class):
//   TspDataSkinControl        "pictureindex", "maskpictureindex", "cursorindex", "skinrect"
//   TspDataSkinCustomControl  + "ltpoint", "rtpoint", "lbpoint", "rbpoint" (the corner points of
//                             the nine parts inside "skinrect"), "clrect" (the client area),
//                             "stretcheffect", "fontname", "fontstyle", "fontheight", "fontcolor"
// and of the pack's own kinds as listed beside each class. SaveToFile of the root base empties
// the entry's section first, so a section holds exactly what its entry writes.
//
// An entry is created by the word of its kind in the skin's entry list (TspSkinData::ReadCtrls).

#include "platform/vcl/Graphics.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

class PLATFORM_API TspDataSkinControl : public TObject
{
public:
    explicit TspDataSkinControl(const UnicodeString& AIDName);
    ~TspDataSkinControl() override;

    virtual void LoadFromFile(TCustomIniFile* IniFile);
    virtual void SaveToFile(TCustomIniFile* IniFile);

    UnicodeString IDName;
    int PictureIndex = -1;
    int MaskPictureIndex = -1;
    int CursorIndex = -1;
    TRect SkinRect;
};

class PLATFORM_API TspDataSkinCustomControl : public TspDataSkinControl
{
public:
    explicit TspDataSkinCustomControl(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TPoint LTPoint, RTPoint, LBPoint, RBPoint;
    TRect ClRect;
    bool StretchEffect = false;
    UnicodeString FontName = u"Tahoma";
    TFontStyles FontStyle;
    int FontHeight = 13;
    TColor FontColor = 0;
};

// "button", "resizebutton": + "activeskinrect", "downskinrect", "disabledskinrect",
// "activefontcolor", "downfontcolor", "disabledfontcolor"
class PLATFORM_API TspDataSkinButtonControl : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinButtonControl(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect ActiveSkinRect, DownSkinRect, DisabledSkinRect;
    TColor ActiveFontColor = 0, DownFontColor = 0, DisabledFontColor = 8421504;
};

// "panel": + "captionrect", "bgcolor"
class PLATFORM_API TspDataSkinPanelControl : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinPanelControl(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect CaptionRect;
    TColor BGColor = 3289650;
};

// "bevel": + "lightcolor", "darkcolor"
class PLATFORM_API TspDataSkinBevel : public TspDataSkinControl
{
public:
    explicit TspDataSkinBevel(const UnicodeString& AIDName) : TspDataSkinControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TColor LightColor = 8421504, DarkColor = 0;
};

// "checkbox", "radiobox": + "checkimagerect", "uncheckimagerect", "activecheckimagerect",
// "activeuncheckimagerect", "disabledcheckimagerect", "disableduncheckimagerect",
// "activefontcolor", "disabledfontcolor"
class PLATFORM_API TspDataSkinCheckRadioControl : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinCheckRadioControl(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect CheckImageRect, UnCheckImageRect, ActiveCheckImageRect, ActiveUnCheckImageRect;
    TRect DisabledCheckImageRect, DisabledUnCheckImageRect;
    TColor ActiveFontColor = 0, DisabledFontColor = 8421504;
};

// "gauge": + "progressrect" (the filled bar's picture area), "progressarea" (where the bar runs,
// relative to the control), "beginoffset", "endoffset"
class PLATFORM_API TspDataSkinGaugeControl : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinGaugeControl(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect ProgressRect, ProgressArea;
    int BeginOffset = 0, EndOffset = 0;
};

// "edit": + "activeskinrect", "activefontcolor", "disabledfontcolor"
class PLATFORM_API TspDataSkinEditControl : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinEditControl(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect ActiveSkinRect;
    TColor ActiveFontColor = 0, DisabledFontColor = 8421504;
};

// "trackbar": + "trackarea", "buttonrect", "activebuttonrect", "vertical"
class PLATFORM_API TspDataSkinTrackBarControl : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinTrackBarControl(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect TrackArea, ButtonRect, ActiveButtonRect;
    bool Vertical = false;
};

// "treeview": + "bgcolor", "activecolor", "activefontcolor", "expandimagerect",
// "noexpandimagerect"
class PLATFORM_API TspDataSkinTreeView : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinTreeView(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TColor BGColor = 16777215, ActiveColor = 16711680, ActiveFontColor = 16777215;
    TRect ExpandImageRect, NoExpandImageRect;
};

// "listbox": + "itemrect", "activeitemrect", "focusitemrect", "itemtextrect",
// "itemfontcolor", "activeitemfontcolor"
class PLATFORM_API TspDataSkinListBox : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinListBox(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect ItemRect, ActiveItemRect, FocusItemRect, ItemTextRect;
    TColor ItemFontColor = 0, ActiveItemFontColor = 16777215;
};

// "menuitem": + "activeskinrect", "activefontcolor"
class PLATFORM_API TspDataSkinMenuItem : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinMenuItem(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect ActiveSkinRect;
    TColor ActiveFontColor = 16777215;
};

// "form": the skinned window frame. + "captionrect" (the title bar inside "skinrect"),
// "captionfontcolor", "inactivecaptionfontcolor", "buttonsize"
class PLATFORM_API TspDataSkinForm : public TspDataSkinCustomControl
{
public:
    explicit TspDataSkinForm(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect CaptionRect;
    TColor CaptionFontColor = 16777215, InactiveCaptionFontColor = 8421504;
    int ButtonSize = 0;
};
