// The exports of the DVD menu control component.

#include "suite/QivDiscMenus3/CDVDMenuAdvanced4.h"
#include "suite/QivDiscMenus3/CDVDMenuTitlesetFinalizer.h"

#include "platform/com/ComServer.h"

// Each entry ties a class identifier to its program name, description, threading model and
// creation function. Another class in this component needs an entry of its own here.
COM_SERVER_CLASSES({&CLSID_DVDMenuAdvanced4, u"QivDiscMenus3.DVDMenuAdvanced4", u"DVDMenuAdvanced4 Class",
                    u"Apartment", &Com::CreateObject<CDVDMenuAdvanced4>},
                   {&CLSID_DVDMenuTitlesetFinalizer, u"QivDiscMenus3.DVDMenuTitlesetFinalizer",
                    u"DVDMenuTitlesetFinalizer Class", u"Apartment",
                    &Com::CreateObject<CDVDMenuTitlesetFinalizer>})
