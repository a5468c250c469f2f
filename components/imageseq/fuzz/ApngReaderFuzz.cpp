// The animated PNG reader on arbitrary file contents: open, then compose every frame (at most a
// few hundred) in order, as reading the video does.

#include "components/imageseq/CApngReader.h"

#include "platform/win/WinString.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/apng-fuzz-" + std::to_string(::getpid()) + ".png";
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, file);
    }
    std::fclose(file);

    CApngReader reader;
    if (reader.Open(Platform::Utf8ToUtf16(path))) {
        std::vector<uint8_t> out(size_t(reader.CanvasWidth()) * size_t(reader.CanvasHeight()) * 4);
        int frames = std::min(reader.FrameCount(), 256);
        for (int i = 0; i < frames; ++i) {
            (void)reader.FrameDelay(i);
            reader.ComposeFrameTo(i, out.data());
        }
        (void)reader.KeyFrameAtOrBefore(frames);
        // Composing again from a key frame, as seeking does.
        int key = reader.KeyFrameAtOrBefore(frames / 2);
        for (int i = key; i <= frames / 2 && i < frames; ++i) {
            reader.ComposeFrameTo(i, out.data());
        }
    }
    return 0;
}
