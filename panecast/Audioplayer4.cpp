/*
 * Plays the sound of a file by moving one-second blocks from the file reader to the output
 * component. Play opens the file, works out the starting place and calls StartOutput, which queues
 * the first blocks; after that the output's events ask for further blocks, report the time and
 * announce the end. Positions passed in and out are thousandths of the duration, while
 * StartOffset, Elapsed and countMSec_ are milliseconds. The state in status_ decides what calls
 * and events may do, and Seek and the setting changes work by stopping and restarting the output.
 */
#include "panecast/Audioplayer4.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/vcl/SysUtilsFiles.h"

#include <exception>

namespace {

// One second of the file is decoded at a time.
constexpr double BlockMs = 1000.0;
// The samples handed to the visualization on every tick.
constexpr int VisualizationSamples = 4096;
// Seeks of the file land on the key frame before the time.
constexpr LONG SeekModeKeyBefore = 1;
constexpr int OutputTimerMs = 50;

// The failures of the file and output components never leave the player: the state stays as it
// was at the failing step.
template <class F> void Swallow(F&& step)
{
    // Only exceptions derived from std::exception are held back. The rest of the step after the
    // failing call is skipped, so the order of statements inside a step decides which state is
    // left.
    try {
        step();
    } catch (const std::exception&) {
    }
}

bool Started(TAudioVisualization* control)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    return SUCCEEDED(control->IsStarted(&started)) && started != VARIANT_FALSE;
}

VARIANT LongVariant(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

} // namespace

TAudioPlayer4::TAudioPlayer4(TComponent* AOwner) : TComponent(AOwner), file_(std::make_unique<TCVideoFile3>())
{
    Swallow([&] { file_->SeekMode(SeekModeKeyBefore); });
    output_ = new TAudioDxPlayer4(nullptr);
    output_->SetTimerInterval(OutputTimerMs);
    output_->OnEndArrayPlay = [](TObject*) {};
    output_->OnRequestOnLoadArray = [this](TObject* sender) { RequestOnLoadBlock(sender); };
    output_->OnEndPlay = [this](TObject* sender) { EndPlay(sender); };
    output_->OnTimer = [this](TObject* sender) { Timer(sender); };
    output_->SetAdditionalParam(u"VolumeVersion", LongVariant(2));
}

TAudioPlayer4::~TAudioPlayer4()
{
    Stop();
    // The handlers capture this, so they are cleared before the output is destroyed. It was
    // created without an owner, which is why it is deleted here.
    output_->OnEndArrayPlay = nullptr;
    output_->OnRequestOnLoadArray = nullptr;
    output_->OnEndPlay = nullptr;
    output_->OnTimer = nullptr;
    delete output_;
}

int TAudioPlayer4::CurrentPosition() const
{
    if (countMSec_ <= 0) {
        return 0;
    }
    // With a duration of 200000, a StartOffset of 50000 and 50000 played since, this gives 100000
    // / 200000 * 1000 = 500, the middle.
    return static_cast<int>((Elapsed + StartOffset) / countMSec_ * 1000.0);
}

void TAudioPlayer4::StartOutput()
{
    Com::ComPtr<IQivAudioFormat> format = file_->audioFormat().As<IQivAudioFormat>();
    if (!format) {
        return;
    }
    LONG rate = 0, channels = 0, size = 0, mask = 0;
    format->get_SampleRate(&rate);
    format->get_Channels(&channels);
    format->get_SampleSize(&size);
    format->get_ChannelsMask(&mask);
    // An override of -1 keeps the file's own value.
    output_->Start(rate, ChannelsOverride == -1 ? channels : ChannelsOverride, size,
                   ChannelMaskOverride == -1 ? mask : ChannelMaskOverride);
    // Set only after Start has returned, so a start that throws does not turn the state to
    // playing.
    status_ = plstPlay;
    output_->SetVolume(volume_);
    // Two blocks give a lead of up to two seconds before a request for more has to be answered.
    LoadPlayBuffer();
    LoadPlayBuffer();
}

void TAudioPlayer4::Play(int position)
{
    if (status_ == plstPlay) {
        return;
    }
    // Resuming goes on from the current place; position is not used here.
    if (status_ == plstPause) {
        Swallow([&] {
            if (RestartPending) {
                RestartPending = false;
                StartOutput();
            } else {
                output_->Continue();
            }
            status_ = plstPlay;
        });
        return;
    }
    bool opened = false;
    if (!fileName_.IsEmpty() && FileExists(fileName_)) {
        try {
            file_->OpenFile(fileName_);
            opened = true;
        } catch (const std::exception&) {
        }
    }
    if (!opened) {
        if (OnNotLoad) {
            OnNotLoad(this, fileName_);
        }
        return;
    }
    Swallow([&] {
        Com::ComPtr<IUnknown> format = file_->audioFormat();
        if (!format) {
            // A file without sound: nothing to play and nothing to tell.
            file_->CloseFile();
            return;
        }
        // The duration has to be read before the position can be turned into a time: 250 with a
        // duration of 200000 ms is 50000 ms.
        countMSec_ = file_->audioDuration();
        StartOffset = position * countMSec_ * 0.001;
        Elapsed = 0;
        if (StartOffset > 0) {
            file_->Seek(StartOffset);
        }
        if (OnPlayBegin) {
            OnPlayBegin(output_);
        }
        StartOutput();
    });
}

void TAudioPlayer4::LoadPlayBuffer()
{
    Swallow([&] {
        Com::ComPtr<IUnknown> block = file_->ReadAudio(BlockMs);
        // At the end of the file there is no block; the output ends when its queue runs out.
        if (block) {
            output_->SendAudioArray2(block.Get());
        }
    });
}

void TAudioPlayer4::RequestOnLoadBlock(TObject*)
{
    // Stop closes the file, so a request that arrives afterwards is not answered.
    if (status_ != plstStop) {
        LoadPlayBuffer();
    }
}

void TAudioPlayer4::Timer(TObject* Sender)
{
    if (status_ == plstStop) {
        return;
    }
    Swallow([&] {
        Elapsed = output_->CurrentTime();
        const int position = CurrentPosition();
        if (visualization_) {
            // The array is this method's to destroy once the visualization has been given it.
            if (SAFEARRAY* samples = output_->GetCurrentArray(VisualizationSamples)) {
                visualization_->SendAudioArray(samples);
                SafeArrayDestroy(samples);
            }
        }
        // Pause and Stop halt this visualization, and the first tick after a resume or a new start
        // sets it going again.
        if (visualization1_ && !Started(visualization1_.Get())) {
            visualization1_->Start();
        }
        if (OnChangePlayPos) {
            OnChangePlayPos(Sender, position);
        }
    });
}

void TAudioPlayer4::EndPlay(TObject*)
{
    if (status_ == plstStop) {
        return;
    }
    // Stop reports position 0 and the stop itself; the -1 that follows lets a listener tell the
    // end of the file from a stop that was asked for.
    Stop();
    if (OnChangePlayPos) {
        OnChangePlayPos(output_, -1);
    }
}

void TAudioPlayer4::Pause()
{
    if (status_ == plstPlay) {
        Swallow([&] {
            output_->Pause();
            status_ = plstPause;
            RestartPending = false;
            if (visualization1_ && Started(visualization1_.Get())) {
                visualization1_->Stop();
            }
        });
    } else if (status_ == plstPause) {
        // A second Pause resumes; the 0 has no effect in the paused state.
        Play(0);
    }
}

void TAudioPlayer4::Stop()
{
    if (status_ == plstStop) {
        return;
    }
    Swallow([&] {
        output_->Stop();
        file_->CloseFile();
        if (visualization_) {
            visualization_->SendAudioArray(nullptr);
        }
        if (visualization1_) {
            visualization1_->Stop();
        }
        // Changed before the handlers below run, so they find the player already stopped.
        status_ = plstStop;
        RestartPending = false;
        StartOffset = 0;
        Elapsed = 0;
        if (OnChangePlayPos) {
            OnChangePlayPos(output_, 0);
        }
        if (OnStopPlay) {
            OnStopPlay(output_);
        }
    });
}

void TAudioPlayer4::Seek(int position)
{
    if (status_ == plstStop) {
        return;
    }
    Swallow([&] {
        output_->Stop();
        StartOffset = countMSec_ * position * 0.001;
        Elapsed = 0;
        file_->Seek(StartOffset);
        if (status_ == plstPlay) {
            StartOutput();
        } else {
            // Makes the next Play call StartOutput instead of Continue, since the output has been
            // stopped and still has to be given blocks from the new place.
            RestartPending = true;
        }
    });
}

void TAudioPlayer4::SendParam(const UnicodeString& name, int high, int low)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_CY;
    // Packs two 32-bit values into one: high 1 and low 2 give 4294967298. The casts to unsigned
    // keep a negative low from spreading its sign into the upper half.
    v.cyVal.int64 = static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                          static_cast<uint32_t>(low));
    output_->SetAdditionalParam(name, v);
}

// A changed setting takes effect through a restart of the output at the current place: at once
// while playing; while paused the seek stops the output and the resume starts it anew, so the
// output's clock runs from zero again and the time played is not counted twice.
static void ApplySetting(TAudioPlayer4& player, TPlayerStatus status, int position)
{
    if (status != plstStop) {
        player.Seek(position);
    }
    player.Output().SetVolume(player.Volume());
}

void TAudioPlayer4::SetAudioSetting(int channels, int channelMask)
{
    ChannelsOverride = channels;
    ChannelMaskOverride = channelMask;
    // The overrides are stored first because the restart reads them in StartOutput. The position
    // is taken before Seek resets Elapsed.
    ApplySetting(*this, status_, CurrentPosition());
}

void TAudioPlayer4::SetCalibratePosition(int a, int b)
{
    CalibrateParam1 = a;
    CalibrateParam2 = b;
    SendParam(u"CalibratePosition", a, b);
    ApplySetting(*this, status_, CurrentPosition());
}

void TAudioPlayer4::SetRoomSize(int width, int height)
{
    RoomWidth = width;
    RoomHeight = height;
    SendParam(u"RoomWidthHeight", width, height);
    ApplySetting(*this, status_, CurrentPosition());
}

void TAudioPlayer4::SetFileName(const UnicodeString& name)
{
    // Setting the same name again leaves playback running; another name ends it before the new one
    // is stored.
    if (name != fileName_) {
        Stop();
    }
    fileName_ = name;
}

void TAudioPlayer4::SetMute(bool flag)
{
    mute_ = flag;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = flag ? 1 : 0;
    output_->SetAdditionalParam(u"Mute", v);
}

void TAudioPlayer4::SetVolume(uint16_t value)
{
    // Kept so that StartOutput can set it again after each start.
    volume_ = value;
    output_->SetVolume(value);
}

void TAudioPlayer4::SetVisualization(TAudioVisualization3Type2* control)
{
    if (control != visualization_.Get()) {
        visualization_ = Com::ComPtr<TAudioVisualization3Type2>(control);
    }
}

void TAudioPlayer4::SetVisualization1(TAudioVisualization* control)
{
    if (control != visualization1_.Get()) {
        visualization1_ = Com::ComPtr<TAudioVisualization>(control);
    }
}
