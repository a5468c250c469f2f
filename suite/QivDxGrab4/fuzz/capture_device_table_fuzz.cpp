// Reads the input as a scripted capture device table (ORBELLE_CAPTURE_DEVICES names the file),
// as the capture control does when it lists its devices. A table that reads gives devices with
// an output and an input each and a current standard that is one of theirs (or none without
// standards); one that does not gives no devices and a reason.

#include "platform/testing/FuzzInputFile.h"
#include "suite/QivDxGrab4/CaptureDeviceTable.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = TestSupport::WriteFuzzInput("capture_device_table_fuzz", data, size);
    std::vector<DxCapture::CaptureDeviceInfo> devices;
    std::string error;
    if (!DxCapture::ReadDeviceTable(path, devices, error)) {
        if (!devices.empty() || error.empty()) {
            std::abort();
        }
        return 0;
    }
    for (const DxCapture::CaptureDeviceInfo& device : devices) {
        const int standards = static_cast<int>(device.standards.size());
        if (device.outputs.empty() || device.inputs.empty() || device.currentStandard >= standards ||
            device.currentStandard < (standards ? 0 : -1)) {
            std::abort();
        }
    }
    return 0;
}
