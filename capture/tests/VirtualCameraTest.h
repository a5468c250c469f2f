#pragma once

// The engine's model on the machine's own devices with the virtual camera chosen, over profiles
// the test gives, for the tests that capture into files of each type.

#include "ScriptedCaptureDevices.h"

#include "capture/VideoCaptureParameters.h"

#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace CaptureTests {

class VirtualCameraTest : public ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        unsetenv("ORBELLE_CAPTURE_DEVICES"); // the devices of the machine: the virtual one
    }
    void TearDown() override
    {
        model_.reset();
        ScriptedDevicesTest::TearDown();
    }
    // The model over the profile set `profiles` (its XML), the virtual camera its device.
    Qiv_VideoCapture::VideoCaptureParameters& Model(const std::string& profiles)
    {
        const std::string file = (scratch_.Path() / "captureprofiles.xml").string();
        std::ofstream(file) << profiles;
        model_ = std::make_unique<Qiv_VideoCapture::VideoCaptureParameters>();
        model_->Initialize(MakeControl(), UnicodeString(Platform::Utf8ToUtf16(file)));
        const auto& devices = model_->GetDevices();
        int32_t virtualDevice = -1;
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].Name.Pos(u"Virtual Camera") == 1) {
                virtualDevice = int32_t(i);
            }
        }
        EXPECT_GE(virtualDevice, 0);
        model_->ChangeParameter(Qiv_VideoCapture::ptDevice, virtualDevice);
        return *model_;
    }

    std::unique_ptr<Qiv_VideoCapture::VideoCaptureParameters> model_;
};

} // namespace CaptureTests
