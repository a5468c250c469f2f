#pragma once

// The builder XML of a menu: the one document through which a disc menu, or one page of it, goes
// to the menu builder components (the Blu-ray menu control, and through it the preview and the
// build; the XML-driven DVD menu component). Its vocabulary is fixed by the schema in
// discmenu/editor/schema/BuilderXml.rng, which the component's reader is tested against as well.
//
// The serializer's mode decides how video content is written: editing (the preview image as
// drawing commands), preview and build (the content's source XML). Nothing raises: a missing
// menu or a document the DOM cannot give as text yields an empty string.

#include "discmenu/model/MenuCompiler.h"
#include "discmenu/model/MenuObjects.h"

#include "foundation/xml/XMLNodeWrapper.h"

namespace MenuSerializers {

class BRMenuSerializer : public MenuBase::MenuSerializer
{
public:
    BRMenuSerializer() = default;
    ~BRMenuSerializer() override = default;

    // A negative pageIndex writes every visible page; otherwise that one page in single-page form
    // (no navigation, no actions), whatever its visibility.
    UnicodeString Serialize(MenuBase::Menu* menu, int pageIndex) override;
    virtual void WritePages(MenuBase::Menu* menu, XML::XMLNodeWrapper menuElement, int pageIndex);
    virtual void WritePage(MenuBase::Page* page, XML::XMLNodeWrapper pageElement, bool singlePage);
    virtual void WritePageObject(MenuBase::PageObject* object, XML::XMLNodeWrapper objectElement,
                                 bool singlePage, bool hasOverlay);
    virtual void WriteButtonNavigation(MenuBase::Button* button, XML::XMLNodeWrapper objectElement,
                                       bool singlePage);
};

} // namespace MenuSerializers
