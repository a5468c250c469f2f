#include "cutlane/transitions/MultiTrimUndo.h"

#include "foundation/Base64.h"

#include "platform/com/OleAuto.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace UndoFormMultiTrim {

namespace {

const WCHAR* kOriginal = u"OriginalState";
const WCHAR* kModified = u"ModifiedState";

// An attribute read as a decimal integer; false when absent or not an integer.
bool ReadInteger(const XML::XMLNodeWrapper& element, const WCHAR* name, int* value)
{
    std::u16string text;
    if (!element.GetAttributeText(name, text) || text.empty()) {
        return false;
    }
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7f) {
            return false;
        }
        narrow.push_back(static_cast<char>(c));
    }
    char* end = nullptr;
    const long v = std::strtol(narrow.c_str(), &end, 10);
    if (end == narrow.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

// The "Item" children of a state, in document order.
std::vector<XML::XMLNodeWrapper> Items(const XML::XMLNodeWrapper& state)
{
    std::vector<XML::XMLNodeWrapper> items;
    for (int i = 0; i < state.GetNodesCount(); ++i) {
        XML::XMLNodeWrapper node = state.GetNode(i);
        if (node.IsElement() && node.HasNodeName(u"Item")) {
            items.push_back(node);
        }
    }
    return items;
}

} // namespace

BaseMultiTrimAction::BaseMultiTrimAction(IMultiTrimScenes* dialog, int kind) : dialog_(dialog), kind_(kind)
{
    items_ = document_.AppendNode(u"Items");
    items_.AppendNode(kOriginal);
    items_.AppendNode(kModified);
    focusBefore_ = dialog_ ? dialog_->FocusedScene() : -1;
}

void BaseMultiTrimAction::WriteItem(XML::XMLNodeWrapper element, int index)
{
    int start = 0;
    int end = 0;
    if (!element.IsValid() || !dialog_ || index < 0 || !dialog_->SceneRange(index, &start, &end)) {
        return;
    }
    element.SetAttributeValue(u"Index", index);
    element.SetAttributeValue(u"TimeStart", start);
    element.SetAttributeValue(u"TimeEnd", end);
    const std::string png = dialog_->ScenePng(index);
    if (!png.empty()) {
        const std::string text =
            BytesToBase64(reinterpret_cast<const BYTE*>(png.data()), static_cast<int32_t>(png.size()));
        const std::u16string wide(text.begin(), text.end());
        element.SetAttributeValue(u"Image", wide.c_str());
    }
}

bool BaseMultiTrimAction::AddItem(int index, bool modified)
{
    if (!items_.IsValid() || !dialog_ || index < 0 || index >= dialog_->SceneCount()) {
        return false;
    }
    XML::XMLNodeWrapper state = items_.GetNode(modified ? kModified : kOriginal);
    if (!state.IsValid()) {
        return false;
    }
    WriteItem(state.AppendNode(u"Item"), index);
    return true;
}

bool BaseMultiTrimAction::AddAllItems(bool modified)
{
    if (!dialog_) {
        return false;
    }
    const int count = dialog_->SceneCount();
    for (int i = 0; i < count; ++i) {
        if (!AddItem(i, modified)) {
            return false;
        }
    }
    return true;
}

void BaseMultiTrimAction::RestoreItem(const XML::XMLNodeWrapper& element, int index)
{
    if (!element.IsValid() || index < 0 || index >= dialog_->SceneCount()) {
        return;
    }
    int start = 0;
    int end = 0;
    if (ReadInteger(element, u"TimeStart", &start) && ReadInteger(element, u"TimeEnd", &end)) {
        dialog_->SetSceneRange(index, start, end);
    }
    std::u16string image;
    if (element.GetAttributeText(u"Image", image) && !image.empty()) {
        const std::string text(image.begin(), image.end());
        DWORD length = 0;
        std::unique_ptr<BYTE[]> bytes(Base64ToBytes(text, length));
        if (bytes && length > 0) {
            dialog_->SetSceneThumbnail(index,
                                       std::string(reinterpret_cast<const char*>(bytes.get()), length));
        }
    }
}

bool BaseMultiTrimAction::Apply(bool redo)
{
    XML::XMLNodeWrapper original = items_.IsValid() ? items_.GetNode(kOriginal) : XML::XMLNodeWrapper();
    XML::XMLNodeWrapper modified = items_.IsValid() ? items_.GetNode(kModified) : XML::XMLNodeWrapper();
    if (!dialog_ || !original.IsValid() || !modified.IsValid()) {
        return false;
    }
    dialog_->BeginScenesUpdate();
    const std::vector<XML::XMLNodeWrapper> removed = Items(redo ? original : modified);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        int index = 0;
        if (ReadInteger(*it, u"Index", &index) && index >= 0 && index < dialog_->SceneCount()) {
            dialog_->DeleteScene(index);
        }
    }
    int smallest = -1;
    int count = 0;
    for (const XML::XMLNodeWrapper& item : Items(redo ? modified : original)) {
        int index = 0;
        if (!ReadInteger(item, u"Index", &index) || index < 0 || index > dialog_->SceneCount()) {
            continue;
        }
        smallest = smallest < 0 ? index : std::min(smallest, index);
        ++count;
        dialog_->InsertScene(index);
        RestoreItem(item, index);
    }
    dialog_->RenumberScenes();
    RestoreSelection(smallest, count, redo);
    dialog_->EndScenesUpdate();
    return true;
}

void BaseMultiTrimAction::RestoreSelection(int start, int count, bool redo)
{
    dialog_->BeginScenesUpdate();
    dialog_->ClearSelection();
    if (start < 0 || start + count > dialog_->SceneCount()) {
        dialog_->PositionBarChanged();
    } else {
        dialog_->SelectScenes(start, count);
        const int f = redo ? focusAfter_ : focusBefore_;
        if (f >= 0 && f < dialog_->SceneCount()) {
            dialog_->FocusScene(f);
        } else {
            dialog_->PositionBarChanged();
        }
    }
    dialog_->EndScenesUpdate();
}

} // namespace UndoFormMultiTrim
