#pragma once

// The device panel of Capstow's main window: pages of up to three large tiles over the graphic item
// panel QivGraphicPanelDivecesList, one per capture device, with the device-type picture from
// PILDevices and the device name, a title, the text of an empty list and the paging items. A click
// on a tile reports the device's index in the engine's list; the tiles react to the pointer only
// over their picture or their name, and light the picture while it is over them. The manager
// finds its items by name in the panel (TITLE, DEVICE_0 to DEVICE_2, BOTTOMBUTTON_0 to
// BOTTOMBUTTON_3, NOTDEVICES); the panel and the image list are the window's. User-interface
// thread only.

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/ImgList.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Device type bits as the capture control reports them.
inline constexpr int32_t kDeviceTypeDVCamera = 1;
inline constexpr int32_t kDeviceTypeWebCamera = 2;
inline constexpr int32_t kDeviceTypeAnalogInput = 4;

inline constexpr int32_t kDevicesPerPage = 3;

class Device
{
public:
    Device(int32_t DeviceType, const UnicodeString& Name) : DeviceType(DeviceType), Name(Name) {}

    int32_t DeviceType;
    UnicodeString Name;
};

class DevicePanelManager : public CapstowOwnedPart
{
public:
    // Exception "Set TQivGraphicPanel" or "Set TImageList" when either is missing. Takes over the
    // panel's click, pointer and status events until it goes, hides every item of the panel's
    // and shows page 0.
    DevicePanelManager(TQivGraphicPanel* Panel, TCustomImageList* Images);
    ~DevicePanelManager() override;
    DevicePanelManager(const DevicePanelManager&) = delete;
    DevicePanelManager& operator=(const DevicePanelManager&) = delete;

    // Appends a device; the page is not drawn again until Refresh or ShowPage.
    void AddDevice(int32_t DeviceType, const UnicodeString& Name);
    // Empties the list and shows its first page.
    void Clear();
    void Refresh() { ShowPage(currentPage_); }
    void ShowPage(int32_t Page);
    // The captions from OnTranslate; nothing without it.
    void Translate() override;
    int32_t GetDeviceCount() const { return static_cast<int32_t>(devices_.size()); }
    // Empty when the index is out of range.
    UnicodeString GetDeviceName(int32_t Index) const;
    int32_t CurrentPage() const { return currentPage_; }

    // The index of the chosen device in the engine's list.
    std::function<void(int32_t DeviceIndex)> OnDeviceSelect;
    // The text of a string id of the window's translation store.
    std::function<UnicodeString(const UnicodeString& Id)> OnTranslate;

private:
    void ItemClick(TQivGraphicControl* Item);
    void ControlMouseEnter(TQivGraphicControl* Item, int X, int Y, bool& MouseEnter) const;
    void ChangeStatus(TQivGraphicControl* Item, TControlStatuses OldStatuses);
    bool IsTile(TQivGraphicControl* Item) const;

    TQivGraphicPanel* panel_;
    TCustomImageList* images_;
    std::vector<std::unique_ptr<Device>> devices_;
    int32_t currentPage_ = 0;
    TQivGraphicControl* title_ = nullptr;
    TQivGraphicControl* tiles_[kDevicesPerPage] = {};
    TQivGraphicControl* bottomButtons_[4] = {};
    TQivGraphicControl* noDevices_ = nullptr;
};

class TCapstowMainForm;
// The window's device panel manager; null when the window has none.
DevicePanelManager* DevicePanelManagerOf(TCapstowMainForm& Form);
