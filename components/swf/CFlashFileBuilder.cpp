/*
 * Exposes a movie file writer as a COM automation object. Calls arrive either directly through the
 * interface or by DISPID through Invoke, which leads to OnInvoke; that checks the argument count,
 * puts the arguments in order, converts them and calls the same methods. The methods pass frames,
 * formats and options on to writer_. A writer failure while creating, closing or writing video
 * becomes E_FAIL and at most one error event per file, tracked by errorReported_, which
 * CreateVideoFile resets.
 */
#include "components/swf/CFlashFileBuilder.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"

#include <cstring>
#include <vector>

namespace {

// Method and property names map to their DISPIDs, parameter names to their position in the call
// (ParamName 0, ParamValue 1). A property and its get_ and put_ forms share one DISPID, so the
// call's flags tell reading from writing.
constexpr Com::DispatchName kNames[] = {
    {u"FileName", 0},
    {u"CreateVideoFile", DISPID_FFB_CreateVideoFile},
    {u"CloseFile", DISPID_FFB_CloseFile},
    {u"pVideo", 0},
    {u"WriteVideo", DISPID_FFB_WriteVideo},
    {u"pAudio", 0},
    {u"WriteAudio", DISPID_FFB_WriteAudio},
    {u"videoFormat", DISPID_FFB_videoFormat},
    {u"get_videoFormat", DISPID_FFB_videoFormat},
    {u"put_videoFormat", DISPID_FFB_videoFormat},
    {u"pVal", 0},
    {u"audioFormat", DISPID_FFB_audioFormat},
    {u"get_audioFormat", DISPID_FFB_audioFormat},
    {u"put_audioFormat", DISPID_FFB_audioFormat},
    {u"ParamName", 0},
    {u"ParamValue", 1},
    {u"SetAdditionalParam", DISPID_FFB_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_FFB_GetAdditionalParam},
};

constexpr UINT kMaxArguments = 2;

bool SameName(BSTR name, const char16_t* text)
{
    if (!name) {
        return false;
    }
    size_t length = SysStringLen(name);
    // Lengths are compared first, so compare stays within both texts; the match is case-sensitive.
    return length == std::char_traits<char16_t>::length(text) &&
           std::char_traits<char16_t>::compare(name, text, length) == 0;
}

// The call's arguments by position (0 = first), named ones placed at their positions.
HRESULT ArrangeArguments(const DISPPARAMS& params, std::vector<const VARIANT*>& arguments)
{
    // More named arguments than arguments would make the unsigned subtraction below wrap round.
    if (params.cArgs > kMaxArguments || params.cNamedArgs > params.cArgs) {
        return DISP_E_BADPARAMCOUNT;
    }
    arguments.assign(params.cArgs, nullptr);
    UINT positional = params.cArgs - params.cNamedArgs;
    for (UINT p = 0; p < positional; ++p) {
        // rgvarg holds the arguments last to first, with the named ones in front: for two
        // positional arguments the first is rgvarg[1], the second rgvarg[0].
        arguments[p] = &params.rgvarg[params.cArgs - 1 - p];
    }
    for (UINT i = 0; i < params.cNamedArgs; ++i) {
        DISPID position = params.rgdispidNamedArgs[i];
        // A property put marks its new value with this id instead of a position; the value is the
        // last argument, so position 0 when there is only one.
        if (position == DISPID_PROPERTYPUT) {
            position = static_cast<DISPID>(params.cArgs - 1);
        }
        // Refuses a position outside the call or one already filled. The positions taken are thus
        // all different, so on S_OK none of the cArgs entries is left null and callers may
        // dereference them.
        if (position < 0 || static_cast<UINT>(position) >= params.cArgs || arguments[position]) {
            return DISP_E_PARAMNOTFOUND;
        }
        arguments[position] = &params.rgvarg[i];
    }
    return S_OK;
}

const VARIANT* Dereferenced(const VARIANT* v)
{
    return v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal ? v->pvarVal : v;
}

// Converts argument `position` to `vt`; DISP_E_TYPEMISMATCH with the position on failure.
HRESULT Argument(const std::vector<const VARIANT*>& arguments, UINT position, VARTYPE vt, VARIANT& out,
                 UINT* argError)
{
    // Overwrites out without freeing it, so pass a variant that holds nothing yet.
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, Dereferenced(arguments[position]), 0, vt))) {
        if (argError) {
            *argError = position;
        }
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

} // namespace

CFlashFileBuilder::CFlashFileBuilder()
    : events_(this, DIID_IFlashFileBuilderEvents), propertyNotify_(this, IID_IPropertyNotifySink)
{
    AddConnectionPoint(&events_);
    AddConnectionPoint(&propertyNotify_);
}

CFlashFileBuilder::~CFlashFileBuilder()
{
    // The result is dropped: a failure to finish the file at this point raises no event.
    writer_.CloseFile();
}

void* CFlashFileBuilder::FindInterface(REFIID riid)
{
    if (riid == __uuidof(IProvideClassInfo)) {
        return static_cast<IProvideClassInfo*>(this);
    }
    return nullptr;
}

std::span<const Com::DispatchName> CFlashFileBuilder::DispatchNames() const
{
    return kNames;
}

HRESULT CFlashFileBuilder::ReportWriterError()
{
    // One event per file: later calls on a file already lost only answer the failure.
    if (!errorReported_) {
        // Set before the event goes out, so a handler that calls back into WriteVideo or CloseFile
        // and fails again raises no second event.
        errorReported_ = true;
        OnMovieWriterError(static_cast<int>(E_FAIL));
    }
    return E_FAIL;
}

HRESULT CFlashFileBuilder::CreateVideoFile(BSTR FileName)
{
    // A file still open is finished first, and its failure told before the next file starts.
    if (writer_.IsOpen() && !writer_.CloseFile()) {
        ReportWriterError();
    }
    // Cleared only after the old file's failure was told, so the new file can raise an event of
    // its own.
    errorReported_ = false;
    if (!writer_.CreateVideoFile(FileName ? std::u16string(FileName, SysStringLen(FileName))
                                          : std::u16string())) {
        return ReportWriterError();
    }
    return S_OK;
}

HRESULT CFlashFileBuilder::CloseFile()
{
    if (!writer_.CloseFile()) {
        return ReportWriterError();
    }
    return S_OK;
}

HRESULT CFlashFileBuilder::WriteVideo(IUnknown* pVideo)
{
    // Read before the write, so that a write which loses the file is still reported; with no file
    // open the answer is S_OK.
    bool open = writer_.IsOpen();
    writer_.WriteVideo(pVideo);
    if (open && !writer_.LastError().empty()) {
        return ReportWriterError();
    }
    return S_OK;
}

HRESULT CFlashFileBuilder::WriteAudio(IUnknown* pAudio)
{
    writer_.WriteAudio(pAudio);
    return S_OK;
}

HRESULT CFlashFileBuilder::get_videoFormat(IUnknown** pVal)
{
    // Only the numbers of a format go to the writer and the format object is not kept, so reading
    // gives null.
    if (pVal) {
        *pVal = nullptr;
    }
    return S_OK;
}

HRESULT CFlashFileBuilder::put_videoFormat(IUnknown* pVal)
{
    Com::ComPtr<IQivVideoFormat> format;
    // Null or an object of another kind leaves the earlier format in place and still answers S_OK.
    if (!pVal || FAILED(pVal->QueryInterface(__uuidof(IQivVideoFormat), format.PutVoid()))) {
        return S_OK;
    }
    LONG width = 0, height = 0, bitrate = 0;
    DOUBLE rate = 0;
    format->get_Width(&width);
    format->get_Height(&height);
    format->get_Bitrate(&bitrate);
    format->get_FrameRate(&rate);
    writer_.SetVideoFormat(width, height, bitrate, rate);
    return S_OK;
}

HRESULT CFlashFileBuilder::get_audioFormat(IUnknown** pVal)
{
    if (pVal) {
        *pVal = nullptr;
    }
    return S_OK;
}

HRESULT CFlashFileBuilder::put_audioFormat(IUnknown* pVal)
{
    Com::ComPtr<IQivAudioFormat> format;
    if (!pVal || FAILED(pVal->QueryInterface(__uuidof(IQivAudioFormat), format.PutVoid()))) {
        return S_OK;
    }
    LONG bitrate = 0, channels = 0, rate = 0;
    format->get_Bitrate(&bitrate);
    format->get_Channels(&channels);
    format->get_SampleRate(&rate);
    // The writer takes the sample rate before the channels, unlike the order read above.
    writer_.SetAudioFormat(bitrate, rate, channels);
    return S_OK;
}

HRESULT CFlashFileBuilder::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    // The 16-bit value at the start of the variant's data, whatever its type says.
    int16_t first = 0;
    std::memcpy(&first, &ParamValue.boolVal, sizeof(first));
    // VARIANT_TRUE is -1: a VT_I4 of 1 counts as off, while a VT_I4 of -1 counts as on.
    bool on = first == VARIANT_TRUE;
    if (SameName(ParamName, u"ActionStopAtTheEnd")) {
        writer_.SetStopAtEnd(on);
    } else if (SameName(ParamName, u"ActionStopAtTheBegin")) {
        writer_.SetStopAtBegin(on);
    }
    return S_OK;
}

HRESULT CFlashFileBuilder::GetAdditionalParam(BSTR, VARIANT*)
{
    return S_OK;
}

HRESULT CFlashFileBuilder::GetClassInfo(ITypeInfo** info)
{
    // This component ships no type library.
    return Com::NoClassTypeInfo(info);
}

HRESULT CFlashFileBuilder::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID_IFlashFileBuilderEvents, E_FAIL);
}

HRESULT CFlashFileBuilder::FireOnErrorEvent(LONG error)
{
    return events_.Fire(DISPID_FFB_OnErrorEvent, error);
}

HRESULT CFlashFileBuilder::Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    // OnInvoke takes the parameters by reference, so null has to be stopped here.
    if (!params) {
        return DISP_E_BADVARTYPE;
    }
    return DispatchImpl<IFlashFileBuilder>::Invoke(member, riid, lcid, flags, params, result, exception,
                                                   argError);
}

HRESULT CFlashFileBuilder::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result,
                                    UINT* argError)
{
    std::vector<const VARIANT*> arguments;
    // Must succeed before Argument is called: it fills arguments, which is empty until then. The
    // || in the cases below keeps that order.
    auto expect = [&](UINT count) -> HRESULT {
        if (params.cArgs != count) {
            return DISP_E_BADPARAMCOUNT;
        }
        return ArrangeArguments(params, arguments);
    };
    HRESULT hr = S_OK;
    Com::Variant a, b;
    switch (member) {
    case DISPID_FFB_CreateVideoFile:
        if (FAILED(hr = expect(1)) || FAILED(hr = Argument(arguments, 0, VT_BSTR, a, argError))) {
            break;
        }
        hr = CreateVideoFile(a.bstrVal);
        break;
    case DISPID_FFB_CloseFile:
        if (SUCCEEDED(hr = expect(0))) {
            hr = CloseFile();
        }
        break;
    case DISPID_FFB_WriteVideo:
    case DISPID_FFB_WriteAudio:
        if (FAILED(hr = expect(1)) || FAILED(hr = Argument(arguments, 0, VT_UNKNOWN, a, argError))) {
            break;
        }
        hr = member == DISPID_FFB_WriteVideo ? WriteVideo(a.punkVal) : WriteAudio(a.punkVal);
        break;
    case DISPID_FFB_videoFormat:
    case DISPID_FFB_audioFormat: {
        bool video = member == DISPID_FFB_videoFormat;
        // A put carries one argument, whether by value or by reference; a get carries none; a
        // plain method call on a property is refused.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (FAILED(hr = expect(1)) || FAILED(hr = Argument(arguments, 0, VT_UNKNOWN, a, argError))) {
                break;
            }
            hr = video ? put_videoFormat(a.punkVal) : put_audioFormat(a.punkVal);
        } else if (flags & DISPATCH_PROPERTYGET) {
            if (FAILED(hr = expect(0))) {
                break;
            }
            IUnknown* value = nullptr;
            hr = video ? get_videoFormat(&value) : get_audioFormat(&value);
            // The result takes over the reference; with nowhere to put it, it is released here.
            if (result) {
                result->vt = VT_UNKNOWN;
                result->punkVal = value;
            } else if (value) {
                value->Release();
            }
        } else {
            hr = DISP_E_MEMBERNOTFOUND;
        }
        break;
    }
    case DISPID_FFB_SetAdditionalParam:
        if (FAILED(hr = expect(2)) || FAILED(hr = Argument(arguments, 0, VT_BSTR, a, argError))) {
            break;
        }
        // Passed on unconverted, because SetAdditionalParam looks at the raw bits and not at the
        // type.
        hr = SetAdditionalParam(a.bstrVal, *Dereferenced(arguments[1]));
        break;
    case DISPID_FFB_GetAdditionalParam:
        if (FAILED(hr = expect(2)) || FAILED(hr = Argument(arguments, 0, VT_BSTR, a, argError))) {
            break;
        }
        hr = GetAdditionalParam(a.bstrVal, const_cast<VARIANT*>(Dereferenced(arguments[1])));
        break;
    default:
        hr = DISP_E_MEMBERNOTFOUND;
        break;
    }
    return hr;
}
