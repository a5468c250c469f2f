// The video player control hosted on a form: it loads a clip made with ffmpeg, draws its
// pictures, reports the end, pauses and seeks, and plays its sound at the set volume or muted.
// Sound goes to the test back end, whose sink's monitor the tests record through waveIn.

#include "suite/QivClipPlayer/TCVideoFilePlayerCtrl.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinMultimedia.h"
#include "platform/win/gdi/WinGdi.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// A clip of 160 x 120: red for its first half, blue for its second, with a 440 Hz tone.
std::string MakeClip(const std::filesystem::path& folder, double seconds)
{
    std::string path = (folder / "clip.mp4").string();
    std::string length = std::to_string(seconds);
    EXPECT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=" + length, "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=" + length, "-vf",
         "drawbox=x=0:y=0:w=iw:h=ih:color=blue:t=fill:enable='gte(t," + std::to_string(seconds / 2) + ")'",
         "-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac", "-shortest"},
        path));
    return path;
}

// Records the test back end's sink monitor (what the control plays).
class MonitorRecorder
{
public:
    MonitorRecorder()
    {
        for (UINT id = 0; id < waveInGetNumDevs(); ++id) {
            WAVEINCAPSW caps{};
            waveInGetDevCapsW(id, &caps, sizeof(caps));
            if (std::u16string(caps.szPname) == u"Monitor of Fake Output") {
                WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
                EXPECT_EQ(MMSYSERR_NOERROR,
                          waveInOpen(&wave_, id, &format, reinterpret_cast<DWORD_PTR>(&Callback),
                                     reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION));
            }
        }
        EXPECT_TRUE(wave_);
        memory_.assign(6, std::vector<char>(17640));
        headers_.assign(6, WAVEHDR{});
        for (size_t i = 0; i < headers_.size(); ++i) {
            headers_[i].lpData = memory_[i].data();
            headers_[i].dwBufferLength = DWORD(memory_[i].size());
            waveInPrepareHeader(wave_, &headers_[i], sizeof(WAVEHDR));
            waveInAddBuffer(wave_, &headers_[i], sizeof(WAVEHDR));
        }
        waveInStart(wave_);
    }
    ~MonitorRecorder()
    {
        stopping_ = true;
        waveInReset(wave_);
        for (auto& h : headers_) {
            waveInUnprepareHeader(wave_, &h, sizeof(WAVEHDR));
        }
        waveInClose(wave_);
    }
    // The loudest sample recorded since the last call, and how many were recorded.
    std::pair<int, size_t> Take()
    {
        std::lock_guard lock(mutex_);
        std::pair<int, size_t> r{peak_, count_};
        peak_ = 0;
        count_ = 0;
        return r;
    }
    size_t Count()
    {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    static void CALLBACK Callback(void* wave, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        auto* self = reinterpret_cast<MonitorRecorder*>(instance);
        if (message != WIM_DATA) {
            return;
        }
        auto* h = reinterpret_cast<WAVEHDR*>(param1);
        {
            std::lock_guard lock(self->mutex_);
            const auto* s = reinterpret_cast<const int16_t*>(h->lpData);
            for (DWORD i = 0; i < h->dwBytesRecorded / 2; ++i) {
                self->peak_ = std::max(self->peak_, std::abs(int(s[i])));
            }
            self->count_ += h->dwBytesRecorded / 4;
        }
        if (!self->stopping_) {
            waveInAddBuffer(static_cast<HWAVEIN>(wave), h, sizeof(WAVEHDR));
        }
    }

    HWAVEIN wave_ = nullptr;
    std::vector<std::vector<char>> memory_;
    std::vector<WAVEHDR> headers_;
    std::mutex mutex_;
    int peak_ = 0;
    size_t count_ = 0;
    std::atomic<bool> stopping_{false};
};

class VideoFilePlayerCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        form_ = new TForm(nullptr);
        form_->SetBounds(0, 0, 200, 160);
        player_ = new TCVideoFilePlayerCtrl(form_);
        player_->SetParent(form_);
        player_->SetBounds(0, 0, 160, 120);
        player_->OnPlayerInitialized = [this](TObject*) { ++initialized_; };
        player_->OnPlayStop = [this](TObject*) { ++stopped_; };
        player_->OnParsingFile = [this](TObject*, int percent) { parsing_.push_back(percent); };
        form_->Show();
    }
    void TearDown() override
    {
        delete form_;
        CoUninitialize();
    }

    // The control drawn into a bitmap of its size: the colour at its centre.
    COLORREF CentrePixel()
    {
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 160;
        info.bmiHeader.biHeight = -120;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECTL bounds{0, 0, 160, 120};
        auto view = player_->TOleControl::ControlInterface<IViewObjectEx>();
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        COLORREF c = GetPixel(dc, 80, 60);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return c;
    }
    static bool IsRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
    static bool IsBlue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60; }

    void Open(const std::string& clip)
    {
        ASSERT_TRUE(player_->OpenFile(UnicodeString(clip)));
        ASSERT_TRUE(PumpUntil([&] { return initialized_ == 1; }, 30000));
        ASSERT_EQ(QivLoadReady, player_->LoadState());
    }

    TestSupport::ScratchFolder scratch_{"clip-player"};
    TForm* form_ = nullptr;
    TCVideoFilePlayerCtrl* player_ = nullptr;
    int initialized_ = 0;
    int stopped_ = 0;
    std::vector<int> parsing_;
};

TEST_F(VideoFilePlayerCtrlTest, PlaysAClipDrawingItsPicturesAndReportsTheEnd)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    Open(MakeClip(scratch_.Path(), 1.0));
    EXPECT_EQ((std::vector<int>{0, 100}), parsing_);
    EXPECT_NEAR(1000.0, player_->Duration(), 60.0);
    EXPECT_EQ(160, player_->VideoWidth());
    EXPECT_EQ(120, player_->VideoHeight());
    player_->SetAspectType(0);
    EXPECT_EQ(0, player_->GetAspectType());

    // The first half's picture shows for half a second of the player's clock. A busy machine may
    // give the test no look at the picture within it: a run whose first half went by unseen ends,
    // and the clip is played again from the start (as it is after an end) until a look falls
    // inside it. A player that never draws the first half fails at the hang guard.
    bool red = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!red && std::chrono::steady_clock::now() < deadline) {
        const int ends = stopped_;
        player_->Play();
        ASSERT_TRUE(PumpUntil(
            [&] {
                red = IsRed(CentrePixel());
                return red || player_->CurrentTime() >= 500 || stopped_ > ends;
            },
            30000));
        if (!red) {
            ASSERT_TRUE(PumpUntil([&] { return stopped_ > ends; }, 30000)) << "no end event";
        }
    }
    ASSERT_TRUE(red) << "the first half's picture was not drawn";
    const int ends = stopped_;
    ASSERT_TRUE(PumpUntil([&] { return IsBlue(CentrePixel()); }, 30000))
        << "the second half's picture was not drawn";
    ASSERT_TRUE(PumpUntil([&] { return stopped_ == ends + 1; }, 30000)) << "no end event";
    EXPECT_DOUBLE_EQ(player_->Duration(), player_->CurrentTime());

    // Played again from the start after the end.
    player_->Play();
    ASSERT_TRUE(PumpUntil([&] { return stopped_ == ends + 2; }, 30000));
    player_->CloseFile();
    EXPECT_EQ(QivLoadFailed, player_->LoadState());
    EXPECT_EQ(0.0, player_->Duration());
}

TEST_F(VideoFilePlayerCtrlTest, PauseHoldsThePictureAndSeekShowsTheNewPlace)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    Open(MakeClip(scratch_.Path(), 4.0));
    player_->Play();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return player_->CurrentTime() > 100 && (IsRed(CentrePixel()) || player_->CurrentTime() >= 2000);
        },
        30000));
    player_->Pause();
    const double pausedAt = player_->CurrentTime();
    ASSERT_LT(pausedAt, 4000.0) << "the clip ended before the pause";
    // Seeking while paused shows the picture there and stays paused: the seek goes into the half
    // the pause did not come in (a busy machine may pause late), so only the seek shows it.
    const bool pausedInFirstHalf = pausedAt < 2000.0;
    const double target = pausedInFirstHalf ? 3000.0 : 500.0;
    player_->Seek(target);
    ASSERT_TRUE(
        PumpUntil([&] { return pausedInFirstHalf ? IsBlue(CentrePixel()) : IsRed(CentrePixel()); }, 30000))
        << "the sought picture at " << target << " ms was not drawn";
    EXPECT_DOUBLE_EQ(target, player_->CurrentTime());
    EXPECT_EQ(0, stopped_);
    player_->Play();
    ASSERT_TRUE(PumpUntil([&] { return stopped_ == 1; }, 30000));

    player_->Stop();
    EXPECT_EQ(0.0, player_->CurrentTime());
    player_->Seek(250);
    EXPECT_DOUBLE_EQ(250.0, player_->CurrentTime()) << "a seek while stopped moves the start";
}

TEST_F(VideoFilePlayerCtrlTest, SoundPlaysAtTheSetVolumeAndNotAtAllWhenMuted)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    MonitorRecorder monitor;
    // Long enough to play on through every wait below, also on a busy machine.
    Open(MakeClip(scratch_.Path(), 20.0));
    EXPECT_EQ(65535, player_->GetAudioVolume());
    player_->Play();
    ASSERT_TRUE(PumpUntil([&] { return monitor.Take().first > 2000; }, 30000)) << "no sound reached the sink";
    // A level change takes hold when the player's thread next sets it, which a busy machine does
    // late: the monitor's buffers (100 ms each) are taken until one is wholly of the new level, then
    // the next 200 ms and more are measured.
    const auto tookHold = [&](auto level) {
        return PumpUntil(
            [&] {
                if (monitor.Count() < 4410) {
                    return false;
                }
                return level(monitor.Take().first);
            },
            30000);
    };

    player_->SetAudioMute(true);
    EXPECT_TRUE(player_->GetAudioMute());
    ASSERT_TRUE(tookHold([](int peak) { return peak == 0; })) << "the mute never took hold";
    monitor.Take();
    ASSERT_TRUE(PumpUntil([&] { return monitor.Count() > 8820; }, 30000));
    EXPECT_EQ(0, monitor.Take().first) << "sound while muted";

    player_->SetAudioMute(false);
    player_->SetAudioVolume(6553);
    EXPECT_EQ(6553, player_->GetAudioVolume());
    // The two changes may take hold one after the other: a buffer of the quiet level.
    ASSERT_TRUE(tookHold([](int peak) { return peak > 0 && peak < 900; }))
        << "the quiet level never took hold";
    monitor.Take();
    ASSERT_TRUE(PumpUntil([&] { return monitor.Count() > 8820; }, 30000));
    int quiet = monitor.Take().first;
    EXPECT_GT(quiet, 100);
    EXPECT_LT(quiet, 900) << "a tenth of the volume is not a tenth of the level";
    player_->Stop();
}

TEST_F(VideoFilePlayerCtrlTest, AFileThatIsNoMediaFailsToLoad)
{
    std::string path = (scratch_.Path() / "not-a-clip.mp4").string();
    FILE* f = fopen(path.c_str(), "wb");
    fputs("this is no media file", f);
    fclose(f);
    ASSERT_TRUE(player_->OpenFile(UnicodeString(path)));
    ASSERT_TRUE(PumpUntil([&] { return player_->LoadState() == QivLoadFailed; }, 30000));
    EXPECT_EQ(0, initialized_);
    player_->Play();
    EXPECT_EQ(0.0, player_->CurrentTime());
}

} // namespace
