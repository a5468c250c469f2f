#include "suite/QivEncodeProfiles3/CQivVideoFormat.h"

CQivVideoFormat::CQivVideoFormat()
    : VideoFormatObject(Qiv::kVideoFormatClass, Qiv::PropertySet{Qiv::VideoProperties::kTable})
{
}
