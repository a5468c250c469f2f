// IDispatch of CImageVideoFile3's dual interface: every member by its DISPID, for Automation
// clients that do not call through the vtable.

#include "components/imageseq/CImageVideoFile3.h"

#include "platform/com/ComBstr.h"

namespace {

// Turns late-bound calls on CImageVideoFile3 into calls of its own C++ methods. DispatchNames
// hands out this table of names and DISPIDs, and OnInvoke switches on the DISPID. Arguments picks
// and converts the parameters, small lambdas cover the get and put forms of a property, and the
// Set helpers write the value into the caller's result. The HRESULT of the method called goes back
// unchanged. A new member needs both a row here and a case in OnInvoke, since a row without a case
// ends in DISP_E_MEMBERNOTFOUND.
const Com::DispatchName kNames[] = {
    {u"Status", DISPID_QVF_Status},
    {u"OpenFile", DISPID_QVF_OpenFile},
    {u"CreateVideoFile", DISPID_QVF_CreateVideoFile},
    {u"CloseFile", DISPID_QVF_CloseFile},
    {u"SetAdditionalParam", DISPID_QVF_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_QVF_GetAdditionalParam},
    {u"ReadVideo", DISPID_QVF_ReadVideo},
    {u"ReadAudio", DISPID_QVF_ReadAudio},
    {u"ReadAudioSamples", DISPID_QVF_ReadAudioSamples},
    {u"ReadData", DISPID_QVF_ReadData},
    {u"WriteVideo", DISPID_QVF_WriteVideo},
    {u"WriteAudio", DISPID_QVF_WriteAudio},
    {u"WriteData", DISPID_QVF_WriteData},
    {u"SeekEnabled", DISPID_QVF_SeekEnabled},
    {u"SeekMode", DISPID_QVF_SeekMode},
    {u"Seek", DISPID_QVF_Seek},
    {u"SkipVideo", DISPID_QVF_SkipVideo},
    {u"SkipAudio", DISPID_QVF_SkipAudio},
    {u"SkipData", DISPID_QVF_SkipData},
    {u"CompressedVideo", DISPID_QVF_CompressedVideo},
    {u"CompressedAudio", DISPID_QVF_CompressedAudio},
    {u"CompressedData", DISPID_QVF_CompressedData},
    {u"videoFormat", DISPID_QVF_videoFormat},
    {u"audioFormat", DISPID_QVF_audioFormat},
    {u"dataFormat", DISPID_QVF_dataFormat},
    {u"videoCurrentTime", DISPID_QVF_videoCurrentTime},
    {u"audioCurrentTime", DISPID_QVF_audioCurrentTime},
    {u"dataCurrentTime", DISPID_QVF_dataCurrentTime},
    {u"videoDuration", DISPID_QVF_videoDuration},
    {u"audioDuration", DISPID_QVF_audioDuration},
    {u"dataDuration", DISPID_QVF_dataDuration},
    {u"videoTracksCount", DISPID_QVF_videoTracksCount},
    {u"audioTracksCount", DISPID_QVF_audioTracksCount},
    {u"dataTracksCount", DISPID_QVF_dataTracksCount},
    {u"videoTrackNumber", DISPID_QVF_videoTrackNumber},
    {u"audioTrackNumber", DISPID_QVF_audioTrackNumber},
    {u"dataTrackNumber", DISPID_QVF_dataTrackNumber},
    {u"availableVideoFormatsCount", DISPID_QVF_availableVideoFormatsCount},
    {u"availableVideoFormat", DISPID_QVF_availableVideoFormat},
    {u"availableAudioFormatsCount", DISPID_QVF_availableAudioFormatsCount},
    {u"availableAudioFormat", DISPID_QVF_availableAudioFormat},
    {u"availableDataFormatsCount", DISPID_QVF_availableDataFormatsCount},
    {u"availableDataFormat", DISPID_QVF_availableDataFormat},
    {u"VideoFrameTrasformFilter", DISPID_QVF_VideoFrameTrasformFilter},
    {u"ExtraData", DISPID_QVF_ExtraData},
    {u"ExtraDataEnabled", DISPID_QVF_ExtraDataEnabled},
    {u"FileType", DISPID_IVF_FileType},
};

// The arguments of one call, by position from the first (DISPPARAMS holds them last first).
class Arguments
{
public:
    // Keeps only a reference, so the DISPPARAMS must outlive this object; OnInvoke creates one on
    // its stack for each call.
    explicit Arguments(DISPPARAMS& params) : params_(params) {}
    UINT Count() const { return params_.cArgs; }
    // The argument as the caller passed it, unconverted and still the caller's; null when the
    // position is past the last one. With three arguments, position 0 is rgvarg[2] and position 2
    // is rgvarg[0].
    VARIANT* Raw(UINT position) const
    {
        return position < params_.cArgs ? &params_.rgvarg[params_.cArgs - 1 - position] : nullptr;
    }
    // The argument converted to vt; null when missing or not convertible.
    VARIANT* As(UINT position, VARTYPE vt)
    {
        VARIANT* raw = Raw(position);
        // Four successful conversions use up the slots, and a fifth gets null just like a missing
        // argument. A member that converts more needs a larger array and a higher limit here.
        if (!raw || converted_count_ >= 4) {
            return nullptr;
        }
        Com::Variant& slot = converted_[converted_count_];
        // Converting into a slot of this object leaves the caller's variant unchanged. A failure
        // does not advance the count, so the next conversion reuses the slot. The text "12" asked
        // for as VT_I4 comes out as lVal 12.
        if (FAILED(VariantChangeType(slot.Out(), raw, 0, vt))) {
            return nullptr;
        }
        ++converted_count_;
        return &slot;
    }

private:
    DISPPARAMS& params_;
    // Empty until a conversion fills them, so only what was converted is cleared.
    Com::Variant converted_[4];
    // Slots in use, and so the index of the next one. A filled slot is not written again, which
    // keeps the pointers from As valid as long as this object lives.
    int converted_count_ = 0;
};

// An Automation caller may pass no result when it does not want the value, so the Set helpers
// accept null. They overwrite without clearing, so the variant must not own anything on entry.
void SetLong(VARIANT* result, LONG value)
{
    if (result) {
        result->vt = VT_I4;
        result->lVal = value;
    }
}
void SetDouble(VARIANT* result, double value)
{
    if (result) {
        result->vt = VT_R8;
        result->dblVal = value;
    }
}
void SetBool(VARIANT* result, VARIANT_BOOL value)
{
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = value;
    }
}
// Takes over the caller's reference either way: it moves into the result without an AddRef, or is
// released when there is no result to hold it. The caller must not release value afterwards.
void SetUnknown(VARIANT* result, IUnknown* value)
{
    if (result) {
        result->vt = VT_UNKNOWN;
        result->punkVal = value; // takes the reference
    } else if (value) {
        value->Release();
    }
}

} // namespace

// The span views the static table, so it stays valid after the call and nothing is copied.
std::span<const Com::DispatchName> CImageVideoFile3::DispatchNames() const
{
    return kNames;
}

HRESULT CImageVideoFile3::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Arguments args(params);
    // Either put flag makes the call a write; anything else is a read. Clients may send
    // DISPATCH_METHOD and DISPATCH_PROPERTYGET together, 1 | 2 = 3, which has no bit in common
    // with the put flags 4 | 8 = 12 and so reads.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    auto needArg = [&](UINT position, VARTYPE vt) -> VARIANT* { return args.As(position, vt); };

    // Property pairs of long values.
    using LongGet = HRESULT (CImageVideoFile3::*)(LONG*);
    using LongPut = HRESULT (CImageVideoFile3::*)(LONG);
    using BoolGet = HRESULT (CImageVideoFile3::*)(VARIANT_BOOL*);
    using BoolPut = HRESULT (CImageVideoFile3::*)(VARIANT_BOOL);
    using UnkGet = HRESULT (CImageVideoFile3::*)(IUnknown**);
    using UnkPut = HRESULT (CImageVideoFile3::*)(IUnknown*);
    using DoubleGet = HRESULT (CImageVideoFile3::*)(DOUBLE*);
    using DoubleCall = HRESULT (CImageVideoFile3::*)(DOUBLE);

    // A null set marks a read-only property: a put then gives DISP_E_MEMBERNOTFOUND, though an
    // unusable argument is reported first as DISP_E_TYPEMISMATCH. The new value is taken from
    // position 0, so this fits only properties without an index.
    auto longProperty = [&](LongGet get, LongPut set) -> HRESULT {
        if (put) {
            VARIANT* v = needArg(0, VT_I4);
            return v ? (set ? (this->*set)(v->lVal) : DISP_E_MEMBERNOTFOUND) : DISP_E_TYPEMISMATCH;
        }
        // Preset so that the result holds a defined number even when the getter fails without
        // writing one; the result is filled before the getter's code is returned.
        LONG value = 0;
        HRESULT hr = (this->*get)(&value);
        SetLong(result, value);
        return hr;
    };
    // Works as longProperty does. The conversion to VT_BOOL turns a nonzero number into
    // VARIANT_TRUE, so a client that passes 1 reaches the setter as -1.
    auto boolProperty = [&](BoolGet get, BoolPut set) -> HRESULT {
        if (put) {
            VARIANT* v = needArg(0, VT_BOOL);
            return v ? (set ? (this->*set)(v->boolVal) : DISP_E_MEMBERNOTFOUND) : DISP_E_TYPEMISMATCH;
        }
        VARIANT_BOOL value = VARIANT_FALSE;
        HRESULT hr = (this->*get)(&value);
        SetBool(result, value);
        return hr;
    };
    auto unknownProperty = [&](UnkGet get, UnkPut set) -> HRESULT {
        if (put) {
            VARIANT* raw = args.Raw(0);
            // VT_DISPATCH can be read through punkVal because both pointers share the variant's
            // storage and IDispatch derives from IUnknown. A missing argument or one of another
            // type becomes null and still reaches the setter. The reference stays the caller's, so
            // it is not released here.
            IUnknown* value =
                raw && (raw->vt == VT_UNKNOWN || raw->vt == VT_DISPATCH) ? raw->punkVal : nullptr;
            return set ? (this->*set)(value) : DISP_E_MEMBERNOTFOUND;
        }
        // The getter hands back a reference that this code owns, and SetUnknown passes it on to
        // the result or releases it.
        IUnknown* value = nullptr;
        HRESULT hr = (this->*get)(&value);
        SetUnknown(result, value);
        return hr;
    };
    auto doubleGetter = [&](DoubleGet get) -> HRESULT {
        double value = 0;
        HRESULT hr = (this->*get)(&value);
        SetDouble(result, value);
        return hr;
    };
    // Asking for VT_R8 lets a client pass an integer: 5 arrives as 5.0. The result is left
    // untouched, as these methods return only their HRESULT.
    auto doubleCall = [&](DoubleCall call) -> HRESULT {
        VARIANT* v = needArg(0, VT_R8);
        return v ? (this->*call)(v->dblVal) : DISP_E_TYPEMISMATCH;
    };
    // For methods that return an object: the reference moves into the result whatever hr says, so
    // a failed call that left the pointer null yields a VT_UNKNOWN holding null.
    auto unknownOut = [&](HRESULT hr, IUnknown* value) {
        SetUnknown(result, value);
        return hr;
    };

    switch (member) {
    case DISPID_QVF_Status:
        return longProperty(&CImageVideoFile3::get_Status, nullptr);
    case DISPID_QVF_OpenFile:
    case DISPID_QVF_CreateVideoFile: {
        VARIANT* name = needArg(0, VT_BSTR);
        if (!name) {
            return DISP_E_TYPEMISMATCH;
        }
        // The BSTR belongs to the slot in args and is freed with it, after the method has
        // returned.
        return member == DISPID_QVF_OpenFile ? OpenFile(name->bstrVal) : CreateVideoFile(name->bstrVal);
    }
    case DISPID_QVF_CloseFile:
        return CloseFile();
    case DISPID_QVF_SetAdditionalParam: {
        VARIANT* name = needArg(0, VT_BSTR);
        VARIANT* raw = args.Raw(1);
        if (!name || !raw) {
            return DISP_E_BADPARAMCOUNT;
        }
        Com::Variant value;
        // The value keeps the type the client chose, so it is not converted as the name is.
        // VariantCopyInd also follows a by-reference variant, so the method gets the value itself
        // and not a pointer to the client's variable.
        VariantCopyInd(&value, raw);
        return SetAdditionalParam(name->bstrVal, value);
    }
    case DISPID_QVF_GetAdditionalParam: {
        VARIANT* name = needArg(0, VT_BSTR);
        if (!name) {
            return DISP_E_BADPARAMCOUNT;
        }
        // Two calling forms are served: a second argument that refers to a VARIANT receives the
        // value directly and result stays untouched; otherwise the value becomes the call's return
        // value.
        VARIANT* out = args.Raw(1);
        if (out && out->vt == (VT_BYREF | VT_VARIANT) && out->pvarVal) {
            return GetAdditionalParam(name->bstrVal, out->pvarVal);
        }
        return GetAdditionalParam(name->bstrVal, result);
    }
    case DISPID_QVF_ReadVideo: {
        IUnknown* frame = nullptr;
        // Kept as a statement of its own: inside the argument list of unknownOut, frame could be
        // read before ReadVideo fills it, as C++ does not fix the order in which arguments are
        // evaluated.
        HRESULT hr = ReadVideo(&frame);
        return unknownOut(hr, frame);
    }
    case DISPID_QVF_ReadAudio:
    case DISPID_QVF_ReadAudioSamples:
    case DISPID_QVF_ReadData:
        return unknownOut(S_OK, nullptr);
    case DISPID_QVF_WriteVideo:
    case DISPID_QVF_WriteAudio:
    case DISPID_QVF_WriteData: {
        VARIANT* raw = args.Raw(0);
        IUnknown* value = raw && (raw->vt == VT_UNKNOWN || raw->vt == VT_DISPATCH) ? raw->punkVal : nullptr;
        return member == DISPID_QVF_WriteVideo ? WriteVideo(value) : S_OK;
    }
    case DISPID_QVF_SeekEnabled:
        return boolProperty(&CImageVideoFile3::get_SeekEnabled, nullptr);
    case DISPID_QVF_SeekMode:
        return longProperty(&CImageVideoFile3::get_SeekMode, &CImageVideoFile3::put_SeekMode);
    case DISPID_QVF_Seek:
        return doubleCall(&CImageVideoFile3::Seek);
    case DISPID_QVF_SkipVideo:
        return doubleCall(&CImageVideoFile3::SkipVideo);
    case DISPID_QVF_SkipAudio:
        return doubleCall(&CImageVideoFile3::SkipAudio);
    case DISPID_QVF_SkipData:
        return doubleCall(&CImageVideoFile3::SkipData);
    case DISPID_QVF_CompressedVideo:
        return boolProperty(&CImageVideoFile3::get_CompressedVideo, &CImageVideoFile3::put_CompressedVideo);
    case DISPID_QVF_CompressedAudio:
        return boolProperty(&CImageVideoFile3::get_CompressedAudio, &CImageVideoFile3::put_CompressedAudio);
    case DISPID_QVF_CompressedData:
        return boolProperty(&CImageVideoFile3::get_CompressedData, &CImageVideoFile3::put_CompressedData);
    case DISPID_QVF_videoFormat:
        return unknownProperty(&CImageVideoFile3::get_videoFormat, &CImageVideoFile3::put_videoFormat);
    case DISPID_QVF_audioFormat:
        return unknownProperty(&CImageVideoFile3::get_audioFormat, &CImageVideoFile3::put_audioFormat);
    case DISPID_QVF_dataFormat:
        return unknownProperty(&CImageVideoFile3::get_dataFormat, &CImageVideoFile3::put_dataFormat);
    case DISPID_QVF_videoCurrentTime:
        return doubleGetter(&CImageVideoFile3::get_videoCurrentTime);
    case DISPID_QVF_audioCurrentTime:
        return doubleGetter(&CImageVideoFile3::get_audioCurrentTime);
    case DISPID_QVF_dataCurrentTime:
        return doubleGetter(&CImageVideoFile3::get_dataCurrentTime);
    case DISPID_QVF_videoDuration:
        return doubleGetter(&CImageVideoFile3::get_videoDuration);
    case DISPID_QVF_audioDuration:
        return doubleGetter(&CImageVideoFile3::get_audioDuration);
    case DISPID_QVF_dataDuration:
        return doubleGetter(&CImageVideoFile3::get_dataDuration);
    case DISPID_QVF_videoTracksCount:
        return longProperty(&CImageVideoFile3::get_videoTracksCount, &CImageVideoFile3::put_videoTracksCount);
    case DISPID_QVF_audioTracksCount:
        return longProperty(&CImageVideoFile3::get_audioTracksCount, &CImageVideoFile3::put_audioTracksCount);
    case DISPID_QVF_dataTracksCount:
        return longProperty(&CImageVideoFile3::get_dataTracksCount, &CImageVideoFile3::put_dataTracksCount);
    case DISPID_QVF_videoTrackNumber:
        return longProperty(&CImageVideoFile3::get_videoTrackNumber, &CImageVideoFile3::put_videoTrackNumber);
    case DISPID_QVF_audioTrackNumber:
        return longProperty(&CImageVideoFile3::get_audioTrackNumber, &CImageVideoFile3::put_audioTrackNumber);
    case DISPID_QVF_dataTrackNumber:
        return longProperty(&CImageVideoFile3::get_dataTrackNumber, &CImageVideoFile3::put_dataTrackNumber);
    case DISPID_QVF_availableVideoFormatsCount:
        return longProperty(&CImageVideoFile3::get_availableVideoFormatsCount, nullptr);
    case DISPID_QVF_availableAudioFormatsCount:
        return longProperty(&CImageVideoFile3::get_availableAudioFormatsCount, nullptr);
    case DISPID_QVF_availableDataFormatsCount:
        return longProperty(&CImageVideoFile3::get_availableDataFormatsCount, nullptr);
    // These take an index, so they do not fit the getter type of unknownProperty. The index is
    // passed on as converted, without a range check here.
    case DISPID_QVF_availableVideoFormat:
    case DISPID_QVF_availableAudioFormat:
    case DISPID_QVF_availableDataFormat: {
        VARIANT* index = needArg(0, VT_I4);
        if (!index) {
            return DISP_E_TYPEMISMATCH;
        }
        IUnknown* format = nullptr;
        HRESULT hr = member == DISPID_QVF_availableVideoFormat   ? availableVideoFormat(index->lVal, &format)
                     : member == DISPID_QVF_availableAudioFormat ? availableAudioFormat(index->lVal, &format)
                                                                 : availableDataFormat(index->lVal, &format);
        return unknownOut(hr, format);
    }
    case DISPID_QVF_VideoFrameTrasformFilter:
        return unknownProperty(&CImageVideoFile3::get_VideoFrameTrasformFilter, nullptr);
    case DISPID_QVF_ExtraData:
        return unknownProperty(&CImageVideoFile3::get_ExtraData, &CImageVideoFile3::put_ExtraData);
    case DISPID_QVF_ExtraDataEnabled:
        return boolProperty(&CImageVideoFile3::get_ExtraDataEnabled, &CImageVideoFile3::put_ExtraDataEnabled);
    case DISPID_IVF_FileType:
        return longProperty(&CImageVideoFile3::get_FileType, &CImageVideoFile3::put_FileType);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
