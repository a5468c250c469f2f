/*
 * Adds a codec code and a picture kind to the shared media object. Both are stored as given,
 * without a check, and the key frame answer is derived from the kind.
 */
#pragma once

// A coded picture: the stream's bytes, its FourCC and its picture kind.

#include "suite/QivFrameKit3/MediaDataObject.h"

class CQivCompressedVideoFrame : public Qiv::MediaDataObject<IQivCompressedVideoFrame>
{
public:
    HRESULT STDMETHODCALLTYPE get_fccHandler(LONG* pVal) override { return Out(pVal, fccHandler_); }
    HRESULT STDMETHODCALLTYPE put_fccHandler(LONG newVal) override
    {
        fccHandler_ = newVal;
        return S_OK;
    }
    // There is no flag of its own to set: only kind 1 counts as a key frame, so a new frame, with
    // kind 0, is not one.
    HRESULT STDMETHODCALLTYPE get_IsKeyFrame(VARIANT_BOOL* pVal) override
    {
        return OutBool(pVal, frameType_ == 1);
    }
    HRESULT STDMETHODCALLTYPE get_FrameType(LONG* pVal) override { return Out(pVal, frameType_); }
    HRESULT STDMETHODCALLTYPE put_FrameType(LONG newVal) override
    {
        frameType_ = newVal;
        return S_OK;
    }

protected:
    LONG MediaTypeCode() const override { return QivMediaDataCompressedVideo; }
    HRESULT Duplicate(LONG mode, IUnknown** copy) override;

private:
    LONG fccHandler_ = 0;
    LONG frameType_ = 0;
};
