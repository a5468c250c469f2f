/*
 * Passes the COM calls of a menu preview controller on to the connected preview manager and turns
 * the manager's job notifications into connection point events. The calls that need the manager
 * load manager_ once into a local and work with that copy, so a concurrent Connect(nullptr) cannot
 * turn the pointer null between the test and the call. With no manager connected they still return
 * S_OK, and the caller learns of it from the Success argument or from an unchanged or zero value.
 * PreviewSize stands apart: it asks a freshly created writer for a bitrate and needs no
 * connection.
 */
#include "components/bdmenu/server/CBluRayMenuPreviewController.h"

#include "components/bdmenu/XmlNumbers.h"
#include "components/bdmenu/server/DiscscapeTypeLibrary.h"
#include "components/bdmenu/server/ServerText.h"
#include "components/shared/CXmlNode.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivRiffClip3/QivRiffClip3.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"

#include <cmath>

namespace BluRayMenu {

namespace {

// A caller may pass null for the answer and the call still does its work. True is written as
// VARIANT_TRUE, which is -1 and not 1, as Automation clients expect.
void Answer(VARIANT_BOOL* success, bool value)
{
    if (success) {
        *success = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

// The option's value as a 32-bit integer; false when it does not convert.
bool IntegerOption(const VARIANT& value, LONG& number)
{
    // Converts into a separate VARIANT so the caller's value stays as it was. The text "50" gives
    // 50, while "abc" fails and leaves number untouched. The result is a plain VT_I4, which holds
    // nothing to release.
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_I4))) {
        return false;
    }
    number = converted.lVal;
    return true;
}

} // namespace

// The connection point must be added to the container before a client can find it by the event
// interface's id. manager_ starts null, so the object is disconnected until Connect is called.
CBluRayMenuPreviewController::CBluRayMenuPreviewController(IUnknown* outer)
    : AggregatableObject(outer), events_(this, DIID_IBluRayMenuPreviewControllerEvents)
{
    AddConnectionPoint(&events_);
}

CBluRayMenuPreviewController::~CBluRayMenuPreviewController()
{
    // The control disconnects its controller before it goes; a controller still connected
    // stops its manager's jobs from reporting into it.
    if (CShowPreviewManager* manager = manager_.load()) {
        manager->ElementEvents().SetReceiver(nullptr);
    }
}

HRESULT CBluRayMenuPreviewController::GetTypeInfoCount(UINT* count)
{
    return DiscscapeTypeInfoCount(count);
}

// The locale is ignored. The type asked for is the interface, while GetClassInfo below asks for
// the class.
HRESULT CBluRayMenuPreviewController::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    return DiscscapeTypeInfo(index, __uuidof(IBluRayMenuPreviewController), info);
}

HRESULT CBluRayMenuPreviewController::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return DISP_E_UNKNOWNNAME;
}

// The failure code depends on the first test that applies: no params block, then any argument at
// all, then the unknown member. No path reaches a method of the interface.
HRESULT CBluRayMenuPreviewController::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                             EXCEPINFO*, UINT*)
{
    if (!params) {
        return DISP_E_BADVARTYPE;
    }
    if (params->cArgs > 0) {
        return DISP_E_BADPARAMCOUNT;
    }
    if (result) {
        VariantClear(result);
    }
    return DISP_E_MEMBERNOTFOUND;
}

// Unlike the other commands, Success here carries the manager's own result and not merely the
// connection. The && keeps a null manager from being called.
HRESULT CBluRayMenuPreviewController::Start(BSTR folder, DOUBLE time, DOUBLE framerate, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    Answer(success, manager && manager->Start(BstrText(folder), time, framerate));
    return S_OK;
}

HRESULT CBluRayMenuPreviewController::Stop(VARIANT_BOOL* success)
{
    // Reports whether the controller is connected; the real-time preview is stopped by the
    // control itself when it loads a menu.
    Answer(success, manager_.load() != nullptr);
    return S_OK;
}

// State 0 is the value get_IsPlayed tests for, so playing and reporting must keep using the same
// number.
HRESULT CBluRayMenuPreviewController::Play(VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager) {
        manager->SetState(0);
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

// The value goes to the manager as the new state without a check, so Pause(0) makes the same call
// as Play.
HRESULT CBluRayMenuPreviewController::Pause(LONG value, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager) {
        manager->SetState(value);
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

HRESULT CBluRayMenuPreviewController::Seek(DOUBLE time, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager) {
        manager->Seek(time);
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

// Success says that a manager was there to take the request. What became of the element arrives
// later through the BuildElement events.
HRESULT CBluRayMenuPreviewController::BuildElement(LONG pageIndex, LONG elementIndex, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager) {
        manager->BuildElement(pageIndex, elementIndex);
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

HRESULT CBluRayMenuPreviewController::DeleteElement(LONG pageIndex, LONG elementIndex, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager) {
        manager->DeleteElement(pageIndex, elementIndex);
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

// Both indexes are ignored because the manager's stop takes no arguments: a stop for page 2,
// element 5 does the same as one for page 0, element 0.
HRESULT CBluRayMenuPreviewController::StopBuildElement(LONG, LONG, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager) {
        manager->StopBuildElement();
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

HRESULT CBluRayMenuPreviewController::DeleteAll(VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager) {
        manager->DeleteAll();
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

HRESULT CBluRayMenuPreviewController::BuildPage(LONG pageIndex, DOUBLE time, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    // The manager builds only when it is ready; the answer is true either way.
    if (manager && manager->IsReady()) {
        manager->BuildPage(pageIndex, time);
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

// As with BuildPage, a manager that is not ready skips the work while Success is still true.
HRESULT CBluRayMenuPreviewController::DeletePage(LONG pageIndex, VARIANT_BOOL* success)
{
    CShowPreviewManager* manager = manager_.load();
    if (manager && manager->IsReady()) {
        manager->DeletePage(pageIndex);
    }
    Answer(success, manager != nullptr);
    return S_OK;
}

// Compares with exactly -1, so another nonzero value from the manager reads as not started. A null
// value pointer is accepted and gives S_OK.
HRESULT CBluRayMenuPreviewController::get_IsStarted(VARIANT_BOOL* value)
{
    if (!value) {
        return S_OK;
    }
    CShowPreviewManager* manager = manager_.load();
    *value = manager && manager->IsStarted() == -1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CBluRayMenuPreviewController::get_IsPlayed(VARIANT_BOOL* value)
{
    if (!value) {
        return S_OK;
    }
    CShowPreviewManager* manager = manager_.load();
    *value = manager && manager->GetState() == 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The name selects which of three audio settings to replace. An unknown name, a value that does
// not convert or a missing manager ends the call with S_OK before anything is changed.
HRESULT CBluRayMenuPreviewController::SetAdditionalParam(BSTR paramName, VARIANT paramValue)
{
    const std::u16string name = BstrText(paramName);
    CShowPreviewManager* manager = manager_.load();
    LONG value = 0;
    if (!manager || !IntegerOption(paramValue, value)) {
        return S_OK;
    }
    // SetAudio takes mute, volume and balance together, so the current three are read first and
    // the two not named are handed back unchanged.
    PreviewPlayerHost& host = manager->PlayerHost();
    int mute = host.audioMute;
    int volume = host.audioVolume;
    int balance = host.audioBalance;
    if (name == u"SetAudioVolume") {
        volume = value;
    } else if (name == u"SetAudioMute") {
        mute = value;
    } else if (name == u"SetAudioVolumeBalance") {
        balance = value;
    } else {
        return S_OK;
    }
    manager->SetAudio(mute, volume, balance);
    // The stored settings are updated even without a player. When one exists, the single changed
    // value is also sent to it directly.
    if (host.player) {
        if (name == u"SetAudioVolume") {
            host.player->put_AudioVolume(value);
        } else if (name == u"SetAudioMute") {
            host.player->put_AudioMute(value);
        } else {
            host.player->put_AudioVolumeBalance(value);
        }
    }
    return S_OK;
}

// Tries the fixed name first and then reads the name itself as an XML query. A name that is
// neither leaves paramValue untouched and still returns S_OK, so the result code does not tell the
// caller whether an answer was given.
HRESULT CBluRayMenuPreviewController::GetAdditionalParam(BSTR paramName, VARIANT* paramValue)
{
    if (!paramValue) {
        return S_OK;
    }
    const std::u16string name = BstrText(paramName);
    if (name == u"TIME_CURRENT") {
        CShowPreviewManager* manager = manager_.load();
        // Clearing before the type is overwritten releases whatever the caller's VARIANT held,
        // such as a string.
        VariantClear(paramValue);
        paramValue->vt = VT_R8;
        paramValue->dblVal = manager ? manager->GetCurrentTime() : 0.0;
        return S_OK;
    }
    XmlUtils::CXmlNode node;
    if (!node.FromXmlString(name) || node.GetName() != u"previewsize") {
        return S_OK;
    }
    // A query without a time attribute counts as 0 seconds and so yields a size of 0.
    const double seconds = XmlNumbers::ToReal(node.GetAttribute(u"time", u"0.0"));
    VariantClear(paramValue);
    paramValue->vt = VT_I8;
    paramValue->llVal = PreviewSize(seconds);
    return S_OK;
}

// Creates the writer, sets its option, asks for format 4 and reads that format's bitrate. A
// failure to create the writer or to get the format or its bitrate gives 0, which the caller
// cannot tell from a zero-length preview.
long long CBluRayMenuPreviewController::PreviewSize(double seconds)
{
    Com::ComPtr<IQivRiffVideoFile> writer;
    if (FAILED(CoCreateInstance(CLSID_CQivRiffVideoFile, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, __uuidof(IQivRiffVideoFile),
                                writer.PutVoid())) ||
        !writer) {
        return 0;
    }
    VARIANT no;
    VariantInit(&no);
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    const Com::Bstr option(u"IsLoadExternalCodecs");
    writer->SetAdditionalParam(option.Get(), no);
    Com::ComPtr<IUnknown> offered;
    Com::ComPtr<IQivVideoFormat> format;
    LONG bitrate = 0;
    // The tests run left to right: offered must be known non-null before QueryInterface is called
    // on it, and format is used only after that query succeeded.
    if (FAILED(writer->availableVideoFormat(4, offered.Put())) || !offered ||
        FAILED(offered->QueryInterface(__uuidof(IQivVideoFormat), format.PutVoid())) ||
        FAILED(format->get_Bitrate(&bitrate))) {
        return 0;
    }
    // The product is formed in double, so a large 32-bit bitrate does not overflow, and the
    // fraction is dropped toward zero: 1001 times 1.5 seconds is 1501.5 and gives 1501.
    return static_cast<long long>(std::trunc(static_cast<double>(bitrate) * seconds));
}

HRESULT CBluRayMenuPreviewController::GetClassInfo(ITypeInfo** info)
{
    return DiscscapeTypeInfo(0, CLSID_CBluRayMenuPreviewController, info);
}

// The event interface named here must stay the one events_ was built with and the one the type
// library marks as the default source of this class.
HRESULT CBluRayMenuPreviewController::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID_IBluRayMenuPreviewControllerEvents, E_INVALIDARG);
}

// The casts fix the argument type as LONG for Fire. The order of result, page and element matches
// the parameter names the type library gives this event.
void CBluRayMenuPreviewController::Begin(int result, int page, int element)
{
    events_.Fire(DISPID_BuildElementBegin, static_cast<LONG>(result), static_cast<LONG>(page),
                 static_cast<LONG>(element));
}

void CBluRayMenuPreviewController::Progress(int percent, int page, int element)
{
    events_.Fire(DISPID_BuildElementProgress, static_cast<LONG>(percent), static_cast<LONG>(page),
                 static_cast<LONG>(element));
}

void CBluRayMenuPreviewController::End(int result, int page, int element)
{
    events_.Fire(DISPID_BuildElementEnd, static_cast<LONG>(result), static_cast<LONG>(page),
                 static_cast<LONG>(element));
}

} // namespace BluRayMenu
