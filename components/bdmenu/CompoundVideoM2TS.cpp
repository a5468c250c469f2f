/*
 * Builds one page video by pushing drawn bitmaps and chunks of sound into a COM file writer. Build
 * drives everything: it stores its arguments in members, opens the sound, sets up the writer's
 * video and then its audio, creates the file, and lets EncodeFrames feed it before closing. The
 * audio set-up and the frame loop both read hasSound_, so the sound has to be opened first.
 * Drawing runs one frame ahead of writing on a second thread, with two canvases swapped between
 * them. A stop flag shared with the rest of the build is polled throughout the loop and decides at
 * the end whether the file is dropped.
 */
#include "components/bdmenu/CompoundVideoM2TS.h"

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"

#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"

#include "platform/win/WinKeptThread.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

namespace BluRayMenu {

namespace {

struct PageVideoFormat
{
    int width;
    int height;
    double rate;
};

// The position of an entry is its meaning: PageVideoFormatIndex returns it and SetUpVideo passes
// it to availableVideoFormat. Inserting or reordering entries would therefore select a different
// writer format.
constexpr PageVideoFormat kFormats[] = {
    {1280, 720, 23.976}, {1280, 720, 24},      {1280, 720, 50},
    {1280, 720, 59.94},  {1920, 1080, 23.976}, {1920, 1080, 24},
};

// WriteSoundUpTo writes at most one chunk per frame, so this has to stay longer than the longest
// frame interval. The slowest rate in kFormats gives 1000 / 23.976, about 41.7 ms.
constexpr double kSoundChunkMs = 100.0;

// A picture a page frame is drawn into and handed to the writer from: the bitmap, its drawing
// surface and the frame over the bitmap's memory (no copy per frame).
struct PageCanvas
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    std::unique_ptr<Gdiplus::Graphics> surface;
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
};

// Makes the bitmap, points the frame's plane 0 at its pixels, then opens the drawing surface on
// it. On false the canvas may be partly filled, and EncodeFrames gives up without using it.
bool MakeCanvas(int width, int height, PageCanvas& canvas)
{
    canvas.bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivUncompressedVideoFrame), canvas.frame.PutVoid())) ||
        !canvas.frame) {
        return false;
    }
    canvas.frame->put_ColorSpace(QivColorSpaceBGRA);
    canvas.frame->put_Width(width);
    canvas.frame->put_Height(height);
    canvas.frame->AllocateBuffer(0);
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    // The lock asks for the bitmap's own pixel format, so GDI+ can expose its memory directly
    // instead of a converted copy. In memory this format is laid out blue, green, red, alpha,
    // which matches the BGRA colour space set on the frame.
    if (canvas.bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok) {
        return false;
    }
    canvas.frame->put_Plane(0, static_cast<BYTE*>(data.Scan0));
    canvas.frame->put_Stride(0, data.Stride);
    canvas.bitmap->UnlockBits(&data);
    canvas.surface = std::make_unique<Gdiplus::Graphics>(canvas.bitmap.get());
    return true;
}

// The thread page frames are drawn on, kept for the process; null when none can be started (the
// frames are then drawn on the writing thread).
Platform::KeptThread* PageDrawingThread()
{
    // A function-local static starts the thread once, even with concurrent first calls. A failed
    // start is remembered too: later calls return the same null.
    static Platform::KeptThread* const thread = Platform::KeptThread::Start([] {
        // The page's video states make their sources on it.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    });
    return thread;
}

// Asks a COM object for another interface. A null object or an unsupported interface both give a
// null pointer, so callers need just one test.
template <class T> Com::ComPtr<T> Query(IUnknown* object)
{
    Com::ComPtr<T> result;
    if (object) {
        object->QueryInterface(__uuidof(T), result.PutVoid());
    }
    return result;
}

// Reads a numeric attribute. A missing or empty one, text that does not start with a number, and
// infinite or NaN values all give the fallback; trailing text is ignored, so "12ms" reads as 12.
double Number(const XmlUtils::CXmlNode& node, const char16_t* name, double fallback)
{
    const std::u16string text = node.GetAttribute(name, u"");
    if (text.empty()) {
        return fallback;
    }
    const std::string narrow = Platform::Utf16ToUtf8(text);
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    return end != narrow.c_str() && std::isfinite(value) ? value : fallback;
}

} // namespace

// Adds up the played length of each source listed under the main VideoSources. XML that cannot be
// parsed or queried gives 0, which OpenSound treats as having no sound.
double SoundDurationMs(const std::u16string& soundXml)
{
    XmlUtils::CXmlNode root;
    XmlUtils::CXmlNodes sources;
    if (!root.FromXmlString(soundXml) ||
        !root.GetNodes(u"descendant-or-self::MultiSource/SingleSource/VideoSources/*", sources)) {
        return 0;
    }
    double total = 0;
    for (int i = 0; i < sources.GetCount(); ++i) {
        XmlUtils::CXmlNode source;
        if (!sources.GetAt(i, source)) {
            continue;
        }
        const std::u16string name = source.GetName();
        if (name == u"VideoSource") {
            // A start below zero counts as 0, and a missing end defaults to the start, so such a
            // source adds nothing. For example, start 1000, end 5000 and speed 2 add 4000 / 2 =
            // 2000 ms.
            const double start = std::max(0.0, Number(source, u"StartTime", 0));
            const double end = Number(source, u"EndTime", start);
            double speed = Number(source, u"Speed", 1);
            // This keeps the division below away from zero and extreme speeds; anything outside
            // the open range 0.01 to 100 plays as normal speed.
            if (!(speed > 0.01 && speed < 100)) {
                speed = 1;
            }
            total += std::max(0.0, end - start) / speed;
        } else if (name == u"ImageSource" || name == u"ColorSource") {
            total += std::max(0.0, Number(source, u"Duration", 0));
        }
    }
    return total;
}

int PageVideoFormatIndex(int width, int height, double frameRate, int aspectX, int aspectY)
{
    if (aspectX != 16 && aspectY != 9) {
        return -1;
    }
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i) {
        const PageVideoFormat& f = kFormats[i];
        // The rate is compared exactly, without tolerance: 23.976 matches, while 24000 / 1001
        // (23.97602...) does not and ends in -1.
        if (f.width == width && f.height == height && f.rate == frameRate) {
            return i;
        }
    }
    return -1;
}

long long PageVideoFrameCount(double frameRate, double durationSeconds)
{
    // 23.976 fps for 10 seconds is 239.76, which gives 239 frames. A negative or NaN product fails
    // the test below and gives 0.
    const double frames = frameRate * durationSeconds;
    return frames > 0 ? static_cast<long long>(frames) : 0;
}

std::u16string GenerateXmlContentsOptionName()
{
    // "GenerateXMLСontents" with the Cyrillic capital Es (U+0421) in place of the Latin C, as
    // the writer knows the name. It is spelled out in UTF-16 so that no code page can change it.
    return u"GenerateXML\u0421ontents";
}

CompoundVideoM2TS::~CompoundVideoM2TS() = default;

// Clears what an earlier Build left behind, then takes the page's sound source and its length.
// False means the page plays without sound; Build stores the result in hasSound_ and carries on.
bool CompoundVideoM2TS::OpenSound()
{
    hasSound_ = false;
    soundDurationMs_ = 0;
    soundPositionMs_ = 0;
    sound_.Reset();
    IBluRayMenuPage* page = menu_ ? menu_->GetPage(pageIndex_) : nullptr;
    IUnknown* source = page ? page->GetSoundSource() : nullptr;
    if (!source) {
        return false;
    }
    sound_ = Query<IQivXMLVideoSource>(source);
    if (!sound_) {
        return false;
    }
    // The sound lasts as long as its description says; the source gives silence past its end.
    soundDurationMs_ = SoundDurationMs(page->GetSoundXml());
    // Without a positive length there is no point at which to loop, and a source that cannot be
    // rewound could not be looped, so either one drops the sound altogether.
    if (soundDurationMs_ <= 0 || FAILED(sound_->SetPosition(0.0))) {
        sound_.Reset();
        soundDurationMs_ = 0;
        return false;
    }
    return true;
}

// Selects the single video track before touching formats, then matches the menu's size and rate to
// one of the writer's offers. False makes Build close the writer and fail.
bool CompoundVideoM2TS::SetUpVideo(IQivVideoFileTemplate* writer)
{
    if (FAILED(writer->put_videoTracksCount(1)) || FAILED(writer->put_videoTrackNumber(0)) ||
        FAILED(writer->put_CompressedVideo(VARIANT_FALSE))) {
        return false;
    }
    LONG count = 0;
    if (FAILED(writer->get_availableVideoFormatsCount(&count)) || count < 1) {
        return false;
    }
    const int width = menu_ ? menu_->GetWidth() : 0;
    const int height = menu_ ? menu_->GetHeight() : 0;
    const double rate = menu_ ? menu_->GetFrameRate() : 0;
    const int index = PageVideoFormatIndex(width, height, rate, menu_ ? menu_->GetAspectX() : 16,
                                           menu_ ? menu_->GetAspectY() : 9);
    if (index < 0) {
        // Raising the shared flag stops more than this video: whatever else polls it sees the stop
        // as well.
        BuildStopFlag().store(1);
        return false;
    }
    Com::ComPtr<IUnknown> format;
    if (FAILED(writer->availableVideoFormat(index, format.Put())) || !format) {
        return true;
    }
    Com::ComPtr<IQivMPEGsVideoFormat> mpeg = Query<IQivMPEGsVideoFormat>(format.Get());
    if (!mpeg) {
        return true;
    }
    mpeg->put_ThreadCount(0);
    if (FAILED(writer->put_videoFormat(mpeg.Get()))) {
        return false;
    }
    const Com::Bstr name(GenerateXmlContentsOptionName());
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    // The result is not checked, so a writer that does not accept the option still goes on to
    // encode.
    writer->SetAdditionalParam(name.Get(), value);
    return true;
}

// Runs after OpenSound, because hasSound_ decides between one audio track and none. The audio
// format, 48 kHz 16-bit stereo, is set in both cases.
bool CompoundVideoM2TS::SetUpAudio(IQivVideoFileTemplate* writer)
{
    LONG count = 0;
    if (FAILED(writer->get_availableAudioFormatsCount(&count)) || count < 1) {
        return false;
    }
    Com::ComPtr<IUnknown> format;
    if (FAILED(writer->availableAudioFormat(0, format.Put()))) {
        return false;
    }
    Com::ComPtr<IQivAudioFormat> audio = Query<IQivAudioFormat>(format.Get());
    if (!audio) {
        return false;
    }
    if (FAILED(writer->put_audioTracksCount(hasSound_ ? 1 : 0)) || FAILED(writer->put_audioTrackNumber(0)) ||
        FAILED(writer->put_CompressedAudio(VARIANT_FALSE))) {
        return false;
    }
    audio->put_FormatTag(26445);
    audio->put_SampleRate(48000);
    audio->put_SampleSize(16);
    audio->put_Channels(2);
    return SUCCEEDED(writer->put_audioFormat(audio.Get()));
}

// Called once per written frame with that frame's time, and only while hasSound_ is true, since
// sound_ is used without a null test.
void CompoundVideoM2TS::WriteSoundUpTo(IQivVideoFileTemplate* writer, double seconds)
{
    if (soundDurationMs_ - kSoundChunkMs <= soundPositionMs_) {
        // The counter returns to 0 only if the source really went back, so the two stay in
        // agreement.
        if (SUCCEEDED(sound_->SetPosition(0.0))) {
            soundPositionMs_ = 0;
        }
    }
    // Sound that is already ahead of the picture waits. At 24 fps, frame 0 writes the first 100
    // ms, frames 1 and 2 (41.7 and 83.3 ms) write nothing, and frame 3 at 125 ms writes the next
    // chunk.
    if (seconds * 1000.0 < soundPositionMs_) {
        return;
    }
    Com::ComPtr<IUnknown> chunk;
    if (SUCCEEDED(sound_->GetAudio(kSoundChunkMs, chunk.Put())) && chunk) {
        soundPositionMs_ += kSoundChunkMs;
        if (Com::ComPtr<IQivAudioData> audio = Query<IQivAudioData>(chunk.Get())) {
            writer->WriteAudio(audio.Get());
        }
    }
}

// Returns false when a canvas cannot be made or the writer refuses a frame. Being stopped is not a
// failure here: the loop ends and the result is true, so Build has to test the flag itself.
bool CompoundVideoM2TS::EncodeFrames(IQivVideoFileTemplate* writer)
{
    IBluRayMenuPage* page = menu_->GetPage(pageIndex_);
    const int width = menu_->GetWidth();
    const int height = menu_->GetHeight();
    const double rate = menu_->GetFrameRate();
    if (!page || width <= 0 || height <= 0 || rate <= 0) {
        return true;
    }
    // Frame i is drawn into canvas i % 2 on the drawing thread while the writer takes frame i - 1
    // from the other: the page's drawing no longer waits for the encoder, nor the encoder for it.
    PageCanvas canvases[2];
    if (!MakeCanvas(width, height, canvases[0]) || !MakeCanvas(width, height, canvases[1])) {
        return false;
    }
    auto draw = [page, rate](PageCanvas& canvas, long long i) {
        // The canvas still holds the frame drawn two steps earlier, so it is wiped to fully
        // transparent first.
        canvas.surface->Clear(Gdiplus::Color(0, 0, 0, 0));
        page->Render(canvas.surface.get(), static_cast<double>(i) / rate, -1, 1.0);
    };
    Platform::KeptThread* drawer = PageDrawingThread();
    // The drawing runs at the writing thread's priority (a page worker's yields to the machine).
    const int priority = GetThreadPriority(GetCurrentThread());
    std::future<void> drawn;
    auto startDrawing = [&](long long i) {
        PageCanvas& canvas = canvases[i % 2];
        if (drawer) {
            drawn = drawer->Run([&draw, &canvas, i, priority] {
                // The drawing thread outlives this video, so each job sets the priority again;
                // otherwise it would keep the one from an earlier caller. When the priority could
                // not be read, it is left alone.
                if (priority != THREAD_PRIORITY_ERROR_RETURN) {
                    SetThreadPriority(GetCurrentThread(), priority);
                }
                draw(canvas, i);
            });
        } else {
            draw(canvas, i);
        }
    };
    // The drawing in flight ends before the canvases go, however the loop is left.
    struct Settle
    {
        std::future<void>& drawing;
        ~Settle()
        {
            // Locals are destroyed in reverse order, so this runs while the future, the canvases
            // and the draw lambda used by the job still exist. It uses wait rather than get
            // because a rethrown exception must not leave a destructor.
            if (drawing.valid()) {
                drawing.wait();
            }
        }
    } settle{drawn};
    const long long count = PageVideoFrameCount(rate, duration_);
    if (count > 0 && !BuildStopFlag().load()) {
        startDrawing(0);
    }
    Gdiplus::Rect all(0, 0, width, height);
    for (long long i = 0; i < count && !BuildStopFlag().load(); ++i) {
        // The future is valid only when a drawing thread exists; without one, startDrawing has
        // already finished the picture before returning.
        if (drawn.valid()) {
            // A drawing that threw throws here, as it did when drawn on this thread.
            drawn.get();
        }
        if (BuildStopFlag().load()) {
            break;
        }
        // Frame i + 1 goes into the other canvas, whose previous content, frame i - 1, was written
        // in the last pass. With i = 1, frame 2 is drawn into canvas 0 while frame 1 is written
        // from canvas 1.
        if (i + 1 < count) {
            startDrawing(i + 1);
        }
        // The time comes from the index rather than a running sum, so rounding errors do not build
        // up: frame 30 at 24 fps is exactly 1.25 s, stamped 1250 ms.
        const double t = static_cast<double>(i) / rate;
        PageCanvas& canvas = canvases[i % 2];
        canvas.frame->put_TimeStamp(t * 1000.0);
        canvas.frame->put_Duration(1000.0 / rate);
        Gdiplus::BitmapData data{};
        // The frame points into the bitmap's memory, so the lock is held while the writer reads
        // it. It has to be released before this canvas is drawn into again, as GDI+ cannot draw on
        // a locked bitmap.
        if (canvas.bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) !=
            Gdiplus::Ok) {
            continue;
        }
        const HRESULT written = writer->WriteVideo(canvas.frame.Get());
        canvas.bitmap->UnlockBits(&data);
        // Only a written frame counts; a frame the writer refuses fails the page video, since a
        // stream with a hole would play out of step with its sound.
        if (FAILED(written)) {
            return false;
        }
        if (BuildStopFlag().load()) {
            break;
        }
        if (hasSound_) {
            WriteSoundUpTo(writer, t);
        }
        if (framesDone_) {
            framesDone_->fetch_add(1);
        }
    }
    return true;
}

// Once the writer exists, each way out closes it, including failed set-up and failed creation. The
// menu and the counter are kept as plain pointers and must outlive the call.
bool CompoundVideoM2TS::Build(const std::u16string& fileName, IBluRayMenuImp* menu, int pageIndex,
                              double durationSeconds, int mode, std::atomic<int32_t>* framesDone)
{
    if (!menu || pageIndex < 0 || pageIndex >= menu->GetPageCount()) {
        return false;
    }
    fileName_ = fileName;
    menu_ = menu;
    pageIndex_ = pageIndex;
    duration_ = durationSeconds;
    framesDone_ = framesDone;
    hasSound_ = OpenSound();
    started_ = true;

    Com::ComPtr<IQivVideoFileTemplate> writer;
    if (FAILED(CoCreateInstance(CLSID_PageVideoFileWriter, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, __uuidof(IQivVideoFileTemplate),
                                writer.PutVoid())) ||
        !writer) {
        return false;
    }
    if (!SetUpVideo(writer.Get()) || !SetUpAudio(writer.Get())) {
        writer->CloseFile();
        return false;
    }
    const Com::Bstr name(fileName_);
    if (FAILED(writer->CreateVideoFile(name.Get()))) {
        writer->CloseFile();
        return false;
    }
    // Mode 0 short-circuits, so EncodeFrames never runs and the file is closed straight after
    // creation.
    const bool encoded = mode == 0 || EncodeFrames(writer.Get());
    // The flag is tested as well because a stopped EncodeFrames still returns true. The option has
    // to be set before CloseFile, which is what finishes the file.
    if (!encoded || BuildStopFlag().load()) {
        // A stopped or failed video is dropped, never left half-written under its name.
        const Com::Bstr abandon(u"AbandonFile");
        VARIANT yes;
        VariantInit(&yes);
        yes.vt = VT_BOOL;
        yes.boolVal = VARIANT_TRUE;
        writer->SetAdditionalParam(abandon.Get(), yes);
    }
    const bool closed = SUCCEEDED(writer->CloseFile());
    return encoded && closed;
}

} // namespace BluRayMenu
