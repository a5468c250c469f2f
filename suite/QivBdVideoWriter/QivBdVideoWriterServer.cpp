// The exports of the page video writer.

#include "suite/QivBdVideoWriter/CQivBdVideoWriter.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivBdVideoWriter, u"QivBdVideoWriter.CQivBdVideoWriter",
                    u"CQivBdVideoWriter Class", u"Both", &Com::CreateObject<CQivBdVideoWriter>})
