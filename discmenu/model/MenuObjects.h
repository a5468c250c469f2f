#pragma once

// The objects placed on a menu page and what they show: page objects with their rectangle
// (buttons and decorative design objects), a button's states and navigation links, the
// contents (a drawing, or a video with its preview picture and media parameters), the media
// parameters themselves, and the bases of the actions a button runs when it is pressed.
//
// Named children ("Rect", "Effects", "States", "Default", ...) are looked up by name and class
// at each use, so that a child replaced or removed by loading never leaves a stale reference.

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/DrawingBase.h"
#include "discmenu/model/Links.h"

#include <vector>

namespace Drawings {
class AdvancedImage;
}

namespace MenuBase {

class Button;
class ButtonAction;
class ButtonContent;
class ButtonStates;
class Page;

// The navigation directions of FindNeighbour and the link walkers.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kUp = 2;
constexpr int kDown = 3;

// A media file's start and duration, start first; Clear sets both to 0.
struct MediaTimes
{
    double startTime = 0;
    double duration = 0;
    void Clear() { startTime = duration = 0; }
};

class MediaParams : public EditorBase::Node
{
public:
    static constexpr int kTypeId = 0x80E;

    MediaParams() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new MediaParams(*this); }
    // "FilePath", "StartTime", "duration".
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // The three through their recording setters; true also when they are missing.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // Recorded changes "FilePath", "StartTime", "duration".
    virtual void SetFilePath(const UnicodeString& value);
    virtual void SetStartTime(double value);
    virtual void SetDuration(double value);
    // SetStartTime, then SetDuration.
    virtual void SetTimes(const MediaTimes& times);

    const UnicodeString& GetFilePath() const { return filePath; }
    double GetStartTime() const { return startTime; }
    double GetDuration() const { return duration; }
    MediaTimes GetTimes() const { return MediaTimes{startTime, duration}; }

protected:
    MediaParams(const MediaParams& prototype);
    ~MediaParams() override = default;

private:
    UnicodeString filePath;
    double startTime = 0;
    double duration = 0;
};

// What a button or design object shows.
class ButtonContent : public EditorBase::CompositeNode
{
protected:
    ButtonContent() = default;
    ButtonContent(const ButtonContent& prototype) = default;
    ~ButtonContent() override = default;
};

// A drawing: its "DrawObject" child.
class DrawContent : public ButtonContent
{
public:
    static constexpr int kTypeId = 0x80B;

    DrawContent() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new DrawContent(*this); }

    virtual DrawingBase::DrawObject* GetDrawObject() const;
    // Replaces (null: removes) the "DrawObject" child.
    virtual void SetDrawObject(DrawingBase::DrawObject* object);

protected:
    DrawContent(const DrawContent& prototype) = default;
    ~DrawContent() override = default;
};

// A video: the XML description of its source, a "PreviewImage" and its "MediaParams".
class VideoContent : public ButtonContent
{
public:
    static constexpr int kTypeId = 0x80C;

    VideoContent() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new VideoContent(*this); }
    // Creates "MediaParams".
    void Initialize() override;
    // The children, then a "VideoContent" element holding the source's root element (empty
    // when the source text does not parse).
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "SourceXML", so that undo and redo of the source reach it.
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // Replaces (null: removes) the "PreviewImage" child.
    void SetPreviewImage(Drawings::AdvancedImage* image);
    // A recorded change "SourceXML".
    void SetSourceXml(const UnicodeString& value);

    Drawings::AdvancedImage* GetPreviewImage() const;
    MediaParams* GetMediaParams() const;
    const UnicodeString& GetSourceXml() const { return sourceXml; }

protected:
    VideoContent(const VideoContent& prototype) : ButtonContent(prototype), sourceXml(prototype.sourceXml) {}
    ~VideoContent() override = default;

private:
    UnicodeString sourceXml;
};

// What a button looks like: "Default" (a drawing or a video) and "Over" (a drawing).
class ButtonStates : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x804;

    ButtonStates() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ButtonStates(*this); }

    ButtonContent* GetDefaultContent() const;
    DrawContent* GetOverContent() const;

protected:
    ButtonStates(const ButtonStates& prototype) = default;
    ~ButtonStates() override = default;
};

// An object on a page: a rectangle ("Rect"), a visible flag, optional "Effects".
class PageObject : public EditorBase::CompositeNode
{
public:
    // Creates "Rect".
    void Initialize() override;
    // The children, then "visible" (1 or 0).
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // The children, then "visible" through SetVisible.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "visible".
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // The page whose "Objects" list holds this object (its parent's parent), or null.
    virtual Page* GetPage() const;
    virtual DrawingBase::Rect* GetRect() const;
    virtual ButtonContent* GetContent() const = 0;
    // A recorded change "visible".
    virtual void SetVisible(bool value);

    bool IsVisible() const { return visible; }
    DrawingBase::EffectList* GetEffects() const;

protected:
    PageObject() = default;
    PageObject(const PageObject& prototype) : CompositeNode(prototype), visible(prototype.visible) {}
    ~PageObject() override = default;

private:
    bool visible = true;
};

using ButtonLink = EditorBase::Link<Button, 0>;

class Button : public PageObject
{
public:
    // As a page object; "autolinking", "key", and without automatic linking the stored links
    // ("LeftButtonLink", "RightButtonLink", "UpButtonLink", "DownButtonLink").
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // Fails also when a link element cannot be read.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "autolinking", "key", then the page object's names.
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // The "Default" content of the states; null without states.
    ButtonContent* GetContent() const override;
    // The nearest other button of the page in the direction (see the unit's text); null when
    // none qualifies or for an unknown direction.
    virtual Button* FindNeighbour(int direction) const;
    // The automatic neighbour when automatic linking is on and one is found, otherwise the
    // stored link's target.
    virtual Button* GetLeftButton() const;
    virtual Button* GetRightButton() const;
    virtual Button* GetUpButton() const;
    virtual Button* GetDownButton() const;
    virtual int GetKey() const { return key; }
    // Switch automatic linking off (recorded) and bind the stored link; null leaves the link.
    virtual void SetLeftButton(Button* button);
    virtual void SetRightButton(Button* button);
    virtual void SetUpButton(Button* button);
    virtual void SetDownButton(Button* button);
    // Recorded changes "key" and "autolinking".
    virtual void SetKey(int value);
    virtual void SetAutoLinking(bool value);
    virtual ButtonAction* GetAction() const = 0;
    virtual ButtonStates* GetStates() const = 0;

    bool GetAutoLinking() const { return autoLinking; }
    // The stored link of a direction (0 .. 3); null otherwise.
    ButtonLink* GetLink(int direction) const;
    ButtonContent* GetOverlay() const;
    // The effective neighbour of a direction.
    Button* GetNeighbour(int direction) const;
    void SetNeighbour(int direction, Button* button);

protected:
    Button();
    Button(const Button& prototype);
    ~Button() override;

private:
    bool autoLinking = true;
    ButtonLink* links[4] = {};
    int key = -1;
};

// The button of the menu documents: its "Action" and "States" children.
class UniversalButton : public Button
{
public:
    static constexpr int kTypeId = 0x806;

    UniversalButton() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new UniversalButton(*this); }
    ButtonAction* GetAction() const override;
    ButtonStates* GetStates() const override;

protected:
    UniversalButton(const UniversalButton& prototype) = default;
    ~UniversalButton() override = default;
};

// A decorative object: its "Content".
class DesignObject : public PageObject
{
public:
    static constexpr int kTypeId = 0x807;

    DesignObject() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new DesignObject(*this); }
    ButtonContent* GetContent() const override;
    // Replaces (null: removes) the "Content" child.
    virtual void SetContent(ButtonContent* content);

protected:
    DesignObject(const DesignObject& prototype) = default;
    ~DesignObject() override = default;
};

// What pressing a button does: 2 go to a page, 3 play a title set.
class ButtonAction : public EditorBase::Node
{
public:
    static constexpr int kGoToPage = 2;
    static constexpr int kPlay = 3;

    virtual int GetActionKind() const = 0;

protected:
    ButtonAction() = default;
    ButtonAction(const ButtonAction& prototype) = default;
    ~ButtonAction() override = default;
};

class ButtonActionPage : public ButtonAction
{
public:
    int GetActionKind() const override { return kGoToPage; }
    virtual Page* GetTargetPage() const = 0;

protected:
    ButtonActionPage() = default;
    ButtonActionPage(const ButtonActionPage& prototype) = default;
    ~ButtonActionPage() override = default;
};

class ButtonActionPlay : public ButtonAction
{
public:
    int GetActionKind() const override { return kPlay; }
    virtual int GetTitleSetIndex() const = 0;
    virtual int GetChapterIndex() const = 0;

protected:
    ButtonActionPlay() = default;
    // The reserved value starts at -1 in a copy too.
    ButtonActionPlay(const ButtonActionPlay& prototype) : ButtonAction(prototype) {}
    ~ButtonActionPlay() override = default;

    // Reserved for the derived actions; -1 at construction.
    int playReserved = -1;
};

} // namespace MenuBase
