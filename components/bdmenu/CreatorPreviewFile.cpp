/*
 * Draws a menu element or page into a GDI+ bitmap once per frame and copies each picture into an
 * AVI writer. The two public preview methods only record the page, element and size in the
 * object's fields and pass the work to WriteFrames, which opens the output through CreateFile,
 * runs the loop and reports events. The writer lives in writer_ from a successful CreateFile until
 * WriteFrames resets it, on success, failure and cancellation alike. Because the fields and the
 * writer are shared by a whole job, one object can run just one job at a time.
 */
#include "components/bdmenu/CreatorPreviewFile.h"

#include "components/bdmenu/FramePictures.h"
#include "components/shared/MediaTransform.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/WinKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace BluRayMenu {

CreatorPreviewFile::~CreatorPreviewFile() = default;

// Works on a local writer and stores it in writer_ only after every step has succeeded. After a
// failure writer_ is therefore null, and the half-configured writer is released on return.
bool CreatorPreviewFile::CreateFile(const std::u16string& path, double frameRate, int outWidth, int outHeight)
{
    writer_.Reset();
    Com::ComPtr<IQivRiffVideoFile> writer;
    if (FAILED(CoCreateInstance(CLSID_CQivRiffVideoFile, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, __uuidof(IQivRiffVideoFile),
                                writer.PutVoid())) ||
        !writer) {
        return false;
    }
    VARIANT no;
    VariantInit(&no);
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    const Com::Bstr option(u"IsLoadExternalCodecs");
    // The chain stops at the first refused setting, so a writer that rejects the option fails the
    // whole creation.
    const bool configured =
        SUCCEEDED(writer->put_videoTracksCount(1)) && SUCCEEDED(writer->put_videoTrackNumber(0)) &&
        SUCCEEDED(writer->put_CompressedVideo(VARIANT_FALSE)) && SUCCEEDED(writer->put_audioTracksCount(0)) &&
        SUCCEEDED(writer->SetAdditionalParam(option.Get(), no));
    if (!configured) {
        return false;
    }
    Com::ComPtr<IUnknown> offered;
    Com::ComPtr<IQivVideoFormat> format;
    if (FAILED(writer->availableVideoFormat(4, offered.Put())) || !offered ||
        FAILED(offered->QueryInterface(__uuidof(IQivVideoFormat), format.PutVoid())) ||
        FAILED(format->put_Width(outWidth)) || FAILED(format->put_Height(outHeight)) ||
        FAILED(format->put_AspectRatioX(outWidth)) || FAILED(format->put_AspectRatioY(outHeight)) ||
        FAILED(format->put_FrameRate(frameRate)) || FAILED(writer->put_videoFormat(format.Get()))) {
        return false;
    }
    const HRESULT created = writer->CreateVideoFile(Com::Bstr(path).Get());
    if (FAILED(created)) {
        return false;
    }
    writer_ = writer;
    return true;
}

// Does nothing without a writer. The option must come before CloseFile, as it tells the writer
// what closing should do; writer_ itself stays set, and callers reset it afterwards.
void CreatorPreviewFile::Abandon()
{
    if (!writer_) {
        return;
    }
    VARIANT yes;
    VariantInit(&yes);
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    writer_->SetAdditionalParam(Com::Bstr(u"AbandonFile").Get(), yes);
    writer_->CloseFile();
}

bool CreatorPreviewFile::WriteElementPreview(const std::u16string& path, double durationMs, double frameRate,
                                             int pageIndex, int elementIndex, IBluRayMenuElement* object,
                                             const std::atomic<int32_t>* cancel)
{
    page = pageIndex;
    element = elementIndex;
    // This size is repeated as literal numbers in the DrawInRect call of WriteFrames, so the two
    // have to change together.
    width = 352;
    height = 240;
    return WriteFrames(path, durationMs, frameRate, Job::Element, object, nullptr, cancel);
}

bool CreatorPreviewFile::WritePagePreview(const std::u16string& path, double durationMs, double frameRate,
                                          IBluRayMenuImp* menu, int pageIndex,
                                          const std::atomic<int32_t>* cancel)
{
    page = pageIndex;
    element = -1;
    IBluRayMenuPage* object = menu ? menu->GetPage(pageIndex) : nullptr;
    if (!object) {
        if (events_) {
            events_->Begin(0, page, -1);
        }
        return false;
    }
    // Halving matches the 0.5 scale given to Render: a 1920 x 1080 menu gives 960 x 540. Integer
    // division drops the odd pixel of an uneven size.
    width = menu->GetWidth() / 2;
    height = menu->GetHeight() / 2;
    return WriteFrames(path, durationMs, frameRate, Job::Page, object, menu, cancel);
}

// Shared by both kinds of job. The job value picks the drawing call and whether the object is
// loaded and unloaded; menu is null for an element.
bool CreatorPreviewFile::WriteFrames(const std::u16string& path, double durationMs, double frameRate, Job job,
                                     IBluRayMenuElement* object, IBluRayMenuImp* menu,
                                     const std::atomic<int32_t>* cancel)
{
    // The object and rate are tested before CreateFile, so unusable input never opens an output.
    // The rate is a divisor further down, hence the check for zero, negative and non-finite
    // values.
    if (!object || !std::isfinite(frameRate) || frameRate <= 0 ||
        !CreateFile(path, frameRate, width, height)) {
        writer_.Reset();
        if (events_) {
            events_->Begin(0, page, element);
        }
        return false;
    }
    if (events_) {
        events_->Begin(1, page, element);
    }
    auto unloadPage = [&] {
        // The page the menu currently shows stays loaded, since it is still in use; any other page
        // was loaded just for this preview and is released again.
        if (job == Job::Page && menu && menu->GetActivePage() != page) {
            object->Unload();
        }
    };

    auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    Com::ComPtr<IUnknown> blank = MediaTransform::NewBlankFrame(width, height);
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (blank) {
        blank->QueryInterface(__uuidof(IQivUncompressedVideoFrame), frame.PutVoid());
    }
    std::unique_ptr<Gdiplus::Graphics> graphics;
    if (bitmap->GetLastStatus() == Gdiplus::Ok) {
        graphics = std::make_unique<Gdiplus::Graphics>(bitmap.get());
        if (graphics->GetLastStatus() != Gdiplus::Ok) {
            graphics.reset();
        }
    }
    // A null graphics also stands for a bitmap that could not be made. This exit comes before
    // Load, so there is no page to unload.
    if (!frame || !graphics) {
        // Nothing can be drawn: the file is not a preview of the element.
        frame.Reset();
        Abandon();
        writer_.Reset();
        if (events_) {
            events_->End(0, page, element);
        }
        return false;
    }
    if (job == Job::Page) {
        object->Load();
    }

    // A negative or non-finite duration becomes 0, which skips the loop and closes a file without
    // frames. Otherwise 2500 ms at 23.976 fps gives 59.94, cut to 59 frames, each worth 100 / 59,
    // about 1.69 percent.
    const double clamped = std::isfinite(durationMs) ? std::max(0.0, durationMs) : 0.0;
    const long long count = static_cast<long long>(frameRate * clamped * 0.001);
    const double step = count > 0 ? 100.0 / static_cast<double>(count) : 0.0;
    double percentage = 0;
    int reported = 0;
    bool written = true;
    for (long long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / frameRate;
        if (job == Job::Element) {
            // The pause lets other threads run between frames and adds to the job's length: 125
            // element frames spend at least about 0.6 s here.
            Sleep(5);
            // One bitmap serves all frames, so the previous picture has to be cleared. Elements
            // get opaque black behind them, pages a fully transparent ground.
            graphics->Clear(Gdiplus::Color(255, 0, 0, 0));
            object->DrawInRect(graphics.get(), t, 0, 0, 352, 240);
        } else {
            Sleep(1);
            graphics->Clear(Gdiplus::Color(0, 0, 0, 0));
            object->Render(graphics.get(), t, -1, 0.5);
        }
        // Pushes pending GDI+ drawing out to the bitmap before its pixels are copied.
        graphics->Flush();
        frame->put_TimeStamp(t * 1000.0);
        frame->put_Duration(1000.0 / frameRate);
        if (!CopyBitmapToFrame(*bitmap, frame.Get()) || FAILED(writer_->WriteVideo(frame.Get()))) {
            written = false;
            break;
        }
        percentage += step;
        // An event is sent only when the whole percentage grows. With 59 frames the first two
        // report 1 and 3; with 1000 frames about ten pass between events.
        if (static_cast<int>(percentage) > reported) {
            reported = static_cast<int>(percentage);
            if (events_) {
                events_->Progress(reported, page, element);
            }
        }
        // Checked after the write, also for the last frame, so a cancel that arrives then still
        // drops the file. Values other than 1 do not cancel.
        if (cancel && cancel->load() == 1) {
            frame.Reset();
            graphics.reset();
            Abandon();
            writer_.Reset();
            unloadPage();
            if (events_) {
                events_->Begin(-1, page, element);
            }
            return false;
        }
    }
    frame.Reset();
    graphics.reset();
    bool closed = false;
    // CloseFile is tried only if all frames were written. A failed frame and a failed close both
    // lead to Abandon, which needs writer_ still set; that is why the reset comes after it.
    if (written) {
        closed = SUCCEEDED(writer_->CloseFile());
    }
    if (!closed) {
        Abandon();
    }
    writer_.Reset();
    unloadPage();
    if (events_) {
        events_->End(closed ? 1 : 0, page, element);
    }
    return closed;
}

} // namespace BluRayMenu
