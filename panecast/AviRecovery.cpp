// The index and sizes of a cut-off AVI file rebuilt from its chunks.

#include "panecast/AviRecovery.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

bool Is(const unsigned char* p, const char* fourcc)
{
    return std::memcmp(p, fourcc, 4) == 0;
}

// The stream number of a data chunk ("00dc", "01wb" ...), -1 for other chunks.
int StreamOf(const unsigned char* id)
{
    const bool digits = id[0] >= '0' && id[0] <= '9' && id[1] >= '0' && id[1] <= '9';
    return digits ? (id[0] - '0') * 10 + (id[1] - '0') : -1;
}

} // namespace

AviRecoveryResult RebuildAviIndex(const std::string& path)
{
    AviRecoveryResult result;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
        result.error = "the file cannot be opened";
        return result;
    }
    file.seekg(0, std::ios::end);
    const int64_t size = file.tellg();
    if (size < 12) {
        result.error = "the file is too short for an AVI";
        return result;
    }
    // The headers up to the movi list are read whole; they are small.
    std::vector<unsigned char> head(static_cast<size_t>(std::min<int64_t>(size, 1 << 20)));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (!Is(head.data(), "RIFF") || !Is(head.data() + 8, "AVI ")) {
        result.error = "the file is no AVI";
        return result;
    }
    // Top-level chunks: hdrl, then movi (a cut-off file may claim sizes beyond its end).
    int64_t movi = -1;         // offset of the "movi" fourcc
    int64_t avih = -1;         // offset of the main header's data
    std::vector<int64_t> strh; // offsets of the stream headers' data, in stream order
    for (int64_t at = 12; at + 12 <= static_cast<int64_t>(head.size());) {
        const unsigned char* c = head.data() + at;
        const uint32_t length = Get32(c + 4);
        if (Is(c, "LIST") && Is(c + 8, "movi")) {
            movi = at + 8;
            break;
        }
        if (Is(c, "LIST") && Is(c + 8, "hdrl")) {
            const int64_t end = std::min<int64_t>(at + 8 + length, static_cast<int64_t>(head.size()));
            for (int64_t in = at + 12; in + 8 <= end;) {
                const unsigned char* h = head.data() + in;
                const uint32_t hl = Get32(h + 4);
                if (Is(h, "avih")) {
                    avih = in + 8;
                } else if (Is(h, "LIST") && Is(h + 8, "strl")) {
                    const unsigned char* s = h + 12;
                    if (in + 20 <= end && Is(s, "strh")) {
                        strh.push_back(in + 20);
                    }
                }
                in += 8 + hl + (hl & 1);
            }
        }
        at += 8 + length + (length & 1);
    }
    if (movi < 0 || avih < 0) {
        result.error = "the file holds no movi list";
        return result;
    }
    // The chunks of the movi list, up to the last one written whole.
    struct Entry
    {
        unsigned char id[4];
        uint32_t offset; // from the "movi" fourcc
        uint32_t length;
    };
    std::vector<Entry> entries;
    std::map<int, int64_t> chunks, bytes;
    int64_t end = movi + 4;
    for (int64_t at = movi + 4; at + 8 <= size;) {
        unsigned char c[8];
        file.clear();
        file.seekg(at);
        file.read(reinterpret_cast<char*>(c), 8);
        const uint32_t length = Get32(c + 4);
        const int64_t next = at + 8 + length + (length & 1);
        if (!file || next > size || (Is(c, "idx1"))) {
            break;
        }
        if (Is(c, "LIST")) {
            at += 12; // a "rec " list: its chunks follow
            end = at;
            continue;
        }
        const int stream = StreamOf(c);
        if (stream >= 0) {
            Entry e{};
            std::memcpy(e.id, c, 4);
            e.offset = static_cast<uint32_t>(at - movi);
            e.length = length;
            entries.push_back(e);
            ++chunks[stream];
            bytes[stream] += length;
        }
        at = next;
        end = at;
    }
    // The index after the last whole chunk; the rest of the file goes.
    std::vector<unsigned char> index(8 + 16 * entries.size());
    std::memcpy(index.data(), "idx1", 4);
    Put32(index.data() + 4, static_cast<uint32_t>(16 * entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        unsigned char* p = index.data() + 8 + 16 * i;
        std::memcpy(p, entries[i].id, 4);
        Put32(p + 4, 0x10); // every chunk a key frame: the takes are intra-coded or sound
        Put32(p + 8, entries[i].offset);
        Put32(p + 12, entries[i].length);
    }
    file.close();
    std::error_code ec;
    std::filesystem::resize_file(path, static_cast<uintmax_t>(end), ec);
    if (ec) {
        result.error = "the file cannot be cut: " + ec.message();
        return result;
    }
    file.open(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(end);
    file.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
    // The sizes: RIFF, the movi list, the main header's frame count, each stream's length.
    unsigned char word[4];
    Put32(word, static_cast<uint32_t>(end + static_cast<int64_t>(index.size()) - 8));
    file.seekp(4);
    file.write(reinterpret_cast<const char*>(word), 4);
    Put32(word, static_cast<uint32_t>(end - movi));
    file.seekp(movi - 4);
    file.write(reinterpret_cast<const char*>(word), 4);
    int videoStream = -1;
    for (size_t s = 0; s < strh.size(); ++s) {
        const unsigned char* h = head.data() + strh[s];
        const bool video = Is(h, "vids");
        const uint32_t sampleSize = Get32(h + 44);
        const int64_t length = !video && sampleSize > 0 ? bytes[int(s)] / sampleSize : chunks[int(s)];
        Put32(word, static_cast<uint32_t>(length));
        file.seekp(strh[s] + 32);
        file.write(reinterpret_cast<const char*>(word), 4);
        if (video && videoStream < 0) {
            videoStream = int(s);
        }
    }
    result.videoFrames = videoStream >= 0 ? chunks[videoStream] : 0;
    // The main header: it has an index now (AVIF_HASINDEX), and its frame count.
    Put32(word, Get32(head.data() + avih + 12) | 0x10);
    file.seekp(avih + 12);
    file.write(reinterpret_cast<const char*>(word), 4);
    Put32(word, static_cast<uint32_t>(result.videoFrames));
    file.seekp(avih + 16);
    file.write(reinterpret_cast<const char*>(word), 4);
    file.flush();
    if (!file) {
        result.error = "the file cannot be written";
        return result;
    }
    result.ok = true;
    return result;
}
