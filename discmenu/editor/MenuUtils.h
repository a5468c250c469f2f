#pragma once

// Free functions the menu builders, the Blu-ray compiler and the recut window share: timeline
// times for chapter marks, the clean-up of a Blu-ray folder, the source-description XML that
// loops a clip or repeats a sound to a given length, default media formats, media queries
// through the global video files cache, the media kind of a file by its extension, and images
// from the program's resources.
//
// Times are milliseconds. Nothing here raises or shows a message for missing input: empty
// texts, false, 0, 255 or null come back; COM results of the media queries go through the
// program's COM result reporter. Everything runs on the calling thread; the media queries hold
// the global video files cache's lock only while they open the file.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComStream.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {
class TimeLine;
}

namespace MenuUtils {

// Media kinds of GetMediaKind.
enum MediaKind
{
    mkVideo = 0,
    mkImage = 1,
    mkAudio = 2,
    mkUnsupported = 255
};

// The timeline's duration less the lengths of its deletions, never below 0; 0 without a
// timeline.
double TitleDuration(TimeLineEditing::TimeLine* timeline);
// False when the time lies inside a deletion (the time stays as it was) or without a timeline;
// otherwise subtracts the lengths of every deletion that starts at or before the time.
bool MapTimeToOutput(TimeLineEditing::TimeLine* timeline, double& time);

// Asks the Blu-ray finalizer to clear the folder's Blu-ray structure, when the folder (a disc
// folder, its "BDMV" or its "BDMV/STREAM") has a stream folder. Nothing for an empty folder.
void ClearBluRayFolder(const UnicodeString& folder);
// Appends folder + "/" + name of every entry of the folder matching the mask, in the order of
// the search; entries with attributes beyond the classic ones (symbolic links) are skipped.
void ListFiles(const UnicodeString& folder, const UnicodeString& mask, TStrings* list);

// A source description that plays pieceLength of the file from start over and over, with a
// cross transition (the video transition id, and the audio cross-fade) between pieces, to fill
// targetLength: the pieces' speed is changed a little so that they fit. Pieces shorter than a
// second have no transition; a transition id below 1 means none. Empty for pieceLength <= 0.
// The formats (IQivVideoFormat / IQivAudioFormat objects, or null) become the destination.
UnicodeString MakeLoopedVideoSourceXml(const UnicodeString& path, double start, double pieceLength,
                                       double targetLength, int audioTrack, int videoTrack, int transition,
                                       IUnknown* audioFormat, IUnknown* videoFormat);
// A source description that repeats pieceLength of the file's sound from start, without
// transitions, the last repetition cut to fit targetLength. Empty for pieceLength <= 0.
UnicodeString MakeRepeatedAudioSourceXml(const UnicodeString& path, double start, double pieceLength,
                                         double targetLength, IUnknown* audioFormat, IUnknown* videoFormat);

// 320 x 240 at 29.97 frames per second, colour space 64; null when it cannot be created.
Com::ComPtr<IQivVideoFormat> CreateDefaultVideoFormat();
// 44 100 Hz, 16 bits, 2 channels, no channel mask; null when it cannot be created.
Com::ComPtr<IQivAudioFormat> CreateDefaultAudioFormat();

// A file object of the global video files cache, handed back to the cache (under its lock)
// when the holder goes or takes another file.
class CachedVideoFile
{
public:
    CachedVideoFile() = default;
    CachedVideoFile(const CachedVideoFile&) = delete;
    CachedVideoFile& operator=(const CachedVideoFile&) = delete;
    ~CachedVideoFile() { Reset(); }

    IVideoFile3* Get() const { return file_.Get(); }
    IVideoFile3* operator->() const { return file_.Get(); }
    explicit operator bool() const { return file_.Get() != nullptr; }
    void Reset();

private:
    friend bool OpenCachedVideoFile(const UnicodeString& path, CachedVideoFile& file);
    Com::ComPtr<IUnknown> object_;
    Com::ComPtr<IVideoFile3> file_;
};

// Opens the file through the global video files cache; true when a file came back.
bool OpenCachedVideoFile(const UnicodeString& path, CachedVideoFile& file);
// Opens the file and fills each format asked for (non-null) with a new reference to track 0's
// format; false when the file could not be opened.
bool GetMediaFormats(const UnicodeString& path, IUnknown** videoFormat, IUnknown** audioFormat);
// Track 0's video duration, or its audio duration when the video has none; 0 when the file
// cannot be opened.
double GetMediaDuration(const UnicodeString& path);
// By the extension, without regard to case: mkVideo, mkImage, mkAudio or mkUnsupported. WebP and
// HEIF pictures are images only on Windows versions after 6.0 (the reported version).
int GetMediaKind(const UnicodeString& path);

// The program's resource of type "IMAGE" and that name, decoded with GDI+ over opaque black;
// null when there is none or it is no picture.
TBitmap* LoadImageResource(const UnicodeString& name);
// The decoding step of LoadImageResource: the bytes copied into movable global memory, read
// through a stream on it and drawn over opaque black into a new bitmap; null when they are no
// picture.
TBitmap* LoadImageFromBytes(const void* data, size_t size);
// A GDI+ bitmap read from the stream (the caller owns it); null when it holds no picture.
Gdiplus::Bitmap* CreateBitmap(IStream* stream, bool useColorManagement);
// LoadImageResource as a video frame (a new reference for the caller); null at any failure.
IUnknown* LoadImageResourceFrame(const UnicodeString& name);

} // namespace MenuUtils
