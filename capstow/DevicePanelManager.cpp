/*
 * Sorts the panel's graphic items by name into tiles, paging items, a title and an empty-list
 * text, then fills them from the device list three at a time. ShowPage does the visible work: it
 * stores the page, fills or hides the tiles and picks one form of each paging pair. Panel events
 * come back through lambdas, where a click on a tile becomes a device index and a click on a
 * paging item leads to another ShowPage. The visibility that ShowPage sets is also what ItemClick
 * tests before it turns a page.
 */
#include "capstow/DevicePanelManager.h"

#include "capstow/PanelItemHelpers.h"
#include "capstow/TCapstowMainForm.h"

#include "platform/vcl/SysUtils.h"

namespace {

using CapstowPanelItems::Inside;
using CapstowPanelItems::ItemNumber;
const auto& Contains = CapstowPanelItems::NameContains;

} // namespace

DevicePanelManager::DevicePanelManager(TQivGraphicPanel* Panel, TCustomImageList* Images)
    : panel_(Panel), images_(Images)
{
    if (!panel_) {
        throw Exception(u"Set TQivGraphicPanel");
    }
    if (!images_) {
        throw Exception(u"Set TImageList");
    }
    // The lambdas capture this, so the manager must not be moved, and the destructor has to unhook
    // them before the object goes.
    panel_->OnItemClick = [this](TObject*, TQivGraphicControl* item) { ItemClick(item); };
    panel_->OnControlMouseEnter = [this](TQivGraphicControl* item, int x, int y, bool& enter) {
        ControlMouseEnter(item, x, y, enter);
    };
    panel_->OnChangeStatus = [this](TQivGraphicControl* item, TControlStatuses old) {
        ChangeStatus(item, old);
    };
    TQivGraphicControls* items = panel_->GraphicControls();
    for (int i = 0; i < items->Count(); ++i) {
        TQivGraphicControl* item = items->GetGraphicControl(i);
        const UnicodeString& name = item->Name();
        const int number = ItemNumber(name);
        // The order of the tests is free of clashes: "NOTDEVICES" has no underscore after
        // "DEVICE", so it does not match "DEVICE_".
        if (Contains(name, u"BOTTOMBUTTON_")) {
            // The number comes from a name and indexes an array, so a name such as BOTTOMBUTTON_7
            // is passed over here.
            if (number >= 0 && number < 4) {
                bottomButtons_[number] = item;
            }
        } else if (Contains(name, u"DEVICE_")) {
            if (number >= 0 && number < kDevicesPerPage) {
                tiles_[number] = item;
            }
        } else if (Contains(name, u"NOTDEVICES")) {
            noDevices_ = item;
        } else if (Contains(name, u"TITLE")) {
            title_ = item;
        }
        // Items that match no name are hidden too and stay so, as ShowPage touches only the items
        // stored above.
        item->SetVisible(false);
    }
    ShowPage(0);
}

DevicePanelManager::~DevicePanelManager()
{
    // The panel belongs to the window and can outlive the manager; a handler left in place would
    // call into a freed object.
    panel_->OnItemClick = nullptr;
    panel_->OnControlMouseEnter = nullptr;
    panel_->OnChangeStatus = nullptr;
}

void DevicePanelManager::AddDevice(int32_t DeviceType, const UnicodeString& Name)
{
    devices_.push_back(std::make_unique<Device>(DeviceType, Name));
}

void DevicePanelManager::Clear()
{
    currentPage_ = 0;
    devices_.clear();
    ShowPage(0);
}

UnicodeString DevicePanelManager::GetDeviceName(int32_t Index) const
{
    if (Index < 0 || Index >= GetDeviceCount()) {
        return UnicodeString();
    }
    return devices_[static_cast<size_t>(Index)]->Name;
}

void DevicePanelManager::ShowPage(int32_t Page)
{
    currentPage_ = Page;
    const int32_t count = GetDeviceCount();
    for (int32_t i = 0; i < kDevicesPerPage; ++i) {
        TQivGraphicControl* tile = tiles_[i];
        if (!tile) {
            continue;
        }
        // Computed in 64 bits so that a large page number cannot overflow. On page 1 the tile 2
        // shows device 3 * 1 + 2 = 5; an index outside the list, negative ones included, hides its
        // tile.
        const int64_t index = int64_t(kDevicesPerPage) * Page + i;
        if (index < 0 || index >= count) {
            tile->SetVisible(false);
            continue;
        }
        const Device& device = *devices_[static_cast<size_t>(index)];
        tile->SetCaption(device.Name);
        // The plain picture of the type's pair; another type keeps the picture it had.
        if (device.DeviceType & kDeviceTypeDVCamera) {
            // Even indexes are the plain pictures and the odd one after each is its lit form, the
            // layout FollowHotPicture relies on. With several type bits set, the first test that
            // matches decides.
            tile->SetIconImageIndex(0);
        } else if (device.DeviceType & kDeviceTypeWebCamera) {
            tile->SetIconImageIndex(2);
        } else if (device.DeviceType & kDeviceTypeAnalogInput) {
            tile->SetIconImageIndex(4);
        }
        tile->SetVisible(true);
    }
    const bool empty = count == 0;
    const auto show = [](TQivGraphicControl* item, bool visible) {
        if (item) {
            item->SetVisible(visible);
        }
    };
    const bool previous = Page != 0;
    // The last page is (count - 1) / 3: six devices end on page 1 and seven on page 2, so a full
    // last page offers no empty page after it.
    const bool next = !empty && (count - 1) / kDevicesPerPage != Page;
    // Items 0 and 2 are the active forms, 1 and 3 the grey ones at the same places. With an empty
    // list the grey forms are hidden as well.
    show(bottomButtons_[0], previous);
    show(bottomButtons_[1], !previous && !empty);
    show(bottomButtons_[2], next);
    show(bottomButtons_[3], !next && !empty);
    show(noDevices_, empty);
    show(title_, !empty);
    panel_->EndUpdate();
    panel_->Invalidate();
}

void DevicePanelManager::Translate()
{
    if (!OnTranslate) {
        return;
    }
    const auto caption = [](TQivGraphicControl* item, const UnicodeString& text) {
        if (item) {
            item->SetCaption(text);
        }
    };
    const UnicodeString previous = OnTranslate(u"CaptureDeviceListBottomButton_0");
    const UnicodeString next = OnTranslate(u"CaptureDeviceListBottomButton_1");
    // Both forms of a pair carry the same caption, so the text stays when ShowPage swaps one for
    // the other.
    caption(bottomButtons_[0], previous);
    caption(bottomButtons_[1], previous);
    caption(bottomButtons_[2], next);
    caption(bottomButtons_[3], next);
    caption(noDevices_, OnTranslate(u"CaptureDevicesListDeviceNoExists"));
    caption(title_, OnTranslate(u"CaptureDevicesListTitle"));
}

bool DevicePanelManager::IsTile(TQivGraphicControl* Item) const
{
    return Item && Contains(Item->Name(), u"DEVICE_");
}

void DevicePanelManager::ItemClick(TQivGraphicControl* Item)
{
    if (!Item) {
        return;
    }
    const int number = ItemNumber(Item->Name());
    if (IsTile(Item)) {
        if (OnDeviceSelect) {
            // Turns the place on the page back into a list index: DEVICE_1 on page 2 gives 1 + 3 *
            // 2 = 7.
            OnDeviceSelect(number + kDevicesPerPage * currentPage_);
        }
    } else if (Contains(Item->Name(), u"BOTTOMBUTTON_")) {
        // The grey forms of the two items do nothing.
        if (number == 0 && bottomButtons_[0] && bottomButtons_[0]->Visible()) {
            // The visibility test keeps the page from going below 0, since ShowPage hides item 0
            // there; item 2 is likewise hidden on the last page.
            ShowPage(currentPage_ - 1);
        } else if (number == 2 && bottomButtons_[2] && bottomButtons_[2]->Visible()) {
            ShowPage(currentPage_ + 1);
        }
    }
}

void DevicePanelManager::ControlMouseEnter(TQivGraphicControl* Item, int X, int Y, bool& MouseEnter) const
{
    // MouseEnter is only ever cleared, so other items keep the panel's own decision. TextBounds is
    // the area measured when the caption was last painted, not the whole caption box.
    if (IsTile(Item) && !Inside(Item->IconRect, X, Y) && !Inside(Item->TextBounds, X, Y)) {
        MouseEnter = false;
    }
}

void DevicePanelManager::ChangeStatus(TQivGraphicControl* Item, TControlStatuses OldStatuses)
{
    if (!IsTile(Item)) {
        return;
    }
    CapstowPanelItems::FollowHotPicture(Item, OldStatuses);
}

DevicePanelManager* DevicePanelManagerOf(TCapstowMainForm& Form)
{
    // The cast gives null both for a null part and for a part of another class.
    return dynamic_cast<DevicePanelManager*>(Form.DevicePanelManager());
}
