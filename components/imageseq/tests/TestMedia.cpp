/*
 * Lets the tests drive the component's COM object as a caller would and check it against files and
 * pixels obtained independently. Writing goes from pixel vectors through MakeFrame into
 * WriteVideo; reading goes from ReadVideo through ToReadFrame back into plain vectors, which can
 * be compared with what DecodeWithFfmpeg yields for the same file. Pixels are 32-bit BGRA rows
 * without padding on the ffmpeg and MakePixels side. The functions that create objects need COM
 * initialised on the calling thread. Failures to create an object are reported as test failures,
 * while results of opening and writing go back to the caller.
 */
#include "components/imageseq/tests/TestMedia.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>

namespace TestMedia {

int RunTool(const std::vector<std::string>& argv, std::string* output)
{
    TestSupport::ToolResult result = TestSupport::RunTool(argv);
    if (output) {
        *output = std::move(result.out);
    }
    return result.exitCode;
}

// Each call makes another folder. The static list owns them until the process ends, so a returned
// path stays valid for the whole run; a local folder object would be removed on return.
std::string ScratchFolder()
{
    static std::list<TestSupport::ScratchFolder> folders;
    return folders.emplace_back("imageseq").Path().string();
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::u16string U16(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

// Asks ffmpeg for raw BGRA on standard output and cuts it into frames of width * height * 4 bytes,
// 3072 for 32x24. The size must be that of the picture, since the raw stream has no frame
// boundaries and a wrong size shifts every later cut. A failed run or a zero size gives an empty
// result, so callers check the frame count first.
std::vector<std::vector<uint8_t>> DecodeWithFfmpeg(const std::string& path, int width, int height)
{
    std::string raw;
    // Passthrough keeps ffmpeg from repeating or dropping pictures to reach a constant rate, which
    // would break the one-to-one match with the component's frames.
    int rc = RunTool({"ffmpeg", "-v", "error", "-i", path, "-fps_mode", "passthrough", "-f", "rawvideo",
                      "-pix_fmt", "bgra", "-"},
                     &raw);
    std::vector<std::vector<uint8_t>> frames;
    size_t frameSize = size_t(width) * size_t(height) * 4;
    if (rc != 0 || frameSize == 0) {
        return frames;
    }
    // The condition requires a whole frame, so leftover bytes at the end are dropped.
    for (size_t at = 0; at + frameSize <= raw.size(); at += frameSize) {
        frames.emplace_back(raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + frameSize));
    }
    return frames;
}

// Stores the colour's low byte first, which turns 0xAARRGGBB into B, G, R, A in memory: 0x11223344
// becomes 44 33 22 11 on any machine.
std::vector<uint8_t> MakePixels(int width, int height, const PixelFunction& pixel)
{
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel(x, y);
            uint8_t* p = out.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            p[3] = uint8_t(v >> 24);
        }
    }
    return out;
}

// Builds a media frame holding a copy of the pixels. The colour space and size are set before the
// strides and the buffer, which depend on them. bgra must not be longer than the allocated buffer,
// because the copy takes its length from the vector.
Com::ComPtr<IQivUncompressedVideoFrame> MakeFrame(int width, int height, const std::vector<uint8_t>& bgra,
                                                  double duration)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    EXPECT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IQivUncompressedVideoFrame, frame.PutVoid()),
              S_OK);
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(width);
    frame->put_Height(height);
    frame->SetDefaultStrides();
    frame->AllocateBuffer(-1);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    std::copy(bgra.begin(), bgra.end(), buffer);
    frame->put_Duration(duration);
    return frame;
}

Com::ComPtr<IImageVideoFile4> CreateObject()
{
    Com::ComPtr<IImageVideoFile4> file;
    EXPECT_EQ(CoCreateInstance(CLSID_CImageVideoFile3, nullptr, CLSCTX_INPROC_SERVER, IID_IImageVideoFile4,
                               file.PutVoid()),
              S_OK);
    return file;
}

// Follows the order of a real caller: format, file type and parameters first, then create, write
// the frames and close. The first failing create or write ends the run and its code is returned;
// otherwise the result is that of CloseFile.
HRESULT WriteVideo(const std::string& path, int fileType, int width, int height,
                   const std::vector<std::vector<uint8_t>>& frames, const std::vector<double>& durations,
                   int loopCount, bool grayscale, LONG colorSpace)
{
    auto file = CreateObject();
    Com::ComPtr<IQivVideoFormat> format;
    EXPECT_EQ(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_INPROC_SERVER, IID_IQivVideoFormat,
                               format.PutVoid()),
              S_OK);
    format->put_Width(width);
    format->put_Height(height);
    format->put_ColorSpace(colorSpace);
    format->put_FrameRate(25);
    EXPECT_EQ(file->put_videoFormat(format.Get()), S_OK);
    EXPECT_EQ(file->put_FileType(fileType), S_OK);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = loopCount;
    file->SetAdditionalParam(Com::Bstr(u"loopcount").Get(), v);
    v.vt = VT_BOOL;
    v.boolVal = grayscale ? VARIANT_TRUE : VARIANT_FALSE;
    file->SetAdditionalParam(Com::Bstr(u"grayscale").Get(), v);
    HRESULT hr = file->CreateVideoFile(Com::Bstr(U16(path)).Get());
    if (FAILED(hr)) {
        return hr;
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        // Durations are reused in turn when there are fewer than frames: 40 and 80 ms over three
        // frames give 40, 80, 40. The list must not be empty if there is a frame to write, since
        // its size is the divisor.
        auto frame = MakeFrame(width, height, frames[i], durations[i % durations.size()]);
        hr = file->WriteVideo(frame.Get());
        if (FAILED(hr)) {
            return hr;
        }
    }
    return file->CloseFile();
}

// Copies the pixels out, so the result stays usable after the frame object is released. A null
// frame, or an object without the frame interface, gives an empty ReadFrame of size 0x0.
ReadFrame ToReadFrame(IUnknown* frame)
{
    ReadFrame out;
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (!frame || FAILED(frame->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid()))) {
        return out;
    }
    LONG w = 0, h = 0, size = 0;
    BYTE* buffer = nullptr;
    picture->get_Width(&w);
    picture->get_Height(&h);
    picture->get_Buffer(&buffer);
    picture->get_BufferSize(&size);
    picture->get_TimeStamp(&out.timeStamp);
    picture->get_Duration(&out.duration);
    out.width = w;
    out.height = h;
    if (buffer && size > 0) {
        out.pixels.assign(buffer, buffer + size);
    }
    return out;
}

// Stops at maxFrames, at a null frame (the end of the video) or at a read error. The last two look
// the same to the caller, so a test that cares about completeness must check the number of frames.
std::vector<ReadFrame> ReadVideo(const std::string& path, HRESULT* openResult, int maxFrames)
{
    std::vector<ReadFrame> frames;
    auto file = CreateObject();
    HRESULT hr = file->OpenFile(Com::Bstr(U16(path)).Get());
    // Stored before the failure check, so the caller also learns why no frames came back.
    if (openResult) {
        *openResult = hr;
    }
    if (FAILED(hr)) {
        return frames;
    }
    for (int i = 0; i < maxFrames; ++i) {
        Com::ComPtr<IUnknown> frame;
        if (FAILED(file->ReadVideo(frame.Put())) || !frame) {
            break;
        }
        frames.push_back(ToReadFrame(frame.Get()));
    }
    file->CloseFile();
    return frames;
}

std::u16string LastErrorDescription()
{
    return Com::TakeErrorDescription();
}

} // namespace TestMedia
