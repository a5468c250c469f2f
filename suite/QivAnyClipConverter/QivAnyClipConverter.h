#pragma once

// The files caches of the video conversion component: the video files cache opens media files
// (libavformat) and hands out file objects and per-file settings; the image files cache decodes
// pictures (Qt's image readers) into media frames of the media-data component. Every interface
// is dual: its own methods follow the seven IUnknown/IDispatch methods, getter before putter.
// Times are milliseconds.
//
// Tracks: a container with several programs has one video track (title) per program, the audio
// and subpicture tracks of a title being the streams of its program; otherwise every video
// stream is a video track and every audio (subtitle) stream an audio (subpicture) track of each
// of them. Track numbers count from 0.
//
// Ownership: objects handed out through an out-parameter carry one reference for the caller.
// Threads: the caches have no lock of their own; their users serialise calls (the timeline model
// holds one lock per cache). Progress events are fired on a worker thread of the cache.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IQivVideoFileSetting;

namespace MsXml {
class MarkupTree;
} // namespace MsXml

// The cache of opened media files. A file is opened (and parsed, with progress events) by the
// first GetFile of its name; later GetFile and GetFileSetting calls of the same name reuse what
// was learnt. Names are compared exactly.
struct IQivVideoFilesCache : IDispatch
{
    // S_OK and a file object (answering IVideoFile3) for the caller, who hands it back with
    // ReleaseFile. A file that cannot be opened gives a failing result with a text in the thread's
    // error object and null; E_ABORT when a progress receiver asked to stop.
    virtual HRESULT STDMETHODCALLTYPE GetFile(BSTR fileName, IUnknown** file) = 0;
    // Takes back a file object of GetFile (the caller's reference is released here); E_INVALIDARG
    // for an object this cache did not hand out.
    virtual HRESULT STDMETHODCALLTYPE ReleaseFile(IUnknown* file) = 0;
    // How many files the cache keeps parsed at most while none of their objects is out (the
    // oldest unused ones are forgotten first); 1 or more, other values are E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE SetMaxCachedFiles(LONG count) = 0;
    // The settings of the file (opening it when it is not parsed yet): S_OK and a new settings
    // object, or the failure of opening it and null.
    virtual HRESULT STDMETHODCALLTYPE GetFileSetting(BSTR fileName, IQivVideoFileSetting** setting) = 0;
    // Forgets every parsed file whose objects are not out.
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};
COM_INTERFACE_IID(IQivVideoFilesCache, "{8386F6BD-E26D-40B1-9427-F4131C2BF1F1}")

// Named options of the cache:
//   "SetImageDuration" VT_I4 (or any integer form): still pictures (PNG, JPEG, BMP...) opened
//   afterwards are files with one video track of that many milliseconds; 0 (the default) opens
//   them as files without tracks. Unknown names are E_INVALIDARG.
struct IQivVideoFilesCache3 : IQivVideoFilesCache
{
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    // A name never set reads as VT_EMPTY (S_FALSE).
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IQivVideoFilesCache3, "{5C0E2F7A-3B61-4E8D-9A27-6F14B8D3C951}")

// The events of the video files cache (a dispinterface).
//   DISPID 1 OnProgress(LONG item, LONG percent, SHORT* cancel): while a file is parsed: item is
//   the number of the parse (counting from 1 in each cache), percent goes 0, 50, 100. A receiver
//   that sets *cancel to a non-zero value stops the parse: GetFile then fails with E_ABORT.
inline constexpr IID DIID__IQivVideoFilesCacheEvents =
    Platform::GuidLiteral("{7594A7A9-0A79-4090-8D14-3F31A9EC18F2}");
inline constexpr DISPID DISPID_QivVideoFilesCacheOnProgress = 1;

// The cache of decoded pictures.
struct IQivImageFilesCache : IDispatch
{
    // S_OK and a new reference to a picture (answering IQivUncompressedVideoFrame, colour space
    // 0x80000040, square pixels) of the file. width and height -1: the picture's own size;
    // otherwise the picture scaled to that size (either -1: kept in proportion to the other).
    // Decoded pictures are kept, so a second call for the same file and size hands out the same
    // frame: callers must not change it. An unreadable file is E_FAIL with a text in the
    // thread's error object; a size of 0 or below -1 is E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE GetImage(BSTR fileName, LONG width, LONG height,
                                               IUnknown** picture) = 0;
    // Forgets every kept picture.
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};
COM_INTERFACE_IID(IQivImageFilesCache, "{6ACF5139-3542-403D-BD11-92C3CBB569AB}")

// What a parsed file offers, as learnt when it was opened. Audio and subpicture queries refer to
// the selected video track (track 0 until IQivVideoFileSetting2::SelectVideoTrack). A track
// number out of range is E_INVALIDARG.
struct IQivVideoFileSetting : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_FileName(BSTR* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_subpictureTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoDuration(LONG TrackIndex, DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioDuration(LONG TrackIndex, DOUBLE* pVal) = 0;
    // A new format object: an IQivVideoFormat (Width, Height, FrameRate, Bitrate, aspect,
    // fccHandler) or an IQivAudioFormat (FormatTag, SampleRate, Channels, Bitrate, SampleSize,
    // BlockAlign) of the format-settings component.
    virtual HRESULT STDMETHODCALLTYPE get_videoFormat(LONG TrackIndex, IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioFormat(LONG TrackIndex, IUnknown** pVal) = 0;
    // VARIANT_TRUE when the file can be positioned (a seekable file with a known duration).
    virtual HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IQivVideoFileSetting, "{A3D6C1E4-7B52-4F09-8E3A-2C91D5B7F614}")

struct IQivVideoFileSetting2 : IQivVideoFileSetting
{
    virtual HRESULT STDMETHODCALLTYPE SelectVideoTrack(LONG TrackIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectedVideoTrack(LONG* pVal) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IQivVideoFileSetting2, "{E81B7C39-5A4D-4C62-B0F7-93D2A6E54C18}")

// The languages of the audio tracks of the selected video track (the stream's "language" tag).
struct IQivLanguageSetting : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_LanguageCodeExists(LONG TrackIndex, VARIANT_BOOL* pVal) = 0;
    // The language code as stored ("eng"); empty when there is none.
    virtual HRESULT STDMETHODCALLTYPE get_LanguageText(LONG TrackIndex, BSTR* pVal) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IQivLanguageSetting, "{4F2B8E61-C93A-4D17-A5E0-7B36D1C8F925}")

// An opened media file with its current video and audio track (the interface of the video-file
// component, which file objects of the cache also offer). The current video track starts at 0
// (-1 for a file without video), the current audio track at 0 (-1 without audio); audio tracks
// are those of the current video track.
struct IVideoFile3 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_FileName(BSTR* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) = 0;
    // -1 (no video track) or 0..count-1; E_INVALIDARG otherwise. Selecting another video track
    // puts the audio track back to 0 (-1 when the new one has no audio).
    virtual HRESULT STDMETHODCALLTYPE set_videoTrackNumber(LONG newVal) = 0;
    // The current video track's duration; 0 without one.
    virtual HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE set_audioTrackNumber(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE* pVal) = 0;
    // The output file type the object works for (0: none); writing it selects the formats that
    // type offers. E_INVALIDARG for a type the object does not know; E_NOTIMPL where the object
    // is an opened file of its own.
    virtual HRESULT STDMETHODCALLTYPE get_VideoFileType(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_VideoFileType(LONG newVal) = 0;
    // The formats the current file type offers, best first: objects of the format-settings
    // component, owned by this object (callers that change one make a CreateDuplicate first).
    // An index outside 0..count-1 is E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_availableVideoFormat(LONG index, IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_availableAudioFormat(LONG index, IUnknown** pVal) = 0;
    // The output file type a file of that name would be (from its extension, without regard to
    // case); 0 for a name no type is known for.
    virtual HRESULT STDMETHODCALLTYPE GetFileType(BSTR fileName, LONG* fileType) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IVideoFile3, "{9D47E2B5-18C6-4A3F-B2D9-5E60C7A1F348}")

// The file's own stream numbers (as libavformat numbers them, counting from 0) of a file object's
// current video and audio track, -1 where there is none: for components that decode the file
// the cache parsed, so that track numbers mean the same streams to them as to the editor.
struct IQivVideoFileStreams : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetStreamNumbers(LONG* videoStream, LONG* audioStream) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IQivVideoFileStreams, "{2B7D4E91-6C3A-4F85-9D12-E8A05C6F3B47}")

// Plays a timeline description out as pictures and sound: the "MultiSource" element of a
// render-job document (alone, or inside a "Cutlane" or "VideoConverter" document) is laid out
// as the recut component lays it out (main stream with its cross-fades, picture-in-picture and
// mixed sounds) and handed out frame by frame. The pictures have the size and frame rate of the
// description's DestinationFormat VideoFormat (320 x 240 and 25 frames per second where it
// gives none); the sound is 16-bit PCM at its AudioFormat's rate and channel count (44,100 Hz
// stereo where it gives none). Pictures and sound are read apart: each call goes on where the
// previous call of its kind ended. One caller at a time.
struct IQivXMLVideoSource : IDispatch
{
    // S_OK and the next picture (an IQivUncompressedVideoFrame, colour space 2, with its time
    // stamp and duration) for the caller; S_FALSE and null after the last one. E_UNEXPECTED
    // before a description is loaded; a source file that cannot be read fails with a text in
    // the thread's error object.
    virtual HRESULT STDMETHODCALLTYPE GetNextVideoFrame(IUnknown** frame) = 0;
    // S_OK and an IQivAudioData with the next durationMs of sound (rounded to whole samples);
    // silence past the end of the description, so that sound stays in step with pictures to
    // the end. A duration that is not positive, or longer than one block can hold (2^24 samples
    // of all channels), is E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE GetAudio(DOUBLE durationMs, IUnknown** audio) = 0;
    // Moves both pictures and sound to a time in seconds (0 or more, E_INVALIDARG otherwise).
    // After a failure of a source file the source keeps failing until this or LoadDescription.
    virtual HRESULT STDMETHODCALLTYPE SetPosition(DOUBLE seconds) = 0;
    // A new IQivVideoFormat of the format-settings component with the pictures' width, height
    // and frame rate.
    virtual HRESULT STDMETHODCALLTYPE get_VideoFormat(IUnknown** format) = 0;
    // Reads the description; a text that is no description fails with E_INVALIDARG and a text
    // in the thread's error object, leaving the source without one.
    virtual HRESULT STDMETHODCALLTYPE LoadDescription(BSTR xml) = 0;

    // Frame-stepping access for callers that draw the pictures at their own pace (the menu
    // builder's video states). The current picture is the one the last Advance or SkipForward
    // stopped at; GetNextVideoFrame and SetPosition do not change it. All need a description
    // (E_UNEXPECTED otherwise).
    // The time base: milliseconds per picture (1000 / frame rate).
    virtual HRESULT STDMETHODCALLTYPE get_TimeBase(DOUBLE* milliseconds) = 0;
    // Makes the next picture the current one, going on while its time is below atLeastMs (0:
    // just the next one). S_FALSE at the end, where the last picture stays current.
    virtual HRESULT STDMETHODCALLTYPE Advance(DOUBLE atLeastMs) = 0;
    // S_OK and a new reference to the current picture; S_FALSE and null before the first Advance.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentFrame(IUnknown** frame) = 0;
    // The time of the current picture in milliseconds; 0 before the first Advance.
    virtual HRESULT STDMETHODCALLTYPE get_PositionMs(DOUBLE* milliseconds) = 0;
    // Advances to the picture milliseconds after the current one (negative values are E_INVALIDARG).
    virtual HRESULT STDMETHODCALLTYPE SkipForward(DOUBLE milliseconds) = 0;
    // The caller's video files cache (IQivVideoFilesCache), held with a reference until another
    // one (or null) is given; the source files of later descriptions are parsed through it first,
    // so that a file the caller opened already is not parsed again.
    virtual HRESULT STDMETHODCALLTYPE SetVideoFilesCache(IUnknown* cache) = 0;
    // The length of the loaded description in milliseconds; E_UNEXPECTED before one is loaded.
    virtual HRESULT STDMETHODCALLTYPE get_Duration(DOUBLE* durationMs) = 0;
    // The caller's image files cache (IQivImageFilesCache), held like the video files cache: the
    // still pictures of later descriptions are decoded through it first, so that a picture the
    // caller decoded already is kept once.
    virtual HRESULT STDMETHODCALLTYPE SetImageFilesCache(IUnknown* cache) = 0;
    // Moves pictures and sound to a time in milliseconds (0 or more, E_INVALIDARG otherwise) and
    // makes the picture showing at that time the current one (get_CurrentFrame). At or past the
    // end there is no current picture and the answer is S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE Seek(DOUBLE milliseconds) = 0;
    // Where SetPosition and Seek land (QivXMLSeekMode): 0, the default, the time asked for; 1 the
    // start of the picture showing at that time; 2 the start of the first picture after it (the
    // end when there is none). Every composed picture is whole, so each one is a key picture;
    // the pictures are made from the start of the description and stepped forward to the one
    // landed on. Other values are E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SeekMode(LONG mode) = 0;
    // Where the source stands, in milliseconds: where the last SetPosition or Seek landed; after
    // GetNextVideoFrame the end of the picture read (at most the duration); after Advance and
    // SkipForward the time of the current picture; the duration once the pictures ran out; 0
    // after LoadDescription. E_UNEXPECTED before a description is loaded.
    virtual HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* milliseconds) = 0;
    // The length of the pictures in milliseconds (as get_Duration); E_UNEXPECTED before a
    // description is loaded.
    virtual HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* milliseconds) = 0;
};
COM_INTERFACE_IID(IQivXMLVideoSource, "{16AC16A4-3787-40EA-9B2E-14386F786075}")

// The XML video source's description handed over with the tree its text was written from, so the
// source reads it without parsing the text (MsXml::MarkupTree, as the timeline's description
// builder writes it).
struct IQivXMLVideoSourceTree : IUnknown
{
    // As LoadDescription(xml), for the text written from tree, which the call only reads; the
    // same description, answer and error text as LoadDescription(xml).
    virtual HRESULT STDMETHODCALLTYPE LoadDescriptionTree(BSTR xml, MsXml::MarkupTree* tree) = 0;
};
COM_INTERFACE_IID(IQivXMLVideoSourceTree, "{EDDBFB4C-838F-4701-BE4C-DC0C6C3BAEB7}")

enum QivXMLSeekMode : LONG
{
    QivXMLSeekExact = 0,
    QivXMLSeekKeyBefore = 1,
    QivXMLSeekKeyAfter = 2,
};

inline constexpr CLSID CLSID_CQivVideoFilesCache =
    Platform::GuidLiteral("{76F7C553-1E93-4908-8AAD-153568FCAC04}");
inline constexpr CLSID CLSID_CQivImageFilesCache =
    Platform::GuidLiteral("{95DB0423-8FA7-46BA-9133-6C04AB6EDA26}");
inline constexpr CLSID CLSID_CQivXMLMultiVideoSource =
    Platform::GuidLiteral("{0C54A79C-88F3-4AE7-9527-21B2CB754BD8}");
