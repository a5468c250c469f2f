#pragma once

// The capture engine's small value types, its exception, the rule by which an error report of
// the capture control becomes that exception, the help topic of an error id, the analog TV
// standard of the system's country, the file extension of a FourCC, and the engine lock.

#include "platform/vcl/SyncObjs.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

namespace Qiv_VideoCapture {

// Thrown by value, caught by reference; the message is the user-visible text.
class CaptureError : public Exception
{
public:
    CaptureError(int32_t errorId, const UnicodeString& message) : Exception(message), ErrorId(errorId) {}

    // The capture control's error code, or the id the raiser chose.
    int32_t ErrorId;
};

// One entry of the device list, in detection order.
struct CaptureDevice
{
    CaptureDevice() = default;
    CaptureDevice(int32_t deviceType, const UnicodeString& name) : DeviceType(deviceType), Name(name) {}

    // 1 DV/HDV camera, 2 web camera, 4 AV input.
    int32_t DeviceType = 0;
    UnicodeString Name;
};

// One native output format of a device.
struct CodecParam
{
    CodecParam() = default;
    CodecParam(const UnicodeString& name, uint32_t fccHandler, int32_t internalCodecType,
               const UnicodeString& codecName, int32_t colorSpace)
        : Name(name), FccHandler(fccHandler), InternalCodecType(internalCodecType), CodecName(codecName),
          ColorSpace(colorSpace)
    {
    }

    UnicodeString Name;
    uint32_t FccHandler = 0;
    int32_t InternalCodecType = 0;
    UnicodeString CodecName;
    int32_t ColorSpace = 0;
    int32_t Bitrate = 0;
    double FrameRate = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t OutputIndex = 0;
};

// One row of the country table.
struct CountryStandard
{
    int32_t CountryCode = 0;
    UnicodeString Country;
    UnicodeString Standard;
};

// Serialises all work on the capture control between the user-interface thread and the
// error-polling thread. Not re-entered across threads; hold it through CaptureWaitHolder so it is
// released on every path.
class CaptureWait
{
public:
    void Enter() { section_.Enter(); }
    void Leave() { section_.Leave(); }

private:
    TCriticalSection section_;
};

// The one engine lock of the program, made at its first use (before any engine object works
// with the control) and kept to the end of the process.
CaptureWait& EngineLock();

class CaptureWaitHolder
{
public:
    explicit CaptureWaitHolder(CaptureWait& wait) : wait_(wait) { wait_.Enter(); }
    ~CaptureWaitHolder() { wait_.Leave(); }
    CaptureWaitHolder(const CaptureWaitHolder&) = delete;
    CaptureWaitHolder& operator=(const CaptureWaitHolder&) = delete;

private:
    CaptureWait& wait_;
};

// The fixed text of error -3 (the device stopped answering).
inline constexpr char16_t DeviceNotRespondingText[] =
    u"Device is not responding. Verify that the device is connected correctly and turned on.";

// Returns only when code is 0; otherwise throws CaptureError(code, text trimmed, plus one blank
// when not empty; the fixed device text for -3). Never shows anything.
void RaiseDeviceError(int32_t code, const UnicodeString& text);

// Opens the topic "e<id>.htm" of "capstow.chm" beside the program through the shell's help
// viewer; nothing happens and nothing is reported when the file is missing or not a file.
void ShowErrorHelp(int32_t id);

// The analog standard name for the system's English country name, or the empty text.
UnicodeString GetVideoStandardName();

// "mpg", "wmv", "dv" or "avi" (no dot), by exact match of the FourCC.
UnicodeString GetFileExtensionByFourCC(uint32_t fcc);

} // namespace Qiv_VideoCapture
