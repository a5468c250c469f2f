#pragma once

// The item tree as an ISO 9660 image with Joliet and Rock Ridge names (libisofs), streamed to
// libburn as a burn source or written into an image file, and the comparison of a written image
// with the tree.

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

class FileSink;

// A built image: its burn source (owned; the caller hands it to libburn and frees it with
// burn_source_free), its size in sectors and its files in the order of their data. `write`,
// when set, writes the image into a file without the source (which must not have been read);
// false with a text in its second argument.
struct Built
{
    burn_source* source = nullptr;
    int64_t sectors = 0;
    std::vector<PlacedFile> files;
    std::function<bool(FileSink&, std::string*)> write;
};

// An image file written from its start, in order: laid-out bytes with large writes, the files'
// bytes copied into it by the kernel, so that no byte passes through the process on its way.
// When `durable`, the part written goes to the disk while the rest is written, one window
// behind, so the flush at the end has little left to do and the page cache never holds more
// than a few windows of the image waiting.
class FileSink
{
public:
    // `progress` hears the bytes written so far after each piece; false stops the write.
    FileSink(int fd, bool durable, std::function<bool(uint64_t bytes)> progress);
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink();

    bool Put(const void* data, size_t size);
    // `size` bytes of the open file `from` from `offset` on; fails when the file ends before.
    bool Copy(int from, uint64_t offset, uint64_t size);
    bool Zeros(size_t size);
    uint64_t Position() const { return position_; }
    // Why a call failed: the errno of the write, ECANCELED when `progress` stopped it, ENODATA
    // when a file ended early, or the errno of its read.
    int Error() const { return error_; }

private:
    bool Wrote(size_t bytes);
    bool CopyByBuffer(int from, uint64_t offset, uint64_t size);

    int fd_;
    bool durable_;
    std::function<bool(uint64_t)> progress_;
    uint64_t position_ = 0;
    uint64_t sent_ = 0;   // written back from here on is asked of the disk
    uint64_t waited_ = 0; // on the disk up to here
    bool kernelCopy_ = true;
    std::vector<uint8_t> buffer_;
    int error_ = 0;
};

// Writes `built` whole into `sink`: through its `write`, or by reading its source. False with a
// text in `error`; the sink's Error() tells a stop asked by its progress from a failure.
bool WriteImage(const Built& built, FileSink& sink, std::string* error);

// The volume identifier of the primary descriptor for `label`: ISO 9660's d-characters only
// (letters upper-cased, every other character '_'), at most 32. The Joliet descriptor keeps the
// label as given.
std::string IsoVolumeId(const std::string& label);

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
