#include "suite/QivDiscWriter4Lib/UdfImage.h"

#include "platform/win/WinString.h"

#include <libburn/libburn.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace UdfImage {

namespace {

constexpr uint32_t kSector = DiscImage::kSectorBytes;

// Fixed places of the volume: the ISO 9660 descriptors from sector 16, the volume recognition
// sequence behind them, the two UDF volume descriptor sequences, the integrity sequence, the
// anchor at 256 and the partition right after it.
constexpr uint32_t kIsoPrimary = 16;
constexpr uint32_t kIsoJoliet = 17;
constexpr uint32_t kIsoTerminator = 18;
constexpr uint32_t kRecognition = 19; // BEA01, NSR0x, TEA01
constexpr uint32_t kMainSequence = 32;
constexpr uint32_t kReserveSequence = 48;
constexpr uint32_t kSequenceSectors = 16;
constexpr uint32_t kIntegrity = 64;
constexpr uint32_t kAnchor = 256;
constexpr uint32_t kPartitionStart = 257;

// The metadata partition's allocation and alignment unit, in blocks (what Blu-ray asks for).
constexpr uint32_t kMetadataUnit = 32;

// The longest extent an allocation descriptor or an ISO 9660 directory record can name.
constexpr uint64_t kUdfExtentMax = 0x3FFFF800;
constexpr uint64_t kIsoExtentMax = 0xFFFFF800;

// UDF descriptor tags.
enum : uint16_t
{
    TagPrimary = 1,
    TagAnchor = 2,
    TagImplementationUse = 4,
    TagPartition = 5,
    TagLogicalVolume = 6,
    TagUnallocated = 7,
    TagTerminating = 8,
    TagIntegrity = 9,
    TagFileSet = 256,
    TagFileIdentifier = 257,
    TagFileEntry = 261,
    TagExtendedFileEntry = 266,
};

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}
void Put64(uint8_t* p, uint64_t v)
{
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}
void PutBe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v)
{
    PutBe16(p, v >> 16);
    PutBe16(p + 2, v & 0xFFFF);
}
// ISO 9660's both-byte-order fields.
void Both16(uint8_t* p, uint32_t v)
{
    Put16(p, v);
    PutBe16(p + 2, v);
}
void Both32(uint8_t* p, uint32_t v)
{
    Put32(p, v);
    PutBe32(p + 4, v);
}

// CRC-CCITT (polynomial 0x1021, initial 0), most significant bit first, as descriptor tags use.
uint16_t Crc(const uint8_t* data, size_t size)
{
    static const auto table = [] {
        std::array<uint16_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 8;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
            }
            t[i] = static_cast<uint16_t>(c);
        }
        return t;
    }();
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    }
    return crc;
}

// Fills the tag of the descriptor at `d` of `length` bytes, whose body is complete.
void Tag(uint8_t* d, uint16_t id, uint16_t version, uint32_t location, size_t length)
{
    Put16(d, id);
    Put16(d + 2, version);
    d[4] = 0;
    d[5] = 0;
    Put16(d + 6, 1); // serial number
    const size_t crcLength = length - 16;
    Put16(d + 8, Crc(d + 16, crcLength));
    Put16(d + 10, static_cast<uint32_t>(crcLength));
    Put32(d + 12, location);
    uint8_t sum = 0;
    for (int i = 0; i < 16; ++i) {
        if (i != 4) {
            sum = static_cast<uint8_t>(sum + d[i]);
        }
    }
    d[4] = sum;
}

// OSTA compressed Unicode: 8 bits per character when every character fits, 16 otherwise.
std::vector<uint8_t> Compressed(const std::u16string& text, size_t maxBytes)
{
    std::vector<uint8_t> out;
    if (text.empty()) {
        return out;
    }
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    out.push_back(wide ? 16 : 8);
    for (char16_t c : text) {
        if (out.size() + (wide ? 2 : 1) > maxBytes) {
            break;
        }
        if (wide) {
            out.push_back(static_cast<uint8_t>(c >> 8));
        }
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

// A fixed-size dstring: the compressed text and its length in the last byte.
void DString(uint8_t* p, size_t size, const std::u16string& text)
{
    std::vector<uint8_t> bytes = Compressed(text, size - 1);
    std::memcpy(p, bytes.data(), bytes.size());
    p[size - 1] = static_cast<uint8_t>(bytes.size());
}

void CharSpec(uint8_t* p)
{
    p[0] = 0; // CS0
    std::memcpy(p + 1, "OSTA Compressed Unicode", 23);
}

void RegId(uint8_t* p, const char* identifier, const uint8_t* suffix = nullptr, size_t suffixSize = 0)
{
    std::memcpy(p + 1, identifier, std::min<size_t>(std::strlen(identifier), 23));
    if (suffix) {
        std::memcpy(p + 24, suffix, suffixSize);
    }
}

// The implementation identifier: this writer, on a Unix system.
void Implementation(uint8_t* p)
{
    const uint8_t suffix[2] = {4, 5};
    RegId(p, "*Orbelle Disc Writer", suffix, 2);
}

void RevisionRegId(uint8_t* p, const char* identifier, uint16_t revision)
{
    const uint8_t suffix[4] = {static_cast<uint8_t>(revision), static_cast<uint8_t>(revision >> 8), 4, 5};
    RegId(p, identifier, suffix, 4);
}

void Domain(uint8_t* p, uint16_t revision)
{
    const uint8_t suffix[3] = {static_cast<uint8_t>(revision), static_cast<uint8_t>(revision >> 8), 0};
    RegId(p, "*OSTA UDF Compliant", suffix, 3);
}

void Timestamp(uint8_t* p, std::time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    Put16(p, 1u << 12); // local time with an offset of 0: UTC
    Put16(p + 2, static_cast<uint32_t>(utc.tm_year + 1900));
    p[4] = static_cast<uint8_t>(utc.tm_mon + 1);
    p[5] = static_cast<uint8_t>(utc.tm_mday);
    p[6] = static_cast<uint8_t>(utc.tm_hour);
    p[7] = static_cast<uint8_t>(utc.tm_min);
    p[8] = static_cast<uint8_t>(utc.tm_sec);
}

void LongAd(uint8_t* p, uint32_t bytes, uint32_t block, uint16_t partition, uint32_t uniqueId = 0)
{
    Put32(p, bytes);
    Put32(p + 4, block);
    Put16(p + 8, partition);
    Put32(p + 12, uniqueId); // the implementation use of a file identifier: the entry's unique id
}

// ISO 9660 dates: the 7 bytes of a directory record and the 17 of a volume descriptor.
void IsoRecordDate(uint8_t* p, std::time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    p[0] = static_cast<uint8_t>(utc.tm_year);
    p[1] = static_cast<uint8_t>(utc.tm_mon + 1);
    p[2] = static_cast<uint8_t>(utc.tm_mday);
    p[3] = static_cast<uint8_t>(utc.tm_hour);
    p[4] = static_cast<uint8_t>(utc.tm_min);
    p[5] = static_cast<uint8_t>(utc.tm_sec);
    p[6] = 0;
}
void IsoVolumeDate(uint8_t* p, std::time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[18];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::memcpy(p, text, 16);
    p[16] = 0;
}

uint64_t SectorsOf(uint64_t bytes)
{
    return (bytes + kSector - 1) / kSector;
}

// ---- the tree as laid out ----

struct Node
{
    const DiscItem* item = nullptr;
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::time_t mtime = 0;
    uint64_t uniqueId = 0;
    // UDF: the file entry and, for a folder, its identifiers, in blocks of the partition that
    // holds them (the metadata partition from 2.50 on).
    uint32_t entryBlock = 0;
    uint32_t dirBlock = 0;
    uint32_t dirBytes = 0;
    std::vector<uint8_t> udfName;
    // A file's data: its first sector on the disc.
    uint32_t dataSector = 0;
    // The two ISO 9660 trees, [0] the primary one, [1] Joliet: the name as recorded, the
    // children in recorded order, the folder's sector, size and number in the path table.
    std::vector<uint8_t> isoName[2];
    std::vector<Node*> isoChildren[2];
    uint32_t isoDirSector[2] = {};
    uint32_t isoDirBytes[2] = {};
    uint32_t isoNumber[2] = {};
};

// A piece of the image, in order: bytes laid out in memory, or a file's bytes padded to whole
// sectors.
struct Segment
{
    uint64_t start = 0;
    uint64_t size = 0;
    const uint8_t* bytes = nullptr; // memory, or null for a file
    std::string path;
    uint64_t fileSize = 0;
};

// ---- the burn source ----

struct Stream
{
    std::vector<uint8_t> head;
    std::vector<uint8_t> tail;
    std::vector<Segment> segments;
    uint64_t total = 0;
    uint64_t position = 0;
    size_t at = 0; // the segment of the position
    int fd = -1;
    size_t fdSegment = SIZE_MAX;

    ~Stream()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // Copies up to `size` bytes from the position on; -1 when a file cannot be read whole.
    int Read(unsigned char* buffer, int size)
    {
        int filled = 0;
        while (filled < size && position < total) {
            while (at < segments.size() && position >= segments[at].start + segments[at].size) {
                ++at;
            }
            if (at == segments.size()) {
                break;
            }
            const Segment& seg = segments[at];
            const uint64_t offset = position - seg.start;
            size_t want = static_cast<size_t>(std::min<uint64_t>(size - filled, seg.size - offset));
            if (seg.bytes) {
                std::memcpy(buffer + filled, seg.bytes + offset, want);
            } else if (offset >= seg.fileSize) {
                std::memset(buffer + filled, 0, want); // the padding of the file's last sector
            } else {
                want = static_cast<size_t>(std::min<uint64_t>(want, seg.fileSize - offset));
                if (fdSegment != at) {
                    if (fd >= 0) {
                        ::close(fd);
                    }
                    fd = ::open(seg.path.c_str(), O_RDONLY | O_CLOEXEC);
                    fdSegment = at;
                    if (fd < 0) {
                        return -1;
                    }
                    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
                }
                const ssize_t got = ::pread(fd, buffer + filled, want, static_cast<off_t>(offset));
                if (got <= 0) {
                    return -1; // unreadable, or shorter than when it was added
                }
                want = static_cast<size_t>(got);
            }
            filled += static_cast<int>(want);
            position += want;
        }
        return filled;
    }

    // Writes the image whole into `sink`: the laid-out pieces as they are, each file copied in
    // by the kernel and padded to its last sector.
    bool WriteTo(DiscImage::FileSink& sink, std::string* error) const
    {
        for (const Segment& seg : segments) {
            if (seg.bytes) {
                if (!sink.Put(seg.bytes, seg.size)) {
                    *error = std::strerror(sink.Error());
                    return false;
                }
                continue;
            }
            const int file = ::open(seg.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0) {
                *error = "\"" + seg.path + "\" cannot be read: " + std::strerror(errno);
                return false;
            }
            ::posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
            const bool copied = sink.Copy(file, 0, seg.fileSize);
            const bool done = copied && sink.Zeros(seg.size - seg.fileSize);
            ::close(file);
            if (!done) {
                // The kernel's copy reads the file; its failures are the file's unless the write
                // stopped.
                const int why = sink.Error();
                *error = copied || why == ECANCELED || why == ENOSPC
                             ? std::string(std::strerror(why))
                             : "\"" + seg.path + "\" cannot be read whole: " +
                                   (why == ENODATA ? std::string("it became shorter") : std::strerror(why));
                return false;
            }
        }
        return true;
    }
};

// The source and the image's own writer share the stream.
Stream& StreamOf(burn::burn_source* source)
{
    return **static_cast<std::shared_ptr<Stream>*>(source->data);
}

int SourceRead(burn::burn_source* source, unsigned char* buffer, int size)
{
    return StreamOf(source).Read(buffer, size);
}
off_t SourceSize(burn::burn_source* source)
{
    return static_cast<off_t>(StreamOf(source).total);
}
int SourceSetSize(burn::burn_source*, off_t)
{
    return 0; // the image has the size it was laid out with
}
void SourceFree(burn::burn_source* source)
{
    delete static_cast<std::shared_ptr<Stream>*>(source->data);
}

// ---- names ----

// ISO 9660 d-characters; anything else becomes "_".
std::string DChars(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            out += static_cast<char>(c);
        } else if (c < 0x80 || c >= 0xC0) {
            out += '_'; // one per character: the continuation bytes of UTF-8 add nothing
        }
    }
    return out;
}

// The primary names of a folder's children: upper-case d-characters, at most 30 characters
// (name, dot and extension), a file with its ";1"; clashes get a number in the name.
void NamePrimary(Node& folder)
{
    std::set<std::string> taken;
    for (Node* child : folder.children) {
        std::string base, ext;
        const std::string& name = child->item->name;
        const size_t dot = name.rfind('.');
        if (!child->item->folder && dot != std::string::npos && dot > 0) {
            base = DChars(name.substr(0, dot));
            ext = DChars(name.substr(dot + 1)).substr(0, 8);
        } else {
            base = DChars(name);
        }
        const size_t room = child->item->folder ? 31 : 30 - 1 - ext.size();
        if (base.empty()) {
            base = "_";
        }
        std::string id;
        for (int n = 0;; ++n) {
            std::string b = base;
            if (n > 0) {
                const std::string mark = "_" + std::to_string(n);
                b = b.substr(0, room > mark.size() ? room - mark.size() : 0) + mark;
            }
            id = b.substr(0, room) + (child->item->folder ? "" : "." + ext);
            if (taken.insert(id).second) {
                break;
            }
        }
        if (!child->item->folder) {
            id += ";1";
        }
        child->isoName[0].assign(id.begin(), id.end());
    }
}

// The Joliet names: UCS-2 big-endian, at most 103 characters; clashes of cut names get a number.
void NameJoliet(Node& folder)
{
    constexpr size_t kMax = 103;
    std::set<std::u16string> taken;
    for (Node* child : folder.children) {
        const std::u16string full = Platform::Utf8ToUtf16(child->item->name);
        std::u16string id = full.substr(0, kMax);
        for (int n = 1; !taken.insert(id).second; ++n) {
            const std::u16string mark = Platform::Utf8ToUtf16("_" + std::to_string(n));
            id = full.substr(0, kMax - mark.size()) + mark;
        }
        child->isoName[1].clear();
        for (char16_t c : id) {
            child->isoName[1].push_back(static_cast<uint8_t>(c >> 8));
            child->isoName[1].push_back(static_cast<uint8_t>(c));
        }
    }
}

// The position of a file of VIDEO_TS in the order players read it; -1 for other names.
int VideoRank(const std::string& name)
{
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::toupper(c); });
    if (n == "VIDEO_TS.IFO") {
        return 0;
    }
    if (n == "VIDEO_TS.VOB") {
        return 1;
    }
    if (n == "VIDEO_TS.BUP") {
        return 2;
    }
    // VTS_nn_k.EXT
    if (n.size() == 12 && n.compare(0, 4, "VTS_") == 0 && n[6] == '_' && n[8] == '.' && std::isdigit(n[4]) &&
        std::isdigit(n[5]) && std::isdigit(n[7])) {
        const int set = (n[4] - '0') * 10 + (n[5] - '0');
        const int part = n[7] - '0';
        const std::string ext = n.substr(9);
        int within = -1;
        if (ext == "IFO" && part == 0) {
            within = 0;
        } else if (ext == "VOB") {
            within = 1 + part;
        } else if (ext == "BUP" && part == 0) {
            within = 12;
        }
        if (within >= 0) {
            return set * 16 + within;
        }
    }
    return -1;
}

bool SameNameNoCase(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

uint16_t RevisionCode(long revision)
{
    return static_cast<uint16_t>((revision / 100) << 8 | (revision % 100 / 10) << 4 | revision % 10);
}

// ---- the builder ----

class Builder
{
public:
    Builder(const DiscItemTree& tree, const std::string& label, const Options& options)
        : tree_(tree), label_(label), options_(options), revision_(RevisionCode(options.revision)),
          metadata_(options.revision >= 250), tagVersion_(options.revision >= 200 ? 3 : 2),
          now_(std::time(nullptr))
    {
    }

    bool Run(DiscImage::Built* built, std::string* error)
    {
        root_ = MakeNode(tree_.Root(), nullptr);
        if (!NameAll(*root_, error)) {
            return false;
        }
        LayOutUdf(error);
        if (!error->empty()) {
            return false;
        }
        LayOutIso();
        LayOutData(built);
        if (!WriteAll(error)) {
            return false;
        }
        auto* source = new burn::burn_source{};
        source->refcount = 1;
        source->read = SourceRead;
        source->get_size = SourceSize;
        source->set_size = SourceSetSize;
        source->free_data = SourceFree;
        std::shared_ptr<Stream> stream(std::move(stream_));
        source->data = new std::shared_ptr<Stream>(stream);
        // The files are read ahead on a thread of the fifo while the drive writes.
        burn::burn_source* fifo = burn::burn_fifo_source_new(source, 32 * kSector, 512, 0);
        if (fifo) {
            burn::burn_source_free(source); // the fifo holds it
            source = fifo;
        }
        built->source = reinterpret_cast<::burn_source*>(source);
        built->write = [stream](DiscImage::FileSink& sink, std::string* error) {
            return stream->WriteTo(sink, error);
        };
        built->sectors = totalSectors_;
        return true;
    }

private:
    Node* MakeNode(const DiscItem& item, Node* parent)
    {
        nodes_.push_back(std::make_unique<Node>());
        Node* node = nodes_.back().get();
        node->item = &item;
        node->parent = parent;
        node->mtime = now_;
        if (!item.folder) {
            struct stat info
            {
            };
            if (::stat(item.source.c_str(), &info) == 0) {
                node->mtime = info.st_mtime;
            }
        }
        for (const auto& child : item.children) {
            node->children.push_back(MakeNode(*child, node));
        }
        return node;
    }

    bool NameAll(Node& folder, std::string* error)
    {
        NamePrimary(folder);
        NameJoliet(folder);
        for (Node* child : folder.children) {
            const std::u16string name = Platform::Utf8ToUtf16(child->item->name);
            child->udfName = Compressed(name, 255);
            const bool wide = !child->udfName.empty() && child->udfName[0] == 16;
            if (child->udfName.size() - 1 < name.size() * (wide ? 2 : 1)) {
                *error = "\"" + DiscItemTree::DiscPath(*child->item) + "\" has a name too long for UDF";
                return false;
            }
            for (int t = 0; t < 2; ++t) {
                folder.isoChildren[t].push_back(child);
            }
            if (child->item->folder && !NameAll(*child, error)) {
                return false;
            }
        }
        for (int t = 0; t < 2; ++t) {
            std::sort(folder.isoChildren[t].begin(), folder.isoChildren[t].end(),
                      [t](const Node* a, const Node* b) { return a->isoName[t] < b->isoName[t]; });
        }
        return true;
    }

    static uint32_t IdentifierSize(size_t nameBytes)
    {
        return static_cast<uint32_t>((38 + nameBytes + 3) / 4 * 4);
    }

    // The UDF file entries and folders, in blocks of the partition that holds them.
    void LayOutUdf(std::string* error)
    {
        uint32_t block = 2; // the file set descriptor and its terminator
        std::vector<Node*> queue{root_};
        uint64_t nextId = 16; // unique ids below 16 are reserved; the root has 0
        for (size_t i = 0; i < queue.size(); ++i) {
            Node* folder = queue[i];
            folders_.push_back(folder);
            folder->entryBlock = block++;
            folder->uniqueId = folder == root_ ? 0 : nextId++;
            folder->dirBytes = IdentifierSize(0);
            for (Node* child : folder->children) {
                folder->dirBytes += IdentifierSize(child->udfName.size());
            }
            folder->dirBlock = block;
            block += static_cast<uint32_t>(SectorsOf(folder->dirBytes));
            for (Node* child : folder->children) {
                if (child->item->folder) {
                    queue.push_back(child);
                } else {
                    files_.push_back(child);
                }
            }
        }
        for (Node* file : files_) {
            file->entryBlock = block++;
            file->uniqueId = nextId++;
        }
        nextUniqueId_ = nextId;
        metadataBlocks_ = block;
        if (metadata_) {
            // The metadata file's entry and its mirror's, then the metadata and its duplicate, each
            // a whole number of allocation units from an aligned block.
            metadataBlocks_ = (block + kMetadataUnit - 1) / kMetadataUnit * kMetadataUnit;
            metadataStart_ = kMetadataUnit;
            mirrorStart_ = metadataStart_ + metadataBlocks_;
            partitionUsed_ = mirrorStart_ + metadataBlocks_;
        } else {
            partitionUsed_ = block;
        }
        (void)error;
    }

    // Size of a folder's records in one of the ISO trees; records do not cross a sector.
    static uint32_t RecordSize(size_t nameBytes)
    {
        const uint32_t n = static_cast<uint32_t>(33 + nameBytes);
        return n + (n & 1);
    }

    size_t ExtentsOf(const Node& node) const
    {
        if (node.item->folder || node.item->size <= kIsoExtentMax) {
            return 1;
        }
        return static_cast<size_t>((node.item->size + kIsoExtentMax - 1) / kIsoExtentMax);
    }

    template <typename Visit> void ForRecords(const Node& folder, int t, Visit visit) const
    {
        visit(RecordSize(1));
        visit(RecordSize(1));
        for (const Node* child : folder.isoChildren[t]) {
            for (size_t e = 0; e < ExtentsOf(*child); ++e) {
                visit(RecordSize(child->isoName[t].size()));
            }
        }
    }

    uint32_t FolderBytes(const Node& folder, int t) const
    {
        uint32_t used = 0;
        uint32_t sectors = 1;
        ForRecords(folder, t, [&](uint32_t size) {
            if (used + size > kSector) {
                ++sectors;
                used = 0;
            }
            used += size;
        });
        return sectors * kSector;
    }

    // The folders of one ISO tree in path-table order: by level, then by parent, then by name.
    std::vector<Node*> PathOrder(int t) const
    {
        std::vector<Node*> order{root_};
        for (size_t i = 0; i < order.size(); ++i) {
            order[i]->isoNumber[t] = static_cast<uint32_t>(i + 1);
            for (Node* child : order[i]->isoChildren[t]) {
                if (child->item->folder) {
                    order.push_back(child);
                }
            }
        }
        return order;
    }

    uint32_t PathTableBytes(const std::vector<Node*>& order, int t) const
    {
        uint32_t bytes = 0;
        for (const Node* folder : order) {
            const size_t name = folder == root_ ? 1 : folder->isoName[t].size();
            bytes += static_cast<uint32_t>(8 + name + (name & 1));
        }
        return bytes;
    }

    void LayOutIso()
    {
        uint32_t sector = kPartitionStart + partitionUsed_;
        isoStart_ = sector;
        for (int t = 0; t < 2; ++t) {
            pathOrder_[t] = PathOrder(t);
            pathTableBytes_[t] = PathTableBytes(pathOrder_[t], t);
            const uint32_t tableSectors = static_cast<uint32_t>(SectorsOf(pathTableBytes_[t]));
            pathTableL_[t] = sector;
            sector += tableSectors;
            pathTableM_[t] = sector;
            sector += tableSectors;
        }
        for (int t = 0; t < 2; ++t) {
            for (Node* folder : pathOrder_[t]) {
                folder->isoDirSector[t] = sector;
                folder->isoDirBytes[t] = FolderBytes(*folder, t);
                sector += folder->isoDirBytes[t] / kSector;
            }
        }
        dataStart_ = sector;
    }

    void LayOutData(DiscImage::Built* built)
    {
        // The data order: for a DVD-Video tree VIDEO_TS's files first, in the players' order.
        std::vector<const DiscItem*> order = tree_.FilesInLayoutOrder();
        if (options_.videoOrder) {
            auto rank = [](const DiscItem* f) {
                const bool inVideo = f->parent && f->parent->parent && !f->parent->parent->parent &&
                                     SameNameNoCase(f->parent->name, "VIDEO_TS");
                return inVideo ? VideoRank(f->name) : -1;
            };
            std::stable_partition(order.begin(), order.end(),
                                  [&](const DiscItem* f) { return rank(f) >= 0; });
            auto end =
                std::find_if(order.begin(), order.end(), [&](const DiscItem* f) { return rank(f) < 0; });
            std::stable_sort(order.begin(), end,
                             [&](const DiscItem* a, const DiscItem* b) { return rank(a) < rank(b); });
        }
        std::map<const DiscItem*, Node*> byItem;
        for (Node* file : files_) {
            byItem[file->item] = file;
        }
        uint32_t sector = dataStart_;
        for (const DiscItem* item : order) {
            Node* file = byItem[item];
            const uint32_t sectors = static_cast<uint32_t>(SectorsOf(item->size));
            file->dataSector = item->size ? sector : 0;
            if (item->size) {
                built->files.push_back({sector, sectors, item->source});
                dataNodes_.push_back(file);
            }
            sector += sectors;
        }
        // The partition reaches the last sector before the closing anchor.
        totalSectors_ = sector + 1;
        partitionLength_ = totalSectors_ - 1 - kPartitionStart;
    }

    // ---- writing ----

    uint8_t* At(uint32_t sector) { return stream_->head.data() + static_cast<size_t>(sector) * kSector; }

    // A block of the partition that holds the file structure.
    uint8_t* AtMetadata(uint32_t block)
    {
        return At(kPartitionStart + (metadata_ ? metadataStart_ : 0) + block);
    }

    uint16_t FilePartition() const { return metadata_ ? 1 : 0; }

    bool WriteAll(std::string* error)
    {
        stream_ = std::make_unique<Stream>();
        stream_->head.assign(static_cast<size_t>(dataStart_) * kSector, 0);
        stream_->tail.assign(kSector, 0);
        WriteIsoDescriptors();
        WriteRecognition();
        WriteVolumeSequence(kMainSequence);
        WriteVolumeSequence(kReserveSequence);
        WriteIntegrity();
        WriteAnchor(At(kAnchor), kAnchor);
        WriteAnchor(stream_->tail.data(), totalSectors_ - 1);
        WriteFileSet();
        for (Node* folder : folders_) {
            WriteFolder(*folder);
        }
        for (Node* file : files_) {
            if (!WriteFileEntry(*file, error)) {
                return false;
            }
        }
        if (metadata_) {
            WriteMetadataFiles();
        }
        for (int t = 0; t < 2; ++t) {
            WritePathTables(t);
            for (Node* folder : pathOrder_[t]) {
                WriteIsoFolder(*folder, t);
            }
        }
        // The segments: the laid-out head, the files, the closing anchor.
        Stream& s = *stream_;
        s.segments.push_back({0, s.head.size(), s.head.data(), {}, 0});
        for (const Node* file : dataNodes_) {
            const uint64_t start = static_cast<uint64_t>(file->dataSector) * kSector;
            s.segments.push_back({start, SectorsOf(file->item->size) * kSector, nullptr, file->item->source,
                                  file->item->size});
        }
        s.segments.push_back(
            {static_cast<uint64_t>(totalSectors_ - 1) * kSector, kSector, s.tail.data(), {}, 0});
        s.total = static_cast<uint64_t>(totalSectors_) * kSector;
        return true;
    }

    void IsoText(uint8_t* p, size_t size, const std::string& text, bool joliet)
    {
        if (joliet) {
            const std::u16string wide = Platform::Utf8ToUtf16(text);
            for (size_t i = 0; i + 1 < size; i += 2) {
                const char16_t c = i / 2 < wide.size() ? wide[i / 2] : u' ';
                p[i] = static_cast<uint8_t>(c >> 8);
                p[i + 1] = static_cast<uint8_t>(c);
            }
        } else {
            std::memset(p, ' ', size);
            std::memcpy(p, text.data(), std::min(size, text.size()));
        }
    }

    void WriteIsoRecord(uint8_t* p, uint32_t extent, uint32_t bytes, uint8_t flags, const uint8_t* name,
                        size_t nameBytes, std::time_t when)
    {
        p[0] = static_cast<uint8_t>(RecordSize(nameBytes));
        Both32(p + 2, extent);
        Both32(p + 10, bytes);
        IsoRecordDate(p + 18, when);
        p[25] = flags;
        Both16(p + 28, 1);
        p[32] = static_cast<uint8_t>(nameBytes);
        std::memcpy(p + 33, name, nameBytes);
    }

    void WriteIsoDescriptors()
    {
        for (int t = 0; t < 2; ++t) {
            uint8_t* d = At(t == 0 ? kIsoPrimary : kIsoJoliet);
            d[0] = t == 0 ? 1 : 2;
            std::memcpy(d + 1, "CD001", 5);
            d[6] = 1;
            IsoText(d + 8, 32, "", t == 1);
            if (t == 0) {
                // The label in d-characters, as the ISO-only images carry it.
                IsoText(d + 40, 32, DiscImage::IsoVolumeId(label_), false);
            } else {
                IsoText(d + 40, 32, label_, true);
                std::memcpy(d + 88, "%/E", 3); // UCS-2 level 3
            }
            Both32(d + 80, totalSectors_);
            Both16(d + 120, 1);
            Both16(d + 124, 1);
            Both16(d + 128, kSector);
            Both32(d + 132, pathTableBytes_[t]);
            Put32(d + 140, pathTableL_[t]);
            PutBe32(d + 148, pathTableM_[t]);
            const uint8_t self = 0;
            WriteIsoRecord(d + 156, root_->isoDirSector[t], root_->isoDirBytes[t], 2, &self, 1, now_);
            for (size_t field : {190, 318, 446, 574}) {
                IsoText(d + field, 128, "", t == 1);
            }
            IsoText(d + 446, 128, "ORBELLE DISC WRITER", t == 1);
            for (size_t field : {702, 739, 776}) {
                IsoText(d + field, 37, "", t == 1);
            }
            IsoVolumeDate(d + 813, now_);
            IsoVolumeDate(d + 830, now_);
            std::memcpy(d + 847, "0000000000000000", 16);
            std::memcpy(d + 864, "0000000000000000", 16);
            d[881] = 1;
        }
        uint8_t* end = At(kIsoTerminator);
        end[0] = 255;
        std::memcpy(end + 1, "CD001", 5);
        end[6] = 1;
    }

    void WriteRecognition()
    {
        const char* names[3] = {"BEA01", revision_ >= 0x0200 ? "NSR03" : "NSR02", "TEA01"};
        for (int i = 0; i < 3; ++i) {
            uint8_t* d = At(kRecognition + i);
            std::memcpy(d + 1, names[i], 5);
            d[6] = 1;
        }
    }

    void WriteVolumeSequence(uint32_t start)
    {
        const std::u16string label = Platform::Utf8ToUtf16(label_);
        uint32_t number = 0;
        // Primary volume descriptor.
        {
            uint8_t* d = At(start);
            Put32(d + 16, number++);
            DString(d + 24, 32, label);
            Put16(d + 56, 1);
            Put16(d + 58, 1);
            Put16(d + 60, 2);
            Put16(d + 62, 2);
            Put32(d + 64, 1);
            Put32(d + 68, 1);
            char set[17];
            std::snprintf(
                set, sizeof set, "%08X%08X", static_cast<unsigned>(now_),
                static_cast<unsigned>(Crc(reinterpret_cast<const uint8_t*>(label_.data()), label_.size())));
            DString(d + 72, 128, Platform::Utf8ToUtf16(std::string(set) + " " + label_));
            CharSpec(d + 200);
            CharSpec(d + 264);
            Timestamp(d + 376, now_);
            Implementation(d + 388);
            Tag(d, TagPrimary, tagVersion_, start, 512);
        }
        // Implementation use volume descriptor: the logical volume's information.
        {
            uint8_t* d = At(start + 1);
            Put32(d + 16, number++);
            RevisionRegId(d + 20, "*UDF LV Info", revision_);
            CharSpec(d + 52);
            DString(d + 116, 128, label);
            Implementation(d + 352);
            Tag(d, TagImplementationUse, tagVersion_, start + 1, 512);
        }
        // Partition descriptor: one read-only partition after the anchor.
        {
            uint8_t* d = At(start + 2);
            Put32(d + 16, number++);
            Put16(d + 20, 1);
            Put16(d + 22, 0);
            RegId(d + 24, revision_ >= 0x0200 ? "+NSR03" : "+NSR02");
            Put32(d + 184, 1);
            Put32(d + 188, kPartitionStart);
            Put32(d + 192, partitionLength_);
            Implementation(d + 196);
            Tag(d, TagPartition, tagVersion_, start + 2, 512);
        }
        // Logical volume descriptor with its partition maps.
        {
            uint8_t* d = At(start + 3);
            Put32(d + 16, number++);
            CharSpec(d + 20);
            DString(d + 84, 128, label);
            Put32(d + 212, kSector);
            Domain(d + 216, revision_);
            LongAd(d + 248, 2 * kSector, 0, FilePartition());
            uint8_t* map = d + 440;
            map[0] = 1;
            map[1] = 6;
            Put16(map + 2, 1);
            Put16(map + 4, 0);
            uint32_t mapBytes = 6;
            if (metadata_) {
                uint8_t* m = map + 6;
                m[0] = 2;
                m[1] = 64;
                RevisionRegId(m + 4, "*UDF Metadata Partition", revision_);
                Put16(m + 36, 1);
                Put16(m + 38, 0);
                Put32(m + 40, 0);          // the metadata file's entry
                Put32(m + 44, 1);          // the mirror's
                Put32(m + 48, 0xFFFFFFFF); // no bitmap: the medium is written once
                Put32(m + 52, kMetadataUnit);
                Put16(m + 56, kMetadataUnit);
                m[58] = 1; // the mirror is a copy of its own
                mapBytes += 64;
            }
            Put32(d + 264, mapBytes);
            Put32(d + 268, metadata_ ? 2 : 1);
            Implementation(d + 272);
            Put32(d + 432, 2 * kSector);
            Put32(d + 436, kIntegrity);
            Tag(d, TagLogicalVolume, tagVersion_, start + 3, 440 + mapBytes);
        }
        // Unallocated space descriptor: none.
        {
            uint8_t* d = At(start + 4);
            Put32(d + 16, number++);
            Tag(d, TagUnallocated, tagVersion_, start + 4, 24);
        }
        Tag(At(start + 5), TagTerminating, tagVersion_, start + 5, 512);
    }

    void WriteIntegrity()
    {
        uint8_t* d = At(kIntegrity);
        const uint32_t partitions = metadata_ ? 2 : 1;
        Timestamp(d + 16, now_);
        Put32(d + 28, 1); // closed
        Put64(d + 40, nextUniqueId_);
        Put32(d + 72, partitions);
        Put32(d + 76, 46);
        uint8_t* sizes = d + 80 + 4 * partitions;
        Put32(sizes, partitionLength_);
        if (metadata_) {
            Put32(sizes + 4, metadataBlocks_);
        }
        uint8_t* use = d + 80 + 8 * partitions;
        Implementation(use);
        Put32(use + 32, static_cast<uint32_t>(files_.size()));
        Put32(use + 36, static_cast<uint32_t>(folders_.size()));
        Put16(use + 40, revision_);
        Put16(use + 42, revision_);
        Put16(use + 44, revision_);
        Tag(d, TagIntegrity, tagVersion_, kIntegrity, 80 + 8 * partitions + 46);
        Tag(At(kIntegrity + 1), TagTerminating, tagVersion_, kIntegrity + 1, 512);
    }

    void WriteAnchor(uint8_t* d, uint32_t location)
    {
        Put32(d + 16, kSequenceSectors * kSector);
        Put32(d + 20, kMainSequence);
        Put32(d + 24, kSequenceSectors * kSector);
        Put32(d + 28, kReserveSequence);
        Tag(d, TagAnchor, tagVersion_, location, 512);
    }

    void WriteFileSet()
    {
        uint8_t* d = AtMetadata(0);
        const std::u16string label = Platform::Utf8ToUtf16(label_);
        Timestamp(d + 16, now_);
        Put16(d + 28, 3);
        Put16(d + 30, 3);
        Put32(d + 32, 1);
        Put32(d + 36, 1);
        CharSpec(d + 48);
        DString(d + 112, 128, label);
        CharSpec(d + 240);
        DString(d + 304, 32, label);
        LongAd(d + 400, kSector, root_->entryBlock, FilePartition());
        Domain(d + 416, revision_);
        Tag(d, TagFileSet, tagVersion_, 0, 512);
        Tag(AtMetadata(1), TagTerminating, tagVersion_, 1, 512);
    }

    // From 2.50 on every entry is an extended file entry, as the metadata partition's readers
    // expect of its metadata files; before, a plain file entry. The descriptors follow the header.
    uint32_t EntryHeaderBytes() const { return metadata_ ? 216 : 176; }

    void WriteEntry(uint8_t* d, uint32_t location, uint8_t fileType, uint16_t adType, uint64_t length,
                    uint64_t blocks, uint16_t links, uint64_t uniqueId, std::time_t when, bool folder,
                    const std::vector<uint8_t>& ads)
    {
        const bool extended = metadata_;
        Put16(d + 16 + 4, 4);  // strategy 4
        Put16(d + 16 + 8, 1);  // one entry
        d[16 + 11] = fileType; // 4 folder, 5 file, 250/251 metadata and its mirror
        Put16(d + 16 + 18, adType);
        Put32(d + 36, 0xFFFFFFFF);
        Put32(d + 40, 0xFFFFFFFF);
        Put32(d + 44, folder ? 0x14A5 : 0x1084); // read (and search a folder) for everyone
        Put16(d + 48, links);
        Put64(d + 56, length);
        const size_t times = extended ? 80 : 72;
        if (extended) {
            Put64(d + 64, length); // the object size: no streams
            Put64(d + 72, blocks);
            Timestamp(d + 104, when); // creation
        } else {
            Put64(d + 64, blocks);
        }
        Timestamp(d + times, when);
        Timestamp(d + times + 12, when);
        Timestamp(d + (extended ? 116 : 96), when);
        Put32(d + (extended ? 128 : 108), 1);
        Implementation(d + (extended ? 168 : 128));
        Put64(d + (extended ? 200 : 160), uniqueId);
        Put32(d + (extended ? 212 : 172), static_cast<uint32_t>(ads.size()));
        std::memcpy(d + EntryHeaderBytes(), ads.data(), ads.size());
        Tag(d, extended ? TagExtendedFileEntry : TagFileEntry, tagVersion_, location,
            EntryHeaderBytes() + ads.size());
    }

    static std::vector<uint8_t> ShortAd(uint32_t bytes, uint32_t block)
    {
        std::vector<uint8_t> ad(8);
        Put32(ad.data(), bytes);
        Put32(ad.data() + 4, block);
        return ad;
    }
    static std::vector<uint8_t> LongAdBytes(uint32_t bytes, uint32_t block, uint16_t partition)
    {
        std::vector<uint8_t> ad(16);
        LongAd(ad.data(), bytes, block, partition);
        return ad;
    }

    void WriteFolder(Node& folder)
    {
        uint16_t links = 1;
        for (const Node* child : folder.children) {
            links += child->item->folder ? 1 : 0;
        }
        uint8_t* d = AtMetadata(folder.entryBlock);
        const uint64_t blocks = SectorsOf(folder.dirBytes);
        WriteEntry(d, folder.entryBlock, 4, metadata_ ? 1 : 0, folder.dirBytes, blocks, links,
                   folder.uniqueId, now_, true,
                   metadata_ ? LongAdBytes(folder.dirBytes, folder.dirBlock, 1)
                             : ShortAd(folder.dirBytes, folder.dirBlock));
        // The identifiers: the parent first, then the children. An identifier may cross a block;
        // its tag names the block it starts in.
        std::vector<uint8_t> bytes(static_cast<size_t>(blocks) * kSector, 0);
        size_t at = 0;
        auto identifier = [&](const Node& target, uint8_t characteristics, const std::vector<uint8_t>& name) {
            uint8_t* f = bytes.data() + at;
            const uint32_t size = IdentifierSize(name.size());
            Put16(f + 16, 1);
            f[18] = characteristics;
            f[19] = static_cast<uint8_t>(name.size());
            LongAd(f + 20, kSector, target.entryBlock, FilePartition(),
                   static_cast<uint32_t>(target.uniqueId));
            std::memcpy(f + 38, name.data(), name.size());
            Tag(f, TagFileIdentifier, tagVersion_, folder.dirBlock + static_cast<uint32_t>(at / kSector),
                size);
            at += size;
        };
        identifier(folder.parent ? *folder.parent : folder, 0x0A, {});
        for (const Node* child : folder.children) {
            identifier(*child, child->item->folder ? 0x02 : 0x00, child->udfName);
        }
        std::memcpy(AtMetadata(folder.dirBlock), bytes.data(), bytes.size());
    }

    bool WriteFileEntry(Node& file, std::string* error)
    {
        const uint64_t size = file.item->size;
        const size_t adSize = metadata_ ? 16 : 8;
        const size_t pieces = static_cast<size_t>((size + kUdfExtentMax - 1) / kUdfExtentMax);
        if (EntryHeaderBytes() + pieces * adSize > kSector) {
            *error = "\"" + DiscItemTree::DiscPath(*file.item) + "\" is too large for one file entry";
            return false;
        }
        // The data in pieces the descriptors can name, one after the other; from 2.50 on they
        // name the physical partition, since the entry lies in the metadata partition.
        std::vector<uint8_t> ads;
        uint64_t left = size;
        uint32_t block = file.dataSector - kPartitionStart;
        for (size_t i = 0; i < pieces; ++i) {
            const uint32_t length = static_cast<uint32_t>(std::min(left, kUdfExtentMax));
            const std::vector<uint8_t> ad =
                metadata_ ? LongAdBytes(length, block, 0) : ShortAd(length, block);
            ads.insert(ads.end(), ad.begin(), ad.end());
            block += static_cast<uint32_t>(SectorsOf(length));
            left -= length;
        }
        WriteEntry(AtMetadata(file.entryBlock), file.entryBlock, 5, metadata_ ? 1 : 0, size, SectorsOf(size),
                   1, file.uniqueId, file.mtime, false, ads);
        return true;
    }

    // The metadata file and its mirror: entries in the physical partition naming the metadata
    // partition's blocks; the mirror's blocks hold a copy of them.
    void WriteMetadataFiles()
    {
        std::memcpy(At(kPartitionStart + mirrorStart_), At(kPartitionStart + metadataStart_),
                    static_cast<size_t>(metadataBlocks_) * kSector);
        const uint32_t starts[2] = {metadataStart_, mirrorStart_};
        for (uint32_t i = 0; i < 2; ++i) {
            const uint64_t bytes = static_cast<uint64_t>(metadataBlocks_) * kSector;
            WriteEntry(At(kPartitionStart + i), i, static_cast<uint8_t>(250 + i), 0, bytes, metadataBlocks_,
                       1, 0, now_, false, ShortAd(static_cast<uint32_t>(bytes), starts[i]));
        }
    }

    void WritePathTables(int t)
    {
        std::vector<uint8_t> little(pathTableBytes_[t]), big(pathTableBytes_[t]);
        size_t at = 0;
        for (const Node* folder : pathOrder_[t]) {
            const bool root = folder == root_;
            const std::vector<uint8_t> name = root ? std::vector<uint8_t>{0} : folder->isoName[t];
            const uint32_t parent = root ? 1 : folder->parent->isoNumber[t];
            for (auto* table : {&little, &big}) {
                uint8_t* r = table->data() + at;
                r[0] = static_cast<uint8_t>(name.size());
                if (table == &little) {
                    Put32(r + 2, folder->isoDirSector[t]);
                    Put16(r + 6, parent);
                } else {
                    PutBe32(r + 2, folder->isoDirSector[t]);
                    PutBe16(r + 6, parent);
                }
                std::memcpy(r + 8, name.data(), name.size());
            }
            at += 8 + name.size() + (name.size() & 1);
        }
        std::memcpy(At(pathTableL_[t]), little.data(), little.size());
        std::memcpy(At(pathTableM_[t]), big.data(), big.size());
    }

    void WriteIsoFolder(const Node& folder, int t)
    {
        uint8_t* base = At(folder.isoDirSector[t]);
        uint32_t offset = 0;
        auto place = [&](uint32_t size) {
            if (offset % kSector + size > kSector) {
                offset = (offset / kSector + 1) * kSector;
            }
            uint8_t* p = base + offset;
            offset += size;
            return p;
        };
        const uint8_t self = 0, up = 1;
        const Node& parent = folder.parent ? *folder.parent : folder;
        WriteIsoRecord(place(RecordSize(1)), folder.isoDirSector[t], folder.isoDirBytes[t], 2, &self, 1,
                       now_);
        WriteIsoRecord(place(RecordSize(1)), parent.isoDirSector[t], parent.isoDirBytes[t], 2, &up, 1, now_);
        for (const Node* child : folder.isoChildren[t]) {
            const std::vector<uint8_t>& name = child->isoName[t];
            if (child->item->folder) {
                WriteIsoRecord(place(RecordSize(name.size())), child->isoDirSector[t], child->isoDirBytes[t],
                               2, name.data(), name.size(), now_);
                continue;
            }
            // A file of 4 GiB or more takes several records, each naming the next piece.
            uint64_t left = child->item->size;
            uint32_t extent = child->dataSector;
            const size_t pieces = ExtentsOf(*child);
            for (size_t e = 0; e < pieces; ++e) {
                const uint32_t length = static_cast<uint32_t>(std::min(left, kIsoExtentMax));
                WriteIsoRecord(place(RecordSize(name.size())), extent, length, e + 1 < pieces ? 0x80 : 0,
                               name.data(), name.size(), child->mtime);
                extent += static_cast<uint32_t>(SectorsOf(length));
                left -= length;
            }
        }
    }

    const DiscItemTree& tree_;
    const std::string label_;
    const Options options_;
    const uint16_t revision_;
    const bool metadata_;
    const uint16_t tagVersion_;
    const std::time_t now_;

    std::vector<std::unique_ptr<Node>> nodes_;
    Node* root_ = nullptr;
    std::vector<Node*> folders_;   // breadth first
    std::vector<Node*> files_;     // in the order of their entries
    std::vector<Node*> dataNodes_; // files with data, in the order of their data
    uint64_t nextUniqueId_ = 16;

    uint32_t metadataBlocks_ = 0; // blocks of the file structure (a multiple of the unit from 2.50 on)
    uint32_t metadataStart_ = 0;  // in the physical partition
    uint32_t mirrorStart_ = 0;
    uint32_t partitionUsed_ = 0;
    uint32_t isoStart_ = 0;
    std::vector<Node*> pathOrder_[2];
    uint32_t pathTableBytes_[2] = {};
    uint32_t pathTableL_[2] = {};
    uint32_t pathTableM_[2] = {};
    uint32_t dataStart_ = 0;
    uint32_t totalSectors_ = 0;
    uint32_t partitionLength_ = 0;
    std::unique_ptr<Stream> stream_;
};

} // namespace

bool IsRevision(long revision)
{
    return revision == 102 || revision == 150 || revision == 200 || revision == 201 || revision == 250 ||
           revision == 260;
}

bool Build(const DiscItemTree& tree, const std::string& label, const Options& options,
           DiscImage::Built* built, std::string* error)
{
    if (!IsRevision(options.revision)) {
        *error = "UDF " + std::to_string(options.revision) + " is no revision the writer writes";
        return false;
    }
    error->clear();
    Builder builder(tree, label, options);
    return builder.Run(built, error);
}

} // namespace UdfImage
