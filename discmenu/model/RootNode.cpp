#include "discmenu/model/RootNode.h"

namespace EditorBase {

History* RootNode::CreateHistory()
{
    if (!history_) {
        history_ = std::make_unique<History>();
    }
    return history_.get();
}

RootNode::~RootNode()
{
    // The history's actions hold references to nodes of this document; they go first.
    history_.reset();
}

} // namespace EditorBase
