#pragma once

// The 32-byte stream header (the layout of an IVF file header) that the AMD VP9 decoder gets as
// its configuration bytes, built from the stream's video format.

#include "components/hwdecode/AMFByteArray.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

void BuildVp9StreamHeader(IQivVideoFormat* format, AMFByteArray& header);
