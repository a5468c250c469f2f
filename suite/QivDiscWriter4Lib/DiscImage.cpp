#include "suite/QivDiscWriter4Lib/DiscImage.h"

// libburn is not included here, so libisofs declares its burn source structure itself.
#define LIBISOFS_WITHOUT_LIBBURN
#include <libisofs/libisofs.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

namespace DiscImage {

namespace {

// libisofs keeps process-wide state; it is set up once, on first use.
bool InitLibrary()
{
    static const bool ready = [] {
        if (iso_init() < 0) {
            return false;
        }
        // Messages stay in libisofs's queue; the writer reports failures itself.
        char never[] = "NEVER";
        char all[] = "ALL";
        iso_set_msgs_severities(never, never, all);
        return true;
    }();
    return ready;
}

std::string IsoError(int code)
{
    const char* text = iso_error_to_msg(code);
    return text ? text : "libisofs error";
}

struct ImageDeleter
{
    void operator()(IsoImage* image) const { iso_image_unref(image); }
};
using ImagePtr = std::unique_ptr<IsoImage, ImageDeleter>;

bool AddChildren(IsoImage* image, IsoDir* dir, const DiscItem& folder, std::string* error)
{
    for (const auto& child : folder.children) {
        int res = 0;
        if (child->folder) {
            IsoDir* sub = nullptr;
            res = iso_image_add_new_dir(image, dir, child->name.c_str(), &sub);
            if (res >= 0 && !AddChildren(image, sub, *child, error)) {
                return false;
            }
        } else {
            IsoNode* node = nullptr;
            res = iso_tree_add_new_node(image, dir, child->name.c_str(), child->source.c_str(), &node);
        }
        if (res < 0) {
            *error = "\"" + DiscItemTree::DiscPath(*child) + "\" cannot go into the image: " + IsoError(res);
            return false;
        }
    }
    return true;
}

struct ReaderSource
{
    const SectorReader* reader;
    // Reads left: a genuine image of the tree is read about once over; a damaged one whose
    // folders name each other would otherwise keep the reader going round them for ever.
    uint64_t budget = 0;
};

uint64_t TreeBytes(const DiscItem& item)
{
    uint64_t total = item.size;
    for (const auto& child : item.children) {
        total += TreeBytes(*child);
    }
    return total;
}

int SourceOpen(IsoDataSource*)
{
    return 1;
}
int SourceClose(IsoDataSource*)
{
    return 1;
}
int SourceRead(IsoDataSource* src, uint32_t lba, uint8_t* buffer)
{
    auto* data = static_cast<ReaderSource*>(src->data);
    if (data->budget == 0) {
        return ISO_DATA_SOURCE_FAILURE;
    }
    --data->budget;
    return (*data->reader)(lba, buffer) ? 1 : ISO_DATA_SOURCE_FAILURE;
}
void SourceFree(IsoDataSource*) {}

bool SameContent(IsoFile* file, const std::string& sourcePath, std::string* difference,
                 const std::string& name)
{
    IsoStream* stream = iso_file_get_stream(file);
    if (iso_stream_open(stream) < 0) {
        *difference = "\"" + name + "\" cannot be read from the disc";
        return false;
    }
    std::ifstream in(sourcePath, std::ios::binary);
    std::vector<char> a(64 * 1024), b(64 * 1024);
    bool same = in.good();
    uint64_t offset = 0;
    while (same) {
        int got = iso_stream_read(stream, a.data(), a.size());
        if (got < 0) {
            same = false;
            break;
        }
        in.read(b.data(), got);
        if (in.gcount() != got || std::memcmp(a.data(), b.data(), got) != 0) {
            for (int i = 0; i < got && i < in.gcount(); ++i) {
                if (a[i] != b[i]) {
                    offset += i;
                    break;
                }
            }
            same = false;
            break;
        }
        if (got == 0) {
            same = in.peek() == std::char_traits<char>::eof();
            break;
        }
        offset += got;
    }
    iso_stream_close(stream);
    if (!same) {
        *difference = "\"" + name + "\" differs from its source at byte " + std::to_string(offset);
    }
    return same;
}

bool CompareFolder(IsoDir* dir, const DiscItem& folder, std::string* difference)
{
    if (iso_dir_get_children_count(dir) != static_cast<int>(folder.children.size())) {
        *difference = "the folder \"/" + DiscItemTree::DiscPath(folder) + "\" holds " +
                      std::to_string(iso_dir_get_children_count(dir)) + " entries on the disc, " +
                      std::to_string(folder.children.size()) + " in the tree";
        return false;
    }
    for (const auto& child : folder.children) {
        std::string name = DiscItemTree::DiscPath(*child);
        IsoNode* node = nullptr;
        if (iso_dir_get_node(dir, child->name.c_str(), &node) != 1) {
            *difference = "\"" + name + "\" is missing on the disc";
            return false;
        }
        if (child->folder) {
            if (!ISO_NODE_IS_DIR(node)) {
                *difference = "\"" + name + "\" is no folder on the disc";
                return false;
            }
            if (!CompareFolder(reinterpret_cast<IsoDir*>(node), *child, difference)) {
                return false;
            }
            continue;
        }
        if (!ISO_NODE_IS_FILE(node)) {
            *difference = "\"" + name + "\" is no file on the disc";
            return false;
        }
        auto* file = reinterpret_cast<IsoFile*>(node);
        if (static_cast<uint64_t>(iso_file_get_size(file)) != child->size) {
            *difference = "\"" + name + "\" has " + std::to_string(iso_file_get_size(file)) +
                          " bytes on the disc, " + std::to_string(child->size) + " in the tree";
            return false;
        }
        if (!SameContent(file, child->source, difference, name)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string IsoVolumeId(const std::string& label)
{
    std::string id;
    for (size_t i = 0; i < label.size() && id.size() < 32; ++i) {
        const unsigned char c = static_cast<unsigned char>(label[i]);
        if ((c & 0xC0) == 0x80) {
            continue; // the rest of a character already taken as '_'
        }
        if (c >= 'a' && c <= 'z') {
            id += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            id += static_cast<char>(c);
        } else {
            id += '_';
        }
    }
    return id;
}

bool Build(const DiscItemTree& tree, const std::string& label, Built* built, std::string* error)
{
    if (!InitLibrary()) {
        *error = "libisofs cannot be initialised";
        return false;
    }
    IsoImage* raw = nullptr;
    int res = iso_image_new(label.c_str(), &raw);
    if (res < 0) {
        *error = "The image cannot be made: " + IsoError(res);
        return false;
    }
    ImagePtr image(raw);
    // Files are taken as they are; no extended attributes or ACLs of the user's files go out.
    iso_image_set_ignore_aclea(image.get(), 1 | 2);
    // A linked file goes on the disc with the content it links to (the tree left linked folders out).
    iso_tree_set_follow_symlinks(image.get(), 1);
    if (!AddChildren(image.get(), iso_image_get_root(image.get()), tree.Root(), error)) {
        return false;
    }
    IsoWriteOpts* opts = nullptr;
    if (iso_write_opts_new(&opts, 0) < 0) {
        *error = "The image options cannot be made";
        return false;
    }
    iso_write_opts_set_iso_level(opts, 3);
    iso_write_opts_set_rockridge(opts, 1);
    iso_write_opts_set_joliet(opts, 1);
    iso_write_opts_set_joliet_longer_paths(opts, 1);
    iso_write_opts_set_joliet_long_names(opts, 1);
    // Joliet names read as the files are named, without ISO 9660's ";1" version suffix.
    iso_write_opts_set_omit_version_numbers(opts, 2);
    iso_write_opts_set_allow_deep_paths(opts, 1);
    iso_write_opts_set_always_gmt(opts, 1);
    // The primary descriptor's volume identifier in d-characters, as ISO 9660 readers expect
    // (IsoVolumeId); the Joliet descriptor keeps the label as given.
    iso_write_opts_set_relaxed_vol_atts(opts, 0);
    burn_source* source = nullptr;
    res = iso_image_create_burn_source(image.get(), opts, &source);
    iso_write_opts_free(opts);
    if (res < 0) {
        *error = "The image cannot be laid out: " + IsoError(res);
        return false;
    }
    built->source = source;
    built->sectors = source->get_size(source) / kSectorBytes;
    // libisofs lays the files' data out last, in the tree's layout order.
    int64_t dataSectors = 0;
    for (const DiscItem* file : tree.FilesInLayoutOrder()) {
        const int64_t sectors = static_cast<int64_t>((file->size + kSectorBytes - 1) / kSectorBytes);
        built->files.push_back({dataSectors, sectors, file->source});
        dataSectors += sectors;
    }
    for (PlacedFile& file : built->files) {
        file.start += built->sectors - dataSectors;
    }
    return true;
}

namespace {

// The largest piece one call writes or copies, and the window the disk is asked for at once.
constexpr size_t kPiece = 8u << 20;
constexpr uint64_t kWindow = 16u << 20;

} // namespace

FileSink::FileSink(int fd, bool durable, std::function<bool(uint64_t bytes)> progress)
    : fd_(fd), durable_(durable), progress_(std::move(progress))
{
}

FileSink::~FileSink() = default;

bool FileSink::Wrote(size_t bytes)
{
    position_ += bytes;
    if (durable_ && position_ - sent_ >= kWindow) {
        // The window before the last one is waited for, the last one is sent on its way: the
        // disk writes while the next window is made. A target that cannot do this (a pipe, a
        // device) is flushed at the end only.
        if (sent_ > waited_ &&
            ::sync_file_range(fd_, static_cast<off_t>(waited_), static_cast<off_t>(sent_ - waited_),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
            durable_ = false;
        }
        waited_ = sent_;
        if (durable_ &&
            ::sync_file_range(fd_, static_cast<off_t>(sent_), static_cast<off_t>(position_ - sent_),
                              SYNC_FILE_RANGE_WRITE) != 0) {
            durable_ = false;
        }
        sent_ = position_;
    }
    if (progress_ && !progress_(position_)) {
        error_ = ECANCELED;
        return false;
    }
    return true;
}

bool FileSink::Put(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd_, bytes, std::min(size, kPiece));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            error_ = done < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += done;
        size -= static_cast<size_t>(done);
        if (!Wrote(static_cast<size_t>(done))) {
            return false;
        }
    }
    return true;
}

bool FileSink::Zeros(size_t size)
{
    static const std::vector<uint8_t> zeros(kSectorBytes * 16, 0);
    while (size > 0) {
        const size_t piece = std::min(size, zeros.size());
        if (!Put(zeros.data(), piece)) {
            return false;
        }
        size -= piece;
    }
    return true;
}

bool FileSink::Copy(int from, uint64_t offset, uint64_t size)
{
    while (size > 0 && kernelCopy_) {
        auto at = static_cast<off_t>(offset);
        const ssize_t done = ::copy_file_range(from, &at, fd_, nullptr,
                                               static_cast<size_t>(std::min<uint64_t>(size, kPiece)), 0);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            // File systems or targets the kernel cannot copy between (a pipe, a device, files
            // that report no size), and an early end, which the reads below tell apart.
            kernelCopy_ = false;
            break;
        }
        offset += static_cast<uint64_t>(done);
        size -= static_cast<uint64_t>(done);
        if (!Wrote(static_cast<size_t>(done))) {
            return false;
        }
    }
    return CopyByBuffer(from, offset, size);
}

bool FileSink::CopyByBuffer(int from, uint64_t offset, uint64_t size)
{
    if (size > 0 && buffer_.empty()) {
        buffer_.resize(kPiece);
    }
    while (size > 0) {
        const ssize_t got =
            ::pread(from, buffer_.data(), static_cast<size_t>(std::min<uint64_t>(size, buffer_.size())),
                    static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error_ = got < 0 ? errno : ENODATA;
            return false;
        }
        if (!Put(buffer_.data(), static_cast<size_t>(got))) {
            return false;
        }
        offset += static_cast<uint64_t>(got);
        size -= static_cast<uint64_t>(got);
    }
    return true;
}

bool WriteImage(const Built& built, FileSink& sink, std::string* error)
{
    if (built.write) {
        return built.write(sink, error);
    }
    // libisofs makes the image on a thread of its own; it is read in large pieces, none past the
    // end (a read it cannot fill whole answers the end of the image).
    burn_source* source = built.source;
    const uint64_t total = static_cast<uint64_t>(built.sectors) * kSectorBytes;
    std::vector<uint8_t> buffer(kPiece);
    while (sink.Position() < total) {
        const int want = static_cast<int>(std::min<uint64_t>(buffer.size(), total - sink.Position()));
        const int got = source->read ? source->read(source, buffer.data(), want)
                                     : source->read_xt(source, buffer.data(), want);
        if (got < 0) {
            *error = "the image cannot be made";
            return false;
        }
        if (got == 0) {
            break;
        }
        if (!sink.Put(buffer.data(), static_cast<size_t>(got))) {
            *error = std::strerror(sink.Error());
            return false;
        }
    }
    if (sink.Position() != total) {
        *error = "the image came out shorter than laid out";
        return false;
    }
    return true;
}

// Walks the folders of every volume descriptor's tree (ISO 9660 and Joliet) before libisofs
// reads them: a damaged image whose folders name each other, or that nests them deeper than any
// written disc, would keep libisofs going round them for ever. True when every folder is reached
// once and no deeper than the limit.
bool FoldersFormATree(const SectorReader& reader, std::string* difference)
{
    constexpr int kMaxDepth = 64;
    constexpr uint32_t kMaxFolderBytes = 16u * 1024 * 1024;
    std::vector<uint8_t> sector(kSectorBytes);
    auto le32 = [](const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    std::vector<std::pair<uint32_t, uint32_t>> roots; // extent, bytes
    for (uint32_t lba = 16; lba < 16 + 32; ++lba) {
        // Every primary and supplementary descriptor up to the terminator counts, whatever its
        // identifier says: the reader may take a damaged one's tree too.
        if (!reader(lba, sector.data()) || sector[0] == 255) {
            break;
        }
        if (sector[0] == 1 || sector[0] == 2) {
            roots.emplace_back(le32(sector.data() + 156 + 2), le32(sector.data() + 156 + 10));
        }
    }
    size_t entries = 0;
    for (const auto& root : roots) {
        std::vector<std::tuple<uint32_t, uint32_t, int>> pending{{root.first, root.second, 0}};
        std::set<uint32_t> inTree;
        while (!pending.empty()) {
            auto [extent, bytes, depth] = pending.back();
            pending.pop_back();
            if (!inTree.insert(extent).second || depth > kMaxDepth || bytes > kMaxFolderBytes) {
                *difference = "The disc's folders do not form a tree";
                return false;
            }
            for (uint32_t offset = 0; offset < bytes; offset += kSectorBytes) {
                if (!reader(extent + offset / kSectorBytes, sector.data())) {
                    return true; // an unreadable folder is libisofs's to report
                }
                for (uint32_t at = 0; at + 34 <= kSectorBytes && at < bytes - offset;) {
                    const uint8_t* record = sector.data() + at;
                    const uint32_t length = record[0];
                    if (length == 0) {
                        break; // the rest of this sector is padding
                    }
                    if (length < 34 || at + length > kSectorBytes || ++entries > 1000000) {
                        *difference = "The disc's folders are damaged";
                        return false;
                    }
                    const bool self = record[32] == 1 && (record[33] == 0 || record[33] == 1);
                    if ((record[25] & 2) && !self) {
                        pending.emplace_back(le32(record + 2), le32(record + 10), depth + 1);
                    }
                    at += length;
                }
            }
        }
    }
    return true;
}

bool Compare(const SectorReader& reader, const DiscItemTree& tree, const std::string& label,
             std::string* difference)
{
    if (!InitLibrary()) {
        *difference = "libisofs cannot be initialised";
        return false;
    }
    if (!FoldersFormATree(reader, difference)) {
        return false;
    }
    ReaderSource data{&reader, 4 * (TreeBytes(tree.Root()) / kSectorBytes) + 8192};
    IsoDataSource source{};
    source.refcount = 1;
    source.open = SourceOpen;
    source.close = SourceClose;
    source.read_block = SourceRead;
    source.free_data = SourceFree;
    source.data = &data;
    IsoImage* raw = nullptr;
    if (iso_image_new("", &raw) < 0) {
        *difference = "The image cannot be made";
        return false;
    }
    ImagePtr image(raw);
    IsoReadOpts* opts = nullptr;
    iso_read_opts_new(&opts, 0);
    iso_read_opts_set_preferjoliet(opts, 1);
    iso_read_opts_set_no_rockridge(opts, 1);
    int res = iso_image_import(image.get(), &source, opts, nullptr);
    iso_read_opts_free(opts);
    if (res < 0) {
        *difference = "The disc holds no readable image: " + IsoError(res);
        return false;
    }
    const char* volume = iso_image_get_volume_id(image.get());
    if (IsoVolumeId(label) != (volume ? volume : "")) {
        *difference = "The disc's label reads \"" + std::string(volume ? volume : "") + "\", not \"" +
                      IsoVolumeId(label) + "\"";
        return false;
    }
    return CompareFolder(iso_image_get_root(image.get()), tree.Root(), difference);
}

} // namespace DiscImage
