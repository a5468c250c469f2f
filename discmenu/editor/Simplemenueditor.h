#pragma once

// The page editor of the simple menu: the general page editor (Menuviewerbase.h) restricted to a
// registry of editable object kinds, named by their node names, each movable and resizable or
// movable only. The page titles and the buttons of the simple-menu templates are registered;
// their backgrounds, work areas and highlight and hint objects are not editable.

#include "discmenu/editor/Menuviewerbase.h"

#include <memory>
#include <vector>

namespace SimpleMenu {

class PageEditor : public MenuViewerBase::PageEditor
{
public:
    static constexpr int kMovable = 1;
    static constexpr int kResizable = 2;

    struct ObjectInfo
    {
        UnicodeString name;
        int flags = 0;
    };

    // Registers the simple menu's title and buttons, movable and resizable.
    PageEditor();
    ~PageEditor() override;

    // Only visible objects of a registered kind, topmost first.
    MenuBase::PageObject* ObjectAt(double x, double y) override;
    // An object of a kind that is not registered selects nothing; the track follows in any case.
    void SetSelected(MenuBase::PageObject* object) override;
    // A registered kind is tracked as its flags allow: resizable "Rectangle", else
    // "RectangleFixedSize".
    void UpdateTracking() override;

    // The record of that node name (case-sensitive), or null.
    virtual ObjectInfo* FindObjectType(const UnicodeString& name);
    // False for flags 0; otherwise replaces the flags of the name or appends a record.
    virtual bool RegisterObjectType(const UnicodeString& name, int flags);
    virtual void ClearObjectTypes();
    // n < 0 deselects; otherwise the n-th visible object of a registered kind, in page order.
    virtual void SelectByIndex(int n);
    // An empty name deselects; an unregistered name does nothing; otherwise the page's visible
    // object of that name.
    virtual void SelectByName(const UnicodeString& name);

    int GetObjectTypeCount() const { return static_cast<int>(objectTypes.size()); }

private:
    bool IsRegistered(const MenuBase::PageObject* object);

    std::vector<std::unique_ptr<ObjectInfo>> objectTypes;
};

} // namespace SimpleMenu
