// The exports of the overlay painter.

#include "suite/QivOverlayPainter/CQivOverlayPainter.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivOverlayPainter, u"QivOverlayPainter.OverlayPainter", u"OverlayPainter Class",
                    u"Apartment", &Com::CreateObject<CQivOverlayPainter>})
