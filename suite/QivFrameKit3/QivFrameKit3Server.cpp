// The exports of the media-data component.

#include "suite/QivFrameKit3/CQivAudioBuffer.h"
#include "suite/QivFrameKit3/CQivAudioData.h"
#include "suite/QivFrameKit3/CQivCompressedVideoFrame.h"
#include "suite/QivFrameKit3/CQivExtraData.h"
#include "suite/QivFrameKit3/CQivUncompressedVideoFrame.h"
#include "suite/QivFrameKit3/CQivVideoFrameTransform.h"

#include "platform/com/ComServer.h"

// Each entry ties a class identifier to its registry name, its display name, its threading model
// and the function that creates an instance. Identifier and function must name the same class,
// since clients ask by identifier alone. "Both" is the COM threading model that lets an in-process
// object live directly in the caller's apartment, single-threaded or multithreaded. No proxy then
// serialises its calls, so objects used in a multithreaded apartment can be entered by several
// threads at once.
COM_SERVER_CLASSES({&CLSID_CQivUncompressedVideoFrame, u"QivFrameKit3.CQivUncompressedVideoFrame",
                    u"CQivUncompressedVideoFrame Class", u"Both",
                    &Com::CreateObject<CQivUncompressedVideoFrame>},
                   {&CLSID_CQivCompressedVideoFrame, u"QivFrameKit3.CQivCompressedVideoFrame",
                    u"CQivCompressedVideoFrame Class", u"Both", &Com::CreateObject<CQivCompressedVideoFrame>},
                   {&CLSID_CQivAudioData, u"QivFrameKit3.CQivAudioData", u"CQivAudioData Class", u"Both",
                    &Com::CreateObject<CQivAudioData>},
                   {&CLSID_CQivAudioBuffer, u"QivFrameKit3.CQivAudioBuffer", u"CQivAudioBuffer Class",
                    u"Both", &Com::CreateObject<CQivAudioBuffer>},
                   {&CLSID_CQivVideoFrameTransform, u"QivFrameKit3.CQivVideoFrameTransform",
                    u"CQivVideoFrameTransform Class", u"Both", &Com::CreateObject<CQivVideoFrameTransform>},
                   {&CLSID_CQivExtraData, u"QivFrameKit3.CQivExtraData", u"CQivExtraData Class", u"Both",
                    &Com::CreateObject<CQivExtraData>})
