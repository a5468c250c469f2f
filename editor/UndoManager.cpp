#include "editor/UndoManager.h"

#include <utility>

namespace Undo {

// The actions of one auto_multiaction group, taken back last first and done again first
// first. When one of them fails, those already run are run the other way again, so a failed
// step leaves the document as it found it.
class UndoManager::MultiAction : public IUndoAction
{
public:
    void Add(IUndoAction* action) { actions_.emplace_back(action); }
    bool IsEmpty() const { return actions_.empty(); }

    bool Undo() override
    {
        for (size_t i = actions_.size(); i-- > 0;) {
            if (!actions_[i]->Undo()) {
                for (size_t j = i + 1; j < actions_.size(); ++j) {
                    actions_[j]->Redo();
                }
                return false;
            }
        }
        return true;
    }

    bool Redo() override
    {
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (!actions_[i]->Redo()) {
                for (size_t j = i; j-- > 0;) {
                    actions_[j]->Undo();
                }
                return false;
            }
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<IUndoAction>> actions_;
};

UndoManager::UndoManager() = default;

UndoManager::~UndoManager() = default;

bool UndoManager::AddAction(IUndoAction* action)
{
    if (!action || !IsRecording()) {
        return false;
    }
    if (group_) {
        group_->Add(action);
        return true;
    }
    Push(std::unique_ptr<IUndoAction>(action));
    Changed();
    return true;
}

void UndoManager::Push(std::unique_ptr<IUndoAction> step)
{
    // The dropped steps go newest first.
    while (static_cast<int>(steps_.size()) > position_) {
        steps_.pop_back();
    }
    steps_.push_back(std::move(step));
    position_ = static_cast<int>(steps_.size());
}

bool UndoManager::Undo()
{
    if (!CanUndo() || groupDepth_ > 0) {
        return false;
    }
    bool done;
    {
        auto_ignore guard(this);
        running_ = true;
        done = steps_[static_cast<size_t>(position_ - 1)]->Undo();
        running_ = false;
    }
    if (!done) {
        return false;
    }
    --position_;
    Changed();
    return true;
}

bool UndoManager::Redo()
{
    if (!CanRedo() || groupDepth_ > 0) {
        return false;
    }
    bool done;
    {
        auto_ignore guard(this);
        running_ = true;
        done = steps_[static_cast<size_t>(position_)]->Redo();
        running_ = false;
    }
    if (!done) {
        return false;
    }
    ++position_;
    Changed();
    return true;
}

bool UndoManager::CanUndo() const
{
    return position_ > 0;
}

bool UndoManager::CanRedo() const
{
    return position_ < static_cast<int>(steps_.size());
}

bool UndoManager::RemoveAction()
{
    if (!CanUndo() || groupDepth_ > 0) {
        return false;
    }
    steps_.erase(steps_.begin() + (position_ - 1));
    --position_;
    Changed();
    return true;
}

void UndoManager::Clear()
{
    steps_.clear();
    position_ = 0;
    if (group_) {
        group_ = std::make_unique<MultiAction>();
    }
    bool wasModified = modified_;
    modified_ = false;
    if (wasModified) {
        eventsDispatcher_.OnModifiedChange(this, false);
    }
    eventsDispatcher_.OnStateChange(this);
}

void UndoManager::SetModified(bool modified)
{
    if (modified_ == modified) {
        return;
    }
    modified_ = modified;
    eventsDispatcher_.OnModifiedChange(this, modified_);
    eventsDispatcher_.OnStateChange(this);
}

void UndoManager::Changed()
{
    if (!modified_) {
        modified_ = true;
        eventsDispatcher_.OnModifiedChange(this, true);
    }
    eventsDispatcher_.OnStateChange(this);
}

void UndoManager::BeginMultiAction()
{
    if (groupDepth_++ == 0) {
        group_ = std::make_unique<MultiAction>();
    }
}

void UndoManager::EndMultiAction()
{
    if (groupDepth_ == 0 || --groupDepth_ > 0) {
        return;
    }
    std::unique_ptr<MultiAction> group = std::move(group_);
    if (!group || group->IsEmpty()) {
        return;
    }
    Push(std::move(group));
    Changed();
}

void UndoManager::EndIgnore()
{
    if (ignoreDepth_ > 0) {
        --ignoreDepth_;
    }
}

auto_multiaction::auto_multiaction(UndoManager* manager) : manager_(manager)
{
    if (manager_) {
        manager_->BeginMultiAction();
    }
}

auto_multiaction::~auto_multiaction()
{
    if (manager_) {
        manager_->EndMultiAction();
    }
}

auto_ignore::auto_ignore(UndoManager* manager) : manager_(manager)
{
    if (manager_) {
        manager_->BeginIgnore();
    }
}

auto_ignore::~auto_ignore()
{
    if (manager_) {
        manager_->EndIgnore();
    }
}

} // namespace Undo
