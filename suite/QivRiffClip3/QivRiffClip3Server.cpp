// The exports of the AVI file component.

#include "suite/QivRiffClip3/CQivRiffVideoFile.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivRiffVideoFile, u"QivRiffClip3.CQivRiffVideoFile", u"CQivRiffVideoFile Class",
                    u"Both", &Com::CreateObject<CQivRiffVideoFile>})
