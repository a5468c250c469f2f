#include "panecast/TSettings.h"

#include "foundation/SuiteConstants.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinFile.h"

#include <vector>

TSettings* Settings = nullptr;

UnicodeString ProgramFolder()
{
    // The shipped data: beside the program in the build tree, share/orbelle/ of an installation.
    return UnicodeString(Platform::ProgramDataFolder());
}

TColor CorrectPenColor(TColor color)
{
    if (color == PenColorFuchsia) {
        return 0x00FF01FF;
    }
    if (color == PenColorWhite) {
        return 0x00FFFFFE;
    }
    return color;
}

namespace {

int16_t ReadWord(TClassRegistry& r, const char16_t* name, int16_t def)
{
    return static_cast<int16_t>(r.ReadInteger(name, def, u""));
}

TShortCut ReadShortCut(TClassRegistry& r, const char16_t* name)
{
    return static_cast<TShortCut>(r.ReadInteger(name, 0, u""));
}

} // namespace

TSettings::TSettings() : TClassRegistry(PanecastRegistryKey, HKEY_CURRENT_USER)
{
    const UnicodeString folder = ProgramFolder();
    Format = ReadInteger(u"Format", 1, u"");
    TempDir = ReadString(u"TempDir", u"", u"");
    GrabSound = ReadWord(*this, u"GrabSound", -1);
    AudioDevice = ReadString(u"AudioDevice", u"", u"");
    AudioDeviceIndex = -1;
    AudioSource = ReadString(u"AudioSource", u"", u"");
    AudioSourceIndex = -1;
    AddClicks = ReadWord(*this, u"AddClicks", -1);
    MouseDown = ReadString(u"MouseDown", folder + ClickDownSoundFile, u"");
    MouseUp = ReadString(u"MouseUp", folder + ClickUpSoundFile, u"");
    KeyPress = ReadString(u"KeyPress", folder + KeyDownSoundFile, u"");
    GrabCursor = ReadWord(*this, u"GrabCursor", -1);
    HighlightCursor = ReadWord(*this, u"HighlightCursor", -1);
    MarkerType = ReadInteger(u"MarkerType", 1, u"");
    MarkerSize = ReadInteger(u"MarkerSize", 1, u"");
    HighlightClicks = ReadWord(*this, u"HighlightClicks", -1);
    ClickLeftType = ReadInteger(u"ClickLeftType", 0, u"");
    ClickLeftColor = ReadInteger(u"ClickLeftColor", 0x0000FFFF, u"");
    ClickRightType = ReadInteger(u"ClickRightType", 1, u"");
    ClickRightColor = ReadInteger(u"ClickRightColor", 0x00800080, u"");
    ShortCutStop = ReadShortCut(*this, u"ShortCutStop");
    ShortCutPause = ReadShortCut(*this, u"ShortCutPause");
    ShortCutSnapshot = ReadShortCut(*this, u"ShortCutSnapshot");
    SaveDir = ReadString(u"SaveDir", u"", u"");
    DrawLineWidth = ReadInteger(u"DrawLineWidth", 5, u"");
    DrawLineColor = ReadInteger(u"DrawLineColor", 0x000000FF, u"");
    SnapshotDir = ReadString(u"SnapshotDir", u"", u"");
    SnapshotAsk = ReadBool(u"SnapshotAsk", true, u"");
    SnapshotF = ReadInteger(u"SnapshotF", 4, u"");
    ProcessPriority = ReadInteger(u"ProcessPriority", 1, u"");
    BufferMode = ReadBool(u"BufferMode", true, u"");
    Quality = ReadInteger(u"Quality", 1, u"");
    EnableAreaPanel = ReadBool(u"EnableAreaPanel", true, u"");
    ShowAreaPanel = ReadBool(u"ShowAreaPanel", true, u"");
    KeepAreaSize = ReadBool(u"KeepAreaSize", false, u"");
    AreaSizeWidth = ReadInteger(u"AreaSizeWidth", 0, u"");
    AreaSizeHeight = ReadInteger(u"AreaSizeHeight", 0, u"");

    // A pen narrower than one pixel draws nothing; there is no upper bound.
    if (DrawLineWidth < 1) {
        DrawLineWidth = 1;
    }
    DrawLineColor = CorrectPenColor(DrawLineColor);
}

TSettings::~TSettings()
{
    WriteInteger(u"Format", Format, u"");
    WriteString(u"TempDir", TempDir, u"");
    WriteInteger(u"GrabSound", GrabSound, u"");
    WriteString(u"AudioDevice", AudioDevice, u"");
    WriteString(u"AudioSource", AudioSource, u"");
    WriteInteger(u"AddClicks", AddClicks, u"");
    WriteString(u"MouseDown", MouseDown, u"");
    WriteString(u"MouseUp", MouseUp, u"");
    WriteString(u"KeyPress", KeyPress, u"");
    WriteInteger(u"GrabCursor", GrabCursor, u"");
    WriteInteger(u"HighlightCursor", HighlightCursor, u"");
    WriteInteger(u"MarkerType", MarkerType, u"");
    WriteInteger(u"MarkerSize", MarkerSize, u"");
    WriteInteger(u"HighlightClicks", HighlightClicks, u"");
    WriteInteger(u"ClickLeftType", ClickLeftType, u"");
    // The click colours are stored as plain RGB: a system colour index becomes its value now.
    WriteInteger(u"ClickLeftColor", ColorToRGB(ClickLeftColor), u"");
    WriteInteger(u"ClickRightType", ClickRightType, u"");
    WriteInteger(u"ClickRightColor", ColorToRGB(ClickRightColor), u"");
    WriteInteger(u"ShortCutStop", ShortCutStop, u"");
    WriteInteger(u"ShortCutPause", ShortCutPause, u"");
    WriteInteger(u"ShortCutSnapshot", ShortCutSnapshot, u"");
    WriteString(u"SaveDir", SaveDir, u"");
    WriteInteger(u"DrawLineWidth", DrawLineWidth, u"");
    WriteInteger(u"DrawLineColor", DrawLineColor, u"");
    WriteString(u"SnapshotDir", SnapshotDir, u"");
    WriteBool(u"SnapshotAsk", SnapshotAsk, u"");
    WriteInteger(u"SnapshotF", SnapshotF, u"");
    WriteInteger(u"ProcessPriority", ProcessPriority, u"");
    SaveBufferMode();
    WriteInteger(u"Quality", Quality, u"");
    WriteBool(u"EnableAreaPanel", EnableAreaPanel, u"");
    WriteBool(u"ShowAreaPanel", ShowAreaPanel, u"");
    WriteBool(u"KeepAreaSize", KeepAreaSize, u"");
    WriteInteger(u"AreaSizeWidth", AreaSizeWidth, u"");
    WriteInteger(u"AreaSizeHeight", AreaSizeHeight, u"");
}

void TSettings::SaveBufferMode()
{
    WriteBool(u"BufferMode", BufferMode, u"");
}
