// The streamed SWF writer (H.263 video, MP3 sound) against the ffmpeg command writing the same
// pictures and sound (read raw from files) to SWF with the same codecs and bit rates, measured
// in the same run. Counters: ffmpeg_s (the reference's wall time) and ratio (ours / ffmpeg;
// below 1 is faster).

#include "components/swf/ReelmintInterfaces.h"
#include "components/swf/tests/SwfTestMedia.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/win/WinString.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 250;
constexpr int kRate = 44100;
constexpr int kBlock = 1764; // one frame of sound at 25 frames per second

std::string Scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_StreamedSwf250Frames320x240WithSound(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<Com::ComPtr<IUnknown>> pictures;
    std::vector<Com::ComPtr<IUnknown>> sound;
    std::string pictureFile = Scratch("bench-pictures.bgra");
    std::string soundFile = Scratch("bench-tone.s16");
    FILE* pics = std::fopen(pictureFile.c_str(), "wb");
    FILE* tone = std::fopen(soundFile.c_str(), "wb");
    for (int i = 0; i < kFrames; ++i) {
        pictures.push_back(SwfTestMedia::Picture(kWidth, kHeight, i));
        sound.push_back(SwfTestMedia::Tone(kRate, 2, kBlock, i * kBlock));
        BYTE* buffer = nullptr;
        LONG size = 0;
        auto media = pictures.back().As<IQivMediaData>();
        media->get_Buffer(&buffer);
        media->get_DataSize(&size);
        std::fwrite(buffer, 1, static_cast<size_t>(size), pics);
        auto audio = sound.back().As<IQivMediaData>();
        audio->get_Buffer(&buffer);
        audio->get_DataSize(&size);
        std::fwrite(buffer + 18, 1, static_cast<size_t>(size - 18), tone);
    }
    std::fclose(pics);
    std::fclose(tone);

    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Com::ComPtr<IFlashFileBuilder> builder;
        CoCreateInstance(CLSID_CFlashFileBuilder, nullptr, CLSCTX_ALL, IID_IFlashFileBuilder,
                         builder.PutVoid());
        builder->put_videoFormat(SwfTestMedia::VideoFormat(kWidth, kHeight, 25.0, 400000).Get());
        builder->put_audioFormat(SwfTestMedia::AudioFormat(kRate, 2, 128000).Get());
        builder->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(Scratch("bench-ours.swf"))).Get());
        for (int i = 0; i < kFrames; ++i) {
            builder->WriteVideo(pictures[i].Get());
            builder->WriteAudio(sound[i].Get());
        }
        builder->CloseFile();
        builder.Reset();
        double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double reference = Bench::TimedCommand({"ffmpeg",
                                                "-y",
                                                "-v",
                                                "error",
                                                "-f",
                                                "rawvideo",
                                                "-pix_fmt",
                                                "bgra",
                                                "-s",
                                                std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                                "-r",
                                                "25",
                                                "-i",
                                                pictureFile,
                                                "-f",
                                                "s16le",
                                                "-ar",
                                                std::to_string(kRate),
                                                "-ac",
                                                "2",
                                                "-i",
                                                soundFile,
                                                "-c:v",
                                                "flv",
                                                "-b:v",
                                                "400k",
                                                "-c:a",
                                                "libmp3lame",
                                                "-b:a",
                                                "128k",
                                                "-f",
                                                "swf",
                                                Scratch("bench-ffmpeg.swf")});
        state.SetIterationTime(mine);
        state.counters["ffmpeg_s"] = reference;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
        if (reference < 0) {
            state.SkipWithError("ffmpeg failed");
        }
    }
}

} // namespace

BENCHMARK(BM_StreamedSwf250Frames320x240WithSound)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
