// The exports of the video conversion component: the files caches and the XML video source.

#include "suite/QivAnyClipConverter/CQivImageFilesCache.h"
#include "suite/QivAnyClipConverter/CQivVideoFilesCache.h"
#include "suite/QivAnyClipConverter/CQivXMLMultiVideoSource.h"

#include "platform/com/ComServer.h"

// Lists the three classes this component can create, each entry tying a class identifier to its
// program name, description, "Both" threading model and a CreateObject instance, so that clients
// reach the caches and the XML source through CoCreateInstance without seeing the C++ classes.
COM_SERVER_CLASSES({&CLSID_CQivVideoFilesCache, u"QivAnyClipConverter.QivVideoFilesCache",
                    u"QivVideoFilesCache Class", u"Both", &Com::CreateObject<CQivVideoFilesCache>},
                   {&CLSID_CQivImageFilesCache, u"QivAnyClipConverter.QivImageFilesCache",
                    u"QivImageFilesCache Class", u"Both", &Com::CreateObject<CQivImageFilesCache>},
                   {&CLSID_CQivXMLMultiVideoSource, u"QivAnyClipConverter.QivXMLMultiVideoSource",
                    u"QivXMLMultiVideoSource Class", u"Both", &Com::CreateObject<CQivXMLMultiVideoSource>})
