#pragma once

// The hardware and system detection module: the Windows version flags, set once when the module
// is made (they choose the first-run video output and the settings' defaults), and the probes for
// Intel, NVIDIA and AMD graphics and for the Intel media runtime beside the program, which the
// settings dialog runs each time it opens. Every failure of a probe only means "not found".

#include "platform/vcl/Forms.h"
#include "platform/vcl/UnicodeString.h"

class TPCConfigData : public TDataModule
{
public:
    explicit TPCConfigData(TComponent* AOwner);
    // The same for a program in another folder: the runtime files are looked for there (tests).
    TPCConfigData(TComponent* AOwner, const UnicodeString& ProgramFolder);

    // Runs the probes asked for, Intel, NVIDIA, AMD in that order; true when any that ran found
    // its vendor.
    bool DetectHardware(bool intel, bool nvidia, bool amd);
    // Each clears its own fields first and answers whether its vendor's graphics were found.
    bool DetectIntel();
    bool DetectNvidia();
    bool DetectAmd();

    bool IsWindows7OrLater = false;
    bool IsWindows8OrLater = false;
    bool IsWindows10OrLater = false;
    bool PreferVideoBuffer = false;
    bool IntelGraphicsFound = false;
    bool IntelMediaLibraryFound = false;
    bool IntelHevcPluginFound = false;
    bool IntelHardwareDecoder = false;
    bool NvidiaGraphicsFound = false;
    bool NvidiaHardwareDecoder = false;
    UnicodeString NvidiaControlPanelPath;
    bool AmdGraphicsFound = false;

    // The words an adapter is recognised by (see FindAdapter).
    struct VendorWords
    {
        const char16_t* device;     // in a display device's description
        const char16_t* provider;   // in "0000"'s ProviderName
        const char16_t* driver;     // in "0000"'s DriverDesc
        const char16_t* thirdName;  // the third value of "0000"
        const char16_t* third;      // in that value
        const char16_t* videoLower; // in "Video"'s DeviceDesc, lower-cased
    };
    static const VendorWords IntelWords;
    static const VendorWords NvidiaWords;
    static const VendorWords AmdWords;
    // The display devices first (mirroring drivers skipped), then the adapters under
    // HKEY_LOCAL_MACHINE SYSTEM\CurrentControlSet\Control\Video\ (read only).
    static bool FindAdapter(const VendorWords& words);

private:
    void DetectWindows();

    UnicodeString programFolder_;
};

extern TPCConfigData* PCConfigData;
