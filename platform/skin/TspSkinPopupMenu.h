#pragma once

// The skinned pop-up menu: a pop-up menu whose items (those without draw events of their own)
// are painted from the skin's "menuitem" entry: the highlighted item on the entry's
// "activeskinrect" as a nine-part picture in "activefontcolor", the others on the skin's window
// colour in the entry's font colour. Without a container, without the entry or with a damaged one
// the items keep the class library's plain look. OnMenuClose runs once the menu closed and its
// chosen item (if any) was clicked.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Export.h"

#include <memory>

class PLATFORM_API TspSkinPopupMenu : public TPopupMenu
{
public:
    explicit TspSkinPopupMenu(TComponent* AOwner);
    ~TspSkinPopupMenu() override;

    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    // Whether the items paint from the skin now.
    bool Skinned() const;

    void Popup(int X, int Y) override;

    TNotifyEvent OnMenuClose;

protected:
    bool DrawMenuItem(TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    const TspDataSkinMenuItem* Entry(const QImage** Picture) const;

    TspSkinData* skinData_ = nullptr;
    // Expires with the menu (an item it clicks may free it).
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
