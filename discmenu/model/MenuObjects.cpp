/*
 * Implements what sits on a menu page, with its visibility, rectangle, media content and button
 * navigation, and reads and writes it as XML. Value setters pass their change to SetRecorded under
 * a name that SetAttribute resolves back to the same setter, and much of the loading goes through
 * these setters too. Parts such as the rectangle, the states or the content are children looked up
 * by name on request, not kept in fields. A button finds its neighbours by measuring the page or
 * from four stored links, and autoLinking decides whether measuring is tried first.
 */
#include "discmenu/model/MenuObjects.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuValues.h"

#include <cmath>
#include <cstdlib>

namespace MenuBase {

using EditorBase::Node;
using EditorBase::PathConverter;

namespace {

// Indexed in step with Button's links array, so the order has to match the direction codes;
// otherwise a saved link would load into another direction.
constexpr const char16_t* kLinkElements[4] = {u"LeftButtonLink", u"RightButtonLink", u"UpButtonLink",
                                              u"DownButtonLink"};

} // namespace

// MediaParams

MediaParams::MediaParams(const MediaParams& prototype)
    : Node(prototype), filePath(prototype.filePath), startTime(prototype.startTime),
      duration(prototype.duration)
{
}

void MediaParams::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    WriteText(element, u"FilePath", filePath);
    WriteDouble(element, u"StartTime", startTime);
    WriteDouble(element, u"duration", duration);
}

bool MediaParams::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    if (!element.IsValid()) {
        return false;
    }
    UnicodeString text;
    // Each value is optional: a missing one leaves its field alone, and one that is read goes
    // through the setter, the same path as an edit.
    if (ReadText(element, u"FilePath", text)) {
        SetFilePath(text);
    }
    double value = startTime;
    if (ReadDouble(element, u"StartTime", value)) {
        SetStartTime(value);
    }
    value = duration;
    if (ReadDouble(element, u"duration", value)) {
        SetDuration(value);
    }
    return true;
}

bool MediaParams::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"FilePath") {
        SetFilePath(DrawingBase::VariantToText(value));
    } else if (name == u"StartTime") {
        SetStartTime(DrawingBase::VariantToDouble(value));
    } else if (name == u"duration") {
        SetDuration(DrawingBase::VariantToDouble(value));
    } else {
        return Node::SetAttribute(name, value);
    }
    return true;
}

void MediaParams::SetFilePath(const UnicodeString& value)
{
    SetRecorded(this, filePath, value, u"FilePath");
}

void MediaParams::SetStartTime(double value)
{
    SetRecorded(this, startTime, value, u"StartTime");
}

void MediaParams::SetDuration(double value)
{
    SetRecorded(this, duration, value, u"duration");
}

// Makes two separate recorded changes. Between them the object holds the new start time with the
// old duration.
void MediaParams::SetTimes(const MediaTimes& times)
{
    SetStartTime(times.startTime);
    SetDuration(times.duration);
}

// DrawContent

DrawingBase::DrawObject* DrawContent::GetDrawObject() const
{
    return NamedChild<DrawingBase::DrawObject>(this, u"DrawObject");
}

void DrawContent::SetDrawObject(DrawingBase::DrawObject* object)
{
    SetNamedChild(u"DrawObject", object);
}

// VideoContent

void VideoContent::Initialize()
{
    ButtonContent::Initialize();
    // Only the media parameters are created here. The preview image has no child until one is set
    // or loaded, so callers of GetPreviewImage need to allow for its absence.
    CreateNamedChild(MediaParams::kTypeId, u"MediaParams", kInvariable);
}

Drawings::AdvancedImage* VideoContent::GetPreviewImage() const
{
    return NamedChild<Drawings::AdvancedImage>(this, u"PreviewImage");
}

MediaParams* VideoContent::GetMediaParams() const
{
    return NamedChild<MediaParams>(this, u"MediaParams");
}

void VideoContent::SetPreviewImage(Drawings::AdvancedImage* image)
{
    SetNamedChild(u"PreviewImage", image);
}

void VideoContent::SetSourceXml(const UnicodeString& value)
{
    SetRecorded(this, sourceXml, value, u"SourceXML");
}

bool VideoContent::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"SourceXML") {
        SetSourceXml(DrawingBase::VariantToText(value));
        return true;
    }
    return ButtonContent::SetAttribute(name, value);
}

void VideoContent::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    ButtonContent::SaveToXml(element, converter);
    XML::XMLNodeWrapper out = element;
    XML::XMLNodeWrapper source = out.AppendNode(u"VideoContent");
    // The source is nested as XML inside the VideoContent element, and loading takes back just the
    // first child. The text therefore has to have a single root element to survive a round trip.
    AppendXmlText(source, sourceXml);
}

bool VideoContent::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!ButtonContent::LoadFromXml(element, converter)) {
        return false;
    }
    XML::XMLNodeWrapper source = element.GetNode(u"VideoContent");
    if (source.IsValid()) {
        SetSourceXml(NodeXmlText(source.GetNode(0)));
    }
    return true;
}

// ButtonStates

ButtonContent* ButtonStates::GetDefaultContent() const
{
    return NamedChild<ButtonContent>(this, u"Default");
}

DrawContent* ButtonStates::GetOverContent() const
{
    return NamedChild<DrawContent>(this, u"Over");
}

// PageObject

void PageObject::Initialize()
{
    CompositeNode::Initialize();
    CreateNamedChild(DrawingBase::Rect::kTypeId, u"Rect", kInvariable);
}

void PageObject::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
    // Stored as the number 1 or 0, which LoadFromXml takes back through ReadBool.
    WriteInt(element, u"visible", visible ? 1 : 0);
}

bool PageObject::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    bool value = visible;
    if (ReadBool(element, u"visible", value)) {
        SetVisible(value);
    }
    return true;
}

bool PageObject::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"visible") {
        SetVisible(DrawingBase::VariantToBool(value));
        return true;
    }
    return CompositeNode::SetAttribute(name, value);
}

// An object's parent is the page's "Objects" list and the list's parent is the page, hence two
// steps up. An object outside a list, or in a list that belongs to something else, gives null.
Page* PageObject::GetPage() const
{
    CompositeNode* list = GetParent();
    return list ? dynamic_cast<Page*>(list->GetParent()) : nullptr;
}

DrawingBase::Rect* PageObject::GetRect() const
{
    return NamedChild<DrawingBase::Rect>(this, u"Rect");
}

DrawingBase::EffectList* PageObject::GetEffects() const
{
    return NamedChild<DrawingBase::EffectList>(this, u"Effects");
}

void PageObject::SetVisible(bool value)
{
    SetRecorded(this, visible, value, u"visible");
}

// Button

Button::Button()
{
    // Each link is created with this button as its owner, and all four exist from the start, so
    // later code can normally use them without creating any.
    for (ButtonLink*& link : links) {
        link = new ButtonLink(this);
    }
}

Button::Button(const Button& prototype)
    : PageObject(prototype), autoLinking(prototype.autoLinking), key(prototype.key)
{
    // The copied links are built with the new button as owner, not the prototype's. A slot that
    // was null in the prototype becomes an empty link.
    for (int i = 0; i < 4; ++i) {
        links[i] = prototype.links[i] ? new ButtonLink(this, *prototype.links[i]) : new ButtonLink(this);
    }
}

Button::~Button()
{
    for (ButtonLink* link : links) {
        EditorBase::ReleaseObject(link);
    }
}

ButtonLink* Button::GetLink(int direction) const
{
    return direction >= 0 && direction < 4 ? links[direction] : nullptr;
}

ButtonContent* Button::GetOverlay() const
{
    return NamedChild<ButtonContent>(this, u"Overlay");
}

ButtonContent* Button::GetContent() const
{
    // The content of a button is its default state's content; without states there is none.
    ButtonStates* states = GetStates();
    return states ? states->GetDefaultContent() : nullptr;
}

void Button::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    PageObject::SaveToXml(element, converter);
    WriteBool(element, u"autolinking", autoLinking);
    WriteInt(element, u"key", key);
    // With automatic linking the neighbours are worked out from the layout, so stored links are
    // left out of the file even when they are set.
    if (autoLinking) {
        return;
    }
    XML::XMLNodeWrapper out = element;
    for (int i = 0; i < 4; ++i) {
        if (links[i] && !links[i]->IsEmpty()) {
            links[i]->SaveToXml(out.AppendNode(kLinkElements[i]));
        }
    }
}

bool Button::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!PageObject::LoadFromXml(element, converter)) {
        return false;
    }
    bool value = autoLinking;
    if (ReadBool(element, u"autolinking", value)) {
        SetAutoLinking(value);
    }
    // Unlike the other values, a key that is missing does not keep the current one: -1 is passed
    // as the fallback.
    ReadIntOr(element, u"key", -1, key);
    for (int i = 0; i < 4; ++i) {
        XML::XMLNodeWrapper linkElement = element.GetNode(kLinkElements[i]);
        if (!linkElement.IsValid()) {
            continue;
        }
        if (!links[i]) {
            links[i] = new ButtonLink(this);
        }
        // A link that fails to load ends the whole load, but what was read up to then stays
        // applied.
        if (!links[i]->LoadFromXml(linkElement)) {
            return false;
        }
    }
    return true;
}

bool Button::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"autolinking") {
        SetAutoLinking(DrawingBase::VariantToBool(value));
    } else if (name == u"key") {
        SetKey(DrawingBase::VariantToInt(value));
    } else {
        return PageObject::SetAttribute(name, value);
    }
    return true;
}

void Button::SetKey(int value)
{
    SetRecorded(this, key, value, u"key");
}

void Button::SetAutoLinking(bool value)
{
    SetRecorded(this, autoLinking, value, u"autolinking");
}

Button* Button::FindNeighbour(int direction) const
{
    if (direction < kLeft || direction > kDown) {
        return nullptr;
    }
    Page* page = GetPage();
    // The way up runs from the page to its "Pages" list and on to the menu, whose size the
    // wrapping below needs. A button outside a menu therefore has no measured neighbours.
    Menu* menu = page && page->GetParent() ? dynamic_cast<Menu*>(page->GetParent()->GetParent()) : nullptr;
    DrawingBase::Rect* rect = GetRect();
    if (!menu || !rect) {
        return nullptr;
    }
    std::vector<Button*> buttons;
    // Hidden buttons are collected as well, so one of them can be chosen as a neighbour.
    page->CollectButtons(&buttons, false, false);
    const double w = menu->GetWidth();
    const double h = menu->GetHeight();
    const double cx = rect->GetCenterX();
    const double cy = rect->GetCenterY();
    Button* best = nullptr;
    long long bestScore = 0;
    for (Button* candidate : buttons) {
        DrawingBase::Rect* other = candidate == this ? nullptr : candidate->GetRect();
        if (!other) {
            continue;
        }
        // Distances run between centres, so the size of a button matters only through where its
        // centre lies.
        double dx = other->GetCenterX() - cx;
        double dy = other->GetCenterY() - cy;
        // The screen wraps around: a button beyond the edge is reached from the other side.
        if (direction == kLeft && dx > 0) {
            // In a menu 720 wide, a button 500 to the right counts as 1440 - 500 = 940 to the
            // left, and one 300 to the right as 1140. The one farthest over is thus reached first,
            // as wrapping round demands. Between centres inside the menu a wrapped distance
            // exceeds the width and a direct one does not.
            dx = 2 * w - dx;
        } else if (direction == kRight && dx < 0) {
            dx = dx + 2 * w;
        } else if (direction == kUp && dy > 0) {
            dy = 2 * h - dy;
        } else if (direction == kDown && dy < 0) {
            dy = dy + 2 * h;
        }
        // The fraction is dropped before the limits are tested, so an offset of 50.9 still passes
        // as 50 and a distance of 9.9 fails as 9.
        const long long ax = std::llabs(static_cast<long long>(std::trunc(dx)));
        const long long ay = std::llabs(static_cast<long long>(std::trunc(dy)));
        long long score = 0;
        if (direction == kLeft || direction == kRight) {
            // A sideways move accepts buttons at most 50 off its own height and at least 10 away.
            // Each unit off the line costs as much as five along it: 200 across and 10 off scores
            // 250, so 240 across and level wins with 240.
            if (ay > 50 || ax < 10) {
                continue;
            }
            score = ax + 5 * ay;
        } else {
            // Moves up and down tolerate a much larger offset, but weigh it the same: 100 down and
            // 20 aside scores 200. These limits are fixed numbers and do not grow with the menu
            // size.
            if (ax > 400 || ay < 10) {
                continue;
            }
            score = ay + 5 * ax;
        }
        // Equal scores keep the earlier button, so the order of the page's object list settles a
        // tie.
        if (!best || score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

Button* Button::GetNeighbour(int direction) const
{
    // The measured neighbour comes first, and the stored link serves when the search finds nothing
    // in that direction.
    if (autoLinking) {
        if (Button* found = FindNeighbour(direction)) {
            return found;
        }
    }
    ButtonLink* link = GetLink(direction);
    return link ? link->GetTyped() : nullptr;
}

void Button::SetNeighbour(int direction, Button* button)
{
    if (direction < kLeft || direction > kDown) {
        return;
    }
    // Automatic linking has to go off first, or GetNeighbour would still prefer the measured
    // button and SaveToXml would leave the link out. The switch covers the whole button, so the
    // other three directions then rely on their stored links too.
    if (autoLinking) {
        SetAutoLinking(false);
    }
    if (!links[direction]) {
        links[direction] = new ButtonLink(this);
    }
    if (button) {
        links[direction]->SetTarget(button);
    }
}

Button* Button::GetLeftButton() const
{
    return GetNeighbour(kLeft);
}

Button* Button::GetRightButton() const
{
    return GetNeighbour(kRight);
}

Button* Button::GetUpButton() const
{
    return GetNeighbour(kUp);
}

Button* Button::GetDownButton() const
{
    return GetNeighbour(kDown);
}

void Button::SetLeftButton(Button* button)
{
    SetNeighbour(kLeft, button);
}

void Button::SetRightButton(Button* button)
{
    SetNeighbour(kRight, button);
}

void Button::SetUpButton(Button* button)
{
    SetNeighbour(kUp, button);
}

void Button::SetDownButton(Button* button)
{
    SetNeighbour(kDown, button);
}

// UniversalButton

ButtonAction* UniversalButton::GetAction() const
{
    return NamedChild<ButtonAction>(this, u"Action");
}

// Button::GetContent asks for the states through this method, so the child named "States" is what
// gives the button its content.
ButtonStates* UniversalButton::GetStates() const
{
    return NamedChild<ButtonStates>(this, u"States");
}

// DesignObject

ButtonContent* DesignObject::GetContent() const
{
    // The content hangs directly beneath a design object, whereas a button reaches its own through
    // the states.
    return NamedChild<ButtonContent>(this, u"Content");
}

void DesignObject::SetContent(ButtonContent* content)
{
    SetNamedChild(u"Content", content);
}

} // namespace MenuBase
