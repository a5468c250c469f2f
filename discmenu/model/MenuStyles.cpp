#include "discmenu/model/MenuStyles.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuValues.h"

#include "platform/com/ComBstr.h"

#include <algorithm>

namespace MenuStyles {

using EditorBase::PathConverter;
using MenuBase::NamedChild;

UnicodeString MenuTypeName(int standard)
{
    bool wide = false;
    if (!MenuBase::IsDvdStandard(standard, &wide)) {
        return u"BR";
    }
    return wide ? u"DVDWide" : u"DVD";
}

// Style

void Style::Initialize()
{
    CompositeNode::Initialize();
    CreateNamedChild(0x1204, u"MenuTypes", kInvariable);
    CreateNamedChild(0x603, u"TranslationTable", kInvariable);
}

MenuTypeList* Style::GetMenuTypes() const
{
    return NamedChild<MenuTypeList>(this, u"MenuTypes");
}

EditorBase::TranslationList* Style::GetTranslationTable() const
{
    return NamedChild<EditorBase::TranslationList>(this, u"TranslationTable");
}

MenuType* Style::FindMenuType(const UnicodeString& typeName) const
{
    MenuTypeList* types = GetMenuTypes();
    for (int i = 0; types && i < types->Count(); ++i) {
        MenuType* type = types->GetAt(i);
        if (type && type->GetTypeName() == typeName) {
            return type;
        }
    }
    return nullptr;
}

// MenuType

void MenuType::Initialize()
{
    CompositeNode::Initialize();
    CreateNamedChild(0x1205, u"PageTypes", kInvariable);
}

PageTypeList* MenuType::GetPageTypes() const
{
    return NamedChild<PageTypeList>(this, u"PageTypes");
}

PageType* MenuType::FindPageType(const UnicodeString& name) const
{
    PageTypeList* types = GetPageTypes();
    for (int i = 0; types && i < types->Count(); ++i) {
        PageType* type = types->GetAt(i);
        if (type && type->GetTypeName() == name) {
            return type;
        }
    }
    return nullptr;
}

void MenuType::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
    MenuBase::WriteText(element, u"typename", typeName);
    MenuBase::WriteInt(element, u"menuwidth", menuWidth);
    MenuBase::WriteInt(element, u"menuheight", menuHeight);
}

bool MenuType::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    MenuBase::ReadIntOr(element, u"menuwidth", -1, menuWidth);
    MenuBase::ReadIntOr(element, u"menuheight", -1, menuHeight);
    MenuBase::ReadText(element, u"typename", typeName);
    return true;
}

// PageType

void PageType::Initialize()
{
    CompositeNode::Initialize();
    CreateNamedChild(0x1206, u"Layouts", kInvariable);
}

LayoutList* PageType::GetLayouts() const
{
    return NamedChild<LayoutList>(this, u"Layouts");
}

Layout* PageType::FindLayout(int chaptersCount) const
{
    LayoutList* layouts = GetLayouts();
    for (int i = 0; layouts && i < layouts->Count(); ++i) {
        Layout* layout = layouts->GetAt(i);
        if (layout && layout->GetChaptersCount() == chaptersCount) {
            return layout;
        }
    }
    return nullptr;
}

int PageType::GetMaxChaptersCount() const
{
    LayoutList* layouts = GetLayouts();
    int most = 0;
    for (int i = 0; layouts && i < layouts->Count(); ++i) {
        if (Layout* layout = layouts->GetAt(i)) {
            most = std::max(most, layout->GetChaptersCount());
        }
    }
    return most;
}

void PageType::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
    MenuBase::WriteText(element, u"typename", typeName);
}

bool PageType::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    MenuBase::ReadText(element, u"typename", typeName);
    return true;
}

// Layout

void Layout::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
    XML::XMLNodeWrapper out = element;
    MenuBase::WriteInt(out, u"chapterscount", chaptersCount);
    // The element holds its page template and nothing else.
    while (out.GetNodesCount() > 0) {
        XML::XMLNodeWrapper child = out.GetNode(0);
        if (!out.RemoveNode(child).IsValid()) {
            break;
        }
    }
    MenuBase::AppendXmlText(out, pageXml);
}

bool Layout::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    MenuBase::ReadIntOr(element, u"chapterscount", -1, chaptersCount);
    Com::Bstr name;
    const bool named = element.GetNodeName(name.Out()) && EditorBase::BstrText(name.Get()) == u"Layout";
    if (!named) {
        return false;
    }
    if (element.GetNodesCount() > 0) {
        pageXml = MenuBase::NodeXmlText(element.GetNode(0));
    }
    return true;
}

bool Layout::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"PageXML") {
        SetPageXml(DrawingBase::VariantToText(value));
        return true;
    }
    return CompositeNode::SetAttribute(name, value);
}

void Layout::SetPageXml(const UnicodeString& value)
{
    MenuBase::SetRecorded(this, pageXml, value, u"PageXML");
}

// Factory

Factory::Factory()
{
    // The translation list of a style comes from the drawing types; without it the style
    // prototype would be made without its "TranslationTable".
    NodeFactory::RegisterPrototype(this, 0);
    MenuBase::AddPrototype<Layout>(this);
    MenuBase::AddPrototype<LayoutList>(this);
    MenuBase::AddPrototype<PageType>(this);
    MenuBase::AddPrototype<PageTypeList>(this);
    MenuBase::AddPrototype<MenuType>(this);
    MenuBase::AddPrototype<MenuTypeList>(this);
    MenuBase::AddPrototype<Style>(this);
}

} // namespace MenuStyles
