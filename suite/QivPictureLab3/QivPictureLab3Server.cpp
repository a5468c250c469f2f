// The exports of the image-processing component.

#include "suite/QivPictureLab3/CMemoryStorage.h"
#include "suite/QivPictureLab3/ImageTransforms.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_ImageTransforms, u"QivPictureLab3.ImageTransforms", u"ImageTransforms Class",
                    u"Apartment", &Com::CreateObject<ImageTransforms>},
                   {&CLSID_CMemoryStorage, u"QivPictureLab3.MemoryStorage", u"MemoryStorage Class", u"Both",
                    &Com::CreateObject<CMemoryStorage>})
