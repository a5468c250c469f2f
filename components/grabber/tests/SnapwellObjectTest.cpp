// The recorder object as a COM client meets it, on the test sound back end: the results of its
// members, the named options, the device and source lists, the options refused while a recording
// runs, and the click-animation surface's interface on the same object.

#include "RecordingFakes.h"

#include "components/grabber/Snapwell.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"

#include "platform/testing/HResultText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Com::ComPtr;

// Drives one recorder object through its COM interface, with a new object for every test. SetUp
// selects the fake sound back end, enters an apartment and creates the object; TearDown lets go of
// it before the apartment is left. The tests check the HRESULT and the out parameter separately,
// because S_FALSE comes with a Success of VARIANT_TRUE in one call and VARIANT_FALSE in another.
// The last two tests ask the same object for its other interfaces and call its members through
// IDispatch.
class SnapwellObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the object is created, so that it cannot start on another back end. The
        // variable belongs to the whole process and TearDown leaves it set.
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        // SUCCEEDED rather than S_OK: S_FALSE, for a thread already initialised, is a success too
        // and also needs its CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CSnapwell3, nullptr, CLSCTX_INPROC_SERVER, IID_ISnapwell3,
                                              snapwell_.PutVoid()));
    }
    void TearDown() override
    {
        // Released by hand, because the fixture's members are destroyed only after TearDown, when
        // the apartment would already be gone.
        snapwell_ = nullptr;
        CoUninitialize();
    }

    // Takes the length from the BSTR itself, so embedded nulls take part in the comparison. A null
    // BSTR becomes "<null>" and cannot pass for an empty string.
    static std::u16string Text(BSTR text)
    {
        return text ? std::u16string(text, SysStringLen(text)) : u"<null>";
    }

    ComPtr<ISnapwell3> snapwell_;
};

TEST_F(SnapwellObjectTest, StopWithoutARecordingAnswersSFalseWithSuccess)
{
    VARIANT_BOOL success = VARIANT_FALSE;
    EXPECT_HRESULT(S_FALSE, snapwell_->StopCaptureVideo(&success));
    EXPECT_EQ(VARIANT_TRUE, success);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a write of either value would show.
    success = 7;
    EXPECT_HRESULT(S_FALSE, snapwell_->StartCaptureWindow(1234, &success));
    EXPECT_HRESULT(S_FALSE, snapwell_->StopCaptureWindow(&success));
    EXPECT_EQ(7, success) << "Success is not written";
}

TEST_F(SnapwellObjectTest, GrabSoundPutDuringARecordingTakesEffectOnlyAfterIt)
{
    ComPtr<GrabberTest::FakeOutput> output = GrabberTest::MakeFakeOutput(15);
    VARIANT_BOOL success = VARIANT_FALSE;
    // Both options start at the opposite of what is put during the recording; a put that wrongly
    // took effect would therefore change what is read back.
    ASSERT_HRESULT(S_OK, snapwell_->put_GrabSound(VARIANT_FALSE));
    ASSERT_HRESULT(S_OK, snapwell_->put_SilentAudio(VARIANT_TRUE));
    ASSERT_HRESULT(S_OK, snapwell_->SetOutput(output.Get(), &success));
    ASSERT_EQ(VARIANT_TRUE, success);
    ASSERT_HRESULT(S_OK, snapwell_->StartCaptureVideo2(0, 0, 32, 24, &success));
    ASSERT_EQ(VARIANT_TRUE, success);
    EXPECT_HRESULT(S_OK, snapwell_->put_GrabSound(VARIANT_TRUE));
    EXPECT_HRESULT(S_OK, snapwell_->put_SilentAudio(VARIANT_FALSE));
    // Preset to the opposite of the expected values: the getters' results are not checked, so a
    // getter that wrote nothing has to fail the comparisons below.
    VARIANT_BOOL grabSound = VARIANT_TRUE, silent = VARIANT_FALSE;
    snapwell_->get_GrabSound(&grabSound);
    snapwell_->get_SilentAudio(&silent);
    EXPECT_EQ(VARIANT_FALSE, grabSound) << "ignored while recording";
    EXPECT_EQ(VARIANT_TRUE, silent);
    // S_FALSE also when a recording was running, the same answer as without one, so the HRESULT
    // does not tell the two cases apart.
    EXPECT_HRESULT(S_FALSE, snapwell_->StopCaptureVideo(&success));
    EXPECT_HRESULT(S_OK, snapwell_->put_GrabSound(VARIANT_TRUE));
    snapwell_->get_GrabSound(&grabSound);
    EXPECT_EQ(VARIANT_TRUE, grabSound) << "taken after the recording";
    // Only VARIANT_TRUE counts as true.
    EXPECT_HRESULT(S_OK, snapwell_->put_GrabCursor(1));
    // Starts true so that the false read back must come from the getter. The 1 put above is not
    // VARIANT_TRUE, which is -1.
    VARIANT_BOOL cursor = VARIANT_TRUE;
    snapwell_->get_GrabCursor(&cursor);
    EXPECT_EQ(VARIANT_FALSE, cursor);
}

TEST_F(SnapwellObjectTest, SetOutputOfAnObjectWithoutTheFileInterfaceFails)
{
    ComPtr<IQivAudioData> notAFile;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IQivAudioData, notAFile.PutVoid())));
    VARIANT_BOOL success = VARIANT_TRUE;
    // Here S_FALSE goes with a Success of VARIANT_FALSE, while StopCaptureVideo pairs it with
    // VARIANT_TRUE: callers have to read Success, as SUCCEEDED holds in both cases.
    EXPECT_HRESULT(S_FALSE, snapwell_->SetOutput(notAFile.Get(), &success));
    EXPECT_EQ(VARIANT_FALSE, success);
}

TEST_F(SnapwellObjectTest, NamedOptionsTakeOnlyTheirOwnTypes)
{
    const Com::Bstr createLog(u"CreateLog");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_FALSE;
    ASSERT_HRESULT(S_OK, snapwell_->SetAdditionalParam(createLog.Get(), value));
    VARIANT four;
    VariantInit(&four);
    four.vt = VT_I4;
    // A converted 1 would turn the option on. It still reads VARIANT_FALSE afterwards, so the
    // value was dropped, although the call answers S_OK.
    four.lVal = 1;
    ASSERT_HRESULT(S_OK, snapwell_->SetAdditionalParam(createLog.Get(), four));
    Com::Variant got;
    ASSERT_HRESULT(S_OK, snapwell_->GetAdditionalParam(createLog.Get(), &got));
    EXPECT_EQ(VT_BOOL, got.vt);
    EXPECT_EQ(VARIANT_FALSE, got.boolVal) << "a VT_I4 changes nothing";
    value.boolVal = VARIANT_TRUE;
    ASSERT_HRESULT(S_OK, snapwell_->SetAdditionalParam(createLog.Get(), value));
    ASSERT_HRESULT(S_OK, snapwell_->GetAdditionalParam(createLog.Get(), &got));
    EXPECT_EQ(VARIANT_TRUE, got.boolVal);

    const Com::Bstr logDirectory(u"LogDirectory");
    const Com::Variant folder = Com::Variant::FromText(u"/tmp/logs");
    ASSERT_HRESULT(S_OK, snapwell_->SetAdditionalParam(logDirectory.Get(), folder));
    Com::Variant copy;
    ASSERT_HRESULT(S_OK, snapwell_->GetAdditionalParam(logDirectory.Get(), &copy));
    ASSERT_EQ(VT_BSTR, copy.vt);
    // The VARIANT handed out belongs to the caller, who frees its string; sharing one BSTR between
    // two owners would free it twice.
    EXPECT_NE(folder.bstrVal, copy.bstrVal) << "a new copy";
    EXPECT_EQ(u"/tmp/logs", Text(copy.bstrVal));

    // Other names, also in another case, leave the VARIANT untouched.
    VARIANT untouched;
    VariantInit(&untouched);
    untouched.vt = VT_I4;
    // An unknown name is answered with S_OK as well, so the type and the 42 staying as they were
    // is the only sign that nothing was found.
    untouched.lVal = 42;
    ASSERT_HRESULT(S_OK, snapwell_->GetAdditionalParam(Com::Bstr(u"createlog").Get(), &untouched));
    EXPECT_EQ(VT_I4, untouched.vt);
    EXPECT_EQ(42, untouched.lVal);
}

TEST_F(SnapwellObjectTest, DevicesAndSourcesOfTheRecordingMixers)
{
    LONG devices = 0, sources = 0;
    ASSERT_HRESULT(S_OK, snapwell_->get_DevicesCount(&devices));
    ASSERT_HRESULT(S_OK, snapwell_->get_SourcesCount(&sources));
    EXPECT_EQ(2, devices) << "the test back end's microphone and monitor";
    EXPECT_EQ(1, sources);
    Com::Bstr name;
    ASSERT_HRESULT(S_OK, snapwell_->DeviceName(0, name.Out()));
    EXPECT_EQ(u"Fake Microphone", Text(name.Get()));
    // Indexes past the end and below zero are no errors: both calls answer S_OK, so the HRESULT
    // does not reveal that there is no such entry.
    ASSERT_HRESULT(S_OK, snapwell_->SourceName(99, name.Out()));
    EXPECT_EQ(u"", Text(name.Get()));
    ASSERT_HRESULT(S_OK, snapwell_->DeviceName(-1, name.Out()));
    EXPECT_EQ(u"", Text(name.Get()));

    // The test back end's playback mixer comes first and is not listed: the first listed device
    // is mixer 1.
    LONG mixer = -1, source = -1;
    // The put takes a list index and the get returns a mixer id, so a value read cannot simply be
    // put back: index 0 reads as 1, and putting 1 would name the second listed device.
    ASSERT_HRESULT(S_OK, snapwell_->put_SelectDevice(0));
    snapwell_->get_SelectDevice(&mixer);
    snapwell_->get_SelectSource(&source);
    EXPECT_EQ(1, mixer) << "the mixer id, not the list index";
    EXPECT_EQ(1, source) << "selecting a device keeps the source index";
    ASSERT_HRESULT(S_OK, snapwell_->put_SelectDevice(5)); // out of range: nothing
    snapwell_->get_SelectDevice(&mixer);
    EXPECT_EQ(1, mixer);
    // A valid index first, so that the refused 3 below has a known value, 0, to leave in place.
    ASSERT_HRESULT(S_OK, snapwell_->put_SelectSource(0));
    snapwell_->get_SelectSource(&source);
    EXPECT_EQ(0, source);
    ASSERT_HRESULT(S_OK, snapwell_->put_SelectSource(3)); // past the sources: nothing
    snapwell_->get_SelectSource(&source);
    EXPECT_EQ(0, source);
}

TEST_F(SnapwellObjectTest, TheSurfaceInterfaceIsPartOfTheSameObject)
{
    ComPtr<ISurfaceAnimate> surface = snapwell_.As<ISurfaceAnimate>();
    ASSERT_TRUE(surface);
    EXPECT_HRESULT(S_FALSE, surface->Play());
    EXPECT_HRESULT(S_FALSE, surface->Pause());
    EXPECT_HRESULT(S_FALSE, surface->Stop());
    EXPECT_HRESULT(S_OK, surface->Refresh());
    LONG count = 0;
    EXPECT_HRESULT(S_OK, surface->get_Count(&count));
    EXPECT_EQ(3, count);
    EXPECT_HRESULT(S_OK, surface->SetOptions(513, 2, 0x00FF00, -1.0, 3, 4));
    // COM promises one fixed pointer per object only for IUnknown. The ISnapwell3 and
    // ISurfaceAnimate pointers may differ within one object, so comparing those would prove
    // nothing.
    ComPtr<IUnknown> a = snapwell_.As<IUnknown>();
    ComPtr<IUnknown> b = surface.As<IUnknown>();
    EXPECT_EQ(a.Get(), b.Get()) << "one identity";
    ComPtr<IConnectionPointContainer> container = snapwell_.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    EXPECT_HRESULT(S_OK, container->FindConnectionPoint(DIID_ISurfaceAnimateEvents, point.Put()));
    EXPECT_HRESULT(S_OK, container->FindConnectionPoint(IID_IPropertyNotifySink, point.Put()));
}

TEST_F(SnapwellObjectTest, MembersAnswerByDispatchToo)
{
    ComPtr<IDispatch> dispatch = snapwell_.As<IDispatch>();
    ASSERT_TRUE(dispatch);
    LPOLESTR name = const_cast<LPOLESTR>(u"StopCaptureVideo");
    DISPID id = 0;
    ASSERT_HRESULT(S_OK, dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id));
    EXPECT_EQ(4000, id);
    // No argument is passed for Success: it comes back in result as a VT_BOOL, while the member's
    // own S_FALSE passes through as the result of Invoke.
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    EXPECT_HRESULT(S_FALSE,
                   dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
    EXPECT_EQ(VT_BOOL, result.vt);
    EXPECT_EQ(VARIANT_TRUE, result.boolVal);
    name = const_cast<LPOLESTR>(u"DevicesCount");
    ASSERT_HRESULT(S_OK, dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id));
    ASSERT_HRESULT(
        S_OK, dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(2, result.lVal);
}

} // namespace
