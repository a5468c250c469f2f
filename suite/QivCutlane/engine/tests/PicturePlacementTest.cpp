// How a source's picture is fitted into the frame: stretched, fitted with its shape kept (from
// whole with borders to filling the frame), at its own size, with a corrected shape, a picture's
// cut-out part and border colour; a shaking clip held still by the stabilization; and a file's
// subtitle track drawn over its pictures in the element's style.

#include "suite/QivCutlane/engine/Compositor.h"
#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 160, kH = 120;

std::filesystem::path Folder()
{
    static const TestSupport::ScratchFolder folder("placement");
    return folder.Path();
}

std::string Made(const std::string& name, const std::vector<std::string>& args)
{
    const std::string path = (Folder() / name).string();
    std::string error;
    if (!std::filesystem::exists(path)) {
        TestSupport::MakeMedia(args, path, &error);
    }
    EXPECT_TRUE(std::filesystem::exists(path)) << error;
    return path;
}

// 200x100, white in its left quarter (x < 50), black elsewhere: as a clip and as a picture.
const char* kQuarter = "drawbox=x=0:y=0:w=50:h=100:color=white:t=fill";

std::string QuarterClip()
{
    return Made("quarter.mp4", {"-f", "lavfi", "-i", "color=black:s=200x100:r=25:d=1", "-vf", kQuarter,
                                "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"});
}

std::string QuarterPicture()
{
    return Made("quarter.png",
                {"-f", "lavfi", "-i", "color=black:s=200x100", "-vf", kQuarter, "-frames:v", "1"});
}

// The luma plane of the frame at ms of the job's main stream (160x120, 25 fps).
std::vector<unsigned char> Frame(const std::string& sources, double ms)
{
    const std::string xml = "<MultiSource><SingleSource><VideoSources>" + sources +
                            "</VideoSources></SingleSource></MultiSource>";
    Qiv::RenderJob job;
    std::u16string error;
    EXPECT_TRUE(Qiv::ReadRenderJob(Platform::Utf8ToUtf16(xml), job, error));
    Qiv::Compositor::Settings settings;
    settings.width = kW;
    settings.height = kH;
    std::atomic<bool> stop{false};
    Qiv::Compositor compositor(job, settings, stop);
    compositor.Seek(static_cast<long long>(ms / 40));
    Qiv::Compositor::Frame frame;
    EXPECT_EQ(Qiv::Compositor::Status::Frame, compositor.Next(frame, error)) << Platform::Utf16ToUtf8(error);
    std::vector<unsigned char> luma;
    for (int y = 0; frame.picture && y < kH; ++y) {
        const unsigned char* row = frame.picture->data[0] + y * frame.picture->linesize[0];
        luma.insert(luma.end(), row, row + kW);
    }
    return luma;
}

TEST(PicturePlacement, SourcesFitTheFrameAsTheirElementsSay)
{
    const std::string clip = QuarterClip(), picture = QuarterPicture();
    auto video = [&](const std::string& attributes) {
        return "<VideoSource FilePath=\"" + clip + "\" StartTime=\"0\" EndTime=\"1000\" AudioTrack=\"-1\" " +
               attributes + "/>";
    };
    auto still = [&](const std::string& attributes) {
        return "<ImageSource FilePath=\"" + picture + "\" Duration=\"1000\" " + attributes + "/>";
    };
    struct Case
    {
        const char* what;
        std::string source;
        // Whether the output pixel shows white; the border colour where neither.
        std::function<bool(int x, int y)> white;
    };
    const Case cases[] = {
        {"stretched", video("ResizeType=\"1\""), [](int x, int) { return x < 40; }},
        {"no resize type: stretched", video(""), [](int x, int) { return x < 40; }},
        // 200x100 into 160x120: scale 0.8, a band 160x80 from row 20.
        {"fitted whole", video("ResizeType=\"2\" CropScale=\"0\""),
         [](int x, int y) { return x < 40 && y >= 20 && y < 100; }},
        // Scale 1.2, 240 wide: the middle 132 source columns from 34, white up to (50-34)*160/132.
        {"fitted filling", video("ResizeType=\"2\" CropScale=\"100\""), [](int x, int) { return x < 19; }},
        // Half-way: scale 1.0, 200x100 cut to the middle 160 columns, rows 10..110.
        {"fitted half-way", video("ResizeType=\"2\" CropScale=\"50\""),
         [](int x, int y) { return x < 30 && y >= 10 && y < 110; }},
        {"own size", video("ResizeType=\"0\""), [](int x, int y) { return x < 30 && y >= 10 && y < 110; }},
        // Shown square: 120x120 from column 20, its quarter 30 wide.
        {"square shape", video("ResizeType=\"2\" CorrectAspectX=\"1\" CorrectAspectY=\"1\""),
         [](int x, int) { return x >= 20 && x < 50; }},
        {"no shape given", video("ResizeType=\"2\" CorrectAspectX=\"-1\" CorrectAspectY=\"-1\""),
         [](int x, int y) { return x < 40 && y >= 20 && y < 100; }},
        // The picture's left half stretched: its quarter covers half of the frame.
        {"picture part",
         still("ResizeType=\"1\" CropLeft=\"0\" CropTop=\"0\" CropWidth=\"100\" CropHeight=\"100\""),
         [](int x, int) { return x < 80; }},
        {"picture fitted on white", still("ResizeType=\"2\" BackColor=\"16777215\""),
         [](int x, int y) { return x < 40 || y < 20 || y >= 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> luma = Frame(c.source, 200);
        ASSERT_EQ(luma.size(), static_cast<size_t>(kW * kH));
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Scaling blurs two pixels either side of an edge.
                bool near = false;
                for (int d : {-2, 2}) {
                    near = near || c.white(x + d, y) != c.white(x, y) || c.white(x, y + d) != c.white(x, y);
                }
                const int v = luma[static_cast<size_t>(y) * kW + x];
                wrong += !near && (c.white(x, y) ? v < 200 : v > 40);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A still scene shaken by a different offset in every picture: stabilized, neighbouring pictures
// differ far less in their middle than the shaken ones do.
TEST(PicturePlacement, StabilizationHoldsAShakingClipStill)
{
    const std::string scene =
        Made("scene1.png", {"-f", "lavfi", "-i", "testsrc=s=320x240", "-frames:v", "1"});
    const std::string shaking =
        Made("shaking1.mp4",
             {"-loop", "1", "-framerate", "25", "-t", "2", "-i", scene, "-vf",
              "crop=160:120:80+8*sin(n*1.3):60+6*cos(n*2.1),format=yuv420p", "-c:v", "libx264", "-qp", "0"});
    auto motion = [&](const std::string& stabilize) {
        double sum = 0;
        int count = 0;
        for (int n = 20; n < 30; ++n) {
            const std::string source = "<VideoSource FilePath=\"" + shaking +
                                       "\" StartTime=\"0\" EndTime=\"2000\" AudioTrack=\"-1\" " + stabilize +
                                       "><StabilizeSettings Zoom=\"1.1\" Level=\"0.5\"/></VideoSource>";
            const auto a = Frame(source, n * 40.0), b = Frame(source, (n + 1) * 40.0);
            for (int y = kH / 4; y < kH * 3 / 4; ++y) {
                for (int x = kW / 4; x < kW * 3 / 4; ++x) {
                    const size_t i = static_cast<size_t>(y) * kW + x;
                    sum += std::abs(a.at(i) - b.at(i));
                    ++count;
                }
            }
        }
        return sum / count;
    };
    const double shaken = motion("Stabilize=\"0\""), held = motion("Stabilize=\"1\"");
    EXPECT_GT(shaken, 10) << "the clip does not shake";
    EXPECT_LT(held, shaken / 4);
}

// A black clip with a subtitle track saying "HI" over its first second, drawn where and as the
// element's subpicture setting says. Text is where the luma is above black's 16 (50 and up);
// white text reaches above 200, the red of the coloured case stays below 120.
TEST(PicturePlacement, SubtitleTrackIsDrawnInTheElementsStyle)
{
    const std::filesystem::path srt = Folder() / "hi.srt";
    std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:01,000\nHI\n\n";
    const std::string clip =
        Made("subtitled.mkv", {"-f", "lavfi", "-i", "color=black:s=160x120:r=25:d=2", "-i", srt.string(),
                               "-c:v", "libx264", "-qp", "0", "-c:s", "srt"});
    struct Case
    {
        const char* what;
        int track;
        std::string style; // attributes of "SubPictureSetting"
        double ms;
        bool top, bottom, white; // text in the top half, in the bottom half, white text
    };
    const Case cases[] = {
        {"no track", -1, "", 500, false, false, false},
        {"at the bottom", 0, "FontSize=\"20\"", 500, false, true, true},
        {"after its time", 0, "FontSize=\"20\"", 1500, false, false, false},
        {"at the top", 0, "FontSize=\"20\" Top=\"1\"", 500, true, false, true},
        {"in red", 0, "FontSize=\"20\" Color=\"-65536\" ContourEnabled=\"0\"", 500, false, true, false},
        {"transparent", 0, "FontSize=\"20\" Alpha=\"0\"", 500, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source =
            "<VideoSource FilePath=\"" + clip +
            "\" StartTime=\"0\" EndTime=\"2000\" AudioTrack=\"-1\" SPTrack=\"" + std::to_string(c.track) +
            "\"><SubPictureSetting FontName=\"DejaVu Sans\" " + c.style + "/></VideoSource>";
        const std::vector<unsigned char> luma = Frame(source, c.ms);
        ASSERT_EQ(luma.size(), static_cast<size_t>(kW * kH));
        int top = 0, bottom = 0, white = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int v = luma[static_cast<size_t>(y) * kW + x];
                (y < kH / 2 ? top : bottom) += v > 50;
                white += v > 200;
            }
        }
        EXPECT_EQ(top > 0, c.top) << top;
        EXPECT_EQ(bottom > 0, c.bottom) << bottom;
        EXPECT_EQ(white > 0, c.white) << white;
    }
}

// A Blu-ray subtitle stream (".sup": presentation graphics segments) of one picture: a box of
// boxW x boxH at (boxX, boxY) on a canvas of w x h, in the colour Y, Cr, Cb (opaque), shown from
// fromMs and cleared at toMs. Written here, as FFmpeg has no encoder for it.
std::string PgsStream(int w, int h, int boxX, int boxY, int boxW, int boxH, int luma, int cr, int cb,
                      int fromMs, int toMs)
{
    std::string out;
    auto u8 = [](std::string& s, int v) { s += static_cast<char>(v & 0xFF); };
    auto u16 = [&](std::string& s, int v) {
        u8(s, v >> 8);
        u8(s, v);
    };
    auto segment = [&](int ms, int type, const std::string& data) {
        const uint32_t pts = static_cast<uint32_t>(ms) * 90;
        out += "PG";
        for (int shift : {24, 16, 8, 0}) {
            u8(out, static_cast<int>(pts >> shift));
        }
        out.append(4, '\0'); // decoding time stamp
        u8(out, type);
        u16(out, static_cast<int>(data.size()));
        out += data;
    };
    auto display = [&](int ms, int number, bool withObject) {
        std::string pcs;
        u16(pcs, w);
        u16(pcs, h);
        u8(pcs, 0x10); // frame rate
        u16(pcs, number);
        u8(pcs, withObject ? 0x80 : 0x00); // an epoch starts, or a normal case
        u8(pcs, 0);                        // no palette update only
        u8(pcs, 0);                        // palette 0
        u8(pcs, withObject ? 1 : 0);
        if (withObject) {
            u16(pcs, 0); // object 0
            u8(pcs, 0);  // window 0
            u8(pcs, 0);  // not cropped
            u16(pcs, boxX);
            u16(pcs, boxY);
        }
        segment(ms, 0x16, pcs);
        std::string wds;
        u8(wds, 1);
        u8(wds, 0);
        u16(wds, boxX);
        u16(wds, boxY);
        u16(wds, boxW);
        u16(wds, boxH);
        segment(ms, 0x17, wds);
        if (withObject) {
            std::string pds;
            u8(pds, 0); // palette 0, version 0
            u8(pds, 0);
            for (int v : {1, luma, cr, cb, 255}) {
                u8(pds, v);
            }
            segment(ms, 0x14, pds);
            // Each line: boxW pixels of colour 1, then the end of the line.
            std::string lines;
            for (int y = 0; y < boxH; ++y) {
                u8(lines, 0);
                u8(lines, 0xC0 | (boxW >> 8));
                u8(lines, boxW);
                u8(lines, 1);
                u8(lines, 0);
                u8(lines, 0);
            }
            std::string ods;
            u16(ods, 0); // object 0, version 0, first and last part
            u8(ods, 0);
            u8(ods, 0xC0);
            const int length = static_cast<int>(lines.size()) + 4;
            u8(ods, length >> 16);
            u16(ods, length);
            u16(ods, boxW);
            u16(ods, boxH);
            segment(ms, 0x15, ods + lines);
        }
        segment(ms, 0x80, "");
    };
    display(fromMs, 0, true);
    display(toMs, 1, false);
    return out;
}

// Picture subtitle tracks of a Blu-ray (written here) and of a DVD (ffmpeg's DVD subtitle encoder
// made from it) on a grey 320x240 clip fitted into 160x120: the white box from 1 to 2 s at
// (80, 120), 100x40, lands at half its place and size, drawn only over its time; the
// subpicture setting's opacity mixes it.
TEST(PicturePlacement, PictureSubtitleTracksAreDrawnOverTheirTime)
{
    const std::filesystem::path sup = Folder() / "box.sup";
    std::ofstream(sup, std::ios::binary) << PgsStream(320, 240, 80, 120, 100, 40, 235, 128, 128, 1000, 2000);
    // The subtitles' own times kept (-copyts); the DVD encoder given each subtitle's end, which a
    // Blu-ray stream says only by clearing it.
    auto clip = [&](const char* name, const char* codec, bool ends) {
        std::vector<std::string> args = {"-copyts", "-f", "lavfi", "-i",
                                         "color=c=0x808080:s=320x240:r=25:d=3"};
        if (ends) {
            args.push_back("-fix_sub_duration");
        }
        args.insert(args.end(), {"-i", sup.string(), "-map", "0:v", "-map", "1:s", "-c:v", "libx264", "-qp",
                                 "0", "-pix_fmt", "yuv420p", "-c:s", codec});
        return Made(name, args);
    };
    const std::string pgs = clip("pgs.mkv", "copy", false);
    const std::string dvd = clip("dvdsub.mkv", "dvdsub", true);
    struct Case
    {
        const char* what;
        const std::string& clip;
        double ms;
        const char* alpha;
        int inside; // the luma expected in the box (the grey's 126 where none is drawn)
    };
    const Case cases[] = {
        {"Blu-ray, before", pgs, 500, "255", 126}, {"Blu-ray, shown", pgs, 1500, "255", 235},
        {"Blu-ray, after", pgs, 2500, "255", 126}, {"Blu-ray, half", pgs, 1500, "128", 180},
        {"DVD, before", dvd, 500, "255", 126},     {"DVD, shown", dvd, 1500, "255", 235},
        {"DVD, after", dvd, 2500, "255", 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> luma =
            Frame("<VideoSource FilePath=\"" + c.clip +
                      "\" StartTime=\"0\" EndTime=\"3000\" AudioTrack=\"-1\" SPTrack=\"0\">"
                      "<SubPictureSetting Alpha=\"" +
                      c.alpha + "\"/></VideoSource>",
                  c.ms);
        ASSERT_EQ(luma.size(), static_cast<size_t>(kW * kH));
        auto at = [&](int x, int y) { return static_cast<int>(luma[static_cast<size_t>(y) * kW + x]); };
        // Inside the box (40..90, 60..80), a pixel away from its edges; outside it all round.
        for (int y = 62; y < 78; y += 3) {
            for (int x = 42; x < 88; x += 5) {
                ASSERT_NEAR(c.inside, at(x, y), 12) << x << "," << y;
            }
        }
        for (auto [x, y] : {std::pair{37, 70}, {93, 70}, {65, 57}, {65, 83}, {10, 10}, {150, 110}}) {
            EXPECT_NEAR(126, at(x, y), 6) << x << "," << y;
        }
    }
}

} // namespace
