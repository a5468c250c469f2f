#include "components/bdmenu/server/CBluRayMenuFinalizer.h"

#include "components/bdmenu/server/DiscscapeTypeLibrary.h"
#include "components/bdmenu/server/ServerText.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"
#include "platform/win/WinFile.h"

#include <array>
#include <atomic>

namespace BluRayMenu {

namespace {

std::atomic<bool>& DebugFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// A new file of its own (mode 0600) in the user's temporary folder; empty when none can be made.
std::u16string NewPrivateTempFile()
{
    std::array<char16_t, MAX_PATH + 1> folder{};
    const DWORD length =
        GetTempPathW(static_cast<DWORD>(folder.size()), reinterpret_cast<LPWSTR>(folder.data()));
    if (length == 0 || length >= folder.size()) {
        return {};
    }
    std::array<char16_t, MAX_PATH + 1> name{};
    if (GetTempFileNameW(reinterpret_cast<LPCWSTR>(folder.data()), reinterpret_cast<LPCWSTR>(u"bmf"), 0,
                         reinterpret_cast<LPWSTR>(name.data())) == 0) {
        return {};
    }
    return std::u16string(name.data());
}

constexpr DISPID kLoadXml = 100;
constexpr DISPID kBuild = 101;
constexpr DISPID kBuildFromXml = 102;
constexpr DISPID kParseFile = 103;
constexpr DISPID kReceiveCancel = 603;

const Com::DispatchName kNames[] = {
    {u"LoadXml", kLoadXml},
    {u"Build", kBuild},
    {u"BuildFromXML", kBuildFromXml},
    {u"ParseFile", kParseFile},
    {u"ReceiveCancel", kReceiveCancel},
};

} // namespace

bool DiscscapeDebugMode()
{
    return DebugFlag().load();
}

void SetDiscscapeDebugMode(bool value)
{
    DebugFlag().store(value);
}

CBluRayMenuFinalizer::CBluRayMenuFinalizer(IUnknown* outer)
    : AggregatableObject(outer), events_(this, DIID__IBluRayMenuFinalizerEvents)
{
    AddConnectionPoint(&events_);
}

HRESULT CBluRayMenuFinalizer::LoadXml(BSTR path, VARIANT_BOOL* success)
{
    if (success) {
        *success = VARIANT_FALSE;
    }
    // The pages before a malformed one stay loaded; a failed load empties the list but leaves
    // the object loaded.
    if (finalizer_.LoadXml(BstrText(path))) {
        loaded_ = true;
        if (success) {
            *success = VARIANT_TRUE;
        }
    }
    return S_OK;
}

HRESULT CBluRayMenuFinalizer::Build(VARIANT_BOOL* success)
{
    if (success) {
        *success = VARIANT_FALSE;
    }
    // An empty list has nothing to write and succeeds.
    if (loaded_ && (finalizer_.GetFiles().empty() || finalizer_.Build()) && success) {
        *success = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT CBluRayMenuFinalizer::BuildFromXML(BSTR, VARIANT_BOOL*)
{
    return S_OK;
}

HRESULT CBluRayMenuFinalizer::ParseFile(BSTR path, VARIANT_BOOL* success)
{
    if (success) {
        *success = VARIANT_FALSE;
    }
    dumpPath_.clear();
    const bool read = finalizer_.ReadFile(BstrText(path));
    if (read && success) {
        *success = VARIANT_TRUE;
    }
    if (read && DiscscapeDebugMode()) {
        const std::u16string dump = NewPrivateTempFile();
        if (!dump.empty() && finalizer_.DumpFirstFile(dump)) {
            dumpPath_ = dump;
        }
    }
    return S_OK;
}

HRESULT CBluRayMenuFinalizer::ReceiveCancel(VARIANT_BOOL)
{
    return S_OK;
}

HRESULT CBluRayMenuFinalizer::GetTypeInfoCount(UINT* count)
{
    return DiscscapeTypeInfoCount(count);
}

HRESULT CBluRayMenuFinalizer::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    return DiscscapeTypeInfo(index, __uuidof(IBluRayMenuFinalizer), info);
}

HRESULT CBluRayMenuFinalizer::GetClassInfo(ITypeInfo** info)
{
    return DiscscapeTypeInfo(0, CLSID_CBluRayMenuFinalizer, info);
}

HRESULT CBluRayMenuFinalizer::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID__IBluRayMenuFinalizerEvents, E_INVALIDARG);
}

HRESULT CBluRayMenuFinalizer::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == __uuidof(IBluRayMenuFinalizer) ? S_OK : S_FALSE;
}

std::span<const Com::DispatchName> CBluRayMenuFinalizer::DispatchNames() const
{
    return kNames;
}

HRESULT CBluRayMenuFinalizer::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    VARIANT_BOOL success = VARIANT_FALSE;
    std::u16string text;
    HRESULT hr = S_OK;
    switch (member) {
    case kLoadXml:
    case kParseFile:
    case kBuildFromXml:
        hr = args.GetText(0, &text);
        if (FAILED(hr)) {
            return hr;
        }
        {
            const Com::Bstr bstr(text);
            if (member == kLoadXml) {
                LoadXml(bstr.Get(), &success);
            } else if (member == kParseFile) {
                ParseFile(bstr.Get(), &success);
            } else {
                return S_OK;
            }
        }
        break;
    case kBuild:
        Build(&success);
        break;
    case kReceiveCancel:
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = success;
    }
    return S_OK;
}

} // namespace BluRayMenu
