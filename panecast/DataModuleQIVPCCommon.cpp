#include "panecast/DataModuleQIVPCCommon.h"

#include "foundation/FileHelpers.h"

#include "panecast/Messagedialog.h"
#include "panecast/TSettings.h"

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinResource.h"
#include "platform/win/WinShell.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <cstdio>

UnicodeString GetTranslatedText(const TsiLang* translator, const UnicodeString& id,
                                const UnicodeString& defaultText)
{
    if (translator == nullptr) {
        return defaultText;
    }
    UnicodeString text = translator->GetText(id);
    return text.IsEmpty() ? defaultText : text;
}

void SafeSetFocus(TspSkinButton* button)
{
    try {
        if (button != nullptr && button->CanFocus()) {
            button->SetFocus();
        }
    } catch (const Exception&) {
        // A button that refuses the focus keeps the focus where it is.
    }
}

UnicodeString MakeTempFileName(const UnicodeString& folder, const UnicodeString& extension)
{
    const UnicodeString base = IncludeTrailingBackslash(folder);
    UnicodeString name;
    do {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.15G", static_cast<double>(Now()));
        UnicodeString text(digits);
        int dot = text.Pos(u".");
        if (dot > 0) {
            text = text.SubString(1, dot - 1) + text.SubString(dot + 1, text.Length());
        }
        name = UnicodeString(u"~QIVPC") + text + extension;
    } while (FileExists(base + name));
    return base + name;
}

int64_t GetFileSize64(const UnicodeString& path)
{
    return REZOVUZI::FileSize(path);
}

UnicodeString GetSpecialFolder(int folderId, bool create)
{
    WCHAR path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, folderId, create ? TRUE : FALSE)) {
        return {};
    }
    return UnicodeString(path);
}

uint32_t ColorToGdiPlusColor(TColor color)
{
    const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
    const uint32_t red = rgb & 0xFFu, green = (rgb >> 8) & 0xFFu, blue = (rgb >> 16) & 0xFFu;
    return 0xFF000000u + (red << 16) + (green << 8) + blue;
}

UnicodeString VideoFileExtension(int format)
{
    switch (format) {
    case 0:
        return u".flv";
    case 1:
    case 2:
        return u".avi";
    default:
        return {};
    }
}

UnicodeString SnapshotFileExtension(int imageFormat)
{
    static const char16_t* const extensions[] = {u".bmp", u".gif", u".jpg", u".png", u".tif"};
    if (imageFormat < 1 || imageFormat > 5) {
        return {};
    }
    return extensions[imageFormat - 1];
}

int GetPathKind(const UnicodeString& path, DWORD attributeMask)
{
    TSearchRec found;
    if (FindFirst(path, static_cast<int>(attributeMask), found) != 0) {
        return 0;
    }
    const bool directory = (found.Attr & faDirectory) != 0;
    FindClose(found);
    return directory ? 2 : 1;
}

CaptureProfileChoice ChooseCaptureProfile(int format, int quality)
{
    const char16_t* level = quality == 0 ? u"high" : quality == 2 ? u"low" : u"normal";
    UnicodeString prefix;
    int type = 1;
    if (format == 1) {
        prefix = u"AVI_MJPEG_";
    } else if (format == 2) {
        prefix = u"AVI_Lossless_";
    } else {
        prefix = u"FLV_";
        type = 10;
    }
    return {prefix + level + u".xml", type};
}

TDataModuleQIVPCCommon* DataModuleQIVPCCommon = nullptr;

TDataModuleQIVPCCommon::TDataModuleQIVPCCommon(std::unique_ptr<TCVideoFile3> videoFile)
    : ProfileFolder(ProgramFolder() + u"profiles/"),
      videoFile_(videoFile ? std::move(videoFile) : std::make_unique<TCVideoFile3>())
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);

    // The link labels' hand is the system's hand; the others are the program's own pictures.
    if (HCURSOR hand = LoadCursorW(nullptr, IDC_HAND)) {
        Screen->SetCursors(crHandPoint, hand);
    }
    const struct
    {
        TCursor id;
        const char16_t* resource;
    } cursors[] = {
        {crPanecastCross, u"CURSOR_CROSS"},         {crPanecastDrawEllipse, u"CURSOR_DRAWELLIPSE"},
        {crPanecastDrawFrame, u"CURSOR_DRAWFRAME"}, {crPanecastDrawLine, u"CURSOR_DRAWLINE"},
        {crPanecastDrawArrow, u"CURSOR_DRAWARROW"}, {crPanecastDrawPen, u"CURSOR_DRAWPEN"},
    };
    for (const auto& cursor : cursors) {
        if (HCURSOR handle = LoadCursorW(HInstance, cursor.resource)) {
            Screen->SetCursors(cursor.id, handle);
        }
    }

    msgIcons_ = std::make_unique<TspPngImageList>(nullptr);
    msgIcons_->SetName(u"CimlMsgIcons");
    msgIcons_->SetWidth(48);
    msgIcons_->SetHeight(48);
    for (const char16_t* name : {u"MSGIINFO", u"MSGIWARNING", u"MSGIERROR", u"MSGIQUESTION"}) {
        HRSRC info = FindResourceW(nullptr, name, u"IMAGE");
        HGLOBAL data = info ? LoadResource(nullptr, info) : nullptr;
        const void* bytes = data ? LockResource(data) : nullptr;
        if (bytes == nullptr) {
            continue;
        }
        TMemoryStream stream;
        stream.WriteBuffer(bytes, static_cast<int>(SizeofResource(nullptr, info)));
        stream.SetPosition(0);
        msgIcons_->AddPngFromStream(&stream);
    }
    MessageIconImages = msgIcons_.get();
    MessageIconWidth = 48;
    MessageIconHeight = 48;
}

TDataModuleQIVPCCommon::~TDataModuleQIVPCCommon()
{
    if (MessageIconImages == msgIcons_.get()) {
        MessageIconImages = nullptr;
    }
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

namespace {

// The XML text of the first "format" child of the root's first child of that name; empty when
// either is missing.
bool FindFormatXml(const XML::XMLNodeWrapper& root, const WCHAR* infoName, UnicodeString& xml)
{
    XML::XMLNodeWrapper info = root.GetNode(infoName);
    if (!info.IsValid()) {
        return false;
    }
    XML::XMLNodeWrapper format = info.GetNode(u"format");
    if (!format.IsValid()) {
        return false;
    }
    Com::Bstr text;
    if (format.GetXML(text.Out()) && text) {
        xml = UnicodeString(text.View());
    }
    return true;
}

Com::ComPtr<IUnknown> LoadFormat(IQivMediaFormatSerialize* serializer, const UnicodeString& xml)
{
    Com::ComPtr<IUnknown> format;
    if (serializer == nullptr) {
        return format;
    }
    serializer->LoadFromXML(Com::Bstr(xml.Std()).Get(), format.Put());
    return format;
}

Com::ComPtr<IQivMediaFormatSerialize> CreateSerializer()
{
    Com::ComPtr<IUnknown> object;
    if (FAILED(CoCreateInstance(CLSID_CQivMediaFormatSerialize, nullptr, CLSCTX_ALL, IID_IUnknown,
                                object.PutVoid())) ||
        !object) {
        return {};
    }
    OleRun(object.Get());
    return object.As<IQivMediaFormatSerialize>();
}

} // namespace

int TDataModuleQIVPCCommon::LoadCaptureProfile(const TRect& captureRect, int format, int quality)
{
    TCVideoFile3& file = *videoFile_;
    file.videoFormat(nullptr);
    file.audioFormat(nullptr);

    const CaptureProfileChoice choice = ChooseCaptureProfile(format, quality);
    const UnicodeString path = IncludeTrailingBackslash(ProfileFolder) + choice.FileName;
    file.VideoFileType(choice.VideoFileType);

    VARIANT loadExternal;
    VariantInit(&loadExternal);
    loadExternal.vt = VT_BOOL;
    loadExternal.boolVal = VARIANT_FALSE;
    file.SetAdditionalParam(u"IsLoadExternalCodecs", loadExternal);
    file.videoTracksCount(1);
    file.videoTrackNumber(0);
    file.audioTracksCount(1);
    file.audioTrackNumber(0);
    file.dataTracksCount(0);
    file.CompressedVideo(false);

    // The document lives for this call only.
    XML::XMLDocumentWrapper document;
    bool loaded = false;
    try {
        loaded = document.Load(path.c_str());
    } catch (...) {
        loaded = false;
    }
    if (!loaded) {
        return 0;
    }
    const XML::XMLNodeWrapper root = document.GetRootNode();
    UnicodeString videoXml;
    if (!root.IsValid() || !FindFormatXml(root, u"videoinfo", videoXml)) {
        return 0;
    }
    Com::ComPtr<IQivMediaFormatSerialize> serializer = CreateSerializer();
    Com::ComPtr<IQivVideoFormat> video = LoadFormat(serializer.Get(), videoXml).As<IQivVideoFormat>();
    if (!video) {
        // Neither a serializer nor a video format: nothing was set.
        return 0;
    }
    video->put_Width(captureRect.right - captureRect.left);
    video->put_Height(captureRect.bottom - captureRect.top);
    file.videoFormat(video.Get());
    int result = 1;

    UnicodeString audioXml;
    if (FindFormatXml(root, u"audioinfo", audioXml)) {
        Com::ComPtr<IQivAudioFormat> audio = LoadFormat(serializer.Get(), audioXml).As<IQivAudioFormat>();
        if (audio) {
            file.audioFormat(audio.Get());
            result = 2;
        }
    }
    return result;
}
