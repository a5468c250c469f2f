#pragma once

// The item tree as a bridge image: a UDF file system (ECMA-167 volume and file structures as the
// OSTA UDF revisions 1.02 to 2.60 lay them out) beside an ISO 9660 file system with Joliet names,
// both naming the same file extents. Revisions from 2.50 on keep the UDF directories and file
// entries in a metadata partition (with its duplicate), as Blu-ray players expect. A DVD-Video
// tree gets the files of VIDEO_TS first and in the order players read them. The image is made
// while it is read: the descriptors are laid out in memory, the files' bytes are read from their
// sources as the burn source reaches them, or copied into an image file by the kernel.

#include "suite/QivDiscWriter4Lib/DiscImage.h"
#include "suite/QivDiscWriter4Lib/DiscItemTree.h"

#include <string>

namespace UdfImage {

// True for a revision the writer writes, as the callers name it: 102, 150, 200, 201, 250, 260.
bool IsRevision(long revision);

struct Options
{
    long revision = 102;
    // VIDEO_TS's files first, each title set's information file, menu, title parts and backup
    // in that order, so that the parts of a title follow each other without a gap.
    bool videoOrder = false;
};

// Builds the image of `tree` with `label` as the volume's name on both sides. False with a text
// in `error` when a name or a file cannot go into the image. The files are read while the source
// is read, so they must stay until the write ends; a file that became shorter fails the read.
bool Build(const DiscItemTree& tree, const std::string& label, const Options& options,
           DiscImage::Built* built, std::string* error);

} // namespace UdfImage
