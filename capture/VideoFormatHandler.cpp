#include "capture/VideoFormatHandler.h"

#include "capture/ProfileXmlText.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"

namespace PX3 {

UnicodeString VideoFormatHandler::GetCodecName()
{
    if (!format_) {
        return UnicodeString();
    }
    Com::Bstr name;
    OLE_CHECK_REPORT(format_->get_CodecName(name.Out()));
    return UnicodeString(name.View());
}

uint32_t VideoFormatHandler::GetFccHandler()
{
    if (!format_) {
        return 0;
    }
    LONG fcc = 0;
    OLE_CHECK_REPORT(format_->get_fccHandler(&fcc));
    return static_cast<uint32_t>(fcc);
}

int VideoFormatHandler::GetInternalCodecType()
{
    if (!format_) {
        return 0;
    }
    LONG type = 0;
    OLE_CHECK_REPORT(format_->get_InternalCodecType(&type));
    return type;
}

} // namespace PX3
