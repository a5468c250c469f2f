// A COM server for the runtime's tests: a dual-interface class with a ProgID whose events are
// fired from a worker thread, and a second plain class.

#include "platform/com/tests/server/TestServer.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"

#include <array>
#include <thread>

namespace {

// Add and get_Name answer at once, while StartCounting hands its events to worker_, so they are
// fired on that thread. Invoke calls arrive in OnInvoke, which unpacks the arguments and calls the
// same methods that vtable callers use.
class CTestCounter : public Com::ComObject<Com::DispatchImpl<ITestCounter>, Com::ConnectionPointContainer>
{
public:
    CTestCounter() : events_(this, DIID_ITestCounterEvents) { AddConnectionPoint(&events_); }

    HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) override
    {
        if (!sum) {
            return E_POINTER;
        }
        *sum = a + b;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE StartCounting(LONG count, BSTR label) override
    {
        // Zero is allowed: no Progress is fired, only Done.
        if (count < 0) {
            return E_INVALIDARG;
        }
        // The caller owns label and the worker can outlast this call, so the text is copied. A
        // null label counts as an empty one, as SysStringLen(nullptr) is 0.
        std::u16string text(label ? label : u"", SysStringLen(label));
        // One run at a time; the object joins its worker before it goes (see the destructor), so
        // no code of this module runs once the last object is released.
        if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) {
            return E_UNEXPECTED; // called from one of its own events
        }
        // Blocks until the previous run has fired all its events. A finished thread stays joinable
        // until joined, and assigning to a joinable std::thread would end the process.
        if (worker_.joinable()) {
            worker_.join();
        }
        try {
            worker_ = std::thread([this, count, text] {
                // COM is initialised per thread, and the CoUninitialize at the end balances this.
                CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                // A count of 3 fires Progress 1, 2, 3 and then Done with 3.
                for (LONG i = 1; i <= count; ++i) {
                    events_.Fire(DISPID_TestCounterEvents_Progress, i, text);
                }
                events_.Fire(DISPID_TestCounterEvents_Done, count, text, true);
                CoUninitialize();
            });
        } catch (const std::system_error&) {
            // The thread could not be started; the exception must not cross the COM boundary, and
            // worker_ stays empty for the next call.
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override
    {
        if (!name) {
            return E_POINTER;
        }
        *name = SysAllocString(u"Counter");
        return *name ? S_OK : E_OUTOFMEMORY;
    }

protected:
    // Released while the worker still fires: the remaining events are delivered first.
    ~CTestCounter() override
    {
        if (worker_.joinable()) {
            // A sink may drop the last reference from inside an event, on the worker itself.
            if (worker_.get_id() == std::this_thread::get_id()) {
                worker_.detach();
            } else {
                worker_.join();
            }
        }
    }

    std::span<const Com::DispatchName> DispatchNames() const override
    {
        // Static, because the returned span only points to the table and is used after the return.
        static constexpr std::array<Com::DispatchName, 3> kNames = {{
            {u"Add", DISPID_TestCounter_Add},
            {u"StartCounting", DISPID_TestCounter_StartCounting},
            {u"Name", DISPID_TestCounter_Name},
        }};
        return kNames;
    }

    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override
    {
        Com::DispatchParams args(&params);
        switch (member) {
        case DISPID_TestCounter_Add: {
            if (args.Count() != 2) {
                return DISP_E_BADPARAMCOUNT;
            }
            LONG a = 0;
            LONG b = 0;
            VARIANT v;
            HRESULT hr = args.Get(0, VT_I4, &v, argError);
            a = v.lVal;
            if (SUCCEEDED(hr)) {
                hr = args.Get(1, VT_I4, &v, argError);
                b = v.lVal;
            }
            if (FAILED(hr)) {
                return hr;
            }
            LONG sum = 0;
            hr = Add(a, b, &sum);
            // The caller may pass no result. Arguments 2 and 3 store 5 as VT_I4.
            if (SUCCEEDED(hr) && result) {
                result->vt = VT_I4;
                result->lVal = sum;
            }
            return hr;
        }
        case DISPID_TestCounter_StartCounting: {
            LONG count = 0;
            std::u16string label;
            HRESULT hr = args.GetLong(0, &count);
            if (SUCCEEDED(hr)) {
                hr = args.GetText(1, &label);
            }
            if (FAILED(hr)) {
                return hr;
            }
            // The temporary Bstr lives until the call returns, which is enough since StartCounting
            // copies the text.
            return StartCounting(count, Com::Bstr(label).Get());
        }
        case DISPID_TestCounter_Name:
            // flags is a bit mask, so a caller that combines the method and property-get bits is
            // served too; a plain method call or a put is not.
            if (!(flags & DISPATCH_PROPERTYGET)) {
                return DISP_E_MEMBERNOTFOUND;
            }
            if (result) {
                result->vt = VT_BSTR;
                return get_Name(&result->bstrVal);
            }
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    Com::ConnectionPoint events_;
    std::thread worker_;
};

class CTestOther : public Com::ComObject<ITestOther>
{
public:
    HRESULT STDMETHODCALLTYPE Ping(LONG* value) override
    {
        if (!value) {
            return E_POINTER;
        }
        *value = 7;
        return S_OK;
    }
};

} // namespace

// Each entry gives class id, ProgID, description, threading model and factory. The second has no
// ProgID, so it has to be created by its CLSID.
COM_SERVER_CLASSES({&CLSID_TestCounter, kTestCounterProgId, u"Orbelle test counter", u"Both",
                    &Com::CreateObject<CTestCounter>},
                   {&CLSID_TestOther, nullptr, u"Orbelle test object", u"Apartment",
                    &Com::CreateObject<CTestOther>})
