/*
 * Fetches one frame of a video source and shrinks it to thumbnail size. Execute picks the source,
 * either a shared one under its lock or a new one of its own, ReadFrame stores the frame, and
 * ScaleFrame replaces it with a smaller one. The task owns one reference to whatever frame it
 * holds, so each replacement releases the old one. Failed steps return quietly, and the caller
 * learns the outcome from whether a frame exists.
 */
#include "discmenu/editor/ExtractFrameTask.h"

#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "timeline/model/FilesCacheLock.h"

namespace MenuBase {

ExtractFrameTask::ExtractFrameTask(double time, int thumbnailSize, const UnicodeString& sourceXml)
    : time(time), sourceXml(sourceXml), thumbnailSize(thumbnailSize)
{
}

ExtractFrameTask::ExtractFrameTask(double time, int thumbnailSize, SharedSource* sharedSource,
                                   const UnicodeString& sourceXml)
    : time(time), sourceXml(sourceXml), thumbnailSize(thumbnailSize), sharedSource(sharedSource)
{
    // Matched by the Release in the destructor, so the shell stays alive for the task even if its
    // creator lets go first.
    if (sharedSource) {
        sharedSource->AddRef();
    }
}

ExtractFrameTask::~ExtractFrameTask()
{
    if (frame) {
        frame->Release();
    }
    if (sharedSource) {
        sharedSource->Release();
    }
}

void ExtractFrameTask::ReadFrame(IQivXMLVideoSource* source)
{
    if (!sourceXml.IsEmpty()) {
        // The temporary string lives until the end of the full expression, which covers the whole
        // call.
        const HRESULT hr = source->LoadDescription(Com::Bstr(sourceXml.c_str()).Get());
        if (FAILED(hr)) {
            return;
        }
    }
    if (time < 0 || FAILED(source->Seek(time))) {
        return;
    }
    IUnknown* read = nullptr;
    // The reference handed out here passes to the task. A pointer that comes with any code other
    // than S_OK is released below instead of being kept.
    if (source->get_CurrentFrame(&read) == S_OK && read) {
        if (frame) {
            frame->Release();
        }
        frame = read;
    } else if (read) {
        read->Release();
    }
}

// Every early return leaves the frame as it was read, so a failed scaling still delivers a
// full-size picture.
void ExtractFrameTask::ScaleFrame()
{
    Com::ComPtr<IQivVideoFrameTransform> transform;
    if (FAILED(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                                __uuidof(IQivVideoFrameTransform), transform.PutVoid()))) {
        return;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid()))) {
        return;
    }
    LONG w = 0, h = 0, aspectX = 0, aspectY = 0, colorSpace = 0;
    // Both sizes must be at least 1, since each may become a divisor below.
    if (FAILED(OLE_CHECK_REPORT(picture->get_Width(&w))) ||
        FAILED(OLE_CHECK_REPORT(picture->get_Height(&h))) || w < 1 || h < 1) {
        return;
    }
    const int side = thumbnailSize;
    // The longer side gets the box size and the other follows in proportion. For a side of 160,
    // 1920 x 1080 becomes 160 x 90 and 1080 x 1920 becomes 90 x 160.
    const long width = w < h ? static_cast<long>(static_cast<double>(w) / h * side) : side;
    const long height = w < h ? side : static_cast<long>(static_cast<double>(h) / w * side);
    OLE_CHECK_REPORT(picture->get_AspectRatioX(&aspectX));
    OLE_CHECK_REPORT(picture->get_AspectRatioY(&aspectY));
    OLE_CHECK_REPORT(picture->get_ColorSpace(&colorSpace));
    IUnknown* scaled = nullptr;
    if (PX3::TransformVideoData(width, height, aspectX, aspectY, colorSpace, transform.Get(), frame,
                                &scaled) &&
        scaled) {
        // The old frame was the input of the transform, so it is released only once the scaled one
        // exists.
        frame->Release();
        frame = scaled;
    }
}

bool ExtractFrameTask::Execute()
{
    // The task runs on the processor's worker: nothing may escape it, a throwing result reporter
    // included.
    try {
        // With neither a shared source nor a description, both branches are skipped and the result
        // is false.
        if (!sharedSource && !sourceXml.IsEmpty()) {
            Com::ComPtr<IQivXMLVideoSource> source;
            if (SUCCEEDED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                           __uuidof(IQivXMLVideoSource), source.PutVoid())) &&
                source) {
                {
                    // Each cache lock ends with its own block, so the two are not held together
                    // and neither is held during the slow loading and reading in ReadFrame.
                    TimeLineEditing::VideoFilesCacheLock lock(TimeLineEditing::gVideoFilesCache);
                    if (lock.Get()) {
                        source->SetVideoFilesCache(lock.Get());
                    }
                }
                {
                    TimeLineEditing::ImageFilesCacheLock lock(TimeLineEditing::gImageFilesCache);
                    if (lock.Get()) {
                        source->SetImageFilesCache(lock.Get());
                    }
                }
                ReadFrame(source.Get());
            }
        } else if (sharedSource) {
            if (IQivXMLVideoSource* source = sharedSource->Lock()) {
                ReadFrame(source);
            }
            // Unlock follows even when Lock gave no source.
            sharedSource->Unlock();
        }
        // Scaling waits until the shared source is unlocked: it needs only the task's own frame,
        // and other tasks can use the source meanwhile.
        if (frame && thumbnailSize >= 1) {
            ScaleFrame();
        }
    } catch (...) {
    }
    return frame != nullptr;
}

} // namespace MenuBase
