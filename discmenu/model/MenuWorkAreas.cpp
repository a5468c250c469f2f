/*
 * Keeps a work area's visibility and its held media parameters in step with what the area
 * contains. Changing the content refreshes both, and changing the file path updates visibility.
 * The media parameters are derived from the "Content" child, so they are fetched again after
 * copying, replacing or loading it.
 */
#include "discmenu/model/MenuWorkAreas.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/MenuValues.h"

namespace MenuWorkAreas {

using EditorBase::PathConverter;
using MenuBase::ButtonContent;
using MenuBase::MediaParams;

WorkArea::WorkArea(const WorkArea& prototype) : PageObject(prototype), filePath(prototype.filePath)
{
    // The copy starts without media parameters; they are taken from its own "Content" child, not
    // from the prototype's.
    RefreshMediaParams();
    SetVisible(!IsEmpty());
}

WorkArea::~WorkArea()
{
    EditorBase::ReleaseObject(mediaParams);
}

ButtonContent* WorkArea::GetContent() const
{
    return MenuBase::NamedChild<ButtonContent>(this, u"Content");
}

ButtonContent* WorkArea::GetDefaultContent() const
{
    return MenuBase::NamedChild<ButtonContent>(this, u"DefaultContent");
}

bool WorkArea::IsEmpty() const
{
    return filePath.IsEmpty() && !GetContent();
}

void WorkArea::SetContent(ButtonContent* content)
{
    if (content) {
        SetNamedChild(u"Content", content);
    } else if (ButtonContent* fallback = GetDefaultContent()) {
        EditorBase::Node* copy = fallback->Clone();
        SetNamedChild(u"Content", copy);
        // Drops the reference Clone returned; from here on the child list keeps the copy alive.
        copy->Release();
    } else {
        SetNamedChild(u"Content", nullptr);
    }
    RefreshMediaParams();
    SetVisible(!IsEmpty());
}

void WorkArea::SetDefaultContent(ButtonContent* content)
{
    SetNamedChild(u"DefaultContent", content);
}

void WorkArea::SetMediaParams(MediaParams* params)
{
    // The new reference comes first because a refresh with unchanged content passes the held
    // object again, and releasing it first could destroy it.
    if (params) {
        params->AddRef();
    }
    EditorBase::ReleaseObject(mediaParams);
    mediaParams = params;
}

MediaParams* WorkArea::RefreshMediaParams()
{
    auto* video = dynamic_cast<MenuBase::VideoContent*>(GetContent());
    SetMediaParams(video ? video->GetMediaParams() : nullptr);
    return mediaParams;
}

void WorkArea::SetFilePath(const UnicodeString& value)
{
    if (value == filePath) {
        return;
    }
    MenuBase::SetRecorded(this, filePath, value, u"FilePath", 0);
    SetVisible(!IsEmpty());
}

void WorkArea::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    PageObject::SaveToXml(element, converter);
    MenuBase::WriteText(element, u"FilePath", filePath);
}

bool WorkArea::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!PageObject::LoadFromXml(element, converter)) {
        return false;
    }
    // After the base class, because its loading may have replaced the "Content" child.
    RefreshMediaParams();
    MenuBase::ReadText(element, u"FilePath", filePath);
    return true;
}

bool WorkArea::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"FilePath") {
        // Through the setter, so undoing a path change also shows or hides the area.
        SetFilePath(DrawingBase::VariantToText(value));
        return true;
    }
    return PageObject::SetAttribute(name, value);
}

Factory::Factory()
{
    NodeFactory::RegisterPrototype(this, 0);
    MenuBase::AddPrototype<WorkArea>(this);
}

} // namespace MenuWorkAreas
