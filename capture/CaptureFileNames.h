#pragma once

// The capture program's size labels and numbered file names.

#include "platform/vcl/UnicodeString.h"

#include <cstdint>

// "0.00 Bytes", "1.50 KB" ...: two decimals with the system's decimal separator, one blank and
// the largest unit up to GB that keeps the value at 1 or more.
UnicodeString FormatByteSize(uint64_t bytes);

// folder + name + "_001" ... "_999" + extension (with its dot): the first under which nothing
// exists; the empty text when all 999 are taken. An empty folder gives relative names.
UnicodeString MakeUniqueFileName(const UnicodeString& folder, const UnicodeString& name,
                                 const UnicodeString& extension);

// The file a capture's output plays from. The DVD-Video and Blu-ray output types write a folder:
// its title's stream (VIDEO_TS/VTS_01_1.VOB, BDMV/STREAM/00000.m2ts); any other output is its
// own file.
UnicodeString CapturePlayableFile(const UnicodeString& output);
// The bytes of a capture's output: a file's size, or all the files of a folder; 0 when gone.
uint64_t CaptureOutputSize(const UnicodeString& output);
