// The exports of the image view component.

#include "suite/QivPictureCanvas5/CImageView5.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_ImageView5, u"QivPictureCanvas5.ImageView5", u"ImageView5 Class", u"Apartment",
                    &Com::CreateObject<CImageView5>})
