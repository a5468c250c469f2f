// The exports of the clip player component.

#include "suite/QivClipPlayer/CQivVideoFileSource.h"
#include "suite/QivClipPlayer/CVideoFilePlayerCtrl.h"
#include "suite/QivClipPlayer/CVideoPlayerCore.h"

#include "platform/com/ComServer.h"

// Each entry ties a CLSID to its ProgID, display name, threading model and factory. "Apartment"
// keeps each control instance on a single-threaded apartment's thread; "Both" lets the other two
// be created directly in the caller's apartment, single- or multi-threaded.
COM_SERVER_CLASSES({&CLSID_VideoFilePlayerCtrl, u"QivClipPlayer.VideoFilePlayerCtrl",
                    u"VideoFilePlayerCtrl Class", u"Apartment", &Com::CreateObject<CVideoFilePlayerCtrl>},
                   {&CLSID_CVideoPlayerCore, u"QivClipPlayer.VideoPlayerCore", u"VideoPlayerCore Class",
                    u"Both", &Com::CreateObject<CVideoPlayerCore>},
                   {&CLSID_CQivVideoFileSource, u"QivClipPlayer.QivVideoFileSource",
                    u"QivVideoFileSource Class", u"Both", &Com::CreateObject<CQivVideoFileSource>})
