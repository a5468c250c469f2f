#pragma once

// A menu style: the template the simple-menu builder makes a disc menu from. For each kind of
// menu ("DVD", "DVDWide", "BR") it holds the kinds of pages ("MainPage", "ChaptersPage"), and
// for each kind of page its layouts, each carrying the XML of a whole page template and the
// number of chapter buttons that template holds. A style also carries the translations of its
// pages' texts.

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/NodeFactory.h"
#include "discmenu/model/Translation.h"

namespace MenuStyles {

class Layout;
class MenuType;
class PageType;

using LayoutList = EditorBase::NodeList<Layout, 0x1206>;
using PageTypeList = EditorBase::NodeList<PageType, 0x1205>;
using MenuTypeList = EditorBase::NodeList<MenuType, 0x1204>;

class Style : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x1200;

    Style() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new Style(*this); }
    // Creates "MenuTypes" and "TranslationTable".
    void Initialize() override;

    MenuTypeList* GetMenuTypes() const;
    EditorBase::TranslationList* GetTranslationTable() const;
    // The first menu type of that type name; null when there is none.
    MenuType* FindMenuType(const UnicodeString& typeName) const;

protected:
    Style(const Style& prototype) = default;
    ~Style() override = default;
};

class MenuType : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x1201;

    MenuType() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new MenuType(*this); }
    // Creates "PageTypes".
    void Initialize() override;
    // The children, then "typename", "menuwidth", "menuheight".
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;

    PageTypeList* GetPageTypes() const;
    // The first page type of that type name; null when there is none.
    PageType* FindPageType(const UnicodeString& typeName) const;
    int GetMenuWidth() const { return menuWidth; }
    int GetMenuHeight() const { return menuHeight; }
    const UnicodeString& GetTypeName() const { return typeName; }

protected:
    // The size, not the type name.
    MenuType(const MenuType& prototype)
        : CompositeNode(prototype), menuWidth(prototype.menuWidth), menuHeight(prototype.menuHeight)
    {
    }
    ~MenuType() override = default;

private:
    int menuWidth = -1;
    int menuHeight = -1;
    UnicodeString typeName;
};

class PageType : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x1202;

    PageType() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new PageType(*this); }
    // Creates "Layouts".
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;

    LayoutList* GetLayouts() const;
    // The first layout of that chapters count; null when there is none.
    Layout* FindLayout(int chaptersCount) const;
    // The largest chapters count of the layouts (the chapters per page); 0 without layouts.
    int GetMaxChaptersCount() const;
    const UnicodeString& GetTypeName() const { return typeName; }

protected:
    // Not the type name.
    PageType(const PageType& prototype) : CompositeNode(prototype) {}
    ~PageType() override = default;

private:
    UnicodeString typeName;
};

class Layout : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x1203;

    Layout() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new Layout(*this); }
    // "chapterscount" and the page template as the element's only child (none when the
    // template does not parse).
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // False for an element not named "Layout"; the first child node becomes the template.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "PageXML".
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // A recorded change "PageXML".
    virtual void SetPageXml(const UnicodeString& value);

    const UnicodeString& GetPageXml() const { return pageXml; }
    int GetChaptersCount() const { return chaptersCount; }

protected:
    Layout(const Layout& prototype)
        : CompositeNode(prototype), pageXml(prototype.pageXml), chaptersCount(prototype.chaptersCount)
    {
    }
    ~Layout() override = default;

private:
    UnicodeString pageXml;
    int chaptersCount = 0;
};

// The menu type name of a menu standard: "DVD", "DVDWide" or "BR".
UnicodeString MenuTypeName(int standard);

// The drawing types (the translations among them), then the style types.
class Factory : public EditorBase::NodeFactory
{
public:
    Factory();

protected:
    ~Factory() override = default;
};

} // namespace MenuStyles
