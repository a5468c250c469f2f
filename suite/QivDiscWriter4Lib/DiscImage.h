#pragma once

// The item tree as an ISO 9660 image with Joliet and Rock Ridge names (libisofs), streamed to
// libburn as a burn source, and the comparison of a written image with the tree.

#include "suite/QivDiscWriter4Lib/DiscItemTree.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct burn_source;

namespace DiscImage {

inline constexpr uint32_t kSectorBytes = 2048;

// Where a file's data lies in a built image, in sectors.
struct PlacedFile
{
    int64_t start = 0;
    int64_t sectors = 0;
    std::string source;
};

// A built image: its burn source (owned; the caller hands it to libburn and frees it with
// burn_source_free), its size in sectors and its files in the order of their data.
struct Built
{
    burn_source* source = nullptr;
    int64_t sectors = 0;
    std::vector<PlacedFile> files;
};

// Builds the image of `tree` with `label` as its volume identifier. False with a text in
// `error` when a name or a file cannot go into the image. The files are read while the source
// is read, so they must stay until the write ends.
bool Build(const DiscItemTree& tree, const std::string& label, Built* built, std::string* error);

// Reads one 2,048-byte sector of a written medium; false when it cannot be read.
using SectorReader = std::function<bool(uint32_t lba, uint8_t* buffer)>;

// Reads the image through `reader` and compares it with `tree`: the same folders and files
// under the same names (Joliet), the same sizes and bytes, and the volume label. True on a
// match; otherwise the first difference is in `difference`.
bool Compare(const SectorReader& reader, const DiscItemTree& tree, const std::string& label,
             std::string* difference);

} // namespace DiscImage
