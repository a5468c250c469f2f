#pragma once

// A text of a menu page that numbers the page: "$pageindex$" and "$pagecount$" in its text are
// replaced, each time it is drawn, by the page's number among the pages of its name and by the
// number of those pages ("page 2 of 3" on the second chapters page of three).

#include "discmenu/model/DrawingBase.h"
#include "discmenu/model/NodeFactory.h"

namespace MenuBase {
class DrawContent;
}

namespace MenuAutoText {

class PageNumberAutoText : public DrawingBase::TextObject
{
public:
    static constexpr int kTypeId = 0xE00;
    // How far above the text its drawing content may lie.
    static constexpr int kContentLevels = 10;

    PageNumberAutoText() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new PageNumberAutoText(*this); }
    UnicodeString GetCommandName(int index) override;
    // Always the plain rectangle form: "name" "Rectangle" and the rectangle's corners.
    void WriteTrack(const XML::XMLNodeWrapper& element, const DrawingBase::CoordinateFrame* frame) override;
    bool ReadTrack(const XML::XMLNodeWrapper& element, const DrawingBase::CoordinateFrame* frame) override;
    // The text with the first "$pageindex$" and the first "$pagecount$" replaced; empty when the
    // text is not on a page of a menu's page list.
    UnicodeString GetDisplayText() override;

    // Count only the pages named like the text's page (the default).
    virtual void SetCountSameNameOnly(bool value) { countSameNameOnly = value; }
    // The first drawing content among the text's ancestors, at most levels up; null otherwise.
    virtual MenuBase::DrawContent* FindContentAncestor(int levels) const;

    bool GetCountSameNameOnly() const { return countSameNameOnly; }

protected:
    // Counting by name again in every copy.
    PageNumberAutoText(const PageNumberAutoText& prototype) : TextObject(prototype) {}
    ~PageNumberAutoText() override = default;

private:
    bool countSameNameOnly = true;
};

// The drawing types and the page number text.
class Factory : public EditorBase::NodeFactory
{
public:
    Factory();

protected:
    ~Factory() override = default;
};

} // namespace MenuAutoText
