/*
 * Implements the video half of a format object as thin forwarding: each property method passes a
 * VideoProperties identifier and the caller's value or pointer to the FormatCore held by
 * MediaFormatObject. Nothing is stored at this level, so what a setter writes through Core() is
 * what the matching getter reads back. The codec name is the exception among the getters, because
 * it is worked out from two stored properties on each call.
 */
#pragma once

// The IQivVideoFormat methods, shared by every video format class.

#include "suite/QivEncodeProfiles3/CodecNames.h"
#include "suite/QivEncodeProfiles3/FormatProperties.h"
#include "suite/QivEncodeProfiles3/MediaFormatObject.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace Qiv {

// The base classes must already declare these methods with the same signatures, since all of them
// are marked override. Bases is passed on to MediaFormatObject untouched.
template <class Interface, class... Bases>
class VideoFormatObject : public MediaFormatObject<Interface, Bases...>
{
    using Base = MediaFormatObject<Interface, Bases...>;

public:
    HRESULT STDMETHODCALLTYPE get_fccHandler(LONG* pVal) override
    {
        // No null check is made here or in the other plain getters: the pointer goes to the core,
        // and its result is returned as it is.
        return Core().GetLong(VideoProperties::fccHandler, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_fccHandler(LONG v) override
    {
        return Core().SetLong(VideoProperties::fccHandler, v);
    }
    HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) override
    {
        return Core().GetLong(VideoProperties::Bitrate, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Bitrate(LONG v) override
    {
        // Range checks also belong to the core. Its refusal, such as E_INVALIDARG for a bit rate
        // of -1, reaches the caller unchanged.
        return Core().SetLong(VideoProperties::Bitrate, v);
    }
    HRESULT STDMETHODCALLTYPE get_FrameRate(DOUBLE* pVal) override
    {
        return Core().GetDouble(VideoProperties::FrameRate, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_FrameRate(DOUBLE v) override
    {
        return Core().SetDouble(VideoProperties::FrameRate, v);
    }
    HRESULT STDMETHODCALLTYPE get_Width(LONG* pVal) override
    {
        return Core().GetLong(VideoProperties::Width, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Width(LONG v) override { return Core().SetLong(VideoProperties::Width, v); }
    HRESULT STDMETHODCALLTYPE get_Height(LONG* pVal) override
    {
        return Core().GetLong(VideoProperties::Height, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Height(LONG v) override
    {
        return Core().SetLong(VideoProperties::Height, v);
    }
    HRESULT STDMETHODCALLTYPE get_ColorSpace(LONG* pVal) override
    {
        return Core().GetLong(VideoProperties::ColorSpace, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_ColorSpace(LONG v) override
    {
        return Core().SetLong(VideoProperties::ColorSpace, v);
    }
    HRESULT STDMETHODCALLTYPE get_AspectRatioX(LONG* pVal) override
    {
        return Core().GetLong(VideoProperties::AspectRatioX, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_AspectRatioX(LONG v) override
    {
        return Core().SetLong(VideoProperties::AspectRatioX, v);
    }
    HRESULT STDMETHODCALLTYPE get_AspectRatioY(LONG* pVal) override
    {
        return Core().GetLong(VideoProperties::AspectRatioY, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_AspectRatioY(LONG v) override
    {
        return Core().SetLong(VideoProperties::AspectRatioY, v);
    }
    HRESULT STDMETHODCALLTYPE get_CodecName(BSTR* pVal) override
    {
        // This getter does not hand pVal to the core, so it has to test the pointer itself.
        if (!pVal) {
            return E_POINTER;
        }
        const PropertySet& p = Core().Properties();
        // Both values are read afresh, so the name follows any change to either property.
        std::u16string name = VideoCodecName(p.GetLong(VideoProperties::InternalCodecType),
                                             p.GetLong(VideoProperties::fccHandler));
        *pVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        // An empty name still gives a non-null BSTR and S_OK; null means that the allocation
        // failed. The caller frees the string.
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_InternalCodecType(LONG* pVal) override
    {
        return Core().GetLong(VideoProperties::InternalCodecType, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_InternalCodecType(LONG v) override
    {
        return Core().SetLong(VideoProperties::InternalCodecType, v);
    }

protected:
    using Base::Base;
    // The this-> is required: core_ lives in a base that depends on the template parameters, where
    // an unqualified name would not be looked up.
    FormatCore& Core() { return this->core_; }
    const FormatCore& Core() const { return this->core_; }
};

} // namespace Qiv
