// The exports of the sound output component.

#include "suite/QivDxSound4Lib/CAudioDxPlayer4.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_AudioDxPlayer4, u"QivDxSound4Lib.AudioDxPlayer4", u"AudioDxPlayer4 Class", u"Both",
                    &Com::CreateObject<CAudioDxPlayer4>})
