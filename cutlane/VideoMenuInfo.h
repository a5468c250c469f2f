#pragma once

// The disc-menu part of a project: a document of its own whose root "VideoMenu" element the
// video-menu frame writes the menu into, and whether the disc menu is on. The flag is written into
// the element's "enable" attribute as 0 or 1. User-interface thread only.

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"

namespace KE {

class VideoMenuInfo
{
public:
    // A fresh document whose root "VideoMenu" carries only "enable"; the disc menu starts on, as
    // the work-areas frame does.
    VideoMenuInfo();

    // Empties the document and makes a new root "VideoMenu" the element; unless skipFlag, the
    // flag is written into its "enable".
    void Reset(bool skipFlag);
    // Keeps the flag and, when there is an element, writes its "enable".
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return enabled_; }
    // The element itself (a shared reference, not a copy).
    XML::XMLNodeWrapper GetNode() const { return node_; }
    void SetNode(const XML::XMLNodeWrapper& node) { node_ = node; }

private:
    XML::XMLDocumentWrapper document_;
    XML::XMLNodeWrapper node_;
    bool enabled_ = true;
};

} // namespace KE
