#pragma once

// The root of a menu document: it owns the document's undo history, created on first request.

#include "discmenu/model/CompositeNode.h"

#include <memory>

namespace EditorBase {

class RootNode : public CompositeNode
{
public:
    RootNode() = default;

    // The history, made on the first call (undo limit 48).
    History* CreateHistory();
    // The history when it was made; null before.
    History* GetHistory() override { return history_.get(); }

protected:
    // A copy has no history of its own.
    RootNode(const RootNode& prototype) : CompositeNode(prototype) {}
    ~RootNode() override;

private:
    std::unique_ptr<History> history_;
};

} // namespace EditorBase
