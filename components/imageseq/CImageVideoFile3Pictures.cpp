// The picture source of CImageVideoFile3: every picture file that the animated PNG reader does
// not accept is opened, loaded frame by frame, resized and flattened through the
// image-processing component.

#include "components/imageseq/CImageVideoFile3.h"

#include "components/imageseq/ImageCommands.h"
#include "components/imageseq/PictureSizing.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchArguments.h"

#include <cmath>

// Drives the image-processing component with XML commands and keeps its output in currentFrame_. A
// command runs in two steps, SetXml and Transform, and counts as done only when both succeed and
// report VARIANT_TRUE; the optional outputs describe the first step alone. FetchResult then takes
// the picture out and clears the component for the next command. OpenPicture must come before
// LoadPictureFrame, because it sets the width and height to which later frames are fitted.
bool CImageVideoFile3::RunCommand(const std::u16string& xml, HRESULT* setXmlResult, bool* setXmlSucceeded)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    const Com::Bstr command(xml);
    HRESULT hr = imageProcessor_->SetXml(command.Get(), &ok);
    if (setXmlResult) {
        *setXmlResult = hr;
    }
    if (setXmlSucceeded) {
        *setXmlSucceeded = SUCCEEDED(hr) && ok == VARIANT_TRUE;
    }
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        return false;
    }
    // Reset so that the VARIANT_TRUE left by SetXml cannot pass for the answer of Transform.
    ok = VARIANT_FALSE;
    hr = imageProcessor_->Transform(&ok);
    return SUCCEEDED(hr) && ok == VARIANT_TRUE;
}

bool CImageVideoFile3::FetchResult()
{
    Com::Variant result;
    HRESULT hr = imageProcessor_->GetResult(0, &result);
    currentFrame_.Reset();
    bool found = false;
    if (SUCCEEDED(hr) && (result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH) && result.punkVal) {
        found = true;
        // Takes a reference of its own, so the frame outlives both the local variant and the Clear
        // below. The return value tells only that an object was there; it may lack this interface,
        // which is why callers also test currentFrame_.
        result.punkVal->QueryInterface(IID_IQivMediaData, currentFrame_.PutVoid());
    }
    RunCommand(ImageCommands::Clear());
    return found;
}

void CImageVideoFile3::ClearImageProcessor()
{
    if (imageProcessor_) {
        RunCommand(ImageCommands::Clear());
    }
}

HRESULT CImageVideoFile3::ResizeCurrentFrame(int width, int height)
{
    Com::Variant source;
    source.vt = VT_UNKNOWN;
    // The variant takes over the frame's reference, so currentFrame_ is empty from here until
    // FetchResult fills it and stays empty if a step fails.
    source.punkVal = currentFrame_.Detach();
    if (FAILED(imageProcessor_->SetSource(0, source))) {
        return Error(IVF_E_FILE_FORMAT);
    }
    if (!RunCommand(ImageCommands::Resize(width, height)) || !FetchResult() || !currentFrame_) {
        return Error(IVF_E_FILE_FORMAT);
    }
    return S_OK;
}

void CImageVideoFile3::FlattenCurrentFrame()
{
    if (!currentFrame_) {
        return;
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    currentFrame_->get_Buffer(&buffer);
    currentFrame_->get_BufferSize(&size);
    if (!buffer || size <= 0) {
        return;
    }
    // Blends each four-byte pixel onto black by its fourth byte: 200 with alpha 128 becomes 200 *
    // 128 >> 8 = 100. Opaque pixels are skipped because the shift would darken them, 255 to 254.
    // Alpha ends at 255, so a second pass changes nothing.
    for (LONG i = 0; i + 3 < size; i += 4) {
        BYTE* p = buffer + i;
        unsigned a = p[3];
        if (a != 255) {
            p[0] = BYTE((p[0] * a) >> 8);
            p[1] = BYTE((p[1] * a) >> 8);
            p[2] = BYTE((p[2] * a) >> 8);
            p[3] = 255;
        }
    }
}

HRESULT CImageVideoFile3::OpenPicture()
{
    bool still = true;
    {
        const Com::Variant path = Com::Variant::FromText(fileName_);
        const Com::Bstr name(u"ImagePath");
        if (SUCCEEDED(imageProcessor_->SetImageParam(name.Get(), path))) {
            Com::Variant count;
            const Com::Bstr countName(u"CountFrames");
            if (SUCCEEDED(imageProcessor_->GetImageParam(countName.Get(), &count)) && count.vt == VT_I4 &&
                count.lVal > 0) {
                frameCount_ = count.lVal;
                still = false;
            }
        }
    }
    if (!still) {
        Com::Variant kindValue;
        const Com::Bstr typeName(u"FileType");
        long kind = 0;
        if (SUCCEEDED(imageProcessor_->GetImageParam(typeName.Get(), &kindValue)) && kindValue.vt == VT_I4) {
            kind = kindValue.lVal;
        }
        duration_ = 0;
        double smallest = 4294967295.0;
        const Com::Bstr delayName(u"FrameDelay");
        for (int i = 0; i < frameCount_; ++i) {
            Com::Variant delay;
            delay.vt = VT_I4;
            // The same variant carries the frame number in and the delay out.
            delay.lVal = i;
            if (FAILED(imageProcessor_->GetImageParam(delayName.Get(), &delay)) || delay.vt != VT_I4) {
                return Error(IVF_E_FILE_FORMAT);
            }
            long d = delay.lVal;
            if (d == 0) {
                d = kind == 1 ? stillDuration_ / 10 : 10;
            }
            // Delays are counted in steps of 10 ms, so 4 gives 40 ms. The shortest one sets the
            // frame rate: delays of 40 and 100 ms give 1000 / 40 = 25.
            double ms = double(d) * 10.0;
            frameDelays_.push_back(ms);
            duration_ += ms;
            smallest = std::min(smallest, ms);
        }
        // A component that reports no positive delay leaves the frame rate at its default.
        if (smallest > 0 && smallest < 4294967295.0) {
            frameRate_ = 1000.0 / smallest;
        }
        perFrameDelays_ = 1;
    } else {
        // A still picture is repeated to fill duration_, rounded up: 5010 ms at 25 frames a second
        // is 125.25, so 126 frames.
        frameCount_ = static_cast<int>(std::ceil(duration_ / (1000.0 / frameRate_)));
    }

    if (!RunCommand(ImageCommands::LoadImage(fileName_, frameIndex_)) || !FetchResult() || !currentFrame_) {
        return Error(IVF_E_FILE_FORMAT);
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    LONG w = 0, h = 0;
    if (FAILED(currentFrame_->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid())) ||
        !picture || FAILED(picture->get_Width(&w)) || FAILED(picture->get_Height(&h)) || w <= 0 || h <= 0) {
        return Error(IVF_E_FILE_FORMAT);
    }
    width_ = sourceWidth_ = w;
    height_ = sourceHeight_ = h;

    if (!perFrameDelays_) {
        int tw = width_, th = height_;
        if (PictureSizing::StandardSize(resizeType_, &tw, &th)) {
            HRESULT hr = ResizeCurrentFrame(tw, th);
            if (FAILED(hr)) {
                return hr;
            }
            width_ = tw;
            height_ = th;
        }
    }
    if (!drawWithAlpha_) {
        FlattenCurrentFrame();
    }
    loopCount_ = 1;
    return S_OK;
}

HRESULT CImageVideoFile3::LoadPictureFrame(int n)
{
    HRESULT setXml = S_OK;
    bool setXmlSucceeded = false;
    bool done = RunCommand(ImageCommands::LoadImage(fileName_, n), &setXml, &setXmlSucceeded);
    if (FAILED(setXml)) {
        return S_OK;
    }
    if (!setXmlSucceeded) {
        return Error(IVF_E_FILE_FORMAT);
    }
    if (!done) {
        return S_OK;
    }
    // Looks at the result before FetchResult, which empties currentFrame_ first. Without an object
    // here the earlier frame stays current and the call still succeeds.
    Com::Variant probe;
    if (FAILED(imageProcessor_->GetResult(0, &probe)) || probe.vt != VT_UNKNOWN || !probe.punkVal) {
        RunCommand(ImageCommands::Clear());
        return S_OK;
    }
    if (!FetchResult() || !currentFrame_) {
        return Error(IVF_E_FILE_FORMAT);
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    LONG w = 0, h = 0;
    if (SUCCEEDED(currentFrame_->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid())) &&
        picture) {
        picture->get_Width(&w);
        picture->get_Height(&h);
    }
    // Both sizes stay 0 when the frame does not offer the interface, so it goes through the resize
    // as well.
    if (w != width_ || h != height_) {
        HRESULT hr = ResizeCurrentFrame(width_, height_);
        if (FAILED(hr)) {
            currentFrame_.Reset();
            return hr;
        }
    }
    if (!drawWithAlpha_) {
        FlattenCurrentFrame();
    }
    return S_OK;
}
