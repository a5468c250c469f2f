// The Greenforge server: the older NVIDIA decoder NVIDIACodec and the hardware check NvidiaHWcheck.

#include "components/hwdecode/CNVIDIACodec.h"
#include "components/hwdecode/CNvidiaHWcheck.h"
#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_NVIDIACodec, u"Greenforge.NVIDIACodec.1", u"NVIDIACodec Class", u"Apartment",
                    &Com::CreateObject<CNVIDIACodec>},
                   {&CLSID_NvidiaHWcheck, u"Greenforge.NvidiaHWcheck.1", u"NvidiaHWcheck Class", u"Apartment",
                    &Com::CreateObject<CNvidiaHWcheck>})
