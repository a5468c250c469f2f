#pragma once

// A non-visual player of one sound file: the file's audio is read through the video-file
// component one second at a time and fed to the sound output component, which plays it and asks
// for the next block. Positions are reported in thousandths of the file's length on every tick of
// the output's timer; the player can seek, pause, mute and change the volume, hands the output's
// current samples to an audio visualization control, and forwards the output's channel setting,
// calibration and room size. Used on the user-interface thread only; the output's events arrive
// there.

#include "panecast/TCVideoFile3.h"

#include "suite/QivDxSound4Lib/TAudioDxPlayer4.h"
#include "suite/QivSoundScope/QivSoundScope.h"
#include "suite/QivSoundScope3Lib/QivSoundScope3Lib.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>

// The two audio visualization controls the player can feed: the one that draws the samples it is
// handed on every tick (null when playback stops), and the one that runs on its own while the
// player plays.
using TAudioVisualization3Type2 = IAudioVisualization3Type2;
using TAudioVisualization = IAudioVisualization;

enum TPlayerStatus
{
    plstStop = 0,
    plstPlay = 1,
    plstPause = 2
};

class TAudioPlayer4 : public TComponent
{
public:
    explicit TAudioPlayer4(TComponent* AOwner);
    ~TAudioPlayer4() override;

    // Position in thousandths of the file's length (0 = the beginning); while paused it resumes.
    void Play(int position);
    // Pauses while playing; while paused it resumes where playback was held.
    void Pause();
    void Stop();
    // Position in thousandths; only while playing or paused.
    void Seek(int position);
    // The output's channel count and channel mask; -1 for either keeps the file's.
    void SetAudioSetting(int channels, int channelMask);
    void SetCalibratePosition(int a, int b);
    void SetRoomSize(int width, int height);
    // Reads the next second of the file and hands it to the output.
    void LoadPlayBuffer();

    // The player holds a reference to each control it is given, so that a control its owner lets
    // go of still takes the stop that ends playback (the destructor stops too).
    TAudioVisualization3Type2* Visualization() const { return visualization_.Get(); }
    void SetVisualization(TAudioVisualization3Type2* control);
    TAudioVisualization* Visualization1() const { return visualization1_.Get(); }
    void SetVisualization1(TAudioVisualization* control);
    const UnicodeString& FileName() const { return fileName_; }
    // A name other than the current one stops playback first.
    void SetFileName(const UnicodeString& name);
    bool Mute() const { return mute_; }
    void SetMute(bool flag);
    uint16_t Volume() const { return volume_; }
    void SetVolume(uint16_t value);
    // The length of the file's audio, set when playback starts.
    double CountMSec() const { return countMSec_; }
    double CurrentTime() const { return GetCurTime(); }
    double GetCurTime() const { return StartOffset + Elapsed; }
    TPlayerStatus Status() const { return status_; }

    // Raised when playback of a file starts, before the output starts; the sender is the output.
    TNotifyEvent OnPlayBegin;
    // The position in thousandths of CountMSec; 0 after a stop, -1 at the end of the file. The
    // sender is the output.
    std::function<void(TObject* Sender, int SeekMode)> OnChangePlayPos;
    // Raised after every stop; the sender is the output.
    TNotifyEvent OnStopPlay;
    // The file does not exist or cannot be opened; the sender is the player.
    std::function<void(TObject* Sender, const UnicodeString& FileName)> OnNotLoad;

    // Where playback started (after a seek or a start position), in CountMSec units.
    double StartOffset = 0;
    // The output's own current time since it was last started.
    double Elapsed = 0;
    // A seek happened while paused: resuming must restart the output.
    bool RestartPending = false;
    int ChannelsOverride = -1;
    int ChannelMaskOverride = -1;
    int CalibrateParam1 = -1;
    int CalibrateParam2 = -1;
    int RoomWidth = 1;
    int RoomHeight = 1;

    // The owned components, for a test that watches what passes.
    TCVideoFile3& File() { return *file_; }
    TAudioDxPlayer4& Output() { return *output_; }

private:
    void RequestOnLoadBlock(TObject* Sender);
    void EndPlay(TObject* Sender);
    void Timer(TObject* Sender);
    // Starts the output with the file's format (or the overrides), sets its volume and loads two
    // blocks.
    void StartOutput();
    int CurrentPosition() const;
    void SendParam(const UnicodeString& name, int high, int low);

    std::unique_ptr<TCVideoFile3> file_;
    TAudioDxPlayer4* output_ = nullptr;
    Com::ComPtr<TAudioVisualization3Type2> visualization_;
    Com::ComPtr<TAudioVisualization> visualization1_;
    UnicodeString fileName_;
    bool mute_ = false;
    uint16_t volume_ = 50000;
    double countMSec_ = 0;
    TPlayerStatus status_ = plstStop;
};
