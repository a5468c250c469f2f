// The per-thread error object of OLE Automation: SetErrorInfo, GetErrorInfo, CreateErrorInfo.

#include "platform/com/ErrorInfo.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OleAuto.h"

#include <mutex>
#include <string>
#include <utility>

namespace {

// Copies by length, so zero characters inside the text survive. An empty text gives a non-null
// BSTR, which lets the getters read null as lack of memory.
BSTR CopyToBstr(const std::u16string& text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// The text ends at its first zero character, and null is stored as an empty text.
std::u16string FromOleText(LPOLESTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

// One object serves both the writer (ICreateErrorInfo) and the reader (IErrorInfo). The two may be
// on different threads, so the fields are read and written under the mutex.
class CErrorObject : public Com::ComObject<IErrorInfo, ICreateErrorInfo>
{
public:
    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override
    {
        if (!guid) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mutex_);
        *guid = guid_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override { return Get(source_, source); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override
    {
        return Get(description_, description);
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) override { return Get(helpFile_, helpFile); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mutex_);
        *helpContext = helpContext_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override
    {
        std::lock_guard lock(mutex_);
        guid_ = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override { return Set(source_, source); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override
    {
        return Set(description_, description);
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR helpFile) override { return Set(helpFile_, helpFile); }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD helpContext) override
    {
        std::lock_guard lock(mutex_);
        helpContext_ = helpContext;
        return S_OK;
    }

private:
    // The copy is made while the lock is held, since a concurrent Set could replace the characters
    // being read. The caller owns the BSTR and frees it with SysFreeString.
    HRESULT Get(const std::u16string& field, BSTR* out)
    {
        if (!out) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mutex_);
        *out = CopyToBstr(field);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Set(std::u16string& field, LPOLESTR value)
    {
        std::lock_guard lock(mutex_);
        field = FromOleText(value);
        return S_OK;
    }

    // Guards the five fields below; a new accessor has to take it too.
    std::mutex mutex_;
    GUID guid_{};
    std::u16string source_;
    std::u16string description_;
    std::u16string helpFile_;
    DWORD helpContext_ = 0;
};

// An error object whose texts are fixed when it is made: read from any thread without a lock.
class CFixedErrorObject : public Com::ComObject<IErrorInfo>
{
public:
    CFixedErrorObject(std::u16string source, std::u16string description)
        : source_(std::move(source)), description_(std::move(description))
    {
    }

    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override
    {
        if (!guid) {
            return E_INVALIDARG;
        }
        *guid = GUID{};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override { return Get(source_, source); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override
    {
        return Get(description_, description);
    }
    // The temporary empty string lives until Get returns, so the reference passed to it stays
    // valid.
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) override { return Get(std::u16string(), helpFile); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext) {
            return E_INVALIDARG;
        }
        *helpContext = 0;
        return S_OK;
    }

private:
    // Needs no lock because the fields are const from construction on.
    static HRESULT Get(const std::u16string& field, BSTR* out)
    {
        if (!out) {
            return E_INVALIDARG;
        }
        *out = CopyToBstr(field);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    const std::u16string source_;
    const std::u16string description_;
};

// Function-local, so it is usable from static constructors and on any thread.
Com::ComPtr<IErrorInfo>& ThreadErrorInfo()
{
    // Each thread makes its own slot at first use and drops the error object still in it when the
    // thread ends.
    thread_local Com::ComPtr<IErrorInfo> current;
    return current;
}

} // namespace

HRESULT SetErrorInfo(ULONG, IErrorInfo* info)
{
    // A null info empties the slot, so the next GetErrorInfo on this thread answers S_FALSE. Other
    // threads' slots are not touched.
    ThreadErrorInfo() = Com::ComPtr<IErrorInfo>(info);
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info)
{
    if (!info) {
        return E_INVALIDARG;
    }
    *info = ThreadErrorInfo().Detach();
    // Detach has emptied the slot and passed its reference to the caller. An error can therefore
    // be fetched once: a second call in a row gives null and S_FALSE.
    return *info ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** info)
{
    if (!info) {
        return E_INVALIDARG;
    }
    auto* object = new (std::nothrow) CErrorObject();
    if (!object) {
        *info = nullptr;
        return E_OUTOFMEMORY;
    }
    *info = object; // the object's count of 1 goes to the caller
    return S_OK;
}

namespace Com {

void SetErrorDescription(const std::u16string& source, const std::u16string& description)
{
    ICreateErrorInfo* create = nullptr;
    // Without memory for a new object the function gives up silently, and the thread keeps
    // whatever error object it had before.
    if (FAILED(CreateErrorInfo(&create))) {
        return;
    }
    // The setters take a non-const LPOLESTR, so they get writable copies instead of the caller's
    // const strings.
    std::u16string sourceText = source;
    std::u16string descriptionText = description;
    create->SetSource(sourceText.data());
    create->SetDescription(descriptionText.data());
    ComPtr<IErrorInfo> info;
    // The thread's slot holds the reading interface of the same object, so that interface is asked
    // for here.
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.PutVoid()))) {
        SetErrorInfo(0, info.Get());
    }
    // Gives back the reference from CreateErrorInfo; the object lives on through the thread's
    // slot.
    create->Release();
}

ComPtr<IErrorInfo> FixedErrorInfo(const std::u16string& source, const std::u16string& description)
{
    // Adopt takes over the reference the new object starts with, so no extra Release is needed.
    auto* object = new (std::nothrow) CFixedErrorObject(source, description);
    return object ? ComPtr<IErrorInfo>::Adopt(object) : ComPtr<IErrorInfo>();
}

std::u16string TakeErrorDescription()
{
    ComPtr<IErrorInfo> info;
    // S_FALSE is a success code, so the result is compared with S_OK; FAILED would not notice that
    // there is no error object.
    if (GetErrorInfo(0, info.Put()) != S_OK || !info) {
        return {};
    }
    Bstr description;
    if (FAILED(info->GetDescription(description.Out()))) {
        return {};
    }
    return description.Str();
}

} // namespace Com
