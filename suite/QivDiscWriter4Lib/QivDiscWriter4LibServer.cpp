// The exports of the disc writer component.

#include "suite/QivDiscWriter4Lib/CDataWriter4.h"
#include "suite/QivDiscWriter4Lib/CDiscWriterPart.h"
#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_DataWriter4, u"QivDiscWriter4Lib.DataWriter4", u"DataWriter4 Class", u"Both",
                    &Com::CreateObject<CDataWriter4>},
                   {&CLSID_QivCoreDW, u"QivCoreDW.CoreDW", u"QivCoreDW Class", u"Both",
                    &Com::CreateObject<CDiscWriterPart>},
                   {&CLSID_QivCoreCDFS, u"QivCoreCDFS.CoreCDFS", u"QivCoreCDFS Class", u"Both",
                    &Com::CreateObject<CDiscWriterPart>},
                   {&CLSID_QivDataFileCE, u"QivDataFileCE.DataFile", u"QivDataFileCE Class", u"Both",
                    &Com::CreateObject<CDiscWriterPart>},
                   {&CLSID_QivDataCompressCE, u"QivDataCompressCE.DataCompress", u"QivDataCompressCE Class",
                    u"Both", &Com::CreateObject<CDiscWriterPart>})
