// The published properties of the ComCtrls unit.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

void Platform::PublishComCtrlsProperties()
{
    TPropertyTable<TRichEdit, TWinControl>()
        .Add<&TRichEdit::Lines>(u"Lines")
        .Add<&TRichEdit::ReadOnly, &TRichEdit::SetReadOnly>(u"ReadOnly")
        .Add<&TRichEdit::BorderStyle, &TRichEdit::SetBorderStyle>(u"BorderStyle")
        .Add<&TRichEdit::WordWrap, &TRichEdit::SetWordWrap>(u"WordWrap")
        .Add<&TRichEdit::AutoURLDetect, &TRichEdit::SetAutoURLDetect>(u"AutoURLDetect");
}
