#include "widgets/controls/ControlsProperties.h"

#include "platform/vcl/TypInfo.h"
#include "widgets/controls/Jexactionbutton.h"
#include "widgets/controls/Jexdirectorycombobox.h"
#include "widgets/controls/Jexmaskspin.h"
#include "widgets/controls/Jexmultytrim.h"

namespace {

bool Register()
{
    RegisterEnumType<TJEXMTThumbType>(u"TJEXMTThumbType", {u"ttTop", u"ttCenter"});
    RegisterEnumType<timeFormat>(
        u"timeFormat", {u"hhmmsszzz", u"hhmmsszz", u"hhmmssz", u"hhmmss", u"hhmm", u"mmsszzz", u"mmss"});
    RegisterEnumType<QivSelDirParam>(u"QivSelDirParam",
                                     {u"sdpExcludeRemovable", u"sdpExcludeCDROM", u"sdpExcludeRAMDisk",
                                      u"sdpExcludeRemote", u"sdpExcludeDrive", u"sdpExcludeLink",
                                      u"sdpExcludeReadOnly"});
    TPropertyTable<TJEXMultyTrim, TspSkinCustomControl>()
        .Add<&TJEXMultyTrim::SizeSelectBar, &TJEXMultyTrim::SetSizeSelectBar>(u"SizeSelectBar")
        .Add<&TJEXMultyTrim::UseFade, &TJEXMultyTrim::SetUseFade>(u"UseFade")
        .Add<&TJEXMultyTrim::ShowThumb, &TJEXMultyTrim::SetShowThumb>(u"ShowThumb")
        .Add<&TJEXMultyTrim::MoveThumbIfMoveSelection, &TJEXMultyTrim::SetMoveThumbIfMoveSelection>(
            u"MoveThumbIfMoveSelection")
        .Add<&TJEXMultyTrim::MoveThumbIfMoveMarker, &TJEXMultyTrim::SetMoveThumbIfMoveMarker>(
            u"MoveThumbIfMoveMarker")
        .Add<&TJEXMultyTrim::ShowBoundaryThumb, &TJEXMultyTrim::SetShowBoundaryThumb>(u"ShowBoundaryThumb")
        .Add<&TJEXMultyTrim::ShowZoom, &TJEXMultyTrim::SetShowZoom>(u"ShowZoom")
        .Add<&TJEXMultyTrim::JumpWhenClick, &TJEXMultyTrim::SetJumpWhenClick>(u"JumpWhenClick")
        .Add<&TJEXMultyTrim::CanFocused, &TJEXMultyTrim::SetCanFocused>(u"CanFocused")
        .Add<&TJEXMultyTrim::MouseSupport, &TJEXMultyTrim::SetMouseSupport>(u"MouseSupport")
        .Add<&TJEXMultyTrim::MoveZoomAreaByMouse, &TJEXMultyTrim::SetMoveZoomAreaByMouse>(
            u"MoveZoomAreaByMouse")
        .Add<&TJEXMultyTrim::MoveMarkerByMouse, &TJEXMultyTrim::SetMoveMarkerByMouse>(u"MoveMarkerByMouse")
        .Add<&TJEXMultyTrim::Logariphmic, &TJEXMultyTrim::SetLogariphmic>(u"Logariphmic")
        .Add<&TJEXMultyTrim::CheckSelectionLength, &TJEXMultyTrim::SetCheckSelectionLength>(
            u"CheckSelectionLength")
        .Add<&TJEXMultyTrim::MinValue, &TJEXMultyTrim::SetMinValue>(u"MinValue")
        .Add<&TJEXMultyTrim::MaxValue, &TJEXMultyTrim::SetMaxValue>(u"MaxValue")
        .Add<&TJEXMultyTrim::StartView, &TJEXMultyTrim::SetStartView>(u"StartView")
        .Add<&TJEXMultyTrim::EndView, &TJEXMultyTrim::SetEndView>(u"EndView")
        .Add<&TJEXMultyTrim::Value, &TJEXMultyTrim::SetValue>(u"Value")
        .Add<&TJEXMultyTrim::Power, &TJEXMultyTrim::SetPower>(u"Power")
        .Add<&TJEXMultyTrim::ThumbType, &TJEXMultyTrim::SetThumbType>(u"ThumbType");

    TPropertyTable<TJEXMaskSpin, TspSkinControl>()
        .Add<&TJEXMaskSpin::GetValue, &TJEXMaskSpin::SetValue>(u"Value")
        .Add<&TJEXMaskSpin::MinValue, &TJEXMaskSpin::SetMinValue>(u"MinValue")
        .Add<&TJEXMaskSpin::MaxValue, &TJEXMaskSpin::SetMaxValue>(u"MaxValue")
        .Add<&TJEXMaskSpin::GetHour, &TJEXMaskSpin::SetHour>(u"Hour")
        .Add<&TJEXMaskSpin::GetMin, &TJEXMaskSpin::SetMin>(u"Min")
        .Add<&TJEXMaskSpin::GetSec, &TJEXMaskSpin::SetSec>(u"Sec")
        .Add<&TJEXMaskSpin::GetMSec, &TJEXMaskSpin::SetMSec>(u"MSec")
        .Add<&TJEXMaskSpin::Format, &TJEXMaskSpin::SetFormat>(u"Format")
        .Add<&TJEXMaskSpin::UseSkinFont, &TJEXMaskSpin::SetUseSkinFont>(u"UseSkinFont")
        .Add<&TJEXMaskSpin::UseSkinSize, &TJEXMaskSpin::SetUseSkinSize>(u"UseSkinSize");

    TPropertyTable<TJEXActionButton, TspSkinPanel>()
        .Add<&TJEXActionButton::ScrollSkinDataName, &TJEXActionButton::SetScrollSkinDataName>(
            u"ScrollSkinDataName")
        .Add<&TJEXActionButton::LeftSkinDataName, &TJEXActionButton::SetLeftSkinDataName>(u"LeftSkinDataName")
        .Add<&TJEXActionButton::MiddleSkinDataName, &TJEXActionButton::SetMiddleSkinDataName>(
            u"MiddleSkinDataName")
        .Add<&TJEXActionButton::RightSkinDataName, &TJEXActionButton::SetRightSkinDataName>(
            u"RightSkinDataName")
        .Add<&TJEXActionButton::ImageList, &TJEXActionButton::SetImageList>(u"ImageList")
        .Add<&TJEXActionButton::Count>(u"Count")
        .Add<&TJEXActionButton::ScrollValue, &TJEXActionButton::SetScrollValue>(u"ScrollValue")
        .Add<&TJEXActionButton::Increment, &TJEXActionButton::SetIncrement>(u"Increment")
        .Add<&TJEXActionButton::AutoScrollSpeed, &TJEXActionButton::SetAutoScrollSpeed>(u"AutoScrollSpeed")
        .Add<&TJEXActionButton::AutoScrollDelay, &TJEXActionButton::SetAutoScrollDelay>(u"AutoScrollDelay");

    TPropertyTable<TSpecialFolders, TPersistent>()
        .Add<&TSpecialFolders::MyDocuments, &TSpecialFolders::SetMyDocuments>(u"MyDocuments")
        .Add<&TSpecialFolders::MyVideo, &TSpecialFolders::SetMyVideo>(u"MyVideo")
        .Add<&TSpecialFolders::MyMusic, &TSpecialFolders::SetMyMusic>(u"MyMusic")
        .Add<&TSpecialFolders::MyPictures, &TSpecialFolders::SetMyPictures>(u"MyPictures");
    TPropertyTable<TBrowseDialog, TPersistent>()
        .Add<&TBrowseDialog::Enabled, &TBrowseDialog::SetEnabled>(u"Enabled")
        .Add<&TBrowseDialog::Title, &TBrowseDialog::SetTitle>(u"Title")
        .Add<&TBrowseDialog::Options, &TBrowseDialog::SetOptions>(u"Options")
        .Add<&TBrowseDialog::BrowseItem, &TBrowseDialog::SetBrowseItem>(u"BrowseItem")
        .Add<&TBrowseDialog::InitDirectory, &TBrowseDialog::SetInitDirectory>(u"InitDirectory");
    TPropertyTable<TJEXDirectoryComboBox, TspSkinCustomComboBox>()
        .Add<&TJEXDirectoryComboBox::SpecialFolders>(u"SpecialFolders")
        .Add<&TJEXDirectoryComboBox::BrowseDialog, &TJEXDirectoryComboBox::SetBrowseDialog>(u"BrowseDialog")
        .Add<&TJEXDirectoryComboBox::DirectoryName>(u"DirectoryName")
        .Add<&TJEXDirectoryComboBox::RegistryKey, &TJEXDirectoryComboBox::SetRegistryKey>(u"RegistryKey")
        .Add<&TJEXDirectoryComboBox::AutoSave, &TJEXDirectoryComboBox::SetAutoSave>(u"AutoSave")
        .Add<&TJEXDirectoryComboBox::MaxFoldersCount, &TJEXDirectoryComboBox::SetMaxFoldersCount>(
            u"MaxFoldersCount");
    return true;
}

} // namespace

void RegisterControlsProperties()
{
    static const bool registered = Register();
    (void)registered;
}
