#include "suite/QivDiscWriter4Lib/DiscImage.h"

// libburn is not included here, so libisofs declares its burn source structure itself.
#define LIBISOFS_WITHOUT_LIBBURN
#include <libisofs/libisofs.h>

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
    iso_write_opts_set_relaxed_vol_atts(opts, 1);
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
    if (label != (volume ? volume : "")) {
        *difference =
            "The disc's label reads \"" + std::string(volume ? volume : "") + "\", not \"" + label + "\"";
        return false;
    }
    return CompareFolder(iso_image_get_root(image.get()), tree.Root(), difference);
}

} // namespace DiscImage
