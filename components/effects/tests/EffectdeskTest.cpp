// The component as its callers meet it: created through the registry the build wrote, by
// identifier, by ProgID and aggregated; its name table, connection points and type information;
// and an effect document over clips made with ffmpeg, sought and read frame by frame.

#include "components/effects/Effectdesk.h"
#include "components/effects/tests/EffectFixtures.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/TypeLib.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

using Com::ComPtr;

namespace {

std::u16string RegistryText(const std::u16string& key, const char16_t* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return u"<missing>";
    }
    char16_t buffer[512] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    LSTATUS status = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::u16string(buffer) : u"<no value>";
}

// An outer object holding the renderer as part of itself.
class Outer : public Com::ComObject<ISupportErrorInfo>
{
public:
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IQivVideoEffectEditor && inner) {
            return inner->QueryInterface(riid, object);
        }
        return ComObject::QueryInterface(riid, object);
    }
    ComPtr<IUnknown> inner;
};

class EffectdeskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivVideoEffectEditor, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IQivVideoEffectEditor, editor_.PutVoid()));
    }
    void TearDown() override
    {
        editor_ = nullptr;
        CoUninitialize();
    }

    ComPtr<IQivVideoEffectEditor> editor_;
};

} // namespace

TEST_F(EffectdeskTest, RegistryNamesTheClassItsProgIdsAppIdAndTypeLibrary)
{
    for (const char16_t* progId : {u"Effectdesk.EffectEditor.1", u"Effectdesk.EffectEditor"}) {
        CLSID clsid{};
        ASSERT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
        EXPECT_EQ(CLSID_CQivVideoEffectEditor, clsid);
        ComPtr<IQivVideoEffectEditor> byProgId;
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQivVideoEffectEditor,
                                         byProgId.PutVoid()));
    }
    const std::u16string clsid = Platform::GuidToString(CLSID_CQivVideoEffectEditor);
    const std::u16string appId = u"{2C5A9684-AAC1-4E85-8185-CD068611AA83}";
    EXPECT_EQ(u"CQivVideoEffectEditor Object", RegistryText(u"CLSID\\" + clsid, nullptr));
    EXPECT_EQ(u"apartment", RegistryText(u"CLSID\\" + clsid + u"\\InprocServer32", u"ThreadingModel"));
    EXPECT_EQ(appId, RegistryText(u"CLSID\\" + clsid + u"\\TypeLib", nullptr));
    EXPECT_EQ(u"Effectdesk.EffectEditor.1", RegistryText(u"Effectdesk.EffectEditor\\CurVer", nullptr));
    EXPECT_EQ(u"Effectdesk", RegistryText(u"AppID\\" + appId, nullptr));
    EXPECT_EQ(appId, RegistryText(u"AppID\\Effectdesk.DLL", u"AppID"));
    EXPECT_EQ(u"Effectdesk 1.0 Type Library", RegistryText(u"TypeLib\\" + appId + u"\\1.0", nullptr));

    ComPtr<ITypeLib> library;
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_Effectdesk, 1, 0, 0, library.Put()));
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, editor_->GetTypeInfo(0, 0, info.Put()));
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(u"Seek");
    EXPECT_EQ(S_OK, info->GetIDsOfNames(&name, 1, &id));
    EXPECT_EQ(1002, id);

    ComPtr<IProvideClassInfo2> classInfo = editor_.As<IProvideClassInfo2>();
    ASSERT_TRUE(classInfo);
    GUID source{};
    EXPECT_EQ(S_OK, classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
    EXPECT_EQ(DIID__IQivVideoEffectEditorEvents, source);
    ComPtr<ITypeInfo> coclass;
    EXPECT_EQ(S_OK, classInfo->GetClassInfo(coclass.Put()));
    EXPECT_TRUE(editor_.As<ISupportErrorInfo>());
}

TEST_F(EffectdeskTest, NamesAreLookedUpWithoutRegardToCase)
{
    struct Case
    {
        const char16_t* name;
        DISPID id;
    };
    const Case cases[] = {
        {u"XMLString", 0},
        {u"Open", 1000},
        {u"OPEN", 1000},
        {u"Close", 1001},
        {u"dVal", 0},
        {u"seek", 1002},
        {u"ppunkVideo", 0},
        {u"ReadVideo", 1003},
        {u"ReadCurrentLayer", 1004},
        {u"VideoFilesCache", 1005},
        {u"ppunkVal", 0},
        {u"get_VideoFilesCache", 1005},
        {u"put_VideoFilesCache", 1005},
        {u"ParamName", 0},
        {u"ParamValue", 1},
        {u"SetAdditionalParam", 1100},
        {u"GetAdditionalParam", 1101},
    };
    for (const Case& c : cases) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = -5;
        EXPECT_EQ(S_OK, editor_->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id)) << std::u16string(c.name).size();
        EXPECT_EQ(c.id, id);
    }
    LPOLESTR render = const_cast<LPOLESTR>(u"Render");
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, editor_->GetIDsOfNames(GUID_NULL, &render, 1, 0, &id));
}

TEST_F(EffectdeskTest, MethodsAnswerOkOrFalseAndKeepTheCaches)
{
    ComPtr<IUnknown> frame;
    EXPECT_EQ(S_OK, editor_->ReadVideo(frame.Put()));
    EXPECT_FALSE(frame);
    EXPECT_EQ(S_FALSE, editor_->ReadVideo(nullptr));
    EXPECT_EQ(S_OK, editor_->ReadCurrentLayer(frame.Put()));
    EXPECT_FALSE(frame);
    EXPECT_EQ(S_FALSE, editor_->ReadCurrentLayer(nullptr));
    EXPECT_EQ(S_OK, editor_->Open(Com::Bstr(u"not xml").Get()));
    EXPECT_EQ(S_OK, editor_->Open(Com::Bstr(u"<a><b/></a>").Get()));
    EXPECT_EQ(S_OK, editor_->Seek(5));
    EXPECT_EQ(S_OK, editor_->Close());
    Com::Variant value;
    EXPECT_EQ(S_OK, editor_->SetAdditionalParam(Com::Bstr(u"Anything").Get(), value));
    EXPECT_EQ(S_OK, editor_->GetAdditionalParam(Com::Bstr(u"Anything").Get(), &value));
    EXPECT_EQ(VT_EMPTY, value.vt);

    ComPtr<IUnknown> cache;
    ASSERT_EQ(S_OK, editor_->get_VideoFilesCache(cache.Put()));
    ASSERT_TRUE(cache);
    EXPECT_EQ(S_FALSE, editor_->get_VideoFilesCache(nullptr));
    EXPECT_EQ(S_FALSE, editor_->put_VideoFilesCache(nullptr));
    EXPECT_EQ(S_FALSE, editor_->put_VideoFilesCache(EffectTest::SolidFrame(4, 4, 0).Get()));
    ComPtr<IUnknown> same;
    editor_->get_VideoFilesCache(same.Put());
    EXPECT_EQ(cache.Get(), same.Get());

    ComPtr<IUnknown> other;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     other.PutVoid()));
    EXPECT_EQ(S_OK, editor_->put_VideoFilesCache(other.Get()));
    editor_->get_VideoFilesCache(same.Put());
    EXPECT_EQ(other.Get(), same.Get());
    ComPtr<IUnknown> images;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivImageFilesCache, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     images.PutVoid()));
    EXPECT_EQ(S_OK, editor_->put_VideoFilesCache(images.Get()));
    editor_->get_VideoFilesCache(same.Put());
    EXPECT_EQ(other.Get(), same.Get()); // the image cache went to its own place
}

TEST_F(EffectdeskTest, TwoConnectionPointsAcceptSinks)
{
    ComPtr<IConnectionPointContainer> container = editor_.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    class Sink : public Com::ComObject<IPropertyNotifySink>
    {
    public:
        HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
    };
    ComPtr<Sink> sink = ComPtr<Sink>::Adopt(new Sink());
    for (const IID* iid : {&IID_IPropertyNotifySink, &DIID__IQivVideoEffectEditorEvents}) {
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(S_OK, container->FindConnectionPoint(*iid, point.Put()));
        IID reported{};
        point->GetConnectionInterface(&reported);
        EXPECT_EQ(*iid, reported);
        if (*iid == IID_IPropertyNotifySink) {
            DWORD cookie = 0;
            ASSERT_EQ(S_OK, point->Advise(sink.As<IUnknown>().Get(), &cookie));
            EXPECT_EQ(S_OK, editor_->Open(Com::Bstr(u"<a/>").Get())); // nothing is fired
            EXPECT_EQ(S_OK, point->Unadvise(cookie));
        }
    }
    ComPtr<IConnectionPoint> none;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_IQivVideoEffectEditor, none.Put()));
}

TEST_F(EffectdeskTest, AggregatedCreationIsOneObjectWithItsOuter)
{
    ComPtr<Outer> outer = ComPtr<Outer>::Adopt(new Outer());
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivVideoEffectEditor, outer.As<IUnknown>().Get(),
                                     CLSCTX_INPROC_SERVER, IID_IUnknown, outer->inner.PutVoid()));
    ComPtr<IQivVideoEffectEditor> editor;
    ASSERT_EQ(S_OK, outer->QueryInterface(IID_IQivVideoEffectEditor, editor.PutVoid()));
    ComPtr<ISupportErrorInfo> back;
    ASSERT_EQ(S_OK, editor->QueryInterface(IID_ISupportErrorInfo, back.PutVoid()));
    EXPECT_EQ(static_cast<ISupportErrorInfo*>(outer.Get()), back.Get()); // the outer answers
    ComPtr<IUnknown> frame;
    EXPECT_EQ(S_OK, editor->ReadVideo(frame.Put()));
    ComPtr<IUnknown> refused;
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CoCreateInstance(CLSID_CQivVideoEffectEditor, outer.As<IUnknown>().Get(), CLSCTX_INPROC_SERVER,
                               IID_IQivVideoEffectEditor, refused.PutVoid()));
    editor = nullptr;
    back = nullptr;
    outer->inner = nullptr;
}

TEST_F(EffectdeskTest, DocumentOverClipsIsSoughtAndReadWithOverlaysAndMasks)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder folder;
    const std::string main = folder.File("blue.mp4");
    const std::string overlay = folder.File("red.mp4");
    std::string error;
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "color=c=blue:s=64x48:r=25:d=2", "-pix_fmt", "yuv420p"}, main, &error))
        << error;
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "color=c=red:s=32x32:r=25:d=1", "-pix_fmt", "yuv420p"}, overlay, &error))
        << error;
    auto sources = [](const std::string& path, int width, int height) {
        const std::u16string file(path.begin(), path.end());
        const std::string w = std::to_string(width);
        const std::string h = std::to_string(height);
        return u"<VideoSources><VideoSource FilePath=\"" + file +
               u"\" VideoTrack=\"0\" AudioTrack=\"-1\" StartTime=\"0\" EndTime=\"1000\" Speed=\"1\"/>"
               u"</VideoSources><DestinationFormat><VideoFormat FormatClass=\"CQivVideoFormat\" Width=\"" +
               std::u16string(w.begin(), w.end()) + u"\" Height=\"" + std::u16string(h.begin(), h.end()) +
               u"\" FrameRate=\"25\"/></DestinationFormat>";
    };
    const std::u16string document =
        u"<EffectDocument><SingleSource>" + sources(main, 64, 48) +
        u"<VideoTransforms><ImageCopy index-from=\"0\" index-to=\"10\"/><ImageTransform-AdjustInvert/>"
        u"<ImageCopy index-from=\"10\" index-to=\"0\" mask-type=\"2\" mask-points=\"0 0 8 8\"/>"
        u"<ImageClear index=\"10\"/></VideoTransforms></SingleSource><VideoOverlays><VideoOverlay>"
        u"<OverlaySetting StartTime=\"200\" EndTime=\"600\" X=\"40\" Y=\"4\" Width=\"16\" Height=\"16\"/>"
        u"<SingleSource>" +
        sources(overlay, 32, 32) + u"</SingleSource></VideoOverlay></VideoOverlays></EffectDocument>";

    ComPtr<IDispatch> dispatch = editor_.As<IDispatch>();
    Com::Variant argument = Com::Variant::FromText(document);
    DISPPARAMS params{&argument, nullptr, 1, 0};
    ASSERT_EQ(S_OK, dispatch->Invoke(DISPID_EE_Open, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                     nullptr));

    auto frameAt = [&](double ms) {
        EXPECT_EQ(S_OK, editor_->Seek(ms));
        ComPtr<IUnknown> frame;
        EXPECT_EQ(S_OK, editor_->ReadVideo(frame.Put()));
        return frame;
    };
    auto isRed = [](uint32_t argb) { return ((argb >> 16) & 0xFF) > 180 && (argb & 0xFF) < 80; };
    auto isBlue = [](uint32_t argb) { return (argb & 0xFF) > 180 && ((argb >> 16) & 0xFF) < 80; };
    // The inverted blue of the main picture outside the mask's rectangle.
    auto isYellow = [](uint32_t argb) { return (argb & 0xFF) < 80 && ((argb >> 16) & 0xFF) > 180; };

    ComPtr<IUnknown> before = frameAt(100);
    ASSERT_TRUE(before);
    LONG width = 0;
    before.As<IQivUncompressedVideoFrame>()->get_Width(&width);
    EXPECT_EQ(64, width);
    EXPECT_TRUE(isYellow(EffectTest::PixelAt(before.Get(), 48, 12)));
    EXPECT_TRUE(isBlue(EffectTest::PixelAt(before.Get(), 4, 4)));

    ComPtr<IUnknown> during = frameAt(400);
    ASSERT_TRUE(during);
    EXPECT_TRUE(isRed(EffectTest::PixelAt(during.Get(), 48, 12)));
    EXPECT_TRUE(isYellow(EffectTest::PixelAt(during.Get(), 20, 30)));
    double stamp = 0;
    during.As<IQivMediaData>()->get_TimeStamp(&stamp);
    EXPECT_NEAR(400, stamp, 40);

    ComPtr<IUnknown> after = frameAt(800);
    ASSERT_TRUE(after);
    EXPECT_TRUE(isYellow(EffectTest::PixelAt(after.Get(), 48, 12)));
    // The frames handed out earlier are the callers' own.
    EXPECT_TRUE(isRed(EffectTest::PixelAt(during.Get(), 48, 12)));
    TestSupport::ScratchFolder keep;
    if (EffectTest::SavePng(during.Get(), keep.File("during.png"))) {
        TestSupport::KeepArtifact(keep.File("during.png"), "effects-document-during.png");
    }

    // Close, then Open of the same document: the sources are opened again and frames come back.
    EXPECT_EQ(S_OK, editor_->Close());
    ComPtr<IUnknown> closed;
    EXPECT_EQ(S_OK, editor_->ReadVideo(closed.Put()));
    EXPECT_FALSE(closed);
    EXPECT_EQ(S_OK, editor_->Open(Com::Bstr(document).Get()));
    ComPtr<IUnknown> reopened = frameAt(400);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(isRed(EffectTest::PixelAt(reopened.Get(), 48, 12)));
}

// A second document opened on the same object starts from the source frame, not from what the
// first one left in the renderer: compared with a fresh object opened with the second document
// alone, read at the same time, the frame is the same in every pixel.
TEST_F(EffectdeskTest, ASecondDocumentStartsFromTheSourceFrame)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder folder;
    const std::string clip = folder.File("blue.mp4");
    std::string error;
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "color=c=blue:s=64x48:r=25:d=1", "-pix_fmt", "yuv420p"}, clip, &error))
        << error;
    const std::u16string file(clip.begin(), clip.end());
    auto document = [&](const std::u16string& transforms) {
        return u"<EffectDocument><SingleSource><VideoSources><VideoSource FilePath=\"" + file +
               u"\" VideoTrack=\"0\" AudioTrack=\"-1\" StartTime=\"0\" EndTime=\"1000\" Speed=\"1\"/>"
               u"</VideoSources><DestinationFormat><VideoFormat FormatClass=\"CQivVideoFormat\" Width=\"64\" "
               u"Height=\"48\" FrameRate=\"25\"/></DestinationFormat><VideoTransforms>" +
               transforms + u"</VideoTransforms></SingleSource></EffectDocument>";
    };
    // A grey rectangle over the middle of the picture.
    const std::u16string grey =
        u"<ImagePaint-DrawRectangle left=\"0.25\" top=\"0.25\" right=\"0.75\" bottom=\"0.75\" solid=\"1\" "
        u"brush-color1=\"8421504\" pen-alpha=\"0\" metric=\"3\"/>";
    // A mask group whose inner effect paints the whole picture grey, shown through a shape.
    auto masked = [&](const std::u16string& shape) {
        return u"<ImageCopy index-from=\"0\" index-to=\"10\"/><ImagePaint-DrawRectangle left=\"0\" top=\"0\" "
               u"right=\"1\" bottom=\"1\" solid=\"1\" brush-color1=\"8421504\" pen-alpha=\"0\" "
               u"metric=\"3\"/><ImageCopy index-from=\"10\" index-to=\"0\" " +
               shape + u"/><ImageClear index=\"10\"/>";
    };
    auto frameOf = [](IQivVideoEffectEditor* editor, const std::u16string& xml) {
        EXPECT_EQ(S_OK, editor->Open(Com::Bstr(xml).Get()));
        EXPECT_EQ(S_OK, editor->Seek(200));
        ComPtr<IUnknown> frame;
        EXPECT_EQ(S_OK, editor->ReadVideo(frame.Put()));
        return frame;
    };
    // The number of pixels in which two frames differ.
    auto differing = [](IUnknown* a, IUnknown* b) {
        int count = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                count += EffectTest::PixelAt(a, x, y) != EffectTest::PixelAt(b, x, y) ? 1 : 0;
            }
        }
        return count;
    };
    struct Case
    {
        const char* what;
        std::u16string first;
        std::u16string second;
    };
    const Case cases[] = {
        {"an empty chain after a painted one", grey, u""},
        {"another mask type", masked(u"mask-type=\"2\" metric=\"1\" mask-points=\"0 0 50 100\""),
         masked(u"mask-type=\"3\" metric=\"1\" mask-points=\"0 0 50 100\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IQivVideoEffectEditor> fresh;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivVideoEffectEditor, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IQivVideoEffectEditor, fresh.PutVoid()));
        ComPtr<IUnknown> expected = frameOf(fresh.Get(), document(c.second));
        ASSERT_TRUE(expected);
        ComPtr<IUnknown> before = frameOf(editor_.Get(), document(c.first));
        ASSERT_TRUE(before);
        EXPECT_GT(differing(before.Get(), expected.Get()), 0) << "the two documents must differ";
        ComPtr<IUnknown> after = frameOf(editor_.Get(), document(c.second));
        ASSERT_TRUE(after);
        EXPECT_EQ(differing(after.Get(), expected.Get()), 0);
    }
    // Without effects the frame is the source's: blue in the middle.
    ComPtr<IUnknown> plain = frameOf(editor_.Get(), document(u""));
    ASSERT_TRUE(plain);
    const uint32_t middle = EffectTest::PixelAt(plain.Get(), 32, 24);
    EXPECT_GT(middle & 0xFF, 180u);
    EXPECT_LT((middle >> 8) & 0xFF, 80u);
}
