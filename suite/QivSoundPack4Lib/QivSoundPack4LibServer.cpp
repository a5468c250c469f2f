// The exports of the audio compression component.

#include "suite/QivSoundPack4Lib/CAudioCompress4.h"
#include "suite/QivSoundPack4Lib/CQivMPEG3AudioFormat.h"

#include "platform/com/ComServer.h"

// Each entry joins a class identifier with its registered name, description and creation function.
// The threading model "Both" lets COM create the object directly in a single-threaded or a
// multithreaded apartment.
COM_SERVER_CLASSES({&CLSID_AudioCompress4, u"QivSoundPack4Lib.AudioCompress4", u"AudioCompress4 Class",
                    u"Both", &Com::CreateObject<CAudioCompress4>},
                   {&CLSID_CQivMPEG3AudioFormat, u"QivSoundPack4Lib.CQivMPEG3AudioFormat",
                    u"CQivMPEG3AudioFormat Class", u"Both", &Com::CreateObject<CQivMPEG3AudioFormat>})
