/*
 * Maps times past deleted parts, builds source-description XML, queries media files and turns
 * image bytes into bitmaps. The two XML makers work out a list of pieces and write them into a
 * SourceDocument, whose Finish adds the destination formats and returns the text. The media
 * queries share the global files cache: OpenCachedVideoFile locks it to fetch a file, and
 * CachedVideoFile locks it again to give the file back. The image functions form a chain from
 * resource name to bytes, GDI+ bitmap, TBitmap and video frame, and a step that fails passes null
 * along.
 */
#include "discmenu/editor/MenuUtils.h"

#include "foundation/MediaFrameHelpers.h"
#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"
#include "suite/QivBdSealer/QivBdSealer.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoFilesCache.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinGlobalMemory.h"
#include "platform/win/WinResource.h"
#include "platform/win/WinVersion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace MenuUtils {

namespace {

using TimeLineEditing::gVideoFilesCache;

// The deletion line when it counts (it exists and is enabled).
TimeLineEditing::DeletionLine* ActiveDeletions(TimeLineEditing::TimeLine* timeline)
{
    // A missing timeline, a missing deletion line and a disabled one all come back as null, so the
    // caller has a single case to test.
    TimeLineEditing::DeletionLine* deletions = timeline ? timeline->GetDeletionLine() : nullptr;
    return deletions && deletions->GetEnabled() ? deletions : nullptr;
}

// The last name of a path without a trailing delimiter.
UnicodeString LastName(const UnicodeString& path)
{
    return ExtractFileName(ExcludeTrailingPathDelimiter(path));
}

// The serializer delivers the format as XML text, which is parsed into a document of its own
// before its root is appended under the parent. A null format or serializer, a failed save or text
// that does not parse leaves the parent without that element, and the caller is not told.
void AppendFormat(XML::XMLNodeWrapper& parent, IUnknown* format, const WCHAR* elementName,
                  IQivMediaFormatSerialize* serializer)
{
    if (!format || !serializer) {
        return;
    }
    const Com::Bstr name(elementName);
    Com::Bstr xml;
    HRESULT hr = OLE_CHECK_REPORT(serializer->SaveToXML(format, name.Get(), xml.Out()));
    if (SUCCEEDED(hr) && xml) {
        XML::XMLDocumentWrapper document;
        if (document.LoadXML(xml.Get())) {
            XML::XMLNodeWrapper root = document.GetRootNode();
            if (root.IsValid()) {
                parent.AppendNode(root);
            }
        }
    }
}

// The document around the pieces: MultiSource / SingleSource / VideoSources, then the
// destination formats; pieces are written by the caller into VideoSources.
class SourceDocument
{
public:
    // The nesting is fixed here. VideoSources is created at once and DestinationFormat only in
    // Finish, which puts the pieces before the formats in the document.
    SourceDocument()
    {
        XML::XMLNodeWrapper root = document_.AppendNode(u"MultiSource");
        single_ = root.AppendNode(u"SingleSource");
        sources_ = single_.AppendNode(u"VideoSources");
    }

    XML::XMLNodeWrapper AddPiece(const WCHAR* name) { return sources_.AppendNode(name); }

    // Call it once, after the last AddPiece: it appends a DestinationFormat element to the
    // document each time it runs. That element is written even when both formats are null or the
    // serializer cannot be created, and then it stays empty. An empty text means that the document
    // gave no XML.
    UnicodeString Finish(IUnknown* audioFormat, IUnknown* videoFormat)
    {
        XML::XMLNodeWrapper destination = single_.AppendNode(u"DestinationFormat");
        Com::ComPtr<IQivMediaFormatSerialize> serializer;
        // The COM object is created only when there is a format to write. After a failure the
        // pointer is null, which AppendFormat takes as nothing to do, so the pieces are still
        // returned.
        if ((audioFormat || videoFormat) && FAILED(OLE_CHECK_REPORT(CoCreateInstance(
                                                CLSID_CQivMediaFormatSerialize, nullptr, CLSCTX_ALL,
                                                __uuidof(IQivMediaFormatSerialize), serializer.PutVoid())))) {
            serializer = nullptr;
        }
        AppendFormat(destination, videoFormat, u"VideoFormat", serializer.Get());
        AppendFormat(destination, audioFormat, u"AudioFormat", serializer.Get());
        Com::Bstr xml;
        if (document_.GetXML(xml.Out()) && xml) {
            return UnicodeString(xml.Get());
        }
        return UnicodeString();
    }

private:
    XML::XMLDocumentWrapper document_;
    XML::XMLNodeWrapper single_;
    XML::XMLNodeWrapper sources_;
};

// The comparison is exact, so the extension must already be in lower case and include its dot. The
// view borrows the characters of the string and is used only within this call.
bool InList(const UnicodeString& extension, std::initializer_list<std::u16string_view> list)
{
    const std::u16string_view value(extension.c_str(), static_cast<size_t>(extension.Length()));
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Version 6.0 gives false, 6.1 gives true through the minor number and 10.0 through the major one.
// If the version cannot be read the answer is false, which makes GetMediaKind treat the formats
// that depend on it as unsupported.
bool VersionAfterSixZero()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info)) {
        return false;
    }
    return info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion > 0);
}

} // namespace

double TitleDuration(TimeLineEditing::TimeLine* timeline)
{
    return TimeLineEditing::TimeLine::GetOutputDuration(timeline);
}

// With deletions 1000-3000 and 5000-6000, a time of 7000 loses 2000 + 1000 and becomes 4000, while
// 4000 loses only the first 2000 and becomes 2000. A time of 2000 lies within the first deletion
// and gives false.
bool MapTimeToOutput(TimeLineEditing::TimeLine* timeline, double& time)
{
    if (!timeline) {
        return false;
    }
    TimeLineEditing::DeletionLine* deletions = ActiveDeletions(timeline);
    if (!deletions) {
        return true;
    }
    // The lengths are summed apart from the time, because the comparisons below need the time on
    // the original timeline. It also means that an early false leaves the caller's value
    // untouched.
    double removed = 0;
    for (TimeLineEditing::BaseLineObject* o = deletions->GetFirst(); o; o = deletions->GetNext(o)) {
        if (time > o->GetBegin() && time < o->GetEnd()) {
            return false;
        }
        if (o->GetBegin() <= time) {
            removed += o->GetEnd() - o->GetBegin();
        }
    }
    time -= removed;
    return true;
}

// The stream path is worked out only to test that a structure exists; the finalizer receives the
// folder as the caller gave it. For example "disc" is probed as "disc/BDMV/STREAM", "disc/BDMV" as
// "disc/BDMV/STREAM", and a folder already named "STREAM" as itself. The names are compared with
// regard to case.
void ClearBluRayFolder(const UnicodeString& folder)
{
    if (folder.IsEmpty()) {
        return;
    }
    UnicodeString stream = ExcludeTrailingPathDelimiter(folder);
    const UnicodeString last = LastName(folder);
    if (last != u"STREAM") {
        if (last != u"BDMV") {
            stream += u"/BDMV";
        }
        stream += u"/STREAM";
    }
    if (!DirectoryExists(stream)) {
        return;
    }
    Com::ComPtr<IQivBluRayFinalizer> finalizer;
    if (FAILED(OLE_CHECK_REPORT(CoCreateInstance(CLSID_CQivBluRayFinalizer, nullptr, CLSCTX_ALL,
                                                 __uuidof(IQivBluRayFinalizer), finalizer.PutVoid()))) ||
        !finalizer) {
        return;
    }
    OLE_CHECK_REPORT(finalizer->Clear(Com::Bstr(folder.c_str()).Get()));
}

// Directories that match the mask are listed too, because faAnyFile includes the directory
// attribute. The list is added to, not cleared first.
void ListFiles(const UnicodeString& folder, const UnicodeString& mask, TStrings* list)
{
    if (!list) {
        return;
    }
    TSearchRec found;
    // A result other than 0 means that no search was opened, so this return needs no FindClose.
    // Once the search is open, the loop always runs on to the FindClose below.
    if (FindFirst(folder + u"/" + mask, faAnyFile, found) != 0) {
        return;
    }
    do {
        if ((found.Attr & ~faAnyFile) == 0) {
            list->Add(folder + u"/" + found.Name);
        }
    } while (FindNext(found) == 0);
    FindClose(found);
}

// The result must satisfy n * L / s - (n - 1) * ov = T: n pieces played at speed s, each
// neighbouring pair overlapping by ov of output time. With L = 10000, T = 35000 and a transition,
// ov is 500 and three pieces leave 6000 over, so a fourth is added and s = 40000 / 36500, about
// 1.096. The four pieces then last 36500, less three overlaps of 500, which is 35000.
UnicodeString MakeLoopedVideoSourceXml(const UnicodeString& path, double start, double pieceLength,
                                       double targetLength, int audioTrack, int videoTrack, int transition,
                                       IUnknown* audioFormat, IUnknown* videoFormat)
{
    double L = pieceLength;
    const double T = targetLength;
    if (L <= 0) {
        return UnicodeString();
    }
    // Besides dropping the transition, this keeps the divisor d below positive: with an overlap of
    // 500 the piece is at least 1000 long, so d is at least 500.
    if (L < 1000) {
        transition = 0;
    }
    int n = 1;
    double ov = 500;
    double s = 1;
    int videoTransition = 1;
    if (transition < 1) {
        ov = 0;
    } else {
        videoTransition = transition;
    }
    // The target fits into one piece, so the piece is cut to the target and played at normal
    // speed. From here on T > L holds, which makes the count below at least 1.
    if (T <= L) {
        L = T;
        ov = 0;
        n = 1;
    } else {
        // Every piece after the first adds only L less the overlap, so the first overlap is taken
        // off T before dividing. r is the time that n pieces leave unfilled.
        const double d = L - ov;
        n = static_cast<int>(std::trunc((T - ov) / d));
        const double r = (T - ov) - n * d;
        // A remainder above half a piece is filled by one more piece, and the pieces are then sped
        // up. A smaller one is covered by slowing down the pieces already counted. A remainder of
        // 0 keeps both the count and the speed of 1.
        if (r > L / 2) {
            ++n;
        }
        // A single piece has no neighbour to overlap, so it is simply stretched: L = 10000 and T =
        // 12000 give a speed of about 0.833.
        if (r > 0 && n < 2) {
            n = 1;
            s = L / T;
        } else if (r > 0) {
            // Chooses the overlap at which n pieces fill T at normal speed, but not less than 500.
            // With L = 1500 and T = 3400 the count goes from 2 to 3, the overlap becomes 1500 -
            // 1900 / 2 = 550, and the speed comes out as 4500 / 4500 = 1. Without a transition ov
            // is 0 and r is above 0, so this step is skipped and no overlap appears.
            if (r <= 2 * ov) {
                ov = std::max(std::ceil(L - (T - L) / (n - 1)), 500.0);
            }
            // This comes after the overlap is settled, since the speed has to make up for whatever
            // that overlap leaves.
            s = n * L / ((n - 1) * ov + T);
        }
    }
    ov = std::trunc(ov);
    const double startTime = std::trunc(start);
    // The end is truncated from the full sum, not added to the truncated start: a start of 10.6
    // and a length of 1000.6 give 10 and 1011.
    const double endTime = std::trunc(start + L);

    SourceDocument document;
    for (int i = 0; i < n; ++i) {
        XML::XMLNodeWrapper piece = document.AddPiece(u"VideoSource");
        piece.SetAttributeValue(u"FilePath", path.c_str());
        piece.SetAttributeValue(u"StartTime", startTime);
        piece.SetAttributeValue(u"EndTime", endTime);
        piece.SetAttributeValue(u"Speed", s);
        piece.SetAttributeValue(u"AudioTrack", audioTrack);
        piece.SetAttributeValue(u"VideoTrack", videoTrack);
        piece.SetAttributeValue(u"SPTrack", -1);
        piece.SetAttributeValue(u"CropScale", 0);
        piece.SetAttributeValue(u"ResizeType", 1);
        // The transition stands as a sibling between the two pieces it joins, so n pieces get n -
        // 1 of them and nothing follows the last piece.
        if (i + 1 < n && ov > 0) {
            XML::XMLNodeWrapper compose = document.AddPiece(u"VideoCompose");
            compose.SetAttributeValue(u"Time", ov);
            compose.SetAttributeValue(u"effectid", videoTransition);
            compose.SetAttributeValue(u"AudioEffectID", 2);
        }
    }
    return document.Finish(audioFormat, videoFormat);
}

// With pieceLength 4000 and targetLength 10000 there are two full pieces and 2000 left over, so a
// third piece is added that ends at start + 2000. A target shorter than one piece gives a single
// cut piece.
UnicodeString MakeRepeatedAudioSourceXml(const UnicodeString& path, double start, double pieceLength,
                                         double targetLength, IUnknown* audioFormat, IUnknown* videoFormat)
{
    const double L = pieceLength;
    const double T = targetLength;
    if (L <= 0) {
        return UnicodeString();
    }
    int n = static_cast<int>(std::trunc(T / L));
    // Truncated so that a remainder of less than one millisecond does not add a piece of no
    // length.
    const double rest = std::trunc(T - n * L);
    if (rest > 0) {
        ++n;
    }
    const double startTime = std::trunc(start);
    const double endTime = std::trunc(start + L);

    SourceDocument document;
    for (int i = 0; i < n; ++i) {
        XML::XMLNodeWrapper piece = document.AddPiece(u"VideoSource");
        piece.SetAttributeValue(u"FilePath", path.c_str());
        piece.SetAttributeValue(u"StartTime", startTime);
        piece.SetAttributeValue(u"EndTime", i + 1 == n && rest > 0 ? std::trunc(start + rest) : endTime);
        piece.SetAttributeValue(u"AudioTrack", 0);
        piece.SetAttributeValue(u"VideoTrack", -1);
        piece.SetAttributeValue(u"SPTrack", -1);
    }
    return document.Finish(audioFormat, videoFormat);
}

// The defaults are set first and the explicit values after them, so that the explicit ones stand.
// A setter that fails is reported but does not stop the rest, and the object is still returned;
// null means only that it could not be created.
Com::ComPtr<IQivVideoFormat> CreateDefaultVideoFormat()
{
    Com::ComPtr<IQivVideoFormat> format;
    if (FAILED(OLE_CHECK_REPORT(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL,
                                                 __uuidof(IQivVideoFormat), format.PutVoid()))) ||
        !format) {
        return nullptr;
    }
    OLE_CHECK_REPORT(format->SetDefaultProperties());
    OLE_CHECK_REPORT(format->put_ColorSpace(64));
    OLE_CHECK_REPORT(format->put_Width(320));
    OLE_CHECK_REPORT(format->put_Height(240));
    OLE_CHECK_REPORT(format->put_AspectRatioX(320));
    OLE_CHECK_REPORT(format->put_AspectRatioY(240));
    OLE_CHECK_REPORT(format->put_FrameRate(29.97));
    return format;
}

// Built in the same way as the video format: defaults first, then the explicit values, with failed
// setters reported and the object returned all the same.
Com::ComPtr<IQivAudioFormat> CreateDefaultAudioFormat()
{
    Com::ComPtr<IQivAudioFormat> format;
    if (FAILED(OLE_CHECK_REPORT(CoCreateInstance(CLSID_CQivAudioFormat, nullptr, CLSCTX_ALL,
                                                 __uuidof(IQivAudioFormat), format.PutVoid()))) ||
        !format) {
        return nullptr;
    }
    OLE_CHECK_REPORT(format->SetDefaultProperties());
    OLE_CHECK_REPORT(format->put_SampleRate(44100));
    OLE_CHECK_REPORT(format->put_SampleSize(16));
    OLE_CHECK_REPORT(format->put_Channels(2));
    OLE_CHECK_REPORT(format->put_ChannelsMask(0));
    return format;
}

void CachedVideoFile::Reset()
{
    // The interface obtained by QueryInterface is a reference of its own, so it is let go before
    // the object returns to the cache.
    file_ = nullptr;
    if (!object_) {
        return;
    }
    // Detach hands over the reference without releasing it, because ReleaseFile takes it. If the
    // cache is gone or cannot be locked, object_ keeps the reference and the assignment at the end
    // releases it in the ordinary way.
    if (gVideoFilesCache && gVideoFilesCache->IsValid()) {
        if (IQivVideoFilesCache* cache = gVideoFilesCache->Lock()) {
            // The cache takes the caller's reference back.
            cache->ReleaseFile(object_.Detach());
            gVideoFilesCache->Unlock();
        }
    }
    object_ = nullptr;
}

bool OpenCachedVideoFile(const UnicodeString& path, CachedVideoFile& file)
{
    // The previous file goes back first, so the holder is empty whenever this function returns
    // false. Reset takes the cache lock itself and therefore runs before the lock below.
    file.Reset();
    if (!gVideoFilesCache || !gVideoFilesCache->IsValid()) {
        return false;
    }
    IQivVideoFilesCache* cache = gVideoFilesCache->Lock();
    if (!cache) {
        return false;
    }
    // Success is judged by the object, not by the result code, which is only reported. The lock is
    // released before the object is examined, so the Reset on the failure path can take it again.
    IUnknown* object = nullptr;
    OLE_CHECK_REPORT(cache->GetFile(Com::Bstr(path.c_str()).Get(), &object));
    gVideoFilesCache->Unlock();
    if (!object) {
        return false;
    }
    // Adopt takes over the reference that GetFile returned without adding another, so the holder
    // has exactly one to hand back.
    file.object_ = Com::ComPtr<IUnknown>::Adopt(object);
    if (FAILED(object->QueryInterface(__uuidof(IVideoFile3), file.file_.PutVoid())) || !file.file_) {
        file.Reset();
        return false;
    }
    return true;
}

bool GetMediaFormats(const UnicodeString& path, IUnknown** videoFormat, IUnknown** audioFormat)
{
    // Cleared before anything can fail, so after any return each output is either null or a
    // reference that the caller must release.
    if (videoFormat) {
        *videoFormat = nullptr;
    }
    if (audioFormat) {
        *audioFormat = nullptr;
    }
    // Held to the end of the function, so the file stays open in the cache while its settings are
    // read, and is handed back on every return.
    CachedVideoFile file;
    if (!OpenCachedVideoFile(path, file)) {
        return false;
    }
    // The formats of the parsed tracks come with the file's settings, which the cache hands out
    // under the same lock.
    Com::ComPtr<IQivVideoFileSetting> setting;
    if (IQivVideoFilesCache* cache = gVideoFilesCache->Lock()) {
        OLE_CHECK_REPORT(cache->GetFileSetting(Com::Bstr(path.c_str()).Get(), setting.Put()));
        gVideoFilesCache->Unlock();
    }
    // The file did open, so the answer is true although both formats stay null. Callers have to
    // test the pointers as well as the result, and the same goes for a file without a track of the
    // wanted kind.
    if (!setting) {
        return true;
    }
    LONG videoCount = 0;
    LONG audioCount = 0;
    OLE_CHECK_REPORT(setting->get_videoTracksCount(&videoCount));
    OLE_CHECK_REPORT(setting->get_audioTracksCount(&audioCount));
    if (videoFormat && videoCount > 0) {
        OLE_CHECK_REPORT(setting->get_videoFormat(0, videoFormat));
    }
    if (audioFormat && audioCount > 0) {
        OLE_CHECK_REPORT(setting->get_audioFormat(0, audioFormat));
    }
    return true;
}

double GetMediaDuration(const UnicodeString& path)
{
    CachedVideoFile file;
    if (!OpenCachedVideoFile(path, file)) {
        return 0;
    }
    double duration = 0;
    OLE_CHECK_REPORT(file->get_videoDuration(&duration));
    // Zero covers a file without video as well as a failed query, as the variable starts at 0.
    // Sound files get their length here.
    if (duration == 0) {
        OLE_CHECK_REPORT(file->get_audioDuration(&duration));
    }
    return duration;
}

int GetMediaKind(const UnicodeString& path)
{
    const UnicodeString extension = LowerCase(ExtractFileExt(path));
    if (InList(extension, {u".ifo", u".avi", u".div",    u".divx",   u".ivf",  u".mpg", u".mpeg", u".wmv",
                           u".asf", u".dat", u".mov",    u".qt",     u".mp4",  u".m4v", u".3gp2", u".3gpp",
                           u".3gp", u".3g2", u".rm",     u".rmvb",   u".vob",  u".flv", u".f4v",  u".f4p",
                           u".dv",  u".mkv", u".ms-dvr", u".dvr-ms", u".m2ts", u".mts", u".m2t",  u".tod",
                           u".mod", u".mvv", u".ram",    u".rv",     u".ivr",  u".m2v", u".m1v",  u".vro",
                           u".mpe", u".mtv", u".amv",    u".tp",     u".dpg",  u".nsv", u".cdg",  u".ts",
                           u".fli", u".flc", u".ogm",    u".ogv",    u".gvi",  u".svi", u".webm", u".wtv"})) {
        return mkVideo;
    }
    // Only the index file of a disc stands for a video. "Index.BDMV" has 10 characters and its
    // extension 5, so the stem is the first 5, "index" in lower case. A .bdmv file with another
    // name matches none of the later lists and ends as unsupported.
    if (InList(extension, {u".bdm", u".bdmv"})) {
        const UnicodeString name = ExtractFileName(path);
        const UnicodeString stem = LowerCase(name.SubString(1, name.Length() - extension.Length()));
        if (stem == u"index") {
            return mkVideo;
        }
    }
    if (InList(extension, {u".wav",  u".mp3",  u".mp2", u".wma",  u".ogg", u".oga", u".au",  u".aif",
                           u".aiff", u".aifc", u".aac", u".m4a",  u".m4b", u".m4r", u".awb", u".amr",
                           u".mpc",  u".f4a",  u".f4b", u".flac", u".mka", u".weba"})) {
        return mkAudio;
    }
    if (InList(extension, {u".bmp", u".ico", u".wmf", u".emf", u".jpg", u".jpeg", u".j2k", u".gif", u".png",
                           u".tif", u".tiff", u".pcx", u".tga", u".ras", u".psd", u".jpe", u".jfif"})) {
        return mkImage;
    }
    if (InList(extension, {u".heic", u".webp"})) {
        return VersionAfterSixZero() ? mkImage : mkUnsupported;
    }
    return mkUnsupported;
}

Gdiplus::Bitmap* CreateBitmap(IStream* stream, bool useColorManagement)
{
    if (!stream) {
        return nullptr;
    }
    // GDI+ can return an object even when decoding failed, and only its status tells. Such an
    // object is deleted here so that callers need to test for null alone.
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(stream, useColorManagement ? TRUE : FALSE);
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) {
        delete bitmap;
        bitmap = nullptr;
    }
    return bitmap;
}

// Three things are undone in reverse order: the GDI+ bitmap may still read from the stream, and
// the stream reads from the memory block, so the bitmap is deleted first, then the stream
// released, then the memory freed.
TBitmap* LoadImageFromBytes(const void* data, size_t size)
{
    if (!data || size == 0) {
        return nullptr;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) {
        return nullptr;
    }
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(bytes, data, size);
    GlobalUnlock(memory);
    TBitmap* result = nullptr;
    IStream* stream = nullptr;
    // FALSE keeps the stream from freeing the memory on its last release, which leaves the
    // GlobalFree below as the only one.
    if (SUCCEEDED(CreateStreamOnHGlobal(memory, FALSE, &stream)) && stream) {
        if (Gdiplus::Bitmap* bitmap = CreateBitmap(stream, false)) {
            HBITMAP handle = nullptr;
            // The handle is a separate GDI bitmap with transparent parts blended onto black, so it
            // outlives the GDI+ bitmap. The TBitmap takes it over.
            if (bitmap->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &handle) == Gdiplus::Ok && handle) {
                result = new TBitmap();
                result->SetHandle(handle);
            }
            delete bitmap;
        }
        stream->Release();
    }
    GlobalFree(memory);
    return result;
}

TBitmap* LoadImageResource(const UnicodeString& name)
{
    if (name.IsEmpty()) {
        return nullptr;
    }
    HRSRC resource = FindResourceW(nullptr, name.c_str(), u"IMAGE");
    if (!resource) {
        return nullptr;
    }
    // Resource memory belongs to the loaded module and needs no freeing. If loading fails, data is
    // null and LoadImageFromBytes returns null for it.
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const DWORD size = SizeofResource(nullptr, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return LoadImageFromBytes(data, size);
}

IUnknown* LoadImageResourceFrame(const UnicodeString& name)
{
    TBitmap* bitmap = LoadImageResource(name);
    if (!bitmap) {
        return nullptr;
    }
    IUnknown* frame = nullptr;
    // The bitmap is only the input of the conversion and is deleted whether or not it succeeds.
    // The frame is the one object the caller has to release.
    if (!PX3::BitmapToVideoData(bitmap, &frame, false, false)) {
        frame = nullptr;
    }
    delete bitmap;
    return frame;
}

} // namespace MenuUtils
