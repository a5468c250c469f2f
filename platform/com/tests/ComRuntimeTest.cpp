/*
 * Runs the COM runtime end to end against a real test server library and the classes registry. A
 * ProgID leads to a CLSID, the CLSID to a built-in class or a registered library path, and the
 * library's class object to the instance; failures leave an error object that the tests read for
 * its description. Most tests use a fixture that keeps the thread initialised. The tests share the
 * process, the loaded modules and the registry hive, so each must release its objects and locks
 * and repair what it damages.
 */
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/ServerModule.h"
#include "platform/com/tests/server/TestServer.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <link.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Ends in a slash, so library names are appended directly. The same text is expected inside error
// descriptions and module paths, which makes its exact spelling matter.
const std::string kLibDir = std::string(ORBELLE_BUILD_DIR) + "/lib/";

class ComRuntimeTest : public ::testing::Test
{
protected:
    // Success is tested rather than S_OK, so a thread that was already initialised is accepted.
    // TearDown gives back exactly this one initialisation, so a test body must keep its own calls
    // in balance.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

// How many times a library whose file name ends with `name` is mapped into this process.
int LoadedCount(const std::string& name)
{
    // The callback has to be a plain function, so the lambda captures nothing and gets the name
    // and the counter through the data pointer.
    struct Search
    {
        std::string name;
        int count = 0;
    } search{name};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            // The length is compared first because the subtraction below would wrap for a path
            // shorter than the name. Callers start the name with a slash, so that
            // "/orbelle_test_server.so" matches a whole file name and not the tail of a longer
            // one.
            if (path.size() >= s->name.size() &&
                path.compare(path.size() - s->name.size(), s->name.size(), s->name) == 0) {
                ++s->count;
            }
            // Zero lets the walk go on; any other value would end it at this library and cut the
            // count short.
            return 0;
        },
        &search);
    return search.count;
}

// The file that holds the code of a COM object (its first vtable entry).
std::string CodeFileOf(IUnknown* object)
{
    // An object's first word points to its vtable, and the first entry there is the address of its
    // QueryInterface. The module containing that address is the one that implements the object,
    // which must still be alive here.
    void** vtable = *reinterpret_cast<void***>(object);
    return Platform::Utf16ToUtf8(Com::ModulePathOf(vtable[0]));
}

void WriteClassesValue(const std::u16string& key, const std::u16string& value)
{
    HKEY k = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    // The registry counts bytes and wants the terminator included. For "Orbelle.Loop", 12
    // characters, that is (12 + 1) * 2 = 26. The null value name sets the key's default value, and
    // nothing here removes the key afterwards.
    ASSERT_EQ(RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

std::string TakeErrorDescription()
{
    Com::ComPtr<IErrorInfo> info;
    // GetErrorInfo takes the object out of the thread's slot, so a second call returns an empty
    // string. Tests also call this function just to clear the slot.
    if (GetErrorInfo(0, info.Put()) != S_OK) {
        return {};
    }
    Com::Bstr description;
    info->GetDescription(description.Out());
    return Platform::Utf16ToUtf8(description.Str());
}

TEST(ComInitialisationTest, CountedPerThreadAndRequiredByEveryRuntimeCall)
{
    // A new thread starts without any initialisation, whatever the main thread has done, so the
    // count can be followed from zero.
    std::thread([] {
        // Not initialised: every call that needs the runtime says so.
        Com::ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   object.PutVoid()),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(object.Get(), nullptr);
        EXPECT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   object.PutVoid()),
                  CO_E_NOTINITIALIZED);
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(kTestCounterProgId, &clsid), CO_E_NOTINITIALIZED);
        LPOLESTR progId = nullptr;
        EXPECT_EQ(ProgIDFromCLSID(CLSID_TestCounter, &progId), CO_E_NOTINITIALIZED);

        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // The later calls answer S_FALSE but still count, even though the first asked for another
        // threading model. The count is now 3; OleUninitialize and CoUninitialize bring it to 1,
        // where lookups still work, and the next CoUninitialize to 0.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
        // Another thread is not initialised by this one.
        std::thread([] {
            CLSID inner;
            EXPECT_EQ(CLSIDFromProgID(kTestCounterProgId, &inner), CO_E_NOTINITIALIZED);
        }).join();
        OleUninitialize();
        CoUninitialize();
        EXPECT_EQ(CLSIDFromProgID(kTestCounterProgId, &clsid), S_OK) << "still initialised once";
        CoUninitialize();
        EXPECT_EQ(CLSIDFromProgID(kTestCounterProgId, &clsid), CO_E_NOTINITIALIZED);
        CoUninitialize(); // one too many: harmless
        // S_OK instead of S_FALSE shows that the surplus call left the count at zero and not below
        // it; otherwise this initialisation would be swallowed.
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    }).join();
}

TEST_F(ComRuntimeTest, CreatesTheRegisteredServerByClsidAndByProgId)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(kTestCounterProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCounter);
    CLSID sameWithOtherCase{};
    ASSERT_EQ(CLSIDFromProgID(u"orbelle.testcounter", &sameWithOtherCase), S_OK);
    EXPECT_EQ(sameWithOtherCase, CLSID_TestCounter);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCounter, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), kTestCounterProgId);
    CoTaskMemFree(progId);

    Com::ComPtr<ITestCounter> counter;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestCounter), counter.PutVoid()),
        S_OK);
    LONG sum = 0;
    ASSERT_EQ(counter->Add(2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 5);

    // The same member through IDispatch (a dual interface), names without regard to case.
    DISPID add = 0;
    ASSERT_EQ(Com::GetDispatchId(counter.Get(), u"ADD", &add), S_OK);
    EXPECT_EQ(add, DISPID_TestCounter_Add);
    Com::Variant result;
    // The second argument is passed as text on purpose: the dispatch call has to convert "2" to a
    // number before adding, giving 40 + 2 = 42 as a VT_I4.
    ASSERT_EQ(Com::InvokeMember(counter.Get(), add, DISPATCH_METHOD, &result, 40, u"2"), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    ASSERT_EQ(Com::InvokeMember(counter.Get(), DISPID_TestCounter_Name, DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(std::u16string(result.bstrVal), u"Counter");
    DISPID unknown = 0;
    EXPECT_EQ(Com::GetDispatchId(counter.Get(), u"Subtract", &unknown), DISP_E_UNKNOWNNAME);
    // The id started as 0, so this shows that a failed lookup writes DISPID_UNKNOWN instead of
    // leaving the variable alone.
    EXPECT_EQ(unknown, DISPID_UNKNOWN);
    EXPECT_EQ(Com::InvokeMember(counter.Get(), 99, DISPATCH_METHOD, nullptr), DISP_E_MEMBERNOTFOUND);

    // The second class lives in the same module, which is loaded once.
    Com::ComPtr<ITestOther> other;
    ASSERT_EQ(CoCreateInstance(CLSID_TestOther, nullptr, CLSCTX_ALL, __uuidof(ITestOther), other.PutVoid()),
              S_OK);
    LONG ping = 0;
    ASSERT_EQ(other->Ping(&ping), S_OK);
    EXPECT_EQ(ping, 7);
    EXPECT_EQ(CodeFileOf(counter.Get()), kLibDir + "orbelle_test_server.so");
    EXPECT_EQ(CodeFileOf(other.Get()), CodeFileOf(counter.Get()));
    EXPECT_EQ(LoadedCount("/orbelle_test_server.so"), 1);
    LPOLESTR none = nullptr;
    EXPECT_EQ(ProgIDFromCLSID(CLSID_TestOther, &none), REGDB_E_CLASSNOTREG) << "registered without a ProgID";
}

TEST_F(ComRuntimeTest, ReferenceCountsAndQueryInterfaceRules)
{
    Com::ComPtr<ITestCounter> counter;
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestCounter),
                               counter.PutVoid()),
              S_OK);
    // A count of 2 after one AddRef means that creation handed over exactly one reference, with
    // none left behind by the class factory.
    EXPECT_EQ(counter->AddRef(), 2u);
    EXPECT_EQ(counter->Release(), 1u);

    // Identity: IUnknown is the same pointer whichever interface it is asked from.
    Com::ComPtr<IDispatch> dispatch = counter.As<IDispatch>();
    Com::ComPtr<IConnectionPointContainer> container = counter.As<IConnectionPointContainer>();
    ASSERT_TRUE(dispatch && container);
    Com::ComPtr<IUnknown> a = counter.As<IUnknown>();
    Com::ComPtr<IUnknown> b = dispatch.As<IUnknown>();
    Com::ComPtr<IUnknown> c = container.As<IUnknown>();
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), c.Get());
    // Symmetric, reflexive and transitive.
    EXPECT_EQ(dispatch.As<ITestCounter>().Get(), counter.Get());
    // The pointers that As() returns in these comparisons are temporaries. They release at the end
    // of their statements and so do not show in the count checked below.
    EXPECT_EQ(counter.As<ITestCounter>().Get(), counter.Get());
    EXPECT_EQ(container.As<IDispatch>().Get(), dispatch.Get());
    EXPECT_EQ(container.As<ITestCounter>().Get(), counter.Get());
    // Each successful QueryInterface added one reference: counter, dispatch, container, a, b, c.
    EXPECT_EQ(counter->AddRef(), 7u);
    counter->Release();

    // A refused interface: E_NOINTERFACE, the out pointer null, no reference taken.
    void* refused = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(counter->QueryInterface(__uuidof(ITestOther), &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(counter->QueryInterface(__uuidof(IClassFactory), &refused), E_NOINTERFACE);
    EXPECT_EQ(counter->QueryInterface(__uuidof(IUnknown), nullptr), E_POINTER);
    EXPECT_EQ(counter->AddRef(), 7u);
    counter->Release();
}

TEST_F(ComRuntimeTest, ClassFactoryRulesAndUnknownClasses)
{
    const CLSID unknownClass = Platform::GuidLiteral("{0B0E5D2F-1111-4C3A-9D3B-5E1F00000001}");
    Com::ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, object.PutVoid()),
        REGDB_E_CLASSNOTREG)
        << "only in-process servers exist";
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"Orbelle.NoSuchThing", &clsid), CO_E_CLASSSTRING);
    // A ProgID is a single key name; it cannot reach the CLSID subtree.
    EXPECT_EQ(CLSIDFromProgID(u"CLSID\\{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A01}", &clsid), CO_E_CLASSSTRING);

    Com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.PutVoid()),
              S_OK);
    Com::ComPtr<IUnknown> outer;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, outer.PutVoid()), S_OK);
    // Any object will do as the outer, since the class refuses aggregation whatever it is given.
    // The previous pointer in object is null, and must be null again after the refusal.
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, object.PutVoid()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(ITestOther), object.PutVoid()), E_NOINTERFACE);
    // The lock must be undone at once. Locks count for the whole module, and one left over would
    // keep the server loaded and break the unloading test.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);

    // The module's own table answers CLASS_E_CLASSNOTAVAILABLE for a class it does not have.
    std::shared_ptr<Com::ServerModule> module;
    const Com::ExportRequest exports[] = {{"DllGetClassObject", Com::ExportNeed::Required}};
    // Loads the module directly, going round the registry and the runtime's class lookup, so that
    // the answer comes from the server's own export. The module pointer must outlive the use of
    // getClassObject, which points into the library.
    ASSERT_EQ(Com::ServerModule::Load(kLibDir + "orbelle_test_server.so", exports, &module, nullptr), S_OK);
    auto getClassObject = module->ExportAs<PFN_DllGetClassObject>("DllGetClassObject");
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(getClassObject(unknownClass, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ComRuntimeTest, AServerThatFailsToLoadNamesItsPathAndTheLoadersMessage)
{
    // The cases separate a library that is present but unusable, CO_E_ERRORINDLL, from a file that
    // is not there, CO_E_DLLNOTFOUND. Each has its own CLSID, so the key written for one cannot
    // affect another.
    struct Case
    {
        const char* clsid;
        std::string path;
        HRESULT hr;
        const char* loaderText; // part of the message
    } cases[] = {
        {"{0B0E5D2F-2222-4C3A-9D3B-5E1F00000001}", kLibDir + "orbelle_test_UnresolvedServer.so",
         CO_E_ERRORINDLL, "OrbelleFunctionThatDoesNotExist"},
        {"{0B0E5D2F-2222-4C3A-9D3B-5E1F00000002}", kLibDir + "orbelle_test_NoExportsServer.so",
         CO_E_ERRORINDLL, "DllGetClassObject"},
        {"{0B0E5D2F-2222-4C3A-9D3B-5E1F00000004}", kLibDir + "orbelle_test_NoOwnExportServer.so",
         CO_E_ERRORINDLL, "lacks the required export DllGetClassObject"},
        {"{0B0E5D2F-2222-4C3A-9D3B-5E1F00000003}", kLibDir + "orbelle_test_missing.so", CO_E_DLLNOTFOUND,
         "does not exist"},
        // A registered path longer than the registry reader's first buffer is read whole.
        {"{0B0E5D2F-2222-4C3A-9D3B-5E1F00000005}",
         kLibDir + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') +
             "/x.so",
         CO_E_DLLNOTFOUND, "does not exist"},
    };
    for (const Case& c : cases) {
        std::u16string clsidText = Platform::Utf8ToUtf16(c.clsid);
        WriteClassesValue(u"CLSID\\" + clsidText + u"\\InprocServer32", Platform::Utf8ToUtf16(c.path));
        CLSID clsid = *Platform::ParseGuid(clsidText);
        // Empties the slot first, so that a description found below can only come from this
        // creation.
        SetErrorInfo(0, nullptr);
        Com::ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
                  c.hr)
            << c.path;
        std::string description = TakeErrorDescription();
        // The full path is searched for, so a long registered path that was cut off would fail
        // here even if the result code were right.
        EXPECT_NE(description.find(c.path), std::string::npos) << description;
        EXPECT_NE(description.find(c.loaderText), std::string::npos) << description;
        // Asking again gives the same answer (nothing half-loaded stays behind).
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
                  c.hr);
        TakeErrorDescription();
    }
    // A library without the needed export can be mapped before the lack is noticed, so it has to
    // be unmapped again when it is rejected.
    EXPECT_EQ(LoadedCount("/orbelle_test_NoExportsServer.so"), 0);
}

TEST_F(ComRuntimeTest, ProgIdFollowsCurVer)
{
    // The alias gets a CurVer value and no CLSID of its own, so the lookup can succeed only by
    // going on to the ProgID named there.
    WriteClassesValue(u"Orbelle.TestCounterAlias\\CurVer", kTestCounterProgId);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Orbelle.TestCounterAlias", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCounter);
    // A loop of CurVer values ends with an error, not a hang.
    WriteClassesValue(u"Orbelle.Loop\\CurVer", u"Orbelle.Loop");
    EXPECT_EQ(CLSIDFromProgID(u"Orbelle.Loop", &clsid), CO_E_CLASSSTRING);
}

TEST_F(ComRuntimeTest, ADamagedClassesHiveIsReportedNotTakenForAMissingClass)
{
    const std::string hive = Platform::RegistryHivePath(HKEY_CLASSES_ROOT);
    std::string saved;
    {
        // Read in binary, so that the hive can be put back byte for byte. The other tests depend
        // on the registrations in it.
        std::ifstream in(hive, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        saved = s.str();
    }
    // The temporary stream closes at the end of the statement, so the damaged text is on disk
    // before the runtime next reads the hive. From here until the restore, results are only
    // stored: an ASSERT that returned early would leave the hive broken.
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << "this is no registry file\n[[[";
    Com::ComPtr<IUnknown> object;
    HRESULT created =
        CoCreateInstance(CLSID_TestOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid());
    // Taken before the ProgID lookup, which fails as well and would put its own error object in
    // the slot.
    std::string description = TakeErrorDescription();
    CLSID clsid;
    HRESULT looked = CLSIDFromProgID(kTestCounterProgId, &clsid);
    TakeErrorDescription();
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << saved;

    EXPECT_EQ(created, REGDB_E_READREGDB);
    EXPECT_NE(description.find(hive), std::string::npos) << description;
    EXPECT_EQ(looked, REGDB_E_READREGDB);
    // The same class is created once the file is restored, so neither the failure nor the damaged
    // contents may be remembered.
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
        S_OK);
}

// Answers 99 where the test server's ITestOther answers 7, so the value tells which implementation
// was reached.
class CBuiltin : public Com::ComObject<ITestOther>
{
public:
    HRESULT STDMETHODCALLTYPE Ping(LONG* value) override
    {
        *value = 99;
        return S_OK;
    }
};

constexpr CLSID kBuiltinClass = Platform::GuidLiteral("{0B0E5D2F-3333-4C3A-9D3B-5E1F00000001}");

// Registered from a static constructor, as platform code does before main.
const bool kBuiltinRegistered = [] {
    Com::RegisterBuiltinClass(kBuiltinClass, &Com::CreateObject<CBuiltin>);
    return true;
}();

TEST_F(ComRuntimeTest, BuiltinClassesAreFoundBeforeTheRegistry)
{
    ASSERT_TRUE(kBuiltinRegistered);
    // The registry names a server that does not exist; the built-in class wins.
    WriteClassesValue(u"CLSID\\" + Platform::GuidToString(kBuiltinClass) + u"\\InprocServer32",
                      u"/nonexistent/server.so");
    Com::ComPtr<ITestOther> object;
    ASSERT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestOther),
                               object.PutVoid()),
              S_OK);
    LONG value = 0;
    object->Ping(&value);
    EXPECT_EQ(value, 99);
    Com::ComPtr<IUnknown> aggregated;
    Com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(kBuiltinClass, CLSCTX_ALL, nullptr, IID_IClassFactory, factory.PutVoid()),
              S_OK);
    // The class was registered with a plain creator only, so the factory must refuse an outer. The
    // factory was requested with CLSCTX_ALL, which includes in-process servers and so finds the
    // built-in class too.
    EXPECT_EQ(factory->CreateInstance(object.Get(), IID_IUnknown, aggregated.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(OleRun(object.Get()), S_OK);
}

TEST_F(ComRuntimeTest, DomDocumentClassIsAPlatformModule)
{
    // Its ProgIDs are known to the runtime itself, whether or not the module is built yet.
    const CLSID domDocument = Platform::GuidLiteral("{2933BF90-7B36-11D2-B20E-00C04F983E60}");
    for (const char16_t* progId : {u"Msxml2.DOMDocument", u"Microsoft.XMLDOM"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, domDocument);
    }
    Com::ComPtr<IDispatch> document;
    HRESULT hr =
        CoCreateInstance(domDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, document.PutVoid());
    // Read straight after the creation, while the slot still holds its error; on success the
    // string is normally empty and serves only as failure output.
    std::string description = TakeErrorDescription();
    // The presence of the file decides which outcome is right, so the test holds in trees with and
    // without the module. Both branches expect it in kLibDir.
    if (access((kLibDir + "liborbelle_msxml.so").c_str(), F_OK) == 0) {
        EXPECT_EQ(hr, S_OK) << description;
        EXPECT_TRUE(document);
    } else {
        // Not built in this tree: the error names the library beside the platform's own.
        EXPECT_EQ(hr, CO_E_DLLNOTFOUND);
        EXPECT_NE(description.find(kLibDir + "liborbelle_msxml.so"), std::string::npos) << description;
    }
}

TEST_F(ComRuntimeTest, UnusedServersAreUnloadedAndLoadAgain)
{
    {
        Com::ComPtr<ITestOther> other;
        ASSERT_EQ(CoCreateInstance(CLSID_TestOther, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestOther),
                                   other.PutVoid()),
                  S_OK);
        // Three things in turn must keep the library mapped: a live object, a live class object
        // and a server lock. Each new hold is taken before the previous one is dropped, so every
        // unload request meets exactly one reason to stay.
        CoFreeUnusedLibraries();
        EXPECT_EQ(LoadedCount("/orbelle_test_server.so"), 1) << "an object is alive";
        Com::ComPtr<IClassFactory> factory;
        ASSERT_EQ(CoGetClassObject(CLSID_TestOther, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   factory.PutVoid()),
                  S_OK);
        other = nullptr;
        CoFreeUnusedLibraries();
        EXPECT_EQ(LoadedCount("/orbelle_test_server.so"), 1) << "a class object is alive";
        ASSERT_EQ(factory->LockServer(TRUE), S_OK);
        factory = nullptr;
        CoFreeUnusedLibraries();
        EXPECT_EQ(LoadedCount("/orbelle_test_server.so"), 1) << "the server is locked";
        // The lock outlives the factory that set it. A new class object from the same module can
        // undo it, as the lock belongs to the server and not to one factory.
        ASSERT_EQ(CoGetClassObject(CLSID_TestOther, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   factory.PutVoid()),
                  S_OK);
        ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    }
    // Called after the block so that the factory is already released. Its Release runs code inside
    // the library, which therefore has to be mapped until then. A count of 0 also requires that no
    // earlier test left an object or a lock behind.
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedCount("/orbelle_test_server.so"), 0);
    Com::ComPtr<ITestOther> again;
    ASSERT_EQ(CoCreateInstance(CLSID_TestOther, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestOther),
                               again.PutVoid()),
              S_OK);
    EXPECT_EQ(LoadedCount("/orbelle_test_server.so"), 1);
}

// A fixed error object gives its texts to every thread it is made current on, and offers no way
// to change them: a caller given it cannot alter what the next caller is given.
TEST(FixedErrorInfoTest, GivesItsTextsEverywhereAndCannotBeChanged)
{
    Com::ComPtr<IErrorInfo> fixed = Com::FixedErrorInfo(u"Source", u"Nothing is there: \u00e9");
    ASSERT_TRUE(fixed);
    Com::ComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(fixed->QueryInterface(__uuidof(ICreateErrorInfo), create.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(create);
    auto current = [&] {
        SetErrorInfo(0, fixed.Get());
        Com::ComPtr<IErrorInfo> info;
        Com::Bstr source;
        Com::Bstr description;
        if (GetErrorInfo(0, info.Put()) != S_OK || info.Get() != fixed.Get() ||
            FAILED(info->GetSource(source.Out())) || FAILED(info->GetDescription(description.Out()))) {
            return std::u16string(u"<none>");
        }
        return source.Str() + u"|" + description.Str();
    };
    std::u16string elsewhere[2];
    // Neither thread initialises COM first, so the error slot must work without it. Each thread
    // writes its own array element, and both are joined before the main thread reads them.
    std::thread first([&] { elsewhere[0] = current(); });
    std::thread second([&] { elsewhere[1] = current(); });
    first.join();
    second.join();
    // The main thread asks twice to show that taking the object from the slot uses nothing up.
    for (const std::u16string& text : {current(), current(), elsewhere[0], elsewhere[1]}) {
        // The accented letter is U+00E9, which becomes the two bytes C3 A9 in UTF-8.
        EXPECT_EQ(Platform::Utf16ToUtf8(text), "Source|Nothing is there: \xc3\xa9");
    }
    Com::Bstr helpFile;
    // Starts at 7 so that the 0 checked below must have been written by the call.
    DWORD context = 7;
    EXPECT_EQ(fixed->GetHelpFile(helpFile.Out()), S_OK);
    EXPECT_TRUE(helpFile.Str().empty());
    EXPECT_EQ(fixed->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 0u);
}

TEST(ComTaskMemoryTest, AllocReallocFree)
{
    auto* p = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(p, nullptr);
    // The 4 bytes are the three letters and their terminator, which fills the block exactly.
    std::memcpy(p, "abc", 4);
    // Growing may move the block, so the old pointer is replaced and must not be used again. The
    // contents have to survive the move, terminator included.
    p = static_cast<char*>(CoTaskMemRealloc(p, 1000));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    CoTaskMemFree(p);
    // Freeing null is allowed and does nothing, so callers need no check of their own.
    CoTaskMemFree(nullptr);
}

} // namespace
