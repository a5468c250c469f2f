#pragma once

// The undo steps of the multi-trim dialog. Each edit of the scenes is one step of the dialog's
// own undo manager: an XML record of the scenes the edit removed ("OriginalState") and of those
// it created ("ModifiedState"), each "Item" with its "Index", "TimeStart", "TimeEnd" and its
// thumbnail as a PNG in "Image" (Base64 in lines of 76 characters). Undo removes the created
// scenes, last recorded first, and re-creates the removed ones, first recorded first; redo does
// the reverse. Commands record removed scenes in ascending index order, so the indices stay right.

#include "editor/IUndoAction.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"

#include <string>

namespace UndoFormMultiTrim {

// What a step needs of the dialog's scene list (the position bar's ranges and the scene items).
class IMultiTrimScenes
{
public:
    virtual int SceneCount() = 0;
    // False for an index out of range.
    virtual bool SceneRange(int index, int* start, int* end) = 0;
    // The bytes of the scene's thumbnail as a PNG file; empty without a PNG picture.
    virtual std::string ScenePng(int index) = 0;
    // Deletes the range at index through the position bar, whose event removes the item.
    virtual void DeleteScene(int index) = 0;
    // Inserts an empty scene item and range at index directly, without events.
    virtual void InsertScene(int index) = 0;
    // Sets the range (an end below the start is ignored) and the item's time texts.
    virtual void SetSceneRange(int index, int start, int end) = 0;
    virtual void SetSceneThumbnail(int index, const std::string& png) = 0;
    virtual void BeginScenesUpdate() = 0;
    virtual void EndScenesUpdate() = 0;
    virtual void RenumberScenes() = 0;
    // The focused scene; -1 without a scene view.
    virtual int FocusedScene() = 0;
    virtual void ClearSelection() = 0;
    virtual void SelectScenes(int start, int count) = 0;
    // Focuses the scene, scrolls it into view and sets Split and Mark out as the cursor would.
    virtual void FocusScene(int index) = 0;
    // The player's position-bar handler: the scene under the cursor becomes the selection.
    virtual void PositionBarChanged() = 0;
    virtual ~IMultiTrimScenes() = default;
};

class BaseMultiTrimAction : public Undo::IUndoAction
{
public:
    // kind 0: a step a command fills and hands over itself; 1: a mouse drag.
    BaseMultiTrimAction(IMultiTrimScenes* dialog, int kind);

    bool Undo() override { return Apply(false); }
    bool Redo() override { return Apply(true); }

    // Appends an "Item" for the scene at index to "ModifiedState" (modified) or "OriginalState".
    bool AddItem(int index, bool modified);
    // An "Item" for every scene, index 0 upward.
    bool AddAllItems(bool modified);

    int FocusBefore() const { return focusBefore_; }
    int FocusAfter() const { return focusAfter_; }
    void SetFocusAfter(int focus) { focusAfter_ = focus; }
    int Kind() const { return kind_; }
    // The record, for saving or inspecting it.
    const XML::XMLDocumentWrapper& Record() const { return document_; }

private:
    void WriteItem(XML::XMLNodeWrapper element, int index);
    void RestoreItem(const XML::XMLNodeWrapper& element, int index);
    bool Apply(bool redo);
    void RestoreSelection(int start, int count, bool redo);

    IMultiTrimScenes* dialog_;
    XML::XMLDocumentWrapper document_;
    XML::XMLNodeWrapper items_;
    int focusBefore_ = -1;
    int focusAfter_ = -1;
    int kind_ = 0;
};

} // namespace UndoFormMultiTrim
