// What the engine relies on of the capture control, checked on the component itself through its
// scripted devices: its dispatch ids, the interfaces it hands out by id for each kind of device,
// its additional parameters, and its arrival and removal events.

#include "ScriptedCaptureDevices.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivClipPlayer/QivClipPlayer.h"
#include "suite/QivDeferredBuffer/QivDeferredBuffer.h"
#include "suite/QivDxGrab4/QivDxGrab4.h"
#include "suite/QivGrabAnalogIn/QivGrabAnalogIn.h"
#include "suite/QivGrabDv/QivGrabDv.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchArguments.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinString.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;
using ContractTest = CaptureTests::ScriptedDevicesTest;

constexpr const char* kDevices = "device Tape Deck\n  type 1\n  output dvsd 720x576 25\n  cassette\n"
                                 "device Studio Cam\n  type 2\n"
                                 "device Tuner Card\n  type 4\n  standard PAL_B\n  standard NTSC_M\n";

TEST_F(ContractTest, PropertiesAnswerUnderTheirDispatchIds)
{
    UseTable(kDevices);
    TCVideoDxCapture4* control = MakeControl();
    IDispatch* dispatch = control->ControlInterface();
    const std::pair<const char16_t*, DISPID> ids[] = {
        {u"deviceCount", 30},       {u"deviceNum", 31},           {u"deviceName", 32},
        {u"deviceType", 33},        {u"captureMode", 34},         {u"deviceStarted", 35},
        {u"deviceOutputCount", 40}, {u"deviceOutputNum", 41},     {u"audioInputMode", 42},
        {u"deviceOutputName", 45},  {u"deviceInputCount", 50},    {u"deviceInputNum", 51},
        {u"deviceInputName", 53},   {u"deviceSelectedInput", 57}, {u"deviceSelectedOutput", 58},
        {u"captureFileName", 60},   {u"captureFormatNative", 61}, {u"droppedFramesKnown", 62},
        {u"droppedFrames", 63},     {u"logFileEnabled", 70},      {u"logFolder", 71},
        {u"operation", 80},
    };
    for (const auto& [name, expected] : ids) {
        DISPID id = -1;
        EXPECT_EQ(Com::GetDispatchId(dispatch, name, &id), S_OK) << Platform::Utf16ToUtf8(name);
        EXPECT_EQ(id, expected) << Platform::Utf16ToUtf8(name);
    }
    // Late-bound reads by id agree with the wrapper's.
    control->DetectDevices(7);
    const auto read = [&](DISPID id) {
        Com::Variant v;
        EXPECT_EQ(Com::InvokeMember(dispatch, id, DISPATCH_PROPERTYGET, &v), S_OK) << id;
        Com::Variant asLong;
        VariantChangeType(&asLong, &v, 0, VT_I4);
        return asLong.lVal;
    };
    EXPECT_EQ(read(30), 3);
    control->set_deviceNum(2);
    EXPECT_EQ(read(31), 2);
    EXPECT_EQ(read(33), 4);
    EXPECT_EQ(read(80), 0);
}

TEST_F(ContractTest, EachKindOfDeviceHandsOutItsInterfaces)
{
    UseTable(kDevices);
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    const auto has = [&](int id, const IID& iid) {
        Com::ComPtr<IUnknown> object = control->GetControlInterface(id);
        Com::ComPtr<IUnknown> asked;
        return object && SUCCEEDED(object->QueryInterface(iid, asked.PutVoid())) && asked;
    };
    struct Case
    {
        int device;
        std::vector<std::pair<int, IID>> offered;
        std::vector<int> refused;
    };
    const Case cases[] = {
        {0, {{QivControlDV, __uuidof(IQivCoreCaptureDV)}}, {QivControlAVInput}},
        {1,
         {{QivControlPlayerCore, __uuidof(IVideoPlayerCore)},
          {QivControlVideoFile, __uuidof(IVideoFile3)},
          {QivControlDeferredBuffer, __uuidof(IQivDeferredBuffer)},
          {QivControlVideoReceiver, __uuidof(IQivVideoReceiver)},
          {QivControlAudioSettings, __uuidof(IAudioCaptureSettings)}},
         {QivControlDV, QivControlAVInput, 99}},
        {2,
         {{QivControlAVInput, __uuidof(IQivCoreCaptureAVInput)},
          {QivControlAudioSettings, __uuidof(IAudioCaptureSettings)}},
         {QivControlDV}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        control->StopDevice();
        control->set_deviceNum(c.device);
        control->StartDevice();
        for (const auto& [id, iid] : c.offered) {
            EXPECT_TRUE(has(id, iid)) << "interface " << id;
        }
        for (int id : c.refused) {
            EXPECT_FALSE(control->GetControlInterface(id)) << "interface " << id;
        }
    }
}

TEST_F(ContractTest, TheAdditionalParametersAreKept)
{
    UseTable(kDevices);
    TCVideoDxCapture4* control = MakeControl();
    for (const char16_t* name : {u"UseDeinterlace", u"DoNotSyncAudio", u"ResampleAudio"}) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(name));
        for (bool on : {true, false}) {
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_BOOL;
            value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
            control->SetAdditionalParam(name, value);
            Com::Variant back;
            EXPECT_EQ(control->ControlInterface()->GetAdditionalParam(Com::Bstr(name).Get(), &back), S_OK);
            EXPECT_EQ(back.vt, VT_BOOL);
            EXPECT_EQ(back.boolVal != VARIANT_FALSE, on);
        }
    }
}

TEST_F(ContractTest, DevicesThatArriveAndLeaveAreAnnounced)
{
    UseTable("device Studio Cam\n  type 2\n");
    TCVideoDxCapture4* control = MakeControl();
    std::vector<std::string> events;
    control->OnDeviceArrived = [&](TObject*, int num, const UnicodeString& name, int type) {
        events.push_back("arrived " + std::to_string(num) + " " + Platform::Utf16ToUtf8(name.Std()) + " " +
                         std::to_string(type));
    };
    control->OnDeviceRemoved = [&](TObject*, int num) { events.push_back("removed " + std::to_string(num)); };
    control->DetectDevices(7);
    RewriteTable("device Studio Cam\n  type 2\ndevice Tape Deck\n  type 1\n");
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }, 30000));
    RewriteTable("device Tape Deck\n  type 1\n");
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 2; }, 30000));
    EXPECT_EQ(events, (std::vector<std::string>{"arrived 1 Tape Deck 1", "removed 0"}));
}

} // namespace
