// The exports of the recut component (the recording stand-in, see QivCutlane.h).

#include "suite/QivCutlane/CQivCutlane.h"
#include "suite/QivCutlane/CQivCutlaneRecorder.h"
#include "suite/QivCutlane/CQivVideoAnalyzer.h"

#include "platform/com/ComServer.h"

// Ties the CLSID and ProgID of each class that clients can create here to the function that makes
// its objects; the model "Both" lets an object live in its creator's apartment, single- or
// multi-threaded, and be called there without a proxy.
COM_SERVER_CLASSES({&CLSID_CQivCutlane, u"QivCutlane.QivCutlane", u"QivCutlane Class", u"Both",
                    &Com::CreateObject<CQivCutlane>},
                   {&CLSID_CQivCutlaneRecorder, u"QivCutlane.QivCutlaneRecorder",
                    u"QivCutlane recording switch", u"Both", &Com::CreateObject<CQivCutlaneRecorder>},
                   {&CLSID_CQivVideoAnalyzer, u"QivCutlane.VideoAnalyzer", u"QivCutlane video analyzer",
                    u"Both", &Com::CreateObject<CQivVideoAnalyzer>})
