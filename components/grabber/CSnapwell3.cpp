/*
 * Puts the recording engine and a still-picture grabber behind one COM object that can be called
 * directly or by name through dispatch. Dispatch calls arrive in OnInvoke, which unpacks the
 * arguments, calls the same methods a direct caller uses and packs the answer into the result
 * variant. Those methods translate COM types and pass the work on, to the engine for video, sound
 * and mouse effects or to the still grabber for single pictures. A nested surface object shares
 * the main object's identity and reaches the engine's click animator. Destruction follows a strict
 * order, because the recording thread and the mouse hook both use the engine.
 */
#include "components/grabber/CSnapwell3.h"

#include "components/grabber/MouseHook.h"
#include "components/grabber/PictureOverlays.h"
#include "components/grabber/SnapwellTypeLibrary.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

namespace {

// Pairs each dispatch name with the id that OnInvoke switches on. A name added here also needs a
// case there, otherwise calls to it resolve but end in DISP_E_MEMBERNOTFOUND.
const Com::DispatchName kNames[] = {
    {u"CaptureScreenImage", DISPID_SW_CaptureScreenImage},
    {u"CaptureScreenImage2", DISPID_SW_CaptureScreenImage2},
    {u"StartCaptureVideo", DISPID_SW_StartCaptureVideo},
    {u"StartCaptureVideo2", DISPID_SW_StartCaptureVideo2},
    {u"StopCaptureVideo", DISPID_SW_StopCaptureVideo},
    {u"StartCaptureWindow", DISPID_SW_StartCaptureWindow},
    {u"StopCaptureWindow", DISPID_SW_StopCaptureWindow},
    {u"GrabCursor", DISPID_SW_GrabCursor},
    {u"GrabSound", DISPID_SW_GrabSound},
    {u"MouseHighLight", DISPID_SW_MouseHighLight},
    {u"MouseHighLightImage", DISPID_SW_MouseHighLightImage},
    {u"MouseEventsHighLight", DISPID_SW_MouseEventsHighLight},
    {u"RecordPause", DISPID_SW_RecordPause},
    {u"SetHighLightHotSpot", DISPID_SW_SetHighLightHotSpot},
    {u"SetAudioAction", DISPID_SW_SetAudioAction},
    {u"SilentAudio", DISPID_SW_SilentAudio},
    {u"SetOutput", DISPID_SW_SetOutput},
    {u"DevicesCount", DISPID_SW_DevicesCount},
    {u"SourcesCount", DISPID_SW_SourcesCount},
    {u"SourceName", DISPID_SW_SourceName},
    {u"DeviceName", DISPID_SW_DeviceName},
    {u"SelectDevice", DISPID_SW_SelectDevice},
    {u"SelectSource", DISPID_SW_SelectSource},
    {u"SetAdditionalParam", DISPID_SW_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_SW_GetAdditionalParam},
};

HRESULT AnswerBool(VARIANT_BOOL* out, bool value)
{
    if (!out) {
        return E_POINTER;
    }
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT AnswerLong(LONG* out, LONG value)
{
    if (!out) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

// The caller owns the returned string. The explicit length keeps embedded nulls, and an empty text
// still gives an allocated string of length 0, so a null result means that memory ran out.
HRESULT AnswerText(BSTR* out, const std::u16string& text)
{
    if (!out) {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Unlike the Answer helpers this accepts a null pointer: the success flag is optional, and a
// caller that leaves it out still gets the action done.
void SetSuccess(VARIANT_BOOL* success, bool value)
{
    if (success) {
        *success = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

// A null BSTR counts as an empty string. The length comes from the BSTR itself, so embedded nulls
// survive.
std::u16string Text(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// The picture of a grab as a new media picture; false when there is none.
bool PictureOf(HBITMAP bitmap, IUnknown** out)
{
    if (!bitmap) {
        return false;
    }
    const bool made = Grabber::MakeFrameFromBitmap(bitmap, out);
    // The bitmap belongs to this function once passed in and is deleted whether or not the media
    // picture was made, so callers must not use the handle afterwards.
    DeleteObject(bitmap);
    return made;
}

} // namespace

// Both connection points are built on this object's own container interface and must be added
// before a client can find them. Engine settings whose own default is off, such as the log, are
// switched on here.
CSnapwell3::CSnapwell3(IUnknown* outer)
    : AggregatableObject(outer), engine_(std::make_unique<Grabber::CScreenVideoGrabber>()),
      propertyNotify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink),
      events_(static_cast<IConnectionPointContainer*>(this), DIID_ISurfaceAnimateEvents)
{
    AddConnectionPoint(&propertyNotify_);
    AddConnectionPoint(&events_);
    // The hook gets a plain pointer that does not keep the engine alive, which is why the
    // destructor clears it before the engine goes.
    SetMouseHookReceiver(engine_.get());
    engine_->SetCreateLog(true);
    engine_->SetGrabCursor(true);
    // Still pictures come from shot_ and not from the engine, so the cursor has to be switched on
    // for each of the two.
    shot_.SetCursor(true);
    gdiPlus_.Init();
}

CSnapwell3::~CSnapwell3()
{
    // Stopping comes first because it waits for the recording thread, which may still be using the
    // highlight picture, the click sounds and the log that the next lines take away.
    engine_->StopWork();
    engine_->SetHighlightPicture(nullptr);
    engine_->Sounds().Clear();
    engine_->CloseLog();
    if (usesHook_) {
        RemoveMouseHookUser();
    }
    // Must come before the engine is destroyed, since the hook's thread calls OnMouseEvent on this
    // very pointer.
    ClearMouseHookReceiver(engine_.get());
    engine_.reset();
}

void CSnapwell3::UseMouseHook()
{
    // The flag makes this object count as one hook user however many setters ask for it, matching
    // the single removal in the destructor. If adding fails the flag stays false, and the next
    // setter that needs the hook tries again.
    if (!usesHook_) {
        usesHook_ = AddMouseHookUser();
    }
}

// The output is set to null before anything can fail, so S_FALSE comes with a null picture.
// S_FALSE passes a SUCCEEDED test, so callers have to check the pointer or compare with S_OK.
HRESULT CSnapwell3::CaptureScreenImage(IUnknown** pUnknown)
{
    if (!pUnknown) {
        return E_POINTER;
    }
    *pUnknown = nullptr;
    if (!GetDesktopWindow()) {
        return S_FALSE;
    }
    return PictureOf(shot_.GrabScreen(), pUnknown) ? S_OK : S_FALSE;
}

HRESULT CSnapwell3::CaptureScreenImage2(LONG Left, LONG Top, LONG Right, LONG Bottom, IUnknown** pUnknown)
{
    if (!pUnknown) {
        return E_POINTER;
    }
    *pUnknown = nullptr;
    shot_.SetRect(Left, Top, Right, Bottom);
    return PictureOf(shot_.GrabRect(), pUnknown) ? S_OK : S_FALSE;
}

HRESULT CSnapwell3::StartCaptureVideo(VARIANT_BOOL* Success)
{
    // A running recording is ended, and its thread waited for, before the new one starts, so the
    // engine never has two at once. A start that fails therefore still ends the earlier recording.
    engine_->StopWork();
    SetSuccess(Success, engine_->StartWork());
    return S_OK;
}

HRESULT CSnapwell3::StartCaptureVideo2(LONG Left, LONG Top, LONG Right, LONG Bottom, VARIANT_BOOL* Success)
{
    engine_->StopWork();
    // Failure is reported only through Success: a rectangle of 0, 0, 0, 0 gives VARIANT_FALSE
    // while the method itself returns S_OK.
    SetSuccess(Success, engine_->StartWork(Left, Top, Right, Bottom));
    return S_OK;
}

// Returns only after the recording thread has ended. Success is true even when nothing was being
// recorded, and the return value is S_FALSE in every case, so it says nothing about the outcome.
HRESULT CSnapwell3::StopCaptureVideo(VARIANT_BOOL* Success)
{
    engine_->StopWork();
    SetSuccess(Success, true);
    return S_FALSE;
}

HRESULT CSnapwell3::StartCaptureWindow(LONG, VARIANT_BOOL*)
{
    return S_FALSE;
}

HRESULT CSnapwell3::StopCaptureWindow(VARIANT_BOOL*)
{
    return S_FALSE;
}

HRESULT CSnapwell3::get_GrabCursor(VARIANT_BOOL* pVal)
{
    return AnswerBool(pVal, engine_->GetGrabCursor());
}

// Only VARIANT_TRUE, which is -1, turns the setting on; a direct caller that passes 1 turns it
// off. The other boolean setters compare in the same way.
HRESULT CSnapwell3::put_GrabCursor(VARIANT_BOOL newVal)
{
    engine_->SetGrabCursor(newVal == VARIANT_TRUE);
    return S_OK;
}

HRESULT CSnapwell3::get_GrabSound(VARIANT_BOOL* pVal)
{
    return AnswerBool(pVal, engine_->GetGrabSound());
}

// S_OK is returned even when the engine refuses the change, so a caller can confirm it only by
// reading the property back.
HRESULT CSnapwell3::put_GrabSound(VARIANT_BOOL newVal)
{
    engine_->SetGrabSound(newVal == VARIANT_TRUE); // refused while a recording runs
    return S_OK;
}

HRESULT CSnapwell3::get_MouseHighLight(VARIANT_BOOL* pVal)
{
    return AnswerBool(pVal, engine_->GetMouseHighLight());
}

HRESULT CSnapwell3::put_MouseHighLight(VARIANT_BOOL newVal)
{
    engine_->SetMouseHighLight(newVal == VARIANT_TRUE);
    // The hook is requested for either value, and switching the highlight off does not give it up;
    // that happens when the object is destroyed.
    UseMouseHook();
    return S_OK;
}

HRESULT CSnapwell3::put_MouseHighLightImage(IUnknown* newVal)
{
    // The highlight picture is a GDI+ bitmap, so none is made unless GDI+ started. In that case
    // the earlier picture stays and the call still returns S_OK.
    if (gdiPlus_.IsStarted()) {
        engine_->SetHighlightPicture(Grabber::MakeHighlightPicture(newVal));
    }
    return S_OK;
}

HRESULT CSnapwell3::get_MouseEventsHighLight(VARIANT_BOOL* pVal)
{
    return AnswerBool(pVal, engine_->GetMouseEventsHighLight());
}

HRESULT CSnapwell3::put_MouseEventsHighLight(VARIANT_BOOL newVal)
{
    engine_->SetMouseEventsHighLight(newVal == VARIANT_TRUE);
    UseMouseHook();
    return S_OK;
}

HRESULT CSnapwell3::get_RecordPause(VARIANT_BOOL* pVal)
{
    return AnswerBool(pVal, engine_->GetPaused());
}

HRESULT CSnapwell3::put_RecordPause(VARIANT_BOOL newVal)
{
    engine_->SetPaused(newVal == VARIANT_TRUE);
    return S_OK;
}

HRESULT CSnapwell3::SetHighLightHotSpot(LONG X, LONG Y)
{
    engine_->SetHighlightHotSpot(X, Y);
    return S_OK;
}

// ID is the mouse message the sound belongs to, for example 513 for WM_LBUTTONDOWN. The hook is
// needed here too, because the engine learns of clicks only through it.
HRESULT CSnapwell3::SetAudioAction(LONG ID, IUnknown* pSound)
{
    engine_->SetClickSound(UINT(ID), pSound);
    UseMouseHook();
    return S_OK;
}

HRESULT CSnapwell3::get_SilentAudio(VARIANT_BOOL* pVal)
{
    return AnswerBool(pVal, engine_->GetSilentAudio());
}

HRESULT CSnapwell3::put_SilentAudio(VARIANT_BOOL newVal)
{
    engine_->SetSilentAudio(newVal == VARIANT_TRUE); // refused while a recording runs
    return S_OK;
}

// Has to be called before a recording starts. An object without the video-file interface gives
// S_FALSE and leaves the engine with no output.
HRESULT CSnapwell3::SetOutput(IUnknown* pUnknown, VARIANT_BOOL* Success)
{
    const bool set = engine_->SetVideoFile(pUnknown);
    SetSuccess(Success, set);
    return set ? S_OK : S_FALSE;
}

HRESULT CSnapwell3::get_DevicesCount(LONG* pVal)
{
    return AnswerLong(pVal, LONG(engine_->Sound().Devices().devices.size()));
}

HRESULT CSnapwell3::get_SourcesCount(LONG* pVal)
{
    return AnswerLong(pVal, LONG(engine_->Sound().Devices().sources.size()));
}

// Index counts from 0. With two sources, 0 and 1 give names, while -1 or 2 gives an empty string
// and S_OK, not an error.
HRESULT CSnapwell3::SourceName(LONG Index, BSTR* pVal)
{
    const auto& sources = engine_->Sound().Devices().sources;
    return AnswerText(pVal, Index >= 0 && size_t(Index) < sources.size() ? sources[size_t(Index)].name : u"");
}

HRESULT CSnapwell3::DeviceName(LONG Index, BSTR* pVal)
{
    const auto& devices = engine_->Sound().Devices().devices;
    return AnswerText(pVal, Index >= 0 && size_t(Index) < devices.size() ? devices[size_t(Index)].name : u"");
}

HRESULT CSnapwell3::get_SelectDevice(LONG* pVal)
{
    return AnswerLong(pVal, engine_->Sound().Devices().selectedMixer);
}

HRESULT CSnapwell3::put_SelectDevice(LONG newVal)
{
    engine_->Sound().Devices().SelectDevice(int(newVal));
    return S_OK;
}

HRESULT CSnapwell3::get_SelectSource(LONG* pVal)
{
    return AnswerLong(pVal, engine_->Sound().Devices().selectedSource);
}

HRESULT CSnapwell3::put_SelectSource(LONG newVal)
{
    SoundDeviceList& list = engine_->Sound().Devices();
    // An index outside the list leaves the current source selected and still returns S_OK.
    if (newVal >= 0 && size_t(newVal) < list.sources.size()) {
        list.SelectSource(int(newVal));
    }
    return S_OK;
}

// Names are case-sensitive and the variant must have exactly the expected type, as nothing is
// converted: CreateLog with a VT_I4 of 1 changes nothing. Unknown names and wrong types are
// ignored with S_OK. Accepted values are also kept here, because GetAdditionalParam answers from
// these copies and not from the engine.
HRESULT CSnapwell3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    const std::u16string name = Text(ParamName);
    if (name == u"ReinitWaveFormat" && ParamValue.vt == VT_BOOL) {
        reinitWaveFormat_ = ParamValue.boolVal == VARIANT_TRUE;
        engine_->SetReinitWaveFormat(reinitWaveFormat_);
    } else if (name == u"CreateLog" && ParamValue.vt == VT_BOOL) {
        createLog_ = ParamValue.boolVal == VARIANT_TRUE;
        engine_->SetCreateLog(createLog_);
    } else if (name == u"LogDirectory" && ParamValue.vt == VT_BSTR) {
        logDirectory_ = Text(ParamValue.bstrVal);
        engine_->SetLogDirectory(logDirectory_);
    }
    return S_OK;
}

// ParamValue must be an initialised variant, since its old content is cleared before the answer
// goes in. An unknown name leaves it untouched and returns S_OK.
HRESULT CSnapwell3::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    if (!ParamValue) {
        return E_POINTER;
    }
    const std::u16string name = Text(ParamName);
    if (name == u"ReinitWaveFormat" || name == u"CreateLog") {
        VariantClear(ParamValue);
        ParamValue->vt = VT_BOOL;
        ParamValue->boolVal =
            (name == u"CreateLog" ? createLog_ : reinitWaveFormat_) ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (name == u"LogDirectory") {
        // The copy is made before the variant is cleared, so running out of memory leaves the
        // caller's value as it was.
        BSTR copy = SysAllocStringLen(logDirectory_.data(), UINT(logDirectory_.size()));
        if (!copy) {
            return E_OUTOFMEMORY;
        }
        VariantClear(ParamValue);
        ParamValue->vt = VT_BSTR;
        ParamValue->bstrVal = copy;
    }
    return S_OK;
}

HRESULT CSnapwell3::GetTypeInfoCount(UINT* count)
{
    return SnapwellTypeInfoCount(count);
}

HRESULT CSnapwell3::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    return SnapwellTypeInfo(index, IID_ISnapwell3, info);
}

HRESULT CSnapwell3::GetClassInfo(ITypeInfo** info)
{
    return SnapwellClassInfo(CLSID_CSnapwell3, info);
}

// The default event set named here has to stay the one events_ is built on in the constructor, or
// clients would ask for a connection point that does not exist.
HRESULT CSnapwell3::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID_ISurfaceAnimateEvents, E_INVALIDARG);
}

void* CSnapwell3::FindInterface(REFIID riid)
{
    // No reference is added here. The surface forwards its reference counting to this object, so
    // both live and die together.
    return riid == IID_ISurfaceAnimate ? static_cast<ISurfaceAnimate*>(&surface_) : nullptr;
}

std::span<const Com::DispatchName> CSnapwell3::DispatchNames() const
{
    return kNames;
}

// Argument indexes follow the declared parameter order, so 0 is Left and 3 is Bottom for a
// rectangle. The helpers below let each case call the ordinary method and then store its answer.
HRESULT CSnapwell3::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    // Callers may assign a property by value or by reference, and both count as a put.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // The result pointer is null when the caller wants no answer. The method's code passes through
    // unchanged, so the S_FALSE of StopCaptureVideo reaches dispatch callers as well.
    auto boolResult = [&](HRESULT hr, VARIANT_BOOL value) {
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = value;
        }
        return hr;
    };
    auto longResult = [&](HRESULT hr, LONG value) {
        if (result) {
            result->vt = VT_I4;
            result->lVal = value;
        }
        return hr;
    };
    // The picture's reference moves into the result variant. With no result to take it, it is
    // released here, as it would otherwise leak.
    auto unknownResult = [&](HRESULT hr, IUnknown* value) {
        if (result) {
            result->vt = VT_UNKNOWN;
            result->punkVal = value;
        } else if (value) {
            value->Release();
        }
        return hr;
    };
    auto boolProperty = [&](HRESULT (CSnapwell3::*get)(VARIANT_BOOL*),
                            HRESULT (CSnapwell3::*set)(VARIANT_BOOL)) {
        if (put) {
            bool value = false;
            HRESULT hr = args.GetBool(0, &value);
            // The setter gets exactly VARIANT_TRUE or VARIANT_FALSE, so any argument GetBool reads
            // as true also passes the setters' strict comparison.
            return FAILED(hr) ? hr : (this->*set)(value ? VARIANT_TRUE : VARIANT_FALSE);
        }
        VARIANT_BOOL value = VARIANT_FALSE;
        HRESULT hr = (this->*get)(&value);
        return boolResult(hr, value);
    };
    // Stops at the first argument that cannot be read and returns its error. The cases then leave
    // before the partly filled rectangle is used.
    auto rect = [&](LONG r[4]) {
        HRESULT hr = S_OK;
        for (UINT i = 0; i < 4 && SUCCEEDED(hr); ++i) {
            hr = args.GetLong(i, &r[i]);
        }
        return hr;
    };
    switch (member) {
    case DISPID_SW_CaptureScreenImage: {
        IUnknown* picture = nullptr;
        HRESULT hr = CaptureScreenImage(&picture);
        return unknownResult(hr, picture);
    }
    case DISPID_SW_CaptureScreenImage2: {
        LONG r[4] = {};
        HRESULT hr = rect(r);
        if (FAILED(hr)) {
            return hr;
        }
        IUnknown* picture = nullptr;
        hr = CaptureScreenImage2(r[0], r[1], r[2], r[3], &picture);
        return unknownResult(hr, picture);
    }
    case DISPID_SW_StartCaptureVideo: {
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = StartCaptureVideo(&ok);
        return boolResult(hr, ok);
    }
    case DISPID_SW_StartCaptureVideo2: {
        LONG r[4] = {};
        HRESULT hr = rect(r);
        if (FAILED(hr)) {
            return hr;
        }
        VARIANT_BOOL ok = VARIANT_FALSE;
        hr = StartCaptureVideo2(r[0], r[1], r[2], r[3], &ok);
        return boolResult(hr, ok);
    }
    case DISPID_SW_StopCaptureVideo: {
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = StopCaptureVideo(&ok);
        return boolResult(hr, ok);
    }
    // Answered without reading the arguments or touching the result, with the same S_FALSE the two
    // methods return.
    case DISPID_SW_StartCaptureWindow:
    case DISPID_SW_StopCaptureWindow:
        return S_FALSE;
    case DISPID_SW_GrabCursor:
        return boolProperty(&CSnapwell3::get_GrabCursor, &CSnapwell3::put_GrabCursor);
    case DISPID_SW_GrabSound:
        return boolProperty(&CSnapwell3::get_GrabSound, &CSnapwell3::put_GrabSound);
    case DISPID_SW_MouseHighLight:
        return boolProperty(&CSnapwell3::get_MouseHighLight, &CSnapwell3::put_MouseHighLight);
    case DISPID_SW_MouseEventsHighLight:
        return boolProperty(&CSnapwell3::get_MouseEventsHighLight, &CSnapwell3::put_MouseEventsHighLight);
    case DISPID_SW_RecordPause:
        return boolProperty(&CSnapwell3::get_RecordPause, &CSnapwell3::put_RecordPause);
    case DISPID_SW_SilentAudio:
        return boolProperty(&CSnapwell3::get_SilentAudio, &CSnapwell3::put_SilentAudio);
    // There is no getter for this property, so the argument is read whatever the flags say. The
    // local pointer holds its reference only for the length of the call.
    case DISPID_SW_MouseHighLightImage: {
        Com::ComPtr<IUnknown> picture;
        HRESULT hr = args.GetUnknown(0, picture.Put());
        return FAILED(hr) ? hr : put_MouseHighLightImage(picture.Get());
    }
    case DISPID_SW_SetHighLightHotSpot: {
        LONG x = 0, y = 0;
        HRESULT hr = args.GetLong(0, &x);
        if (SUCCEEDED(hr)) {
            hr = args.GetLong(1, &y);
        }
        return FAILED(hr) ? hr : SetHighLightHotSpot(x, y);
    }
    case DISPID_SW_SetAudioAction: {
        LONG id = 0;
        Com::ComPtr<IUnknown> sound;
        HRESULT hr = args.GetLong(0, &id);
        if (SUCCEEDED(hr)) {
            hr = args.GetUnknown(1, sound.Put());
        }
        return FAILED(hr) ? hr : SetAudioAction(id, sound.Get());
    }
    case DISPID_SW_SetOutput: {
        Com::ComPtr<IUnknown> output;
        HRESULT hr = args.GetUnknown(0, output.Put());
        if (FAILED(hr)) {
            return hr;
        }
        VARIANT_BOOL ok = VARIANT_FALSE;
        hr = SetOutput(output.Get(), &ok);
        return boolResult(hr, ok);
    }
    case DISPID_SW_DevicesCount:
    case DISPID_SW_SourcesCount: {
        LONG count = 0;
        HRESULT hr = member == DISPID_SW_DevicesCount ? get_DevicesCount(&count) : get_SourcesCount(&count);
        return longResult(hr, count);
    }
    case DISPID_SW_SourceName:
    case DISPID_SW_DeviceName: {
        LONG index = 0;
        HRESULT hr = args.GetLong(0, &index);
        if (FAILED(hr)) {
            return hr;
        }
        Com::Bstr name;
        hr = member == DISPID_SW_SourceName ? SourceName(index, name.Out()) : DeviceName(index, name.Out());
        if (result) {
            result->vt = VT_BSTR;
            // Ownership of the string passes to the result variant; without a result it stays with
            // the local holder.
            result->bstrVal = name.Detach();
        }
        return hr;
    }
    case DISPID_SW_SelectDevice:
    case DISPID_SW_SelectSource: {
        const bool device = member == DISPID_SW_SelectDevice;
        if (put) {
            LONG index = 0;
            HRESULT hr = args.GetLong(0, &index);
            return FAILED(hr) ? hr : device ? put_SelectDevice(index) : put_SelectSource(index);
        }
        LONG value = 0;
        HRESULT hr = device ? get_SelectDevice(&value) : get_SelectSource(&value);
        return longResult(hr, value);
    }
    case DISPID_SW_SetAdditionalParam: {
        std::u16string name;
        HRESULT hr = args.GetText(0, &name);
        const VARIANT* value = args.At(1);
        // An unreadable name is reported before a missing value.
        if (FAILED(hr) || !value) {
            return FAILED(hr) ? hr : DISP_E_PARAMNOTFOUND;
        }
        // The temporary string lives until the end of the whole statement, so its pointer stays
        // valid throughout the call.
        return SetAdditionalParam(Com::Bstr(name).Get(), *value);
    }
    case DISPID_SW_GetAdditionalParam: {
        std::u16string name;
        HRESULT hr = args.GetText(0, &name);
        if (FAILED(hr)) {
            return hr;
        }
        // A null result goes straight through and comes back as E_POINTER.
        return GetAdditionalParam(Com::Bstr(name).Get(), result);
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// All three IUnknown methods go to the owner, so a client can move between the surface and the
// main object in both directions, and a reference to the surface keeps the whole object alive.
HRESULT CSnapwell3::Surface::QueryInterface(REFIID riid, void** object)
{
    return owner_.QueryInterface(riid, object);
}

ULONG CSnapwell3::Surface::AddRef()
{
    return owner_.AddRef();
}

ULONG CSnapwell3::Surface::Release()
{
    return owner_.Release();
}

// Options go directly to the engine's own animator, so they act on the marks drawn into
// recordings.
HRESULT CSnapwell3::Surface::SetOptions(LONG ID, LONG Animation, LONG Color, DOUBLE MaxSize, LONG HotSpotX,
                                        LONG HotSpotY)
{
    owner_.engine_->Animator().SetOptions(ID, Animation, Color, MaxSize, HotSpotX, HotSpotY);
    return S_OK;
}

HRESULT CSnapwell3::Surface::get_Count(LONG* pVal)
{
    // A fixed number that OnInvoke repeats for dispatch callers; change both together.
    return AnswerLong(pVal, 3);
}

HRESULT CSnapwell3::Surface::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    switch (member) {
    // These are accepted without doing anything, and S_FALSE tells them apart from the calls
    // further down that do nothing but return S_OK.
    case DISPID_SA_Play:
    case DISPID_SA_Pause:
    case DISPID_SA_Stop:
        return S_FALSE;
    case DISPID_SA_SetOptions: {
        LONG v[6] = {};
        double maxSize = 0;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < 6 && SUCCEEDED(hr); ++i) {
            // The fourth argument, MaxSize, is the only floating-point one, so index 3 goes to
            // maxSize and v[3] stays unused. Arguments 0 to 2 fill v[0] to v[2], and 4 and 5 fill
            // the hot spot in v[4] and v[5].
            hr = i == 3 ? args.GetDouble(i, &maxSize) : args.GetLong(i, &v[i]);
        }
        return FAILED(hr) ? hr : SetOptions(v[0], v[1], v[2], maxSize, v[4], v[5]);
    }
    case DISPID_SA_Count:
        if (result) {
            result->vt = VT_I4;
            result->lVal = 3;
        }
        return S_OK;
    // Known members that succeed without any effect. The result is left untouched, so a caller
    // reading one of them gets no value from here.
    case DISPID_SA_Refresh:
    case DISPID_SA_Select:
    case DISPID_SA_WidowHandle:
    case DISPID_SA_SetAdditionalParam:
    case DISPID_SA_GetAdditionalParam:
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
