// The Snapwell module as its callers meet it: both classes created through the registry the
// build wrote, by identifier and by ProgID, aggregated, with their type information and the
// surface's two connection points, and the surface's members by dispatch.

#include "components/grabber/Snapwell.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/TypeLib.h"
#include "platform/testing/HResultText.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"

#include <gtest/gtest.h>

using Com::ComPtr;

namespace {

// Checks that the registry, the type information and the live objects tell the same story about
// the module's classes. RegistryText reads values below HKEY_CLASSES_ROOT and turns a failure into
// a marker text, so that a comparison fails with a readable message. Outer plays the aggregating
// object: it passes one interface on to the object inside it and answers for the rest itself. The
// first test takes three classes through the same steps from a table; the second calls the
// surface's members while it has no window to draw on.
std::u16string RegistryText(const std::u16string& key, const char16_t* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return u"<missing>";
    }
    // Zeroed, so that a short value stored without its terminating null still ends properly. The
    // size is in bytes, 1024 for the 512 units; a longer value fails and reads as "<no value>".
    char16_t buffer[512] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    // A null name reads the key's default value. The status is kept until the key is closed, so
    // the handle is released on failure too.
    LSTATUS status = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::u16string(buffer) : u"<no value>";
}

// An outer object holding a Snapwell object as part of itself.
class Outer : public Com::ComObject<ISupportErrorInfo>
{
public:
    explicit Outer(REFIID wanted) : wanted_(wanted) {}
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        // Only the wanted interface goes to the inner object, and only once there is one: inner is
        // still null while the object is being created. Other requests, IUnknown included, stay
        // with the outer, which keeps a single identity for the pair.
        if (riid == wanted_ && inner) {
            return inner->QueryInterface(riid, object);
        }
        return ComObject::QueryInterface(riid, object);
    }
    // The inner object's own IUnknown, whose QueryInterface does not come back to the outer;
    // through a delegating pointer the forwarding above would call itself without end.
    ComPtr<IUnknown> inner;

private:
    IID wanted_;
};

} // namespace

TEST(SnapwellServerTest, RegistryNamesTheClassesTheirProgIdsAppIdAndTypeLibrary)
{
    // One row per class, so a new class needs only a new row to go through every check in the
    // loop.
    struct Case
    {
        CLSID clsid;
        IID iid;
        const char16_t* progId;
        const char16_t* independent;
        const char16_t* description;
        const char16_t* member; // a member of the interface and its DISPID
        DISPID id;
    };
    const Case cases[] = {
        {CLSID_CSnapwell3, IID_ISnapwell3, u"Snapwell.Snapwell3.1", u"Snapwell.Snapwell3",
         u"CSnapwell3 Object", u"StopCaptureVideo", 4000},
        {CLSID_SurfaceAnimate, IID_ISurfaceAnimate, u"Snapwell.SurfaceAnimate.1", u"Snapwell.SurfaceAnimate",
         u"SurfaceAnimate Object", u"Refresh", 750},
        {CLSID_ScreenGrabber, IID_IQivScreenGrabber, u"Snapwell.ScreenGrabber.1", u"Snapwell.ScreenGrabber",
         u"ScreenGrabber Object", u"CaptureEx", 10000},
    };
    // One GUID serves as both the AppID and the type library's identifier, so this text is looked
    // up below under AppID as well as under TypeLib.
    const std::u16string appId = Platform::GuidToString(LIBID_Snapwell);
    for (const Case& c : cases) {
        const std::u16string clsid = Platform::GuidToString(c.clsid);
        // GUID text is plain ASCII, so narrowing it unit by unit loses nothing.
        SCOPED_TRACE(std::string(clsid.begin(), clsid.end()));
        for (const char16_t* progId : {c.progId, c.independent}) {
            CLSID found{};
            ASSERT_HRESULT(S_OK, CLSIDFromProgID(progId, &found));
            EXPECT_EQ(found, c.clsid);
        }
        // Asked for by the class's own interface but held as IDispatch, which works because these
        // interfaces derive from IDispatch and share its pointer.
        ComPtr<IDispatch> object;
        ASSERT_HRESULT(S_OK,
                       CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, object.PutVoid()));
        EXPECT_EQ(c.description, RegistryText(u"CLSID\\" + clsid, nullptr));
        EXPECT_EQ(u"apartment", RegistryText(u"CLSID\\" + clsid + u"\\InprocServer32", u"ThreadingModel"));
        EXPECT_EQ(appId, RegistryText(u"CLSID\\" + clsid + u"\\TypeLib", nullptr));
        EXPECT_EQ(u"", RegistryText(u"CLSID\\" + clsid + u"\\Programmable", nullptr));
        // The ProgIDs are followed in both directions: the class key names the version-independent
        // one, and that one's CurVer leads to the versioned one.
        EXPECT_EQ(c.independent, RegistryText(u"CLSID\\" + clsid + u"\\VersionIndependentProgID", nullptr));
        EXPECT_EQ(c.progId, RegistryText(std::u16string(c.independent) + u"\\CurVer", nullptr));

        // Type information of the registered library names the members by their DISPIDs.
        ComPtr<ITypeInfo> info;
        ASSERT_HRESULT(S_OK, object->GetTypeInfo(0, 0, info.Put()));
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(c.member);
        EXPECT_HRESULT(S_OK, info->GetIDsOfNames(&name, 1, &id));
        EXPECT_EQ(id, c.id);
        ComPtr<IProvideClassInfo2> classInfo = object.As<IProvideClassInfo2>();
        ASSERT_TRUE(classInfo);
        ComPtr<ITypeInfo> coclass;
        EXPECT_HRESULT(S_OK, classInfo->GetClassInfo(coclass.Put()));

        // Aggregated, the outer answers for the object.
        ComPtr<Outer> outer = ComPtr<Outer>::Adopt(new Outer(c.iid));
        // COM allows only IID_IUnknown to be requested when an outer object is given; any other
        // interface is refused.
        ASSERT_HRESULT(S_OK, CoCreateInstance(c.clsid, outer.As<IUnknown>().Get(), CLSCTX_INPROC_SERVER,
                                              IID_IUnknown, outer->inner.PutVoid()));
        ComPtr<IDispatch> part;
        ASSERT_HRESULT(S_OK, outer->QueryInterface(c.iid, part.PutVoid()));
        ComPtr<ISupportErrorInfo> back;
        // The way round: part belongs to the inner object, but its QueryInterface goes to the
        // outer, so the pointer that comes back must be the outer's own ISupportErrorInfo.
        ASSERT_HRESULT(S_OK, part->QueryInterface(IID_ISupportErrorInfo, back.PutVoid()));
        EXPECT_EQ(static_cast<ISupportErrorInfo*>(outer.Get()), back.Get());
        // The order matters: references taken through an aggregated interface count on the outer
        // and do not keep the inner object alive. Dropping inner first would leave part pointing
        // into a destroyed object.
        part = nullptr;
        back = nullptr;
        outer->inner = nullptr;
    }
    // Checked once after the loop, since these entries belong to the module and not to a single
    // class.
    EXPECT_EQ(u"Snapwell", RegistryText(u"AppID\\" + appId, nullptr));
    EXPECT_EQ(appId, RegistryText(u"AppID\\Snapwell.DLL", u"AppID"));
    EXPECT_EQ(u"Snapwell 1.0 Type Library", RegistryText(u"TypeLib\\" + appId + u"\\1.0", nullptr));
}

// The surface without a window: its results, its count, its options by dispatch, its two
// connection points on which nothing is fired.
TEST(SnapwellServerTest, SurfaceAnswersWithoutAWindow)
{
    ComPtr<ISurfaceAnimate> surface;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_SurfaceAnimate, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_ISurfaceAnimate, surface.PutVoid()));
    LONG count = 0;
    EXPECT_HRESULT(S_OK, surface->get_Count(&count));
    EXPECT_EQ(count, 3);
    EXPECT_HRESULT(S_FALSE, surface->Pause());
    EXPECT_HRESULT(S_FALSE, surface->Stop());
    EXPECT_HRESULT(S_OK, surface->Refresh()); // no window: nothing to draw on
    EXPECT_HRESULT(S_OK, surface->SetOptions(516, 3, 0x0000FF, -1.0, 0, 0));
    EXPECT_HRESULT(S_OK, surface->put_Select(516));
    // The setter accepts a handle that names no window; that shows only later, when Play answers
    // S_FALSE.
    EXPECT_HRESULT(S_OK, surface->put_WidowHandle(0x7FFFFFFF12345678LL)); // names no window
    EXPECT_HRESULT(S_OK, surface->Refresh());
    EXPECT_HRESULT(S_FALSE, surface->Play());
    // Repeated on purpose: a refused Play leaves nothing running, so the second gets the same
    // answer and Stop has nothing to stop.
    EXPECT_HRESULT(S_FALSE, surface->Play());
    EXPECT_HRESULT(S_FALSE, surface->Stop());
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 7;
    const Com::Bstr name(u"Anything");
    EXPECT_HRESULT(S_OK, surface->SetAdditionalParam(name.Get(), value));
    EXPECT_HRESULT(S_OK, surface->GetAdditionalParam(name.Get(), &value));
    EXPECT_EQ(value.vt, VT_I4); // left untouched
    EXPECT_EQ(value.lVal, 7);

    // Count by dispatch, by name and by DISPID.
    LPOLESTR member = const_cast<LPOLESTR>(u"Count");
    DISPID id = 0;
    ASSERT_HRESULT(S_OK, surface->GetIDsOfNames(GUID_NULL, &member, 1, 0, &id));
    EXPECT_EQ(id, 802);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    EXPECT_HRESULT(S_OK,
                   surface->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 3);

    ComPtr<IConnectionPointContainer> container = surface.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    for (const IID& iid : {IID_IPropertyNotifySink, DIID_ISurfaceAnimateEvents}) {
        ComPtr<IConnectionPoint> point;
        EXPECT_HRESULT(S_OK, container->FindConnectionPoint(iid, point.Put()));
    }
    GUID source{};
    EXPECT_HRESULT(S_OK,
                   surface.As<IProvideClassInfo2>()->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
    EXPECT_EQ(source, DIID_ISurfaceAnimateEvents);

    // The screenshot grabber has no connection points.
    ComPtr<IQivScreenGrabber> grabber;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_ScreenGrabber, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IQivScreenGrabber, grabber.PutVoid()));
    // As gives a null pointer when the object refuses the interface, so the test is for false.
    EXPECT_FALSE(grabber.As<IConnectionPointContainer>());
}
