#pragma once

// A replaceable area of a menu page that holds the user's picture or video: its content, the
// default content shown while the user has chosen nothing, the chosen file and the media
// parameters of a video. An area without file and content is empty and hidden.

#include "discmenu/model/MenuObjects.h"
#include "discmenu/model/NodeFactory.h"

namespace MenuWorkAreas {

class WorkArea : public MenuBase::PageObject
{
public:
    static constexpr int kTypeId = 0x1400;

    WorkArea() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new WorkArea(*this); }
    // The page object's content, then "FilePath" (also when empty).
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // A present "FilePath" is stored without a change record and without touching visibility.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "FilePath", then the page object's names.
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // The "Content" child.
    MenuBase::ButtonContent* GetContent() const override;
    // Replaces the content; null shows a copy of the default content, or empties the area.
    virtual void SetContent(MenuBase::ButtonContent* content);
    // Replaces (null: removes) the "DefaultContent" child.
    virtual void SetDefaultContent(MenuBase::ButtonContent* content);
    // Holds params (a reference of its own) instead of the parameters held before.
    virtual void SetMediaParams(MenuBase::MediaParams* params);
    // A recorded change "FilePath" (merged with the area's preceding change); updates visibility.
    virtual void SetFilePath(const UnicodeString& value);
    // No file path and no content.
    virtual bool IsEmpty() const;
    // Holds the "MediaParams" of a video content, nothing for any other content.
    virtual MenuBase::MediaParams* RefreshMediaParams();

    MenuBase::ButtonContent* GetDefaultContent() const;
    MenuBase::MediaParams* GetMediaParams() const { return mediaParams; }
    const UnicodeString& GetFilePath() const { return filePath; }

protected:
    // The children and the file path; hidden when the copy is empty.
    WorkArea(const WorkArea& prototype);
    ~WorkArea() override;

private:
    MenuBase::MediaParams* mediaParams = nullptr;
    UnicodeString filePath;
};

// The drawing types and the work area.
class Factory : public EditorBase::NodeFactory
{
public:
    Factory();

protected:
    ~Factory() override = default;
};

} // namespace MenuWorkAreas
