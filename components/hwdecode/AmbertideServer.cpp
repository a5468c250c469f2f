// The Ambertide server: the AMD decoder AMFCodec.

#include "components/hwdecode/CAMFCodec.h"
#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_AMFCodec, nullptr, u"AMFCodec class", u"Apartment", &Com::CreateObject<CAMFCodec>})
