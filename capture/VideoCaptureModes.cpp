// Applying the chosen formats to the capture control, its capture modes (idle, preview,
// capture), pushing device settings, and the live values read back while capturing.

#include "capture/VideoCaptureControl.h"
#include "capture/VideoCaptureParameters.h"
#include "capture/VideoCaptureParametersSupport.h"

#include "platform/com/ComBstr.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivClipPlayer/QivClipPlayer.h"

namespace Qiv_VideoCapture {

using namespace ParametersSupport;

namespace {

// Asks the control for one of its inner objects by id and queries it for T. A null control or a
// null object gives an empty pointer, so callers test the result before using it.
template <typename T> Com::ComPtr<T> ControlInterface(TCVideoDxCapture4* control, int id)
{
    Com::ComPtr<IUnknown> object = control ? control->GetControlInterface(id) : nullptr;
    return object ? object.As<T>() : nullptr;
}

} // namespace

void VideoCaptureParameters::SetCaptureFileName(const UnicodeString& name)
{
    Control->set_captureFileName(name);
}

// Takes one of two routes. Profile index -1 switches the control to native capture and leaves the
// interface pointers empty, so the later blocks are skipped. Another index builds format objects
// from the profile, fills in the user's choices and passes them to the file writer last.
// Initialize must have stored a control first.
void VideoCaptureParameters::SetParameters()
{
    Log(u"Set parameters for dxvideocapture component.");
    const VideoFormatParameter* video = SelectedVideoFormat();
    if (!video) {
        throw Exception(u"Couldn't set video format. Please select video format.");
    }
    Control->set_deviceOutputNum(video->Codec.OutputIndex);
    Com::ComPtr<IVideoFile3> file;
    Com::ComPtr<IVideoFile3Writer> writer;
    Com::ComPtr<IQivVideoFormat> vformat;
    Com::ComPtr<IQivAudioFormat> aformat;
    if (video->ProfileIndex == -1) {
        Control->set_captureFormatNative(true);
    } else {
        PX3::AVProfile* profile = ProfileList ? ProfileList->GetProfile(video->ProfileIndex) : nullptr;
        if (!profile) {
            throw Exception(u"Couldn't set video format. Profile list not found.");
        }
        // Native mode is turned off before the file object is requested, and turned back on before
        // the throw if that object or its writer interface is missing.
        Control->set_captureFormatNative(false);
        file = ControlInterface<IVideoFile3>(Control, QivControlVideoFile);
        writer = file ? file.As<IVideoFile3Writer>() : nullptr;
        if (!file || !writer) {
            Control->set_captureFormatNative(true);
            throw Exception(u"Couldn't set video format. Couldn't get IVideoFile3");
        }
        Com::ComPtr<IUnknown> object;
        profile->CreateVideoFormat(object.Put(), nullptr);
        vformat = object ? object.As<IQivVideoFormat>() : nullptr;
        if (!vformat) {
            throw Exception(u"Couldn't set video format. Couldn't get IQivVideoFormat");
        }
        OLE_CHECK(file->put_VideoFileType(profile->GetFileType()));
        OLE_CHECK(writer->put_videoTracksCount(1));
        OLE_CHECK(writer->put_videoTrackNumber(0));
        OLE_CHECK(writer->put_audioTracksCount(1));
        OLE_CHECK(writer->put_audioTrackNumber(0));
        OLE_CHECK(writer->put_CompressedVideo(VARIANT_FALSE));
        OLE_CHECK(writer->put_CompressedAudio(VARIANT_FALSE));
    }
    // Sound is optional: with no audio format selected this block is skipped, whereas a missing
    // video format throws above.
    if (const AudioFormatParameter* audio = SelectedAudioFormat()) {
        if (audio->ProfileIndex == -1) {
            Control->set_captureFormatNative(true);
        } else {
            // Picture and sound must come from the same profile. Example: video profile 4 with
            // audio profile 2 throws, and so does native video (-1) with audio profile 2.
            if (audio->ProfileIndex != video->ProfileIndex) {
                throw Exception(
                    u"Couldn't set audio format, because profile doesn't include current video format.");
            }
            Com::ComPtr<IUnknown> object;
            if (PX3::AVProfile* profile =
                    ProfileList ? ProfileList->GetProfile(audio->ProfileIndex) : nullptr) {
                profile->CreateAudioFormat(object.Put(), nullptr);
            }
            aformat = object ? object.As<IQivAudioFormat>() : nullptr;
        }
    }
    if (vformat) {
        const CodecParam& c = video->Codec;
        OLE_CHECK(vformat->put_Height(c.Height));
        OLE_CHECK(vformat->put_Width(c.Width));
        OLE_CHECK(vformat->put_FrameRate(c.FrameRate));
        OLE_CHECK(vformat->put_Bitrate(c.Bitrate));
        OLE_CHECK(vformat->put_AspectRatioX(0));
        OLE_CHECK(vformat->put_AspectRatioY(0));
    }
    if (aformat) {
        int32_t value = 0;
        // A false answer means there is no selected value, and the field then keeps what the
        // profile gave it.
        if (GetSelectedChoiceValue(ptAudioBitrate, value)) {
            OLE_CHECK(aformat->put_Bitrate(value));
        }
        if (GetSelectedChoiceValue(ptSampleRate, value)) {
            // The device may run at another rate than the chosen one, so the rate it reports wins.
            // Example: 48000 chosen but 44100 reported writes 44100; without an audio settings
            // object 48000 is written.
            const int32_t rate =
                AudioSettings ? ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_sampleRate) : value;
            OLE_CHECK(aformat->put_SampleRate(rate));
        }
        if (GetSelectedChoiceValue(ptSampleSize, value)) {
            OLE_CHECK(aformat->put_SampleSize(value));
        }
        if (GetSelectedChoiceValue(ptChannels, value)) {
            if (AudioSettings) {
                AudioSettings->put_channels(value);
            }
            OLE_CHECK(aformat->put_Channels(value));
        }
    }
    if (writer && vformat) {
        OLE_CHECK(writer->put_videoFormat(vformat.Get()));
    }
    if (writer && aformat) {
        OLE_CHECK(writer->put_audioFormat(aformat.Get()));
    }
}

// Which call moves the control depends on both ends: StartCapture from 0, ChangeCaptureMode
// between two non-zero modes, StopCapture to 0. Example: with preview running, adding the capture
// bit and removing it again both use ChangeCaptureMode; removing the preview bit then leaves 0 and
// uses StopCapture.
bool VideoCaptureParameters::ChangeCaptureMode(int32_t mode)
{
    const int32_t oldMode = Control->captureMode();
    const int32_t operation = Control->operation();
    if (oldMode == mode) {
        return false;
    }
    // Held until return, so the busy wait, the switch and the final check share one hold of the
    // engine lock. The early return above takes no lock.
    CaptureWaitHolder hold(EngineLock());
    Log(u"Change capture mode");
    Log(u"\tbegin time: " + TimeToStr(Time()));
    Log(u"\t\tcapture mode: " + IntToStr(oldMode));
    Log(u"\t\toperation: " + IntToStr(operation));
    if (operation != 0 && operation != 3) {
        // Bounded: a control that never becomes idle must not keep the user-interface thread,
        // and the engine lock with it, for ever.
        if (!WaitWhileBusy(Control, LongWait)) {
            Log(u"\tthe control stayed busy; capture mode not changed");
            return false;
        }
    }
    if (mode != 0) {
        if (oldMode != 0) {
            Control->ChangeCaptureMode(mode);
        } else {
            Control->StartCapture(mode);
        }
    } else {
        Log(u"\t\tVideoCaptureParameters::ChangeCaptureMode - TCVideoDxCapture4::StopCapture()");
        Control->StopCapture();
    }
    WaitForCaptureMode(Control, mode);
    // Read back from the control, because the mode reached, not the mode asked for, decides the
    // answer.
    const int32_t newMode = Control->captureMode();
    Log(u"\tend time: " + TimeToStr(Time()));
    Log(u"\tcapture mode: " + IntToStr(newMode));
    Log(u"\toperation: " + IntToStr(Control->operation()));
    // The control did not reach the mode within the wait: the caller must not go on as if it had
    // (a tape started for a capture that is not running).
    return newMode == mode;
}

// Adds the capture bit to the current mode, so a running preview goes on. The tape is started
// after the control has switched, and not at all if the switch fails.
void VideoCaptureParameters::StartCapture()
{
    DVPlayStarted = false;
    DVControl->PlayStartedByCapture = false;
    DVControl->FirstTimeCodePending = false;
    if (!ChangeCaptureMode(Control->captureMode() | QivCaptureModeCapture)) {
        return;
    }
    Control->Invalidate();
    // A tape already at status 1 is left alone and DVPlayStarted stays false, so StopCapture will
    // not stop a tape that this method did not start.
    if (DVControl->IsConnected() && DVControl->IsCassetteMode() && DVControl->GetStatus() != 1) {
        DVPlayStarted = true;
        DVControl->PlayStartedByCapture = true;
        DVControl->DVCamPlay();
    }
    // The error thread is created suspended; a successful switch to capture or preview sets it
    // going, and later switches skip this while it runs.
    if (ErrorThread && ErrorThread->Suspended()) {
        ErrorThread->Start();
    }
}

// Stops the tape first, provided StartCapture started it and it still has status 1, and then
// removes just the capture bit so that preview survives.
void VideoCaptureParameters::StopCapture()
{
    Log(u"\t\tVideoCaptureParameters::StopCapture");
    const int32_t mode = Control->captureMode();
    DVControl->PlayStartedByCapture = false;
    DVControl->FirstTimeCodePending = false;
    if (DVPlayStarted && DVControl->GetStatus() == 1) {
        Log(u"\t\t\tVideoCaptureParameters::StopCapture - DVControl::DVCamStop()");
        DVControl->DVCamStop();
    }
    ChangeCaptureMode(mode & ~QivCaptureModeCapture);
}

void VideoCaptureParameters::StartPreview()
{
    if (ChangeCaptureMode(Control->captureMode() | QivCaptureModePreview)) {
        if (ErrorThread && ErrorThread->Suspended()) {
            ErrorThread->Start();
        }
    }
}

void VideoCaptureParameters::StopPreview()
{
    ChangeCaptureMode(Control->captureMode() & ~QivCaptureModePreview);
}

bool VideoCaptureParameters::IsPreview() const
{
    return Control && (Control->captureMode() & QivCaptureModePreview) != 0;
}

bool VideoCaptureParameters::IsCapture() const
{
    return Control && (Control->captureMode() & QivCaptureModeCapture) != 0;
}

// Refuses while capturing. The preview state is noted first, because StopPreview clears the bit it
// is read from and the restart below depends on it.
void VideoCaptureParameters::ApplyDeviceSettings()
{
    if (IsCapture()) {
        throw Exception(u"You do not change devices settings. Please stop capture.");
    }
    const bool preview = IsPreview();
    if (preview) {
        StopPreview();
    }
    {
        // The inner block ends this hold before StartPreview, which takes its own in
        // ChangeCaptureMode.
        CaptureWaitHolder hold(EngineLock());
        Control->ApplyDeviceSettings();
        WaitWhileBusy(Control, LongWait);
    }
    if (preview) {
        StartPreview();
    }
}

bool VideoCaptureParameters::IsMute()
{
    Com::ComPtr<IVideoPlayerCore> core = ControlInterface<IVideoPlayerCore>(Control, QivControlPlayerCore);
    if (!core) {
        Log(u"IsMute. Could not get IVideoPlayerCore.");
        return true;
    }
    LONG mute = 0;
    OLE_CHECK(core->get_AudioMute(&mute));
    return mute != 0;
}

// Answers whether the player now has the wanted state, by reading it back. Without a player core
// the argument itself is returned, in line with IsMute answering true then: a request to mute
// counts as met, a request for sound as failed.
bool VideoCaptureParameters::SetMute(bool mute)
{
    Com::ComPtr<IVideoPlayerCore> core = ControlInterface<IVideoPlayerCore>(Control, QivControlPlayerCore);
    if (!core) {
        Log(u"SetMute. Could not get IVideoPlayerCore.");
        return mute;
    }
    OLE_CHECK(core->put_AudioMute(mute ? 1 : 0));
    LONG now = 0;
    OLE_CHECK(core->get_AudioMute(&now));
    return (now != 0) == mute;
}

// Adds the control's dropped frames to those removed from the receiver's buffer. An unknown drop
// count is -1 and must stay out of the sum. Example: 3 dropped and 2 removed give 5, unknown and 2
// give 2, and unknown without a receiver gives -1.
int32_t VideoCaptureParameters::CaptureDroppedFrames()
{
    if (!Control) {
        return 0;
    }
    const int32_t d = Control->droppedFramesKnown() ? Control->droppedFrames() : -1;
    Com::ComPtr<IQivVideoReceiver> receiver =
        ControlInterface<IQivVideoReceiver>(Control, QivControlVideoReceiver);
    if (!receiver) {
        Log(u"CaptureDroppedFrames. Could not get IQivVideoReceiver.");
        return d;
    }
    const int32_t removed = ReadLong(receiver.Get(), &IQivVideoReceiver::get_videoBufferRemovedFramesCount);
    return d == -1 ? removed : removed + d;
}

int64_t VideoCaptureParameters::GetCaptureFileSize()
{
    Com::ComPtr<IVideoFile3Writer> file = ControlInterface<IVideoFile3Writer>(Control, QivControlVideoFile);
    if (!file) {
        return -1;
    }
    Com::Variant value;
    if (FAILED(file->GetAdditionalParam(Com::Bstr(u"FileSize").Get(), &value))) {
        return -1;
    }
    Com::Variant size;
    // Converting to a 64-bit integer accepts other numeric types and keeps sizes above 2 GB
    // intact; a value that cannot be converted gives -1.
    return SUCCEEDED(VariantChangeType(&size, &value, 0, VT_I8)) ? int64_t(size.llVal) : -1;
}

} // namespace Qiv_VideoCapture
