#include "cutlane/VideoMenuInfo.h"

namespace KE {

VideoMenuInfo::VideoMenuInfo()
{
    Reset(false);
}

void VideoMenuInfo::Reset(bool skipFlag)
{
    document_.Clear();
    node_ = document_.AppendNode(u"VideoMenu");
    if (!skipFlag) {
        SetEnabled(enabled_);
    }
}

void VideoMenuInfo::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (node_.IsValid()) {
        node_.SetAttributeValue(u"enable", enabled ? 1 : 0);
    }
}

} // namespace KE
