#include "suite/QivBdSealer/BdmvReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace QivBdSealer {

namespace {

// Big-endian fields read inside the bytes only.
class Reader
{
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>((bytes_[at] << 8) | bytes_[at + 1]); }
    uint32_t U32(size_t at) const
    {
        return (static_cast<uint32_t>(bytes_[at]) << 24) | (static_cast<uint32_t>(bytes_[at + 1]) << 16) |
               (static_cast<uint32_t>(bytes_[at + 2]) << 8) | bytes_[at + 3];
    }
    bool Tag(size_t at, const char* tag) const
    {
        return Has(at, 4) && std::memcmp(bytes_.data() + at, tag, 4) == 0;
    }

private:
    const std::vector<uint8_t>& bytes_;
};

// The four-byte type and a version "0100", "0200" or "0300".
bool Header(const Reader& r, const char* type)
{
    return r.Tag(0, type) && (r.Tag(4, "0100") || r.Tag(4, "0200") || r.Tag(4, "0300"));
}

// A whole file of at most limit bytes; false for a link, a missing or an oversized file.
bool ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, uintmax_t limit)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > limit) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    bytes.assign(static_cast<size_t>(size), 0);
    return in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)).good() ||
           size == 0;
}

} // namespace

bool ReadIndexTitleCount(const std::vector<uint8_t>& bytes, int& titles)
{
    const Reader r(bytes);
    if (!Header(r, "INDX") || !r.Has(8, 4)) {
        return false;
    }
    // Indexes(): length, first playback (12 bytes), top menu (12 bytes), the title count and a
    // record of 12 bytes per title.
    const size_t at = r.U32(8);
    if (!r.Has(at, 4 + 12 + 12 + 2)) {
        return false;
    }
    const uint32_t length = r.U32(at);
    const uint16_t count = r.U16(at + 4 + 24);
    if (length < 24 + 2 + 12u * count || !r.Has(at + 4, length)) {
        return false;
    }
    titles = count;
    return true;
}

bool ReadPlaylistDuration(const std::vector<uint8_t>& bytes, double& milliseconds)
{
    const Reader r(bytes);
    if (!Header(r, "MPLS") || !r.Has(8, 4)) {
        return false;
    }
    // PlayList(): length, reserved, the play item and sub-path counts, then the play items, each
    // led by its own length.
    const size_t list = r.U32(8);
    if (!r.Has(list, 10)) {
        return false;
    }
    const uint32_t length = r.U32(list);
    if (!r.Has(list + 4, length) || length < 6) {
        return false;
    }
    const size_t end = list + 4 + length;
    const uint16_t items = r.U16(list + 6);
    size_t at = list + 10;
    uint64_t ticks = 0;
    for (uint16_t i = 0; i < items; ++i) {
        if (at + 2 > end) {
            return false;
        }
        const uint16_t itemLength = r.U16(at);
        // Clip name (5), codec (4), flags (2), STC id (1), IN time (4), OUT time (4).
        if (itemLength < 20 || at + 2 + itemLength > end) {
            return false;
        }
        const uint32_t in = r.U32(at + 2 + 12);
        const uint32_t out = r.U32(at + 2 + 16);
        if (out < in) {
            return false;
        }
        ticks += out - in;
        at += 2 + itemLength;
    }
    milliseconds = static_cast<double>(ticks) / 45.0; // 45 kHz ticks
    return true;
}

bool ReadBdmvFolder(const std::filesystem::path& disc, BdmvFolderInfo& info)
{
    constexpr uintmax_t kLimit = 16u << 20;
    std::vector<uint8_t> bytes;
    int titles = 0;
    if (!ReadFile(disc / "BDMV" / "index.bdmv", bytes, kLimit) || !ReadIndexTitleCount(bytes, titles)) {
        return false;
    }
    info = BdmvFolderInfo{};
    info.titles = titles;
    std::error_code error;
    const std::filesystem::path playlists = disc / "BDMV" / "PLAYLIST";
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(playlists, error))) {
        return true;
    }
    for (std::filesystem::directory_iterator it(playlists, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 10 || (name.compare(5, 5, ".mpls") != 0 && name.compare(5, 5, ".MPLS") != 0)) {
            continue;
        }
        double ms = 0;
        if (ReadFile(it->path(), bytes, kLimit) && ReadPlaylistDuration(bytes, ms)) {
            info.longestPlaylistMs = std::max(info.longestPlaylistMs, ms);
        }
    }
    return true;
}

} // namespace QivBdSealer
