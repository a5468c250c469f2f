#pragma once

// The program's holder of the output video file object of the video file component: not
// connected when made, it creates the object on the first call. Every call passes the checked
// COM call (a failure is reported and raises Com::ComError). The calls are virtual so that a
// test can watch what the program hands over.

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivClipIO3/QivClipIO3.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/UnicodeString.h"

class TCVideoFile3
{
public:
    TCVideoFile3();
    virtual ~TCVideoFile3();
    TCVideoFile3(const TCVideoFile3&) = delete;
    TCVideoFile3& operator=(const TCVideoFile3&) = delete;

    // Null clears the format.
    virtual void videoFormat(IUnknown* format);
    virtual void audioFormat(IUnknown* format);
    virtual void VideoFileType(LONG type);
    virtual void SetAdditionalParam(const UnicodeString& name, const VARIANT& value);
    virtual void videoTracksCount(LONG count);
    virtual void videoTrackNumber(LONG number);
    virtual void audioTracksCount(LONG count);
    virtual void audioTrackNumber(LONG number);
    // The stand-in of the component writes no data tracks: the count is kept here and only 0 is
    // accepted.
    virtual void dataTracksCount(LONG count);
    virtual void CompressedVideo(bool compressed);

    // A recording's output file and the reading of a sound file: create the file by name, open
    // a file by name, its open status (non-zero while open), its audio duration in milliseconds,
    // its audio for a duration from the current place (null when there is none), and close.
    virtual void CreateVideoFile(const UnicodeString& name);
    virtual void OpenFile(const UnicodeString& name);
    virtual LONG Status();
    virtual double audioDuration();
    virtual Com::ComPtr<IUnknown> ReadAudio(double duration);
    // The opened file's decoded audio format (an IQivAudioFormat), null when it has no audio.
    virtual Com::ComPtr<IUnknown> audioFormat();
    // Where the next reads start, in milliseconds, and how a seek lands (QivXMLSeekMode).
    virtual void Seek(double time);
    virtual void SeekMode(LONG mode);
    virtual void CloseFile();
    // The object's default interface, as the screen grabber takes its output.
    virtual IUnknown* DefaultInterface();
    // The formats set last (null when none was set or it was cleared), for showing them.
    IUnknown* CurrentVideoFormat() const { return videoFormat_.Get(); }
    IUnknown* CurrentAudioFormat() const { return audioFormat_.Get(); }

    // The connected object (connecting first); raises Com::ComError when it cannot be made.
    IVideoFile3* File();
    IVideoFile3Writer* Writer();

private:
    void Connect();

    Com::ComPtr<IVideoFile3> file_;
    Com::ComPtr<IVideoFile3Writer> writer_;
    Com::ComPtr<IQivVideoFileTemplate> template_;
    Com::ComPtr<IUnknown> videoFormat_, audioFormat_;
    LONG dataTracks_ = 0;
};
