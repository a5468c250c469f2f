#pragma once

// The capture control over its scripted device table, as the engine's tests drive it: a table
// written to a scratch folder and named by ORBELLE_CAPTURE_DEVICES before the control is made,
// replaced in one step to plug or unplug devices, and the class-library wrapper the capture
// window places.

#include "suite/QivDxGrab4/TCVideoDxCapture4.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/UnicodeString.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace CaptureTests {

class ScriptedDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
    }
    void TearDown() override
    {
        if (control_) {
            try {
                control_->StopCapture();
                control_->StopDevice();
            } catch (...) {
            }
            control_.reset();
        }
        unsetenv("ORBELLE_CAPTURE_DEVICES");
    }

    // The device list the control detects; call before MakeControl.
    void UseTable(const std::string& text)
    {
        table_ = (scratch_.Path() / "devices.txt").string();
        std::ofstream(table_) << text;
        setenv("ORBELLE_CAPTURE_DEVICES", table_.c_str(), 1);
    }
    // Replaces the table at once (renamed over it), as devices are plugged in or out.
    void RewriteTable(const std::string& text)
    {
        const std::string next = table_ + ".next";
        std::ofstream(next) << text;
        std::filesystem::rename(next, table_);
    }
    // A file of the scratch folder.
    UnicodeString Path(const std::string& name) const
    {
        return UnicodeString((scratch_.Path() / name).string());
    }
    TCVideoDxCapture4* MakeControl()
    {
        control_ = std::make_unique<TCVideoDxCapture4>(nullptr);
        return control_.get();
    }

    TestSupport::ScratchFolder scratch_{"capture-engine"};
    std::string table_;
    std::unique_ptr<TCVideoDxCapture4> control_;
};

} // namespace CaptureTests
