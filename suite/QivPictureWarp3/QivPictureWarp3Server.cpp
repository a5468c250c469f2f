// The exports of the image-transform component.

#include "suite/QivPictureWarp3/CImageTransform3.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_ImageTransform3, u"QivPictureWarp3.ImageTransform3", u"ImageTransform3 Class",
                    u"Both", &Com::CreateObject<CImageTransform3>})
