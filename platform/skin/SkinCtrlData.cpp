#include "platform/skin/SkinCtrlData.h"

#include "platform/skin/SkinValues.h"

TspDataSkinControl::TspDataSkinControl(const UnicodeString& AIDName) : IDName(AIDName) {}

TspDataSkinControl::~TspDataSkinControl() = default;

void TspDataSkinControl::LoadFromFile(TCustomIniFile* f)
{
    PictureIndex = spReadInteger(f, IDName, u"pictureindex", -1);
    MaskPictureIndex = spReadInteger(f, IDName, u"maskpictureindex", -1);
    CursorIndex = spReadInteger(f, IDName, u"cursorindex", -1);
    SkinRect = spReadRect(f, IDName, u"skinrect");
}

void TspDataSkinControl::SaveToFile(TCustomIniFile* f)
{
    f->EraseSection(IDName);
    spWriteInteger(f, IDName, u"pictureindex", PictureIndex);
    spWriteInteger(f, IDName, u"maskpictureindex", MaskPictureIndex);
    spWriteInteger(f, IDName, u"cursorindex", CursorIndex);
    spWriteRect(f, IDName, u"skinrect", SkinRect);
}

TspDataSkinCustomControl::TspDataSkinCustomControl(const UnicodeString& AIDName) : TspDataSkinControl(AIDName)
{
}

void TspDataSkinCustomControl::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinControl::LoadFromFile(f);
    LTPoint = spReadPoint(f, IDName, u"ltpoint");
    RTPoint = spReadPoint(f, IDName, u"rtpoint");
    LBPoint = spReadPoint(f, IDName, u"lbpoint");
    RBPoint = spReadPoint(f, IDName, u"rbpoint");
    ClRect = spReadRect(f, IDName, u"clrect");
    StretchEffect = spReadFlag(f, IDName, u"stretcheffect");
    FontName = spReadText(f, IDName, u"fontname", u"Tahoma");
    FontStyle = spReadFontStyle(f, IDName, u"fontstyle");
    FontHeight = spReadInteger(f, IDName, u"fontheight", 13);
    FontColor = spReadInteger(f, IDName, u"fontcolor", 0);
}

void TspDataSkinCustomControl::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinControl::SaveToFile(f);
    spWritePoint(f, IDName, u"ltpoint", LTPoint);
    spWritePoint(f, IDName, u"rtpoint", RTPoint);
    spWritePoint(f, IDName, u"lbpoint", LBPoint);
    spWritePoint(f, IDName, u"rbpoint", RBPoint);
    spWriteRect(f, IDName, u"clrect", ClRect);
    spWriteFlag(f, IDName, u"stretcheffect", StretchEffect);
    f->WriteString(IDName, u"fontname", FontName);
    spWriteFontStyle(f, IDName, u"fontstyle", FontStyle);
    spWriteInteger(f, IDName, u"fontheight", FontHeight);
    spWriteInteger(f, IDName, u"fontcolor", FontColor);
}

void TspDataSkinButtonControl::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    ActiveSkinRect = spReadRect(f, IDName, u"activeskinrect");
    DownSkinRect = spReadRect(f, IDName, u"downskinrect");
    DisabledSkinRect = spReadRect(f, IDName, u"disabledskinrect");
    ActiveFontColor = spReadInteger(f, IDName, u"activefontcolor", 0);
    DownFontColor = spReadInteger(f, IDName, u"downfontcolor", 0);
    DisabledFontColor = spReadInteger(f, IDName, u"disabledfontcolor", 8421504);
}

void TspDataSkinButtonControl::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"activeskinrect", ActiveSkinRect);
    spWriteRect(f, IDName, u"downskinrect", DownSkinRect);
    spWriteRect(f, IDName, u"disabledskinrect", DisabledSkinRect);
    spWriteInteger(f, IDName, u"activefontcolor", ActiveFontColor);
    spWriteInteger(f, IDName, u"downfontcolor", DownFontColor);
    spWriteInteger(f, IDName, u"disabledfontcolor", DisabledFontColor);
}

void TspDataSkinPanelControl::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    CaptionRect = spReadRect(f, IDName, u"captionrect");
    BGColor = spReadInteger(f, IDName, u"bgcolor", 3289650);
}

void TspDataSkinPanelControl::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"captionrect", CaptionRect);
    spWriteInteger(f, IDName, u"bgcolor", BGColor);
}

void TspDataSkinBevel::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinControl::LoadFromFile(f);
    LightColor = spReadInteger(f, IDName, u"lightcolor", 8421504);
    DarkColor = spReadInteger(f, IDName, u"darkcolor", 0);
}

void TspDataSkinBevel::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinControl::SaveToFile(f);
    spWriteInteger(f, IDName, u"lightcolor", LightColor);
    spWriteInteger(f, IDName, u"darkcolor", DarkColor);
}

void TspDataSkinCheckRadioControl::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    CheckImageRect = spReadRect(f, IDName, u"checkimagerect");
    UnCheckImageRect = spReadRect(f, IDName, u"uncheckimagerect");
    ActiveCheckImageRect = spReadRect(f, IDName, u"activecheckimagerect");
    ActiveUnCheckImageRect = spReadRect(f, IDName, u"activeuncheckimagerect");
    DisabledCheckImageRect = spReadRect(f, IDName, u"disabledcheckimagerect");
    DisabledUnCheckImageRect = spReadRect(f, IDName, u"disableduncheckimagerect");
    ActiveFontColor = spReadInteger(f, IDName, u"activefontcolor", 0);
    DisabledFontColor = spReadInteger(f, IDName, u"disabledfontcolor", 8421504);
}

void TspDataSkinCheckRadioControl::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"checkimagerect", CheckImageRect);
    spWriteRect(f, IDName, u"uncheckimagerect", UnCheckImageRect);
    spWriteRect(f, IDName, u"activecheckimagerect", ActiveCheckImageRect);
    spWriteRect(f, IDName, u"activeuncheckimagerect", ActiveUnCheckImageRect);
    spWriteRect(f, IDName, u"disabledcheckimagerect", DisabledCheckImageRect);
    spWriteRect(f, IDName, u"disableduncheckimagerect", DisabledUnCheckImageRect);
    spWriteInteger(f, IDName, u"activefontcolor", ActiveFontColor);
    spWriteInteger(f, IDName, u"disabledfontcolor", DisabledFontColor);
}

void TspDataSkinGaugeControl::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    ProgressRect = spReadRect(f, IDName, u"progressrect");
    ProgressArea = spReadRect(f, IDName, u"progressarea");
    BeginOffset = spReadInteger(f, IDName, u"beginoffset", 0);
    EndOffset = spReadInteger(f, IDName, u"endoffset", 0);
}

void TspDataSkinGaugeControl::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"progressrect", ProgressRect);
    spWriteRect(f, IDName, u"progressarea", ProgressArea);
    spWriteInteger(f, IDName, u"beginoffset", BeginOffset);
    spWriteInteger(f, IDName, u"endoffset", EndOffset);
}

void TspDataSkinEditControl::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    ActiveSkinRect = spReadRect(f, IDName, u"activeskinrect");
    ActiveFontColor = spReadInteger(f, IDName, u"activefontcolor", 0);
    DisabledFontColor = spReadInteger(f, IDName, u"disabledfontcolor", 8421504);
}

void TspDataSkinEditControl::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"activeskinrect", ActiveSkinRect);
    spWriteInteger(f, IDName, u"activefontcolor", ActiveFontColor);
    spWriteInteger(f, IDName, u"disabledfontcolor", DisabledFontColor);
}

void TspDataSkinTrackBarControl::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    TrackArea = spReadRect(f, IDName, u"trackarea");
    ButtonRect = spReadRect(f, IDName, u"buttonrect");
    ActiveButtonRect = spReadRect(f, IDName, u"activebuttonrect");
    Vertical = spReadFlag(f, IDName, u"vertical");
}

void TspDataSkinTrackBarControl::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"trackarea", TrackArea);
    spWriteRect(f, IDName, u"buttonrect", ButtonRect);
    spWriteRect(f, IDName, u"activebuttonrect", ActiveButtonRect);
    spWriteFlag(f, IDName, u"vertical", Vertical);
}

void TspDataSkinTreeView::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    BGColor = spReadInteger(f, IDName, u"bgcolor", 16777215);
    ActiveColor = spReadInteger(f, IDName, u"activecolor", 16711680);
    ActiveFontColor = spReadInteger(f, IDName, u"activefontcolor", 16777215);
    ExpandImageRect = spReadRect(f, IDName, u"expandimagerect");
    NoExpandImageRect = spReadRect(f, IDName, u"noexpandimagerect");
}

void TspDataSkinTreeView::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteInteger(f, IDName, u"bgcolor", BGColor);
    spWriteInteger(f, IDName, u"activecolor", ActiveColor);
    spWriteInteger(f, IDName, u"activefontcolor", ActiveFontColor);
    spWriteRect(f, IDName, u"expandimagerect", ExpandImageRect);
    spWriteRect(f, IDName, u"noexpandimagerect", NoExpandImageRect);
}

void TspDataSkinListBox::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    ItemRect = spReadRect(f, IDName, u"itemrect");
    ActiveItemRect = spReadRect(f, IDName, u"activeitemrect");
    FocusItemRect = spReadRect(f, IDName, u"focusitemrect");
    ItemTextRect = spReadRect(f, IDName, u"itemtextrect");
    ItemFontColor = spReadInteger(f, IDName, u"itemfontcolor", 0);
    ActiveItemFontColor = spReadInteger(f, IDName, u"activeitemfontcolor", 16777215);
}

void TspDataSkinListBox::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"itemrect", ItemRect);
    spWriteRect(f, IDName, u"activeitemrect", ActiveItemRect);
    spWriteRect(f, IDName, u"focusitemrect", FocusItemRect);
    spWriteRect(f, IDName, u"itemtextrect", ItemTextRect);
    spWriteInteger(f, IDName, u"itemfontcolor", ItemFontColor);
    spWriteInteger(f, IDName, u"activeitemfontcolor", ActiveItemFontColor);
}

void TspDataSkinMenuItem::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    ActiveSkinRect = spReadRect(f, IDName, u"activeskinrect");
    ActiveFontColor = spReadInteger(f, IDName, u"activefontcolor", 16777215);
}

void TspDataSkinMenuItem::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"activeskinrect", ActiveSkinRect);
    spWriteInteger(f, IDName, u"activefontcolor", ActiveFontColor);
}

void TspDataSkinForm::LoadFromFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::LoadFromFile(f);
    CaptionRect = spReadRect(f, IDName, u"captionrect");
    CaptionFontColor = spReadInteger(f, IDName, u"captionfontcolor", 16777215);
    InactiveCaptionFontColor = spReadInteger(f, IDName, u"inactivecaptionfontcolor", 8421504);
    ButtonSize = spReadInteger(f, IDName, u"buttonsize", 0);
}

void TspDataSkinForm::SaveToFile(TCustomIniFile* f)
{
    TspDataSkinCustomControl::SaveToFile(f);
    spWriteRect(f, IDName, u"captionrect", CaptionRect);
    spWriteInteger(f, IDName, u"captionfontcolor", CaptionFontColor);
    spWriteInteger(f, IDName, u"inactivecaptionfontcolor", InactiveCaptionFontColor);
    spWriteInteger(f, IDName, u"buttonsize", ButtonSize);
}
