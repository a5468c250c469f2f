// The Discscape server's classes: the menu control's loads, builds, options and queries and its
// events; the preview controller connected and unconnected; the menu finalizer's loads, builds
// and dumps; and the registration of the three classes.

#include "components/bdmenu/AsyncResourceLoader.h"
#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/Discscape.h"
#include "components/bdmenu/FinalizerXml.h"
#include "components/bdmenu/MenuEvents.h"
#include "components/bdmenu/server/CBluRayMenu.h"
#include "components/bdmenu/server/CBluRayMenuFinalizer.h"
#include "components/bdmenu/server/CBluRayMenuPreviewController.h"
#include "components/bdmenu/server/ServerText.h"

#include "MenuFixtures.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchSink.h"
#include "platform/com/TypeLib.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

using namespace BluRayMenu;
using TestSupport::ScratchFolder;

namespace {

struct Fired
{
    DISPID id;
    std::vector<LONG> numbers;
    bool operator==(const Fired&) const = default;
};

// Connects to an event interface of an object and records what it fires.
class Recorder
{
public:
    Recorder(IUnknown* source, REFIID events) : source_(source), events_(events)
    {
        sink_ = Com::DispatchSink::Create(events, [this](DISPID id, const DISPPARAMS& params) {
            Fired fired{id, {}};
            for (UINT i = params.cArgs; i-- > 0;) {
                if (params.rgvarg[i].vt == VT_I4) {
                    fired.numbers.push_back(params.rgvarg[i].lVal);
                }
            }
            std::lock_guard<std::mutex> guard(lock_);
            fired_.push_back(fired);
            return S_OK;
        });
        EXPECT_EQ(Com::Advise(source, events, sink_.Get(), &cookie_), S_OK);
    }
    ~Recorder() { Com::Unadvise(source_, events_, cookie_); }
    std::vector<Fired> Events()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return fired_;
    }

private:
    IUnknown* source_;
    IID events_;
    DWORD cookie_ = 0;
    Com::ComPtr<Com::DispatchSink> sink_;
    std::mutex lock_;
    std::vector<Fired> fired_;
};

class DiscscapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        SetElementPictureRenderer(&renderer_);
    }
    void TearDown() override
    {
        SetElementPictureRenderer(nullptr);
        SetDiscscapeDebugMode(false);
        CoUninitialize();
    }

    static Com::ComPtr<CBluRayMenu> NewControl()
    {
        return Com::ComPtr<CBluRayMenu>::Adopt(new CBluRayMenu());
    }
    static Com::ComPtr<CBluRayMenuPreviewController> NewController()
    {
        return Com::ComPtr<CBluRayMenuPreviewController>::Adopt(new CBluRayMenuPreviewController());
    }
    static Com::ComPtr<CBluRayMenuFinalizer> NewFinalizer()
    {
        return Com::ComPtr<CBluRayMenuFinalizer>::Adopt(new CBluRayMenuFinalizer());
    }
    static IUnknown* Unknown(IDispatch* object) { return object; }

    FillRenderer renderer_;
};

const std::u16string kOnePage = MenuXml(Page(Mask(0, 100, 100, 160, 140, kPageAction)));

Com::Variant Text(const std::u16string& text)
{
    return Com::Variant::FromText(text);
}

// An object that holds one of the server's objects as part of itself: the interfaces it names
// are answered by the part, everything else (ISupportErrorInfo, its own) by itself.
class Aggregate : public Com::ComObject<ISupportErrorInfo>
{
public:
    explicit Aggregate(REFIID delegated) : delegated_(delegated) {}
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return part && (riid == delegated_ || riid == __uuidof(IDispatch))
                   ? part->QueryInterface(riid, object)
                   : ComObject::QueryInterface(riid, object);
    }
    // The part's own, non-delegating unknown.
    Com::ComPtr<IUnknown> part;

private:
    IID delegated_;
};

} // namespace

TEST_F(DiscscapeTest, OpenXmlModes)
{
    struct Case
    {
        const char* what;
        std::u16string xml;
        LONG mode;
        HRESULT result;
        VARIANT_BOOL success;
        int pages;
        std::vector<Fired> events;
    };
    const Case cases[] = {
        {"mode 0 loads",
         kOnePage,
         0,
         S_OK,
         VARIANT_TRUE,
         1,
         {{DISPID_OpenXMLBegin, {1}}, {DISPID_OpenXMLEnd, {1}}}},
        {"mode 0 whose command fails",
         u"<menu",
         0,
         S_FALSE,
         VARIANT_FALSE,
         0,
         {{DISPID_OpenXMLBegin, {1}}, {DISPID_OpenXMLEnd, {0}}}},
        {"mode 2 is refused", kOnePage, 2, S_FALSE, VARIANT_FALSE, 0, {}},
        {"mode -1 is refused", kOnePage, -1, S_FALSE, VARIANT_FALSE, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto control = NewControl();
        Recorder recorder(Unknown(control.Get()), DIID_IBluRayMenuEvents);
        VARIANT_BOOL success = 7;
        const Com::Bstr xml(c.xml);
        EXPECT_EQ(control->OpenXml(xml.Get(), c.mode, &success), c.result);
        EXPECT_EQ(success, c.success);
        IBluRayMenuImp* menu = control->Manager().GetMenu();
        EXPECT_EQ(menu ? menu->GetPageCount() : 0, c.pages);
        EXPECT_EQ(recorder.Events(), c.events);
    }
}

TEST_F(DiscscapeTest, AThreadedOpenAndBuildsLeaveSuccessUnwrittenAndReportByEvents)
{
    ScratchFolder folder("discscape-build");
    auto control = NewControl();
    Recorder recorder(Unknown(control.Get()), DIID_IBluRayMenuEvents);
    VARIANT_BOOL success = 0;
    const Com::Bstr xml(kOnePage);
    ASSERT_EQ(control->OpenXml(xml.Get(), 1, &success), S_OK);
    EXPECT_EQ(success, VARIANT_TRUE);
    VARIANT_BOOL unused = 7;
    control->Stop(&unused); // waits for the load
    EXPECT_EQ(unused, 7);
    ASSERT_EQ(control->Manager().GetMenu()->GetPageCount(), 1);

    const Com::Bstr target(Platform::Utf8ToUtf16(folder.Path().string()));
    VARIANT_BOOL untouched = 7;
    EXPECT_EQ(control->Build(target.Get(), 5, &untouched), S_OK);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_EQ(control->Build(target.Get(), 0, &untouched), S_OK);
    EXPECT_EQ(untouched, 7);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "BDMV" / "STREAM" / "01001.m2ts"));
    EXPECT_EQ(control->Build(target.Get(), 1, &untouched), S_OK);
    control->Stop(&untouched);
    EXPECT_EQ(untouched, 7);

    std::vector<DISPID> ids;
    for (const Fired& f : recorder.Events()) {
        if (f.id == DISPID_BuildBegin || f.id == DISPID_BuildEnd || f.id == DISPID_OpenXMLBegin ||
            f.id == DISPID_OpenXMLEnd) {
            ids.push_back(f.id);
        }
    }
    // The load, the inline build, then the threaded build begins (its end is 1 or, stopped, 0).
    ASSERT_GE(ids.size(), 6u);
    EXPECT_EQ(std::vector<DISPID>(ids.begin(), ids.begin() + 5),
              (std::vector<DISPID>{DISPID_OpenXMLBegin, DISPID_OpenXMLEnd, DISPID_BuildBegin, DISPID_BuildEnd,
                                   DISPID_BuildBegin}));
}

TEST_F(DiscscapeTest, SizeQueriesAndUnknownNames)
{
    auto control = NewControl();
    Com::Variant value;
    const Com::Bstr pal(u"MenuSize_DVD_PAL");
    // No menu model content: the page term is empty, the fixed term remains.
    control->GetAdditionalParam(pal.Get(), &value);
    EXPECT_EQ(value.vt, VT_I8);
    EXPECT_EQ(value.llVal, static_cast<long long>(std::trunc(12 * 2048.0)));

    const Com::Bstr xml(
        MenuXml("<page duration=\"10\" bkvideo=\"0\" pop_up=\"0\" title=\"0\"><sound></sound>" +
                Mask(0, 100, 100, 160, 140, kPageAction) + "</page>"));
    VARIANT_BOOL success = 0;
    ASSERT_EQ(control->OpenXml(xml.Get(), 0, &success), S_OK);
    control->GetAdditionalParam(pal.Get(), &value);
    const long long pages = static_cast<long long>(std::trunc(10 * (25 * 2048.0 / 15 + 1212310.1391650098)));
    EXPECT_EQ(value.llVal, pages + static_cast<long long>(std::trunc(12.4 * 2048)));
    const Com::Bstr ntsc(u"MenuSize_DVD_NTSC");
    control->GetAdditionalParam(ntsc.Get(), &value);
    EXPECT_EQ(value.llVal,
              static_cast<long long>(std::trunc(10 * (29.97 * 2048.0 / 15 + 1212310.1391650098))) +
                  static_cast<long long>(std::trunc(12.4 * 2048)));
    const Com::Bstr size(u"GetMenuSize");
    control->GetAdditionalParam(size.Get(), &value);
    EXPECT_EQ(value.vt, VT_I8);
    EXPECT_GT(value.llVal, 0);

    // Unknown names, and a name in another case, change nothing and answer S_OK.
    for (const char16_t* name : {u"NoSuchOption", u"menusize_dvd_pal", u""}) {
        Com::Variant keep;
        keep.vt = VT_I4;
        keep.lVal = 42;
        const Com::Bstr bstr(name);
        EXPECT_EQ(control->GetAdditionalParam(bstr.Get(), &keep), S_OK);
        EXPECT_EQ(keep.vt, VT_I4);
        EXPECT_EQ(keep.lVal, 42);
        EXPECT_EQ(control->SetAdditionalParam(bstr.Get(), keep), S_OK);
    }
}

TEST_F(DiscscapeTest, OptionsCheckTheirValuesType)
{
    auto control = NewControl();
    AsyncResourceLoader& loader = AsyncResourceLoader::Instance();
    IQivVideoFilesCache* videoBefore = loader.GetVideoFilesCache();
    IUnknown* storageBefore = loader.GetMemoryStorage();
    // Values that hold no interface: a number that looks like a pointer, a text, nothing.
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 0x1234;
    const Com::Variant text = Text(u"not an interface");
    VARIANT empty;
    VariantInit(&empty);
    for (const char16_t* name : {u"SetVideoFilesCache", u"SetImageFilesCache", u"SetMemoryStorage"}) {
        const Com::Bstr bstr(name);
        for (const VARIANT* value : std::initializer_list<const VARIANT*>{&number, &text, &empty}) {
            EXPECT_EQ(control->SetAdditionalParam(bstr.Get(), *value), S_OK);
        }
    }
    EXPECT_EQ(loader.GetVideoFilesCache(), videoBefore);
    EXPECT_EQ(loader.GetMemoryStorage(), storageBefore);
    // An object that is no files cache is not taken as one.
    auto other = NewFinalizer();
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    object.pdispVal = other.Get();
    const Com::Bstr video(u"SetVideoFilesCache");
    EXPECT_EQ(control->SetAdditionalParam(video.Get(), object), S_OK);
    EXPECT_EQ(loader.GetVideoFilesCache(), videoBefore);

    // Boolean options convert: "-1" as text is true, 1 as a number is not VARIANT_TRUE.
    const Com::Bstr debug(u"EnableDebugingMode");
    const Com::Variant minusOne = Text(u"-1");
    control->SetAdditionalParam(debug.Get(), minusOne);
    EXPECT_TRUE(DiscscapeDebugMode());
    VARIANT off;
    VariantInit(&off);
    off.vt = VT_BOOL;
    off.boolVal = VARIANT_FALSE;
    control->SetAdditionalParam(debug.Get(), off);
    EXPECT_FALSE(DiscscapeDebugMode());
}

TEST_F(DiscscapeTest, ThePreviewControllerIsHandedOutAndWiredOnEveryCall)
{
    auto control = NewControl();
    const Com::Bstr name(u"GetMenuPreviewController");
    Com::Variant first;
    control->GetAdditionalParam(name.Get(), &first);
    ASSERT_EQ(first.vt, VT_UNKNOWN);
    ASSERT_NE(first.punkVal, nullptr);
    Com::ComPtr<IBluRayMenuPreviewController> controller;
    ASSERT_EQ(first.punkVal->QueryInterface(__uuidof(IBluRayMenuPreviewController), controller.PutVoid()),
              S_OK);
    // Without a loaded menu the manager exists but is not ready: building a page still answers
    // true and builds nothing.
    VARIANT_BOOL success = 0;
    controller->BuildPage(0, 1000, &success);
    EXPECT_EQ(success, VARIANT_TRUE);
    EXPECT_TRUE(control->Manager().GetPreviewManager().Records().empty());
    controller->StopBuildElement(3, 4, &success);
    EXPECT_EQ(success, VARIANT_TRUE);
    controller->Stop(&success);
    EXPECT_EQ(success, VARIANT_TRUE);

    const Com::Bstr xml(kOnePage);
    ASSERT_EQ(control->OpenXml(xml.Get(), 0, &success), S_OK);
    Com::Variant second;
    control->GetAdditionalParam(name.Get(), &second);
    EXPECT_EQ(second.punkVal, first.punkVal);
    EXPECT_TRUE(control->Manager().GetPreviewManager().IsReady());
    Com::Variant time;
    const Com::Bstr current(u"TIME_CURRENT");
    controller->GetAdditionalParam(current.Get(), &time);
    EXPECT_EQ(time.vt, VT_R8);
}

TEST_F(DiscscapeTest, AnUnconnectedControllerAnswersFalseAndRefusesLateBinding)
{
    auto controller = NewController();
    VARIANT_BOOL success = 7;
    const Com::Bstr folder(u"/tmp");
    EXPECT_EQ(controller->Start(folder.Get(), 1000, 25, &success), S_OK);
    EXPECT_EQ(success, VARIANT_FALSE);
    for (auto call : {&CBluRayMenuPreviewController::Play, &CBluRayMenuPreviewController::Stop,
                      &CBluRayMenuPreviewController::DeleteAll}) {
        success = 7;
        EXPECT_EQ((controller.Get()->*call)(&success), S_OK);
        EXPECT_EQ(success, VARIANT_FALSE);
    }
    Com::Variant time;
    const Com::Bstr current(u"TIME_CURRENT");
    controller->GetAdditionalParam(current.Get(), &time);
    EXPECT_EQ(time.vt, VT_R8);
    EXPECT_EQ(time.dblVal, 0.0);
    // Options of any type are safe on an unconnected controller.
    const Com::Variant text = Text(u"12");
    const Com::Bstr volume(u"SetAudioVolume");
    EXPECT_EQ(controller->SetAdditionalParam(volume.Get(), text), S_OK);

    DISPID id = 0;
    LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(const_cast<char16_t*>(u"Start"))};
    EXPECT_EQ(controller->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_I4;
    DISPPARAMS none{};
    EXPECT_EQ(controller->Invoke(10000, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(controller->Invoke(10000, GUID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
              DISP_E_BADVARTYPE);
    VARIANT arg;
    VariantInit(&arg);
    DISPPARAMS one{&arg, nullptr, 1, 0};
    EXPECT_EQ(controller->Invoke(10000, GUID_NULL, 0, DISPATCH_METHOD, &one, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
}

TEST_F(DiscscapeTest, ThePreviewSizeQueryWorksWithoutAConnection)
{
    auto controller = NewController();
    Com::Variant value;
    const Com::Bstr query(u"<previewsize time=\"2.5\"/>");
    controller->GetAdditionalParam(query.Get(), &value);
    ASSERT_EQ(value.vt, VT_I8);
    // The estimate is the writer format's bitrate times the time (the uncompressed writer of the
    // suite reports the bitrate its format carries).
    EXPECT_EQ(value.llVal, CBluRayMenuPreviewController::PreviewSize(2.5));
    EXPECT_GE(value.llVal, 0);
    Com::Variant zero;
    const Com::Bstr noTime(u"<previewsize/>");
    controller->GetAdditionalParam(noTime.Get(), &zero);
    EXPECT_EQ(zero.vt, VT_I8);
    EXPECT_EQ(zero.llVal, 0);
}

// Through the registered class, as a client holds it: a malformed page ends the load but keeps
// the pages before it; a failed load after a good one leaves nothing to write and a build that
// succeeds; a build before any load fails.
TEST_F(DiscscapeTest, TheFinalizerKeepsThePagesBeforeAMalformedOne)
{
    ScratchFolder folder("discscape-finalizer");
    const std::u16string root = Platform::Utf8ToUtf16(folder.Path().string());
    const auto stream = folder.Path() / "BDMV" / "STREAM";
    std::filesystem::create_directories(stream);
    CBluRayMenuSimple menu;
    menu.FromXml(MenuXml(Page(Mask(0, 100, 100, 160, 140, kPageAction)) +
                         Page(Mask(0, 300, 300, 400, 340, kPageAction)) +
                         Page(Mask(0, 200, 200, 260, 240, kPageAction))));
    const std::u16string good = FinalizerXml(menu, root);
    // The second page made one that cannot be assembled: a width no stream can hold, in text
    // that is still well-formed XML.
    const size_t second = good.find(u"<MenuPage ", good.find(u"</MenuPage>"));
    ASSERT_NE(second, std::u16string::npos);
    std::u16string bad = good;
    const size_t width = bad.find(u"<width>", second);
    ASSERT_NE(width, std::u16string::npos);
    bad.replace(width, bad.find(u"</width>", width) - width, u"<width>2147483647");
    auto written = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(stream)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };

    Com::ComPtr<IBluRayMenuFinalizer> finalizer;
    ASSERT_EQ(CoCreateInstance(CLSID_CBluRayMenuFinalizer, nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IBluRayMenuFinalizer), finalizer.PutVoid()),
              S_OK);
    Recorder recorder(finalizer.Get(), DIID__IBluRayMenuFinalizerEvents);
    VARIANT_BOOL success = 7;
    EXPECT_EQ(finalizer->Build(&success), S_OK);
    EXPECT_EQ(success, VARIANT_FALSE) << "a build before any load";

    const Com::Bstr badText(bad);
    EXPECT_EQ(finalizer->LoadXml(badText.Get(), &success), S_OK);
    EXPECT_EQ(success, VARIANT_TRUE) << "a load that stops at a malformed page";
    EXPECT_EQ(finalizer->Build(&success), S_OK);
    EXPECT_EQ(success, VARIANT_TRUE);
    EXPECT_EQ(written(), std::vector<std::string>{"01001.m2ts"}) << "only the page before the malformed one";

    std::filesystem::remove_all(stream);
    std::filesystem::create_directories(stream);
    const Com::Bstr notXml(u"<BluRay");
    EXPECT_EQ(finalizer->LoadXml(notXml.Get(), &success), S_OK);
    EXPECT_EQ(success, VARIANT_FALSE);
    EXPECT_EQ(finalizer->Build(&success), S_OK);
    EXPECT_EQ(success, VARIANT_TRUE) << "a failed load after a good one leaves an empty list";
    EXPECT_TRUE(written().empty());

    const Com::Bstr goodText(good);
    EXPECT_EQ(finalizer->LoadXml(goodText.Get(), &success), S_OK);
    EXPECT_EQ(finalizer->Build(&success), S_OK);
    EXPECT_EQ(success, VARIANT_TRUE);
    EXPECT_EQ(written(), (std::vector<std::string>{"01001.m2ts", "01003.m2ts", "01005.m2ts"}));
    EXPECT_TRUE(recorder.Events().empty());

    // Do-nothing members.
    success = 7;
    EXPECT_EQ(finalizer->BuildFromXML(goodText.Get(), &success), S_OK);
    EXPECT_EQ(success, 7);
    EXPECT_EQ(finalizer->ReceiveCancel(VARIANT_TRUE), S_OK);
}

TEST_F(DiscscapeTest, ParseFileDumpsOnlyInDebuggingModeIntoAPrivateFile)
{
    ScratchFolder folder("discscape-parse");
    const std::u16string root = Platform::Utf8ToUtf16(folder.Path().string());
    std::filesystem::create_directories(folder.Path() / "BDMV" / "STREAM");
    CBluRayMenuSimple menu;
    menu.FromXml(MenuXml(Page(Mask(0, 100, 100, 160, 140, kPageAction))));
    auto finalizer = NewFinalizer();
    const Com::Bstr xml(FinalizerXml(menu, root));
    VARIANT_BOOL success = 0;
    finalizer->LoadXml(xml.Get(), &success);
    finalizer->Build(&success);
    ASSERT_EQ(success, VARIANT_TRUE);
    const std::string written = (folder.Path() / "BDMV" / "STREAM" / "01001.m2ts").string();

    struct Case
    {
        const char* what;
        std::string path;
        bool debug;
        VARIANT_BOOL success;
        bool dump;
    };
    const Case cases[] = {
        {"a missing file", folder.File("missing.m2ts"), true, VARIANT_FALSE, false},
        {"a stream, not debugging", written, false, VARIANT_TRUE, false},
        {"a stream while debugging", written, true, VARIANT_TRUE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDiscscapeDebugMode(c.debug);
        const Com::Bstr path(Platform::Utf8ToUtf16(c.path));
        success = 7;
        EXPECT_EQ(finalizer->ParseFile(path.Get(), &success), S_OK);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(!finalizer->LastDumpPath().empty(), c.dump);
        if (c.dump) {
            const std::filesystem::path dump(Platform::Utf16ToUtf8(finalizer->LastDumpPath()));
            EXPECT_EQ(dump.parent_path(), ScratchFolder::TempRoot());
            EXPECT_GT(std::filesystem::file_size(dump), 0u);
            EXPECT_EQ(std::filesystem::status(dump).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            std::filesystem::remove(dump);
        }
    }
}

TEST_F(DiscscapeTest, TheServerRegistersItsClasses)
{
    struct Case
    {
        const char16_t* progId;
        const char16_t* versionIndependent;
        CLSID clsid;
        IID iid;
    };
    const Case cases[] = {
        {u"Discscape.BluRayMenu.1", u"Discscape.BluRayMenu", CLSID_CBluRayMenu, __uuidof(IBluRayMenu)},
        {u"Discscape.MenuPreviewController.1", u"Discscape.MenuPreviewController",
         CLSID_CBluRayMenuPreviewController, __uuidof(IBluRayMenuPreviewController)},
        {u"Discscape.BluRayMenuFinalizer.1", u"Discscape.BluRayMenuFinalizer", CLSID_CBluRayMenuFinalizer,
         __uuidof(IBluRayMenuFinalizer)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.progId));
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(c.progId), &clsid), S_OK);
        EXPECT_EQ(clsid, c.clsid);
        ASSERT_EQ(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(c.versionIndependent), &clsid), S_OK);
        EXPECT_EQ(clsid, c.clsid);
        Com::ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, object.PutVoid()), S_OK);
        EXPECT_NE(object.Get(), nullptr);
    }
    HKEY key = nullptr;
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_CLASSES_ROOT,
                      reinterpret_cast<LPCWSTR>(u"CLSID\\{BB03C0B9-B157-42E0-A1CA-0AB00AAA3987}\\Control"), 0,
                      KEY_READ, &key),
        ERROR_SUCCESS);
    if (key) {
        RegCloseKey(key);
    }
    key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(u"AppID\\Discscape.DLL"), 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    if (key) {
        RegCloseKey(key);
    }
}

// The registered type library names every interface and class with its documentation and
// members; the objects answer their type and class information from it.
TEST_F(DiscscapeTest, TheRegisteredTypeLibraryDescribesTheInterfacesAndClasses)
{
    Com::ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadRegTypeLib(LIBID_Discscape, 1, 0, 0, library.Put()), S_OK);
    Com::Bstr title;
    ASSERT_EQ(library->GetDocumentation(-1, nullptr, title.Out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(title.Str(), u"Discscape 1.0 Type Library");

    struct Case
    {
        GUID guid;
        const char16_t* name;
        const char16_t* help;
        WORD flags;             // wTypeFlags bits expected set
        const char16_t* member; // a member and its DISPID and parameter names, or null
        DISPID id;
        std::vector<std::u16string> parameters;
    };
    constexpr WORD kDual = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
    const Case cases[] = {
        {__uuidof(IBluRayMenu),
         u"IBluRayMenu",
         u"IBluRayMenu Interface",
         kDual,
         u"OpenXml",
         100,
         {u"XmlString", u"OpenMode", u"Success"}},
        {DIID_IBluRayMenuEvents,
         u"IBluRayMenuEvents",
         u"IBluRayMenuEvents Interface",
         0,
         u"OpenXMLProgress",
         6000,
         {u"Page", u"Percent"}},
        {__uuidof(IMenuPreviewController),
         u"IMenuPreviewController",
         u"IMenuPreviewController Interface",
         TYPEFLAG_FDUAL,
         u"BuildPage",
         85010,
         {u"PageIndex", u"Time", u"Success"}},
        {__uuidof(IBluRayMenuPreviewController),
         u"IBluRayMenuPreviewController",
         u"IBluRayMenuPreviewController Interface",
         TYPEFLAG_FDUAL,
         u"Start",
         10000,
         {u"Folder", u"Time", u"Framerate", u"Success"}},
        {DIID_IBluRayMenuPreviewControllerEvents,
         u"IBluRayMenuPreviewControllerEvents",
         u"IBluRayMenuPreviewControllerEvents Interface",
         0,
         u"BuildElementProgress",
         2000,
         {u"Percent", u"Page", u"Element"}},
        {__uuidof(IBluRayMenuFinalizer),
         u"IBluRayMenuFinalizer",
         u"IBluRayMenuFinalizer Interface",
         kDual,
         u"ReceiveCancel",
         603,
         {u"vbCancel"}},
        {DIID__IBluRayMenuFinalizerEvents,
         u"_IBluRayMenuFinalizerEvents",
         u"_IBluRayMenuFinalizerEvents Interface",
         0,
         u"Progress",
         1,
         {u"PageIndex", u"Percent"}},
        {CLSID_CBluRayMenu,
         u"CBluRayMenu",
         u"BluRayMenu Class",
         TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL,
         nullptr,
         0,
         {}},
        {CLSID_CBluRayMenuPreviewController,
         u"CBluRayMenuPreviewController",
         u"CBluRayMenuPreviewController Class",
         TYPEFLAG_FCANCREATE,
         nullptr,
         0,
         {}},
        {CLSID_CBluRayMenuFinalizer,
         u"CBluRayMenuFinalizer",
         u"CBluRayMenuFinalizer Class",
         TYPEFLAG_FCANCREATE,
         nullptr,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.name));
        Com::ComPtr<ITypeInfo> info;
        ASSERT_EQ(library->GetTypeInfoOfGuid(c.guid, info.Put()), S_OK);
        Com::Bstr name, help;
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Out(), help.Out(), nullptr, nullptr), S_OK);
        EXPECT_EQ(name.Str(), c.name);
        EXPECT_EQ(help.Str(), c.help);
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->wTypeFlags & c.flags, c.flags);
        EXPECT_EQ(attributes->typekind, c.member ? TKIND_DISPATCH : TKIND_COCLASS);
        info->ReleaseTypeAttr(attributes);
        if (!c.member) {
            continue;
        }
        DISPID id = 0;
        LPOLESTR member = const_cast<LPOLESTR>(c.member);
        ASSERT_EQ(info->GetIDsOfNames(&member, 1, &id), S_OK);
        EXPECT_EQ(id, c.id);
        BSTR names[8] = {};
        UINT count = 0;
        ASSERT_EQ(info->GetNames(id, names, 8, &count), S_OK);
        std::vector<std::u16string> found;
        for (UINT i = 0; i < count; ++i) {
            found.push_back(Com::TakeBstr(names[i]));
        }
        std::vector<std::u16string> expected{c.member};
        expected.insert(expected.end(), c.parameters.begin(), c.parameters.end());
        EXPECT_EQ(found, expected);
    }

    // Each object answers its default interface and its class from the library, and the registry
    // points each class at it.
    struct Object
    {
        Com::ComPtr<IDispatch> object;
        IID iid;
        CLSID clsid;
    };
    const Object objects[] = {
        {NewControl().As<IDispatch>(), __uuidof(IBluRayMenu), CLSID_CBluRayMenu},
        {NewController().As<IDispatch>(), __uuidof(IBluRayMenuPreviewController),
         CLSID_CBluRayMenuPreviewController},
        {NewFinalizer().As<IDispatch>(), __uuidof(IBluRayMenuFinalizer), CLSID_CBluRayMenuFinalizer},
    };
    for (const Object& o : objects) {
        ASSERT_TRUE(o.object);
        UINT count = 0;
        EXPECT_EQ(o.object->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        Com::ComPtr<ITypeInfo> type;
        ASSERT_EQ(o.object->GetTypeInfo(0, 0, type.Put()), S_OK);
        Com::ComPtr<ITypeInfo> classType;
        ASSERT_EQ(o.object.As<IProvideClassInfo2>()->GetClassInfo(classType.Put()), S_OK);
        for (const auto& [typeInfo, guid] :
             {std::pair{type.Get(), o.iid}, std::pair{classType.Get(), o.clsid}}) {
            TYPEATTR* attributes = nullptr;
            ASSERT_EQ(typeInfo->GetTypeAttr(&attributes), S_OK);
            EXPECT_EQ(attributes->guid, guid);
            typeInfo->ReleaseTypeAttr(attributes);
        }
        EXPECT_EQ(o.object->GetTypeInfo(1, 0, type.Put()), DISP_E_BADINDEX);
        const std::u16string classKey = u"CLSID\\" + Platform::GuidToString(o.clsid) + u"\\TypeLib";
        HKEY key = nullptr;
        ASSERT_EQ(
            RegOpenKeyExW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(classKey.c_str()), 0, KEY_READ, &key),
            ERROR_SUCCESS);
        char16_t buffer[64] = {};
        DWORD size = sizeof(buffer);
        EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(std::u16string(buffer), Platform::GuidToString(LIBID_Discscape));
    }
}

// Each class can be aggregated: created for an outer unknown that asks for IUnknown, its
// interfaces answer QueryInterface, AddRef and Release through the outer; an outer asking for
// any other interface is refused.
TEST_F(DiscscapeTest, EachClassCanBeAggregated)
{
    struct Case
    {
        CLSID clsid;
        IID iid;
    };
    const Case cases[] = {
        {CLSID_CBluRayMenu, __uuidof(IBluRayMenu)},
        {CLSID_CBluRayMenuPreviewController, __uuidof(IBluRayMenuPreviewController)},
        {CLSID_CBluRayMenuFinalizer, __uuidof(IBluRayMenuFinalizer)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(Platform::GuidToString(c.clsid)));
        auto outer = Com::ComPtr<Aggregate>::Adopt(new Aggregate(c.iid));
        IUnknown* controlling = static_cast<ISupportErrorInfo*>(outer.Get());

        void* refused = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(c.clsid, controlling, CLSCTX_INPROC_SERVER, c.iid, &refused),
                  CLASS_E_NOAGGREGATION);
        EXPECT_EQ(refused, nullptr);

        ASSERT_EQ(
            CoCreateInstance(c.clsid, controlling, CLSCTX_INPROC_SERVER, IID_IUnknown, outer->part.PutVoid()),
            S_OK);
        ASSERT_TRUE(outer->part);
        // The part's unknown is its own: it answers IUnknown with itself, not with the outer.
        Com::ComPtr<IUnknown> same;
        ASSERT_EQ(outer->part->QueryInterface(IID_IUnknown, same.PutVoid()), S_OK);
        EXPECT_EQ(same.Get(), outer->part.Get());
        same = nullptr;

        Com::ComPtr<IDispatch> inner;
        ASSERT_EQ(outer->QueryInterface(c.iid, inner.PutVoid()), S_OK);
        ASSERT_TRUE(inner);
        // Through the inner interface, QueryInterface reaches the outer...
        Com::ComPtr<ISupportErrorInfo> back;
        ASSERT_EQ(inner->QueryInterface(__uuidof(ISupportErrorInfo), back.PutVoid()), S_OK);
        EXPECT_EQ(back.Get(), static_cast<ISupportErrorInfo*>(outer.Get()));
        Com::ComPtr<IUnknown> identity;
        ASSERT_EQ(inner->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
        EXPECT_EQ(identity.Get(), controlling);
        back = nullptr;
        identity = nullptr;
        // ...and so do AddRef and Release: the outer's count moves, the part's stays.
        const ULONG outerCount = controlling->AddRef() - 1;
        controlling->Release();
        EXPECT_EQ(inner->AddRef(), outerCount + 1);
        EXPECT_EQ(inner->Release(), outerCount);
        const ULONG partCount = outer->part->AddRef();
        outer->part->Release();
        EXPECT_EQ(partCount, 2u); // the outer's reference and this one

        inner = nullptr;
        outer->part = nullptr; // the part ends with the outer's reference
    }
}
