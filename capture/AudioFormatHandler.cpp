/*
 * Reads the codec name and format tag from the held format object on each call, without caching,
 * and passes each call's result to OLE_CHECK_REPORT.
 */
#include "capture/AudioFormatHandler.h"

#include "capture/ProfileXmlText.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"

namespace PX3 {

UnicodeString AudioFormatHandler::GetCodecName()
{
    if (!format_) {
        return UnicodeString();
    }
    Com::Bstr name;
    OLE_CHECK_REPORT(format_->get_CodecName(name.Out()));
    return UnicodeString(name.View());
}

int AudioFormatHandler::GetFormatTag()
{
    if (!format_) {
        return 0;
    }
    LONG tag = 0;
    OLE_CHECK_REPORT(format_->get_FormatTag(&tag));
    return tag;
}

} // namespace PX3
