// The Greenforge7 server: the NVIDIA decoder NVIDIACodecWin7 and the hardware check
// NvidiaHWcheckWin7.

#include "components/hwdecode/CNVIDIACodec.h"
#include "components/hwdecode/CNvidiaHWcheck.h"
#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_NVIDIACodecWin7, u"Greenforge7.NVIDIACodecWin7.1", u"NVIDIACodecWin7 Class",
                    u"Apartment", &Com::CreateObject<CNVIDIACodecWin7>},
                   {&CLSID_NvidiaHWcheckWin7, u"Greenforge7.NvidiaHWcheckWin7.1", u"NvidiaHWcheckWin7 Class",
                    u"Apartment", &Com::CreateObject<CNvidiaHWcheckWin7>})
