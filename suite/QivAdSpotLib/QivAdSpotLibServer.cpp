// The exports of the scene detection component.

#include "suite/QivAdSpotLib/CCommercialDetect.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CommercialDetect, u"QivAdSpotLib.CommercialDetect", u"CommercialDetect Class",
                    u"Apartment", &Com::CreateObject<CCommercialDetect>})
