// The exports of the XML-driven DVD menu component.

#include "suite/QivScriptedDiscMenus/CXmlDVDMenu.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_XmlDVDMenu, u"QivScriptedDiscMenus.XmlDVDMenu", u"XmlDVDMenu Class", u"Apartment",
                    &Com::CreateObject<CXmlDVDMenu>})
