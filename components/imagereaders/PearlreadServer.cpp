// The exports of the HEIF picture reader.

#include "components/imagereaders/CImageHeif.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_ImageHeif, nullptr, u"ImageHeif class", u"Apartment",
                    &Com::CreateObject<CImageHeif>})
