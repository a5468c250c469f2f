#pragma once

// The playback engine of the preview player: plays an XML video source (IQivXMLVideoSource of
// the conversion component) as pictures, handed to the owner as bitmaps, and sound, played out
// through the sound output component.
//
// Pictures are read and turned into bitmaps on a worker thread of the engine while it plays;
// each one is shown when its time comes on the playback clock and dropped, still read, when it
// comes too late. The clock is the sound played while sound plays, else the time the play began
// moved on by the speed. Sound is read on the
// user-interface thread as the sound output asks for it, only at speed 1; it is cut at the end
// of the source, so exactly the source's length is played.
//
// The source is read by one caller at a time: the engine's lock (recursive, on any thread)
// guards every read, and callers that read the source themselves take it with Lock first and put
// the source back to the time they found before Unlock. Everything but the worker runs on the
// user-interface thread, which must have initialised COM.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/UnicodeString.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TAudioDxPlayer4;
class TBitmap;

namespace PX3 {

class XMLSourcePlayer
{
public:
    enum State
    {
        psStopped = 0,
        psPlaying = 1,
        psPaused = 2
    };

    // The sound output is made on the first play with sound.
    XMLSourcePlayer();
    // Stops; the source is released.
    ~XMLSourcePlayer();
    XMLSourcePlayer(const XMLSourcePlayer&) = delete;
    XMLSourcePlayer& operator=(const XMLSourcePlayer&) = delete;

    // A new XML video source of the conversion component with the description loaded, reading its
    // files through the global video files cache (when there is one). Null and the failure when the
    // component is missing or the description does not load. Any thread that initialised COM.
    static HRESULT CreateSource(const UnicodeString& xml, IQivXMLVideoSource** source);
    // The same for a description whose files were just asked for through the files cache (as the
    // timeline's description builder asks for every video file it describes): the source is not
    // given the cache, so it does not ask for each file again; it reads the files as any source
    // does. With the tree the text was written from (null: none), the source reads the tree
    // instead of parsing the text. Text and tree are borrowed for the call.
    static HRESULT CreateSourceOfAskedFiles(BSTR xml, MsXml::MarkupTree* tree, IQivXMLVideoSource** source);

    // Stops and installs the source (null: none). The picture stays until Open.
    void SetSource(IQivXMLVideoSource* source);
    IQivXMLVideoSource* GetSource() const { return source_.Get(); }
    // Reads the source's length and frame time and shows its first picture (position 0). False
    // without a source or when the source cannot be read; the engine then shows no picture.
    bool Open();

    // Waits up to two seconds for the source; true when taken. Nests on one thread; any thread.
    // Unlock once after each Lock that returned true.
    bool Lock();
    void Unlock();

    // Moves to a time (clamped into 0 .. length; the length itself is the last picture's time)
    // and shows the picture there; keeps playing when playing. False when the picture cannot be
    // read.
    bool Seek(double timeMs);
    // One frame on or back from the current picture (pauses first); false at either end.
    bool StepForward();
    bool StepBack();
    void Play();
    // Keeps the position and the picture.
    void Pause();
    // Pauses and goes back to the start.
    void Stop();

    State GetState() const { return state_; }
    double GetPosition() const;
    double GetDuration() const { return durationMs_; }
    // Milliseconds per picture; 40 before a source is open.
    double GetFrameTime() const { return frameMs_; }
    // The picture shown now, at the display size (owned by the engine; null when none), and the
    // source's frame it was made from, at the source's size. Change only on the user-interface
    // thread, in the calls above and before OnFrame.
    TBitmap* GetPicture() const { return picture_.get(); }
    IUnknown* GetFrame() const { return frame_.Get(); }
    // The box the pictures are made to fit, in their own proportion (0 x 0: the source's size).
    // Making them at the size they are shown keeps the conversion cheap for large sources. The
    // current picture is made again at once.
    void SetDisplaySize(int width, int height);

    // 0.25 to 4; sound plays only at 1. A play goes on at once at the new pace.
    void SetSpeed(double speed);
    double GetSpeed() const { return speed_; }
    void SetMute(bool mute);
    bool GetMute() const { return mute_; }
    // 0 to 100.
    void SetVolume(int volume);
    int GetVolume() const { return volume_; }

    // Pictures shown and dropped since the last Play.
    int GetShownFrames() const { return shown_; }
    int GetDroppedFrames() const { return dropped_; }
    // The sound handed to the sound output since the last play began, in milliseconds.
    double GetSoundPlayed() const { return soundMs_; }

    // On the user-interface thread: a new picture is shown (GetPicture, GetPosition); the play
    // reached the end of the source (the last picture stays, the state is stopped).
    std::function<void()> OnFrame;
    std::function<void()> OnEnd;

private:
    static HRESULT MakeSource(BSTR xml, MsXml::MarkupTree* tree, bool askFiles, IQivXMLVideoSource** source);
    class PictureThread;
    struct Shared;

    // Reads the picture at the position into picture_ (under the lock).
    bool ShowAt(double timeMs);
    // Reads the next picture of the source, as its frame and as a bitmap at the display size,
    // converted with the caller's transform (one per thread); false at the end or on a failure.
    bool ReadPicture(IQivVideoFrameTransform* transform, Com::ComPtr<IUnknown>& frame,
                     std::unique_ptr<TBitmap>& bitmap, double& timeMs, bool& ended);
    // The frame as a bitmap that fits the display size.
    std::unique_ptr<TBitmap> MakePicture(IQivVideoFrameTransform* transform, IUnknown* frame);
    void StartSound();
    void StopSound();
    void FeedSound();
    // On each tick of the sound output: the playback clock follows the sound played.
    void FollowSound();
    void Stop(bool rewind);
    void Finished(bool ended);

    Com::ComPtr<IQivXMLVideoSource> source_;
    std::recursive_timed_mutex lock_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<PictureThread> thread_;
    std::unique_ptr<TBitmap> picture_;
    Com::ComPtr<IUnknown> frame_;
    // The transform of the user-interface thread's conversions.
    Com::ComPtr<IQivVideoFrameTransform> transform_;
    std::atomic<int> displayWidth_{0};
    std::atomic<int> displayHeight_{0};
    TAudioDxPlayer4* sound_ = nullptr;
    State state_ = psStopped;
    double durationMs_ = 0;
    double frameMs_ = 40;
    double positionMs_ = 0;
    // True while the source stands right after the picture shown, so the next picture is one
    // read away; a seek or another reader (Lock) clears it.
    std::atomic<bool> sequential_{false};
    double speed_ = 1;
    bool mute_ = false;
    int volume_ = 100;
    int shown_ = 0;
    int dropped_ = 0;
    double soundMs_ = 0;
    double soundEndMs_ = 0;
    int blocksSent_ = 0;
    int blocksPlayed_ = 0;
    // True while the sound output plays this play's sound and so drives its clock.
    bool soundClock_ = false;
};

} // namespace PX3
