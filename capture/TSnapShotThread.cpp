/*
 * Takes one picture from the running preview and turns it into a bitmap. The thread's Execute only
 * sets up COM and stores what GetSnapShotBitmap returns. That function requests a snapshot from
 * the player core, polls until a frame arrives, corrects its aspect if needed and converts it.
 * Failures show as a null bitmap, not as an error.
 */
#include "capture/TSnapShotThread.h"

#include "foundation/MediaFrameHelpers.h"

#include "suite/QivClipPlayer/QivClipPlayer.h"
#include "suite/QivDeferredBuffer/QivDeferredBuffer.h"
#include "suite/QivDxGrab4/QivDxGrab4.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinKernel.h"

TSnapShotThread::TSnapShotThread(bool CreateSuspended, TCVideoDxCapture4* Control)
    : TThread(CreateSuspended), control_(Control)
{
}

void TSnapShotThread::Execute()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The destructor pairs CoUninitialize with the call above however Execute ends, and runs after
    // GetSnapShotBitmap has released its local interfaces.
    struct ComScope
    {
        ~ComScope() { CoUninitialize(); }
    } comScope;
    Bitmap.reset(GetSnapShotBitmap(control_));
}

namespace {

// The frame in the format's display aspect, when the format's aspect differs from its pixel
// size; the frame itself otherwise or when the transform is not there.
Com::ComPtr<IUnknown> InDisplayAspect(IQivVideoFormat* format,
                                      const Com::ComPtr<IQivUncompressedVideoFrame>& frame)
{
    Com::ComPtr<IUnknown> result(frame.Get());
    if (!format) {
        return result;
    }
    // The zeros matter because the getters' results are not checked: a height or aspect that could
    // not be read stays 0 and the frame is returned as it is.
    LONG aspectX = 0, aspectY = 0, width = 0, height = 0;
    format->get_AspectRatioX(&aspectX);
    format->get_AspectRatioY(&aspectY);
    format->get_Width(&width);
    format->get_Height(&height);
    // A 720x576 format shown at 16:9 compares 1.78 with 1.25 and goes on to the transform;
    // 1920x1080 at 16:9 is equal and returns here.
    if (aspectY == 0 || height == 0 || double(aspectX) / aspectY == double(width) / height) {
        return result;
    }
    frame->put_AspectRatioX(aspectX);
    frame->put_AspectRatioY(aspectY);
    Com::ComPtr<IQivVideoFrameTransform> transform;
    if (FAILED(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                                __uuidof(IQivVideoFrameTransform), transform.PutVoid())) ||
        !transform) {
        return result;
    }
    IUnknown* output = nullptr;
    if (PX3::TransformVideoData(width, height, width, height, LONG(0x80000040), transform.Get(), frame.Get(),
                                &output) &&
        output) {
        // Adopt takes over the reference received in output, so no extra one is left to leak.
        result = Com::ComPtr<IUnknown>::Adopt(output);
    }
    return result;
}

} // namespace

TBitmap* GetSnapShotBitmap(TCVideoDxCapture4* control)
{
    if (!control) {
        return nullptr;
    }
    Com::ComPtr<IUnknown> coreObject = control->GetControlInterface(QivControlPlayerCore);
    Com::ComPtr<IVideoPlayerCore> core = coreObject ? coreObject.As<IVideoPlayerCore>() : nullptr;
    Com::ComPtr<IQivVideoFormat> format;
    // The format is optional: without it the snapshot still works, only without the aspect
    // correction. A missing player core, tested below, ends the call.
    if (Com::ComPtr<IUnknown> bufferObject = control->GetControlInterface(QivControlDeferredBuffer)) {
        if (auto buffer = bufferObject.As<IQivDeferredBuffer>()) {
            Com::ComPtr<IUnknown> formatObject;
            if (SUCCEEDED(buffer->get_videoFormat(formatObject.Put())) && formatObject) {
                format = formatObject.As<IQivVideoFormat>();
            }
        }
    }
    if (!core) {
        return nullptr;
    }
    if (FAILED(core->SnapShot(0, 0))) {
        return nullptr;
    }
    const Com::Bstr name(u"GetSnapShot");
    // At most 50 waits of 100 ms, about 5 s in all. The calling thread is blocked meanwhile. An
    // empty value means that no picture is there yet, while a failed call ends the wait at once.
    for (int pass = 0; pass < 50; ++pass) {
        Sleep(100);
        Com::Variant value;
        value.vt = VT_UNKNOWN;
        value.punkVal = nullptr;
        if (FAILED(core->GetAdditionalParam(name.Get(), &value))) {
            return nullptr;
        }
        IUnknown* object = (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) ? value.punkVal : nullptr;
        if (!object) {
            continue;
        }
        // The frame gets its own reference before the variant is cleared, so it outlives the
        // variant's.
        auto frame = Com::ComPtr<IUnknown>(object).As<IQivUncompressedVideoFrame>();
        value.Clear();
        if (!frame) {
            return nullptr;
        }
        Com::ComPtr<IUnknown> picture = InDisplayAspect(format.Get(), frame);
        TBitmap* bitmap = nullptr;
        return PX3::VideoDataToBitmap(picture.Get(), &bitmap) ? bitmap : nullptr;
    }
    return nullptr;
}
