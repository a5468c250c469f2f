#include "editor/XMLSourcePlayer.h"

#include "foundation/BitmapLayout.h"
#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "suite/QivDxSound4Lib/TAudioDxPlayer4.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "timeline/model/VideoFilesCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace PX3 {

namespace {

using Clock = std::chrono::steady_clock;

// Sound is handed over in blocks of this length, this many waiting at the output.
constexpr double kSoundBlockMs = 200;
constexpr int kQueuedBlocks = 3;

Clock::duration Ms(double ms)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

} // namespace

// What the engine and its picture thread share: the playback clock and the picture handed over
// last. generation counts the plays, so a picture a stopped play handed over is not shown.
struct XMLSourcePlayer::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    Clock::time_point startClock;
    double startPositionMs = 0;
    double speed = 1;
    std::unique_ptr<TBitmap> handed;
    Com::ComPtr<IUnknown> handedFrame;
    double handedMs = 0;
    int generation = 0;
    int handedCount = 0;
    int droppedCount = 0;

    // The clock time at which a picture of that time is due.
    Clock::time_point DueAt(double timeMs) const
    {
        return startClock + Ms((timeMs - startPositionMs) / speed);
    }
};

class XMLSourcePlayer::PictureThread : public TThread
{
public:
    PictureThread(XMLSourcePlayer* player, int generation)
        : TThread(true), player_(player), shared_(player->shared_), generation_(generation)
    {
    }

    void Stop()
    {
        Terminate();
        {
            std::lock_guard guard(shared_->mutex);
        }
        shared_->wake.notify_all();
        WaitFor();
    }

protected:
    void Execute() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Com::ComPtr<IQivVideoFrameTransform> transform;
        CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                         __uuidof(IQivVideoFrameTransform), transform.PutVoid());
        bool ended = false;
        bool first = true;
        // Hands a picture over to the user-interface thread (with the shared lock held, which it
        // gives up).
        auto handOver = [this](std::unique_lock<std::mutex>& guard, std::unique_ptr<TBitmap> bitmap,
                               Com::ComPtr<IUnknown> frame, double timeMs) {
            if (shared_->handed) {
                // The user-interface thread has not shown the one before: it is dropped.
                ++shared_->droppedCount;
            }
            shared_->handed = std::move(bitmap);
            shared_->handedFrame = std::move(frame);
            shared_->handedMs = timeMs;
            ++shared_->handedCount;
            guard.unlock();
            const int generation = generation_;
            XMLSourcePlayer* player = player_;
            std::shared_ptr<Shared> shared = shared_;
            Queue([player, shared, generation] {
                std::unique_ptr<TBitmap> picture;
                Com::ComPtr<IUnknown> frame;
                double at = 0;
                {
                    std::lock_guard lock(shared->mutex);
                    if (shared->generation != generation || !shared->handed) {
                        return;
                    }
                    picture = std::move(shared->handed);
                    frame = std::move(shared->handedFrame);
                    at = shared->handedMs;
                }
                player->picture_ = std::move(picture);
                player->frame_ = std::move(frame);
                player->positionMs_ = at;
                ++player->shown_;
                if (player->OnFrame) {
                    player->OnFrame();
                }
            });
        };
        // The picture dropped last, while no later one was shown: when it is the last of the play,
        // it is shown after all, so a play that ran late still ends on its last picture.
        std::unique_ptr<TBitmap> lastDropped;
        Com::ComPtr<IUnknown> lastDroppedFrame;
        double lastDroppedMs = 0;
        while (!Terminated()) {
            std::unique_ptr<TBitmap> bitmap;
            Com::ComPtr<IUnknown> frame;
            double timeMs = 0;
            if (!player_->ReadPicture(transform.Get(), frame, bitmap, timeMs, ended)) {
                break;
            }
            std::unique_lock guard(shared_->mutex);
            if (first) {
                // The clock starts with the first picture: reading it (the first decode after a
                // seek) is not counted against the play, less than a picture behind its sound.
                first = false;
                shared_->startClock = Clock::now() - Ms((timeMs - shared_->startPositionMs) / shared_->speed);
            }
            const double frameMs = player_->frameMs_;
            Clock::time_point due = shared_->DueAt(timeMs);
            if (Clock::now() > due + Ms(frameMs / shared_->speed)) {
                // Late by more than a picture: dropped, so the play keeps its pace.
                ++shared_->droppedCount;
                lastDropped = std::move(bitmap);
                lastDroppedFrame = std::move(frame);
                lastDroppedMs = timeMs;
                continue;
            }
            lastDropped.reset();
            lastDroppedFrame.Reset();
            while (!Terminated() && Clock::now() < due) {
                shared_->wake.wait_until(guard, due);
                due = shared_->DueAt(timeMs);
            }
            if (Terminated()) {
                break;
            }
            handOver(guard, std::move(bitmap), std::move(frame), timeMs);
        }
        if (!Terminated() && ended && lastDropped) {
            std::unique_lock guard(shared_->mutex);
            --shared_->droppedCount;
            handOver(guard, std::move(lastDropped), std::move(lastDroppedFrame), lastDroppedMs);
        }
        if (!Terminated()) {
            const int generation = generation_;
            XMLSourcePlayer* player = player_;
            std::shared_ptr<Shared> shared = shared_;
            Queue([player, shared, generation, ended] {
                bool current;
                {
                    std::lock_guard lock(shared->mutex);
                    current = shared->generation == generation;
                }
                if (current) {
                    player->Finished(ended);
                }
            });
        }
        transform.Reset();
        CoUninitialize();
    }

private:
    XMLSourcePlayer* player_;
    std::shared_ptr<Shared> shared_;
    int generation_;
};

HRESULT XMLSourcePlayer::CreateSource(const UnicodeString& xml, IQivXMLVideoSource** source)
{
    return MakeSource(Com::Bstr(xml.c_str()).Get(), nullptr, true, source);
}

HRESULT XMLSourcePlayer::CreateSourceOfAskedFiles(BSTR xml, MsXml::MarkupTree* tree,
                                                  IQivXMLVideoSource** source)
{
    return MakeSource(xml, tree, false, source);
}

HRESULT XMLSourcePlayer::MakeSource(BSTR xml, MsXml::MarkupTree* tree, bool askFiles,
                                    IQivXMLVideoSource** source)
{
    if (!source) {
        return E_POINTER;
    }
    *source = nullptr;
    Com::ComPtr<IQivXMLVideoSource> made;
    HRESULT hr = CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                  __uuidof(IQivXMLVideoSource), made.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    if (askFiles && TimeLineEditing::gVideoFilesCache) {
        if (IQivVideoFilesCache* cache = TimeLineEditing::gVideoFilesCache->Lock()) {
            made->SetVideoFilesCache(cache);
            TimeLineEditing::gVideoFilesCache->Unlock();
        }
    }
    Com::ComPtr<IQivXMLVideoSourceTree> treeReader;
    if (tree && SUCCEEDED(made->QueryInterface(__uuidof(IQivXMLVideoSourceTree), treeReader.PutVoid())) &&
        treeReader) {
        hr = treeReader->LoadDescriptionTree(xml, tree);
    } else {
        hr = made->LoadDescription(xml);
    }
    if (FAILED(hr)) {
        return hr;
    }
    *source = made.Detach();
    return S_OK;
}

XMLSourcePlayer::XMLSourcePlayer() : shared_(std::make_shared<Shared>()) {}

XMLSourcePlayer::~XMLSourcePlayer()
{
    Stop(false);
    delete sound_;
}

void XMLSourcePlayer::SetSource(IQivXMLVideoSource* source)
{
    Stop(false);
    std::lock_guard guard(lock_);
    source_ = Com::ComPtr<IQivXMLVideoSource>(source);
    durationMs_ = 0;
    frameMs_ = 40;
    positionMs_ = 0;
    sequential_ = false;
}

bool XMLSourcePlayer::Open()
{
    Stop(false);
    picture_.reset();
    frame_.Reset();
    positionMs_ = 0;
    if (!source_) {
        durationMs_ = 0;
        return false;
    }
    {
        std::lock_guard guard(lock_);
        double duration = 0;
        double frame = 0;
        if (FAILED(source_->get_Duration(&duration)) || FAILED(source_->get_TimeBase(&frame)) ||
            !(frame > 0)) {
            durationMs_ = 0;
            return false;
        }
        durationMs_ = std::max(0.0, duration);
        frameMs_ = frame;
    }
    return ShowAt(0);
}

bool XMLSourcePlayer::Lock()
{
    if (!lock_.try_lock_for(std::chrono::seconds(2))) {
        return false;
    }
    // Whoever reads the source may leave it anywhere.
    sequential_ = false;
    return true;
}

void XMLSourcePlayer::Unlock()
{
    lock_.unlock();
}

double XMLSourcePlayer::GetPosition() const
{
    return positionMs_;
}

bool XMLSourcePlayer::ReadPicture(IQivVideoFrameTransform* transform, Com::ComPtr<IUnknown>& frame,
                                  std::unique_ptr<TBitmap>& bitmap, double& timeMs, bool& ended)
{
    ended = false;
    HRESULT hr;
    {
        std::lock_guard guard(lock_);
        if (!source_) {
            return false;
        }
        hr = source_->GetNextVideoFrame(frame.Put());
    }
    if (hr == S_FALSE || !frame) {
        ended = hr == S_FALSE;
        return false;
    }
    if (FAILED(hr)) {
        return false;
    }
    Com::ComPtr<IQivMediaData> data;
    timeMs = 0;
    if (SUCCEEDED(frame.As(&data))) {
        data->get_TimeStamp(&timeMs);
    }
    bitmap = MakePicture(transform, frame.Get());
    return bitmap != nullptr;
}

std::unique_ptr<TBitmap> XMLSourcePlayer::MakePicture(IQivVideoFrameTransform* transform, IUnknown* frame)
{
    Com::ComPtr<IQivUncompressedVideoFrame> video;
    if (!transform || !frame ||
        FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return nullptr;
    }
    LONG width = 0, height = 0, aspectX = 0, aspectY = 0;
    video->get_Width(&width);
    video->get_Height(&height);
    video->get_AspectRatioX(&aspectX);
    video->get_AspectRatioY(&aspectY);
    if (width < 1 || height < 1) {
        return nullptr;
    }
    if (aspectX < 1 || aspectY < 1) {
        aspectX = width;
        aspectY = height;
    }
    // The largest size of the picture's proportion inside the display box.
    long targetWidth = width;
    long targetHeight = height;
    const int boxWidth = displayWidth_;
    const int boxHeight = displayHeight_;
    if (boxWidth > 0 && boxHeight > 0) {
        targetWidth = boxWidth;
        targetHeight = std::max(1L, static_cast<long>(static_cast<long long>(boxWidth) * aspectY / aspectX));
        if (targetHeight > boxHeight) {
            targetHeight = boxHeight;
            targetWidth =
                std::max(1L, static_cast<long>(static_cast<long long>(boxHeight) * aspectX / aspectY));
        }
    }
    Com::ComPtr<IUnknown> converted;
    if (!TransformVideoData(targetWidth, targetHeight, aspectX, aspectY,
                            QivColorSpaceBGRA | QivColorSpaceBottomUp, transform, frame, converted.Put())) {
        return nullptr;
    }
    Com::ComPtr<IQivMediaData> data;
    BYTE* bytes = nullptr;
    LONG size = 0;
    if (FAILED(converted.As(&data)) || FAILED(data->get_Buffer(&bytes)) ||
        FAILED(data->get_DataSize(&size)) || !bytes ||
        size < BitmapLayout::Bgra32Size(targetWidth, targetHeight)) {
        return nullptr;
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(static_cast<int>(targetWidth), static_cast<int>(targetHeight));
    BITMAPINFO info = BitmapLayout::BottomUpHeader(targetWidth, targetHeight);
    SetDIBitsToDevice(bitmap->Canvas()->Handle(), 0, 0, static_cast<DWORD>(targetWidth),
                      static_cast<DWORD>(targetHeight), 0, 0, 0, static_cast<UINT>(targetHeight), bytes,
                      &info, DIB_RGB_COLORS);
    return bitmap;
}

void XMLSourcePlayer::SetDisplaySize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == displayWidth_ && height == displayHeight_) {
        return;
    }
    displayWidth_ = width;
    displayHeight_ = height;
    if (frame_ && state_ != psPlaying) {
        if (!transform_) {
            CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                             __uuidof(IQivVideoFrameTransform), transform_.PutVoid());
        }
        if (std::unique_ptr<TBitmap> picture = MakePicture(transform_.Get(), frame_.Get())) {
            picture_ = std::move(picture);
        }
    }
}

bool XMLSourcePlayer::ShowAt(double timeMs)
{
    if (!source_) {
        return false;
    }
    double target = std::clamp(timeMs, 0.0, durationMs_);
    if (target >= durationMs_ && durationMs_ > 0) {
        // The end itself has no picture: the last one begins a frame before.
        target = std::max(0.0, std::ceil(durationMs_ / frameMs_ - 1e-6) - 1) * frameMs_;
    }
    std::lock_guard guard(lock_);
    if (!sequential_ || std::fabs(target - (positionMs_ + frameMs_)) > frameMs_ * 0.01) {
        if (FAILED(source_->SetPosition(target / 1000.0))) {
            sequential_ = false;
            return false;
        }
    }
    if (!transform_) {
        CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                         __uuidof(IQivVideoFrameTransform), transform_.PutVoid());
    }
    std::unique_ptr<TBitmap> bitmap;
    Com::ComPtr<IUnknown> frame;
    double frameTime = 0;
    bool ended = false;
    if (!ReadPicture(transform_.Get(), frame, bitmap, frameTime, ended)) {
        sequential_ = false;
        return false;
    }
    picture_ = std::move(bitmap);
    frame_ = std::move(frame);
    positionMs_ = target;
    sequential_ = true;
    return true;
}

bool XMLSourcePlayer::Seek(double timeMs)
{
    const bool playing = state_ == psPlaying;
    if (playing) {
        Stop(false);
    }
    sequential_ = false;
    const bool shown = ShowAt(timeMs);
    if (playing) {
        Play();
    }
    return shown;
}

bool XMLSourcePlayer::StepForward()
{
    if (state_ == psPlaying) {
        Pause();
    }
    // The picture after the current one begins at the next whole frame.
    const double next = (std::floor(positionMs_ / frameMs_ + 1e-6) + 1) * frameMs_;
    if (!source_ || next >= durationMs_ - 1e-6) {
        return false;
    }
    if (!ShowAt(next)) {
        return false;
    }
    if (state_ == psStopped) {
        state_ = psPaused;
    }
    return true;
}

bool XMLSourcePlayer::StepBack()
{
    if (state_ == psPlaying) {
        Pause();
    }
    const double current = std::floor(positionMs_ / frameMs_ + 1e-6);
    if (!source_ || current < 1) {
        return false;
    }
    sequential_ = false;
    if (!ShowAt((current - 1) * frameMs_)) {
        return false;
    }
    if (state_ == psStopped) {
        state_ = psPaused;
    }
    return true;
}

void XMLSourcePlayer::Play()
{
    if (!source_ || state_ == psPlaying || durationMs_ <= 0) {
        return;
    }
    if (positionMs_ >= durationMs_ - frameMs_ * 0.5) {
        positionMs_ = 0;
    }
    {
        std::lock_guard guard(lock_);
        if (FAILED(source_->SetPosition(positionMs_ / 1000.0))) {
            return;
        }
        sequential_ = false;
    }
    int generation;
    {
        std::lock_guard guard(shared_->mutex);
        generation = ++shared_->generation;
        shared_->startPositionMs = positionMs_;
        shared_->startClock = Clock::now();
        shared_->speed = speed_;
        shared_->handed.reset();
        shared_->handedCount = 0;
        shared_->droppedCount = 0;
    }
    shown_ = 0;
    dropped_ = 0;
    state_ = psPlaying;
    StartSound();
    thread_ = std::make_unique<PictureThread>(this, generation);
    thread_->Start();
}

void XMLSourcePlayer::Pause()
{
    if (state_ == psPlaying) {
        Stop(false);
        state_ = psPaused;
    }
}

void XMLSourcePlayer::Stop()
{
    Stop(true);
}

void XMLSourcePlayer::Stop(bool rewind)
{
    if (thread_) {
        {
            std::lock_guard guard(shared_->mutex);
            ++shared_->generation;
        }
        thread_->Stop();
        {
            std::lock_guard guard(shared_->mutex);
            dropped_ = shared_->droppedCount;
            shared_->handed.reset();
        }
        thread_.reset();
        // The source stands wherever the thread stopped reading.
        sequential_ = false;
    }
    StopSound();
    state_ = psStopped;
    if (rewind && source_) {
        sequential_ = false;
        ShowAt(0);
    }
}

void XMLSourcePlayer::Finished(bool)
{
    if (thread_) {
        thread_->WaitFor();
        {
            std::lock_guard guard(shared_->mutex);
            dropped_ = shared_->droppedCount;
        }
        thread_.reset();
    }
    sequential_ = false;
    state_ = psStopped;
    // The sound still queued plays out; it ends at the source's end by itself.
    if (OnEnd) {
        OnEnd();
    }
}

void XMLSourcePlayer::SetSpeed(double speed)
{
    speed = std::clamp(speed, 0.25, 4.0);
    if (speed == speed_) {
        return;
    }
    // A play goes on from the picture on screen at the new pace, with sound only at speed 1.
    const bool playing = state_ == psPlaying;
    if (playing) {
        Stop(false);
    }
    speed_ = speed;
    if (playing) {
        Play();
    }
}

void XMLSourcePlayer::SetMute(bool mute)
{
    mute_ = mute;
    if (sound_) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BOOL;
        value.boolVal = mute ? VARIANT_TRUE : VARIANT_FALSE;
        sound_->SetAdditionalParam(u"Mute", value);
    }
}

void XMLSourcePlayer::SetVolume(int volume)
{
    volume_ = std::clamp(volume, 0, 100);
    if (sound_) {
        sound_->SetVolume(volume_ * 65535 / 100);
    }
}

void XMLSourcePlayer::StartSound()
{
    StopSound();
    if (speed_ != 1 || !source_) {
        return;
    }
    if (!sound_) {
        try {
            sound_ = new TAudioDxPlayer4(nullptr);
        } catch (const Exception&) {
            // No sound output: the pictures play alone.
            return;
        }
        VARIANT version;
        VariantInit(&version);
        version.vt = VT_I4;
        version.lVal = 2;
        sound_->SetAdditionalParam(u"VolumeVersion", version);
        // The output asks for more when it runs short; each played block is replaced as well, so
        // the queue stays full whatever the output's own buffering makes of its requests.
        sound_->OnRequestOnLoadArray = [this](TObject*) { FeedSound(); };
        sound_->OnEndArrayPlay = [this](TObject*) {
            ++blocksPlayed_;
            FeedSound();
        };
        sound_->OnEndPlay = [this](TObject*) { StopSound(); };
        sound_->OnTimer = [this](TObject*) { FollowSound(); };
        sound_->OnError = [this](TObject*, const UnicodeString&) { StopSound(); };
        SetMute(mute_);
        SetVolume(volume_);
    }
    soundMs_ = 0;
    blocksSent_ = 0;
    blocksPlayed_ = 0;
    // Play has put the source at the position: its sound begins there too.
    soundEndMs_ = std::max(0.0, durationMs_ - positionMs_);
    Com::ComPtr<IUnknown> first;
    {
        std::lock_guard guard(lock_);
        const double length = std::min(kSoundBlockMs, soundEndMs_);
        if (length <= 0 || FAILED(source_->GetAudio(length, first.Put())) || !first) {
            return;
        }
        soundMs_ = length;
    }
    Com::ComPtr<IQivMediaData> data;
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (FAILED(first.As(&data)) || FAILED(data->get_Buffer(&buffer)) || FAILED(data->get_DataSize(&size)) ||
        !buffer || size < 18) {
        return;
    }
    // The block begins with its wave format: channels at 2, samples per second at 4.
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, buffer + 2, 2);
    std::memcpy(&rate, buffer + 4, 4);
    if (channels == 0 || rate == 0 || FAILED(sound_->Start(static_cast<int>(rate), channels, 16, -1))) {
        return;
    }
    if (FAILED(sound_->SendAudioArray2(first.Get()))) {
        return;
    }
    blocksSent_ = 1;
    soundClock_ = true;
    FeedSound();
}

void XMLSourcePlayer::FeedSound()
{
    while (sound_ && source_ && soundMs_ < soundEndMs_ - 1e-6 &&
           blocksSent_ - blocksPlayed_ < kQueuedBlocks) {
        Com::ComPtr<IUnknown> block;
        {
            std::lock_guard guard(lock_);
            const double length = std::min(kSoundBlockMs, soundEndMs_ - soundMs_);
            if (FAILED(source_->GetAudio(length, block.Put())) || !block) {
                return;
            }
            soundMs_ += length;
        }
        if (FAILED(sound_->SendAudioArray2(block.Get()))) {
            return;
        }
        ++blocksSent_;
    }
}

void XMLSourcePlayer::FollowSound()
{
    if (!soundClock_ || state_ != psPlaying || !sound_) {
        return;
    }
    // The sound is the clock while it plays: the pictures keep to what the output has played,
    // whatever its latency (a sound server may hold back its first second).
    const double played = sound_->CurrentTime();
    {
        std::lock_guard guard(shared_->mutex);
        shared_->startClock = Clock::now() - Ms(played / shared_->speed);
    }
    shared_->wake.notify_all();
}

void XMLSourcePlayer::StopSound()
{
    soundClock_ = false;
    if (sound_) {
        sound_->Stop();
    }
}

} // namespace PX3
