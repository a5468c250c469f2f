// The scene detector through its class identifier: the cuts of a clip joined from four stretches
// at known times, fed picture by picture from the XML video source, compared with the times
// ffmpeg's own scene filter reports for the same file; a clip without a cut; the detector used
// wrongly.

#include "suite/QivAdSpotLib/QivAdSpotLib.h"
#include "suite/QivAdSpotLib/tests/SceneClips.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchSink.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Com::ComPtr;

namespace {

using SceneClips::kFrameMs;

// The times (ms) at which ffmpeg's scene filter puts a cut in the file.
std::vector<double> FfmpegCuts(const std::string& clip)
{
    const TestSupport::ToolResult run = TestSupport::RunTool(
        {"ffmpeg", "-hide_banner", "-i", clip, "-vf", "select='gt(scene,0.4)',showinfo", "-f", "null", "-"});
    EXPECT_TRUE(run.Succeeded()) << run.err;
    std::vector<double> cuts;
    for (size_t at = run.err.find("pts_time:"); at != std::string::npos;
         at = run.err.find("pts_time:", at + 1)) {
        cuts.push_back(std::stod(run.err.substr(at + 9)) * 1000.0);
    }
    return cuts;
}

class QivAdSpotLibTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override
    {
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CommercialDetect, nullptr, CLSCTX_ALL,
                                              __uuidof(ICommercialDetect3), detect_.PutVoid()));
        sink_ =
            Com::DispatchSink::Create(DIID__ICommercialDetectEvents, [this](DISPID id, const DISPPARAMS& p) {
                EXPECT_EQ(id, DISPID_CommercialDetectOnSceneDetected);
                EXPECT_EQ(p.cArgs, 2u);
                // DISPPARAMS order: the last argument first.
                cuts_.push_back(p.rgvarg[0].dblVal);
                ComPtr<IUnknown> picture;
                EXPECT_HRESULT(S_OK, detect_->get_CutFrame(picture.Put()));
                cutPictures_.push_back(picture);
                return S_OK;
            });
        ASSERT_HRESULT(S_OK,
                       Com::Advise(detect_.Get(), DIID__ICommercialDetectEvents, sink_.Get(), &cookie_));
    }

    // Feeds every picture of the first lengthMs of the clip (160x120 at 25 per second) to the detector, each
    // with the source's time before it is read.
    void Detect(const std::string& clip, int lengthMs)
    {
        ComPtr<IQivXMLVideoSource> source;
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                              __uuidof(IQivXMLVideoSource), source.PutVoid()));
        const Com::Bstr xml(Platform::Utf8ToUtf16(SceneClips::Description(clip, lengthMs)));
        ASSERT_HRESULT(S_OK, source->LoadDescription(xml.Get()));
        ComPtr<IUnknown> format;
        ASSERT_HRESULT(S_OK, source->get_VideoFormat(format.Put()));
        ASSERT_HRESULT(S_OK, detect_->Initialize(format.Get(), nullptr));
        ASSERT_HRESULT(S_OK, detect_->set_videoSensitivity(0.5f));
        ASSERT_HRESULT(S_OK, detect_->set_scenedetectMode(QivSceneDetectModeScenes));
        ASSERT_HRESULT(S_OK, detect_->StartDetection(QivDetectionModeVideo, Com::Bstr(u"").Get()));
        for (;;) {
            double t = 0;
            ASSERT_HRESULT(S_OK, source->get_videoCurrentTime(&t));
            ComPtr<IUnknown> frame;
            if (source->GetNextVideoFrame(frame.Put()) != S_OK) {
                break;
            }
            ASSERT_HRESULT(S_OK, detect_->VideoInput(frame.Get(), t));
            ++pictures_;
        }
    }

    ComPtr<ICommercialDetect3> detect_;
    ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
    std::vector<double> cuts_;
    std::vector<ComPtr<IUnknown>> cutPictures_;
    int pictures_ = 0;
};

TEST_F(QivAdSpotLibTest, FindsTheCutsOfJoinedStretchesAsFfmpegsSceneFilterDoes)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip = SceneClips::FourStretches();
    ASSERT_FALSE(clip.empty());
    Detect(clip, 4800);
    EXPECT_EQ(pictures_, 120);

    const std::vector<double> expected{1200.0, 2400.0, 3600.0};
    ASSERT_EQ(cuts_.size(), expected.size());
    const std::vector<double> ffmpeg = FfmpegCuts(clip);
    ASSERT_EQ(ffmpeg.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_LE(std::fabs(cuts_[i] - expected[i]), kFrameMs) << "cut " << i;
        EXPECT_LE(std::fabs(cuts_[i] - ffmpeg[i]), kFrameMs) << "cut " << i;
    }

    // Each cut hands out its own copy of the picture that starts the new scene.
    ASSERT_EQ(cutPictures_.size(), expected.size());
    for (size_t i = 0; i < cutPictures_.size(); ++i) {
        ASSERT_TRUE(cutPictures_[i]);
        auto picture = cutPictures_[i].As<IQivUncompressedVideoFrame>();
        ASSERT_TRUE(picture);
        LONG width = 0;
        picture->get_Width(&width);
        EXPECT_EQ(width, 160);
        if (i > 0) {
            EXPECT_NE(cutPictures_[i].Get(), cutPictures_[i - 1].Get());
        }
    }
}

TEST_F(QivAdSpotLibTest, AClipOfOneColourHasNoCut)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip = SceneClips::OneColour();
    ASSERT_FALSE(clip.empty());
    Detect(clip, 2000);
    EXPECT_EQ(pictures_, 50);
    EXPECT_TRUE(cuts_.empty());
    ComPtr<IUnknown> picture;
    EXPECT_HRESULT(S_FALSE, detect_->get_CutFrame(picture.Put()));
    EXPECT_FALSE(picture);
}

// An 18 x 2 picture (36 luma samples: two runs of 16 and 4 left over) of value v, then 255 in its
// last four samples, after a black one: the mean difference (32 v + 1020) / 36 passes the threshold
// of 40 (sensitivity 0.5) from v = 14 on. Any sample, lane or leftover not summed drops it below.
TEST_F(QivAdSpotLibTest, EverySampleOfAPictureCountsTowardsACut)
{
    const auto picture = [](BYTE value, BYTE last) {
        ComPtr<IQivUncompressedVideoFrame> frame;
        EXPECT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                              __uuidof(IQivUncompressedVideoFrame), frame.PutVoid()));
        frame->put_ColorSpace(QivColorSpaceYUV420);
        frame->put_Width(18);
        frame->put_Height(2);
        frame->SetDefaultStrides();
        EXPECT_HRESULT(S_OK, frame->AllocateBuffer(-1));
        BYTE* luma = nullptr;
        LONG stride = 0;
        EXPECT_HRESULT(S_OK, frame->get_Plane(0, &luma));
        EXPECT_HRESULT(S_OK, frame->get_Stride(0, &stride));
        for (int i = 0; i < 36; ++i) {
            luma[(i / 18) * stride + i % 18] = i < 32 ? value : last;
        }
        return frame;
    };
    ComPtr<IQivVideoFormat> format;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat,
                                          format.PutVoid()));
    struct Case
    {
        BYTE value;
        size_t cuts;
    };
    for (const Case c : {Case{13, 0}, Case{14, 1}}) {
        cuts_.clear();
        ASSERT_HRESULT(S_OK, detect_->Initialize(format.Get(), nullptr));
        ASSERT_HRESULT(S_OK, detect_->set_videoSensitivity(0.5f));
        ASSERT_HRESULT(S_OK, detect_->StartDetection(QivDetectionModeVideo, Com::Bstr(u"").Get()));
        ASSERT_HRESULT(S_OK, detect_->VideoInput(picture(0, 0).Get(), 0));
        ASSERT_HRESULT(S_OK, detect_->VideoInput(picture(c.value, 255).Get(), 40));
        EXPECT_EQ(cuts_.size(), c.cuts) << "value " << int{c.value};
    }
}

TEST_F(QivAdSpotLibTest, RefusesCallsOutOfOrderAndValuesOutOfRange)
{
    ComPtr<IUnknown> frame;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL, IID_IUnknown,
                                          frame.PutVoid()));
    const Com::Bstr empty(u"");
    EXPECT_HRESULT(E_UNEXPECTED, detect_->VideoInput(frame.Get(), 0));
    EXPECT_HRESULT(E_UNEXPECTED, detect_->StartDetection(QivDetectionModeVideo, empty.Get()));
    EXPECT_HRESULT(E_INVALIDARG, detect_->Initialize(nullptr, nullptr));
    EXPECT_HRESULT(E_INVALIDARG, detect_->Initialize(frame.Get(), nullptr));
    EXPECT_HRESULT(E_INVALIDARG, detect_->set_videoSensitivity(1.5f));
    EXPECT_HRESULT(E_INVALIDARG, detect_->set_videoSensitivity(-0.1f));
    EXPECT_HRESULT(E_INVALIDARG, detect_->set_scenedetectMode(7));
    EXPECT_HRESULT(E_INVALIDARG, detect_->StartDetection(7, empty.Get()));
    FLOAT sensitivity = 0;
    EXPECT_HRESULT(S_OK, detect_->get_videoSensitivity(&sensitivity));
    EXPECT_FLOAT_EQ(sensitivity, 0.5f);
}

} // namespace
