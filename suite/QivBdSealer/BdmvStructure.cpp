#include "suite/QivBdSealer/BdmvStructure.h"

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace QivBdSealer {

namespace {

class Bytes
{
public:
    void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v)
    {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v >> 32));
        U32(static_cast<uint32_t>(v));
    }
    void Text(const std::string& text) { data.insert(data.end(), text.begin(), text.end()); }
    void Zeros(size_t count) { data.insert(data.end(), count, 0); }
    size_t Size() const { return data.size(); }
    // Writes v at offset (a length or address filled in later).
    void Put32(size_t offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            data[offset + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
        }
    }
    void Put16(size_t offset, uint32_t v)
    {
        data[offset] = static_cast<uint8_t>(v >> 8);
        data[offset + 1] = static_cast<uint8_t>(v);
    }
    void Append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
    std::vector<uint8_t> data;
};

constexpr size_t kSourcePacket = 192;

uint64_t ReadPts(const uint8_t* p)
{
    return (static_cast<uint64_t>((p[0] >> 1) & 0x07) << 30) | (static_cast<uint64_t>(p[1]) << 22) |
           (static_cast<uint64_t>(p[2] >> 1) << 15) | (static_cast<uint64_t>(p[3]) << 7) | (p[4] >> 1);
}

// The coding attributes of a stream entry (playlist) or stream coding info (clip).
void StreamAttributes(Bytes& out, uint8_t codingType, size_t length)
{
    out.U8(static_cast<uint32_t>(length));
    const size_t start = out.Size();
    out.U8(codingType);
    switch (codingType) {
    case 0x01:
    case 0x02:
    case 0x1B:
    case 0xEA:
        out.U8(0x61); // 1080i, 29.97 (the menus' streams carry no video of their own)
        break;
    case 0x80:
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x86:
    case 0xA1:
    case 0xA2:
        out.U8(0x31); // stereo, 48 kHz
        out.Text("eng");
        break;
    case 0x90:
    case 0x91:
        out.Text("eng");
        break;
    case 0x92:
        out.U8(0x01);
        out.Text("eng");
        break;
    default:
        break;
    }
    out.Zeros(length - (out.Size() - start));
}

bool IsStreamTypeOf(uint8_t codingType, int kind)
{
    switch (kind) {
    case 0: // video
        return codingType == 0x01 || codingType == 0x02 || codingType == 0x1B || codingType == 0xEA;
    case 1: // audio
        return (codingType >= 0x80 && codingType <= 0x86) || codingType == 0xA1 || codingType == 0xA2;
    case 2: // presentation graphics and text subtitles
        return codingType == 0x90 || codingType == 0x92;
    default: // interactive graphics
        return codingType == 0x91;
    }
}

// Whether the start of a video PES payload holds what a decoder can begin with: an MPEG-2 or
// VC-1 sequence header, an H.264 sequence parameter set or instantaneous refresh picture, or an
// HEVC parameter set or random-access picture.
bool StartsKeyPicture(const uint8_t* data, size_t size, uint8_t codingType)
{
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) {
            continue;
        }
        const uint8_t code = data[i + 3];
        switch (codingType) {
        case 0x01:
        case 0x02:
            if (code == 0xB3) {
                return true;
            }
            break;
        case 0xEA:
            if (code == 0x0F) {
                return true;
            }
            break;
        case 0x1B:
            if ((code & 0x1F) == 5 || (code & 0x1F) == 7) {
                return true;
            }
            break;
        case 0x24: {
            const int type = (code >> 1) & 0x3F;
            if ((type >= 16 && type <= 23) || type == 32 || type == 33) {
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// The entry-point map of the clip's video: coarse entries (a fine entry's id, the time stamp's
// high bits and the whole packet number) wherever the high bits of the time stamp or of the
// packet number change, and one fine entry (the low bits of both) per key picture.
void EntryPointMap(Bytes& out, const ClipScan& clip)
{
    struct Coarse
    {
        uint32_t fine;
        uint32_t pts;
        uint32_t spn;
    };
    std::vector<Coarse> coarse;
    for (size_t j = 0; j < clip.entryPoints.size(); ++j) {
        const EntryPoint& e = clip.entryPoints[j];
        const uint32_t high = static_cast<uint32_t>(e.pts >> 19) & 0x3FFF;
        if (coarse.empty() || coarse.back().pts != high || (coarse.back().spn >> 17) != (e.spn >> 17)) {
            coarse.push_back({static_cast<uint32_t>(j), high, e.spn});
        }
    }
    const size_t mapAt = out.Size();
    out.U8(0);
    out.U8(1); // one stream: the video
    out.U16(clip.videoPid);
    const uint32_t fineCount = static_cast<uint32_t>(clip.entryPoints.size());
    // 10 reserved bits, the stream type (1: video), the coarse count, the fine count (18 bits).
    out.U16(0x0001 << 2 | (static_cast<uint32_t>(coarse.size()) >> 14));
    out.U16((static_cast<uint32_t>(coarse.size()) & 0x3FFF) << 2 | (fineCount >> 16));
    out.U16(fineCount & 0xFFFF);
    const size_t startField = out.Size();
    out.U32(0);
    out.U8(0); // word alignment
    out.U8(0);
    const size_t streamAt = out.Size();
    out.Put32(startField, static_cast<uint32_t>(streamAt - mapAt));
    out.U32(static_cast<uint32_t>(4 + coarse.size() * 8));
    for (const Coarse& c : coarse) {
        out.U32(c.fine << 14 | c.pts);
        out.U32(c.spn);
    }
    for (const EntryPoint& e : clip.entryPoints) {
        // Not an angle change point; the key picture ends within the first offset step.
        out.U32(1u << 28 | (static_cast<uint32_t>(e.pts >> 9) & 0x7FF) << 17 | (e.spn & 0x1FFFF));
    }
}

} // namespace

ClipScan ScanClip(const std::string& path)
{
    ClipScan scan;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        scan.error = "the stream " + path + " cannot be opened";
        return scan;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() % kSourcePacket != 0) {
        scan.error = "the stream " + path + " is no sequence of 192-byte source packets";
        return scan;
    }
    scan.sourcePackets = static_cast<uint32_t>(bytes.size() / kSourcePacket);
    bool havePmt = false;
    uint8_t videoType = 0;
    bool hasVideoPts = false;
    uint64_t lastVideoPts = 0;
    for (size_t at = 0; at < bytes.size(); at += kSourcePacket) {
        const uint8_t* p = bytes.data() + at + 4;
        if (p[0] != 0x47) {
            scan.error = "the stream " + path + " loses its packet sync at byte " + std::to_string(at + 4);
            return scan;
        }
        const bool start = (p[1] & 0x40) != 0;
        const uint16_t pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
        const int adaptation = (p[3] >> 4) & 0x03;
        size_t offset = 4;
        if (adaptation == 2) {
            continue;
        }
        if (adaptation == 3) {
            offset += 1 + p[4];
        }
        if (offset >= 188 || !start) {
            continue;
        }
        const uint8_t* payload = p + offset;
        const size_t size = 188 - offset;
        if (pid == 0 && !scan.pmtPid && size > 13) {
            const uint8_t* section = payload + 1 + payload[0];
            // The first program after the network entry.
            for (size_t i = 8; i + 4 <= static_cast<size_t>(((section[1] & 0x0F) << 8) | section[2]) - 1;
                 i += 4) {
                const uint16_t number = static_cast<uint16_t>((section[i] << 8) | section[i + 1]);
                if (number != 0) {
                    scan.pmtPid = static_cast<uint16_t>(((section[i + 2] & 0x1F) << 8) | section[i + 3]);
                    break;
                }
            }
        } else if (scan.pmtPid && pid == scan.pmtPid && !havePmt && size > 13) {
            const uint8_t* section = payload + 1 + payload[0];
            const size_t sectionLength = ((section[1] & 0x0F) << 8) | section[2];
            scan.pcrPid = static_cast<uint16_t>(((section[8] & 0x1F) << 8) | section[9]);
            const size_t infoLength = ((section[10] & 0x0F) << 8) | section[11];
            size_t i = 12 + infoLength;
            const size_t end = std::min<size_t>(3 + sectionLength - 4, size - 1 - payload[0]);
            while (i + 5 <= end) {
                ClipStream stream;
                stream.codingType = section[i];
                stream.pid = static_cast<uint16_t>(((section[i + 1] & 0x1F) << 8) | section[i + 2]);
                scan.streams.push_back(stream);
                i += 5 + (((section[i + 3] & 0x0F) << 8) | section[i + 4]);
            }
            havePmt = true;
        } else if (size >= 14 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1 &&
                   (payload[7] & 0x80)) {
            const uint64_t pts = ReadPts(payload + 9);
            if (!scan.hasPts) {
                scan.firstPts = scan.lastPts = pts;
                scan.hasPts = true;
            }
            scan.firstPts = std::min(scan.firstPts, pts);
            scan.lastPts = std::max(scan.lastPts, pts);
            if (scan.videoPid == 0) {
                for (const ClipStream& stream : scan.streams) {
                    if (IsStreamTypeOf(stream.codingType, 0)) {
                        scan.videoPid = stream.pid;
                        videoType = stream.codingType;
                        break;
                    }
                }
            }
            if (pid == scan.videoPid && scan.videoPid != 0) {
                if (hasVideoPts && pts != lastVideoPts) {
                    const uint64_t step = pts > lastVideoPts ? pts - lastVideoPts : lastVideoPts - pts;
                    scan.frameTicks = scan.frameTicks == 0 ? step : std::min(scan.frameTicks, step);
                }
                lastVideoPts = pts;
                hasVideoPts = true;
                const bool randomAccess = adaptation == 3 && p[4] > 0 && (p[5] & 0x40) != 0;
                const size_t header = 9 + static_cast<size_t>(payload[8]);
                if (randomAccess ||
                    (header < size && StartsKeyPicture(payload + header, size - header, videoType))) {
                    scan.entryPoints.push_back(
                        {pts & 0x1FFFFFFFFull, static_cast<uint32_t>(at / kSourcePacket)});
                }
            }
        }
    }
    if (!havePmt) {
        scan.error = "the stream " + path + " has no program table";
    } else if (scan.streams.empty()) {
        scan.error = "the stream " + path + " names no elementary stream";
    } else if (!scan.hasPts) {
        scan.error = "the stream " + path + " has no presentation time stamps";
    }
    return scan;
}

SealerRequest ReadSealerXml(const std::u16string& xml)
{
    SealerRequest request;
    QXmlStreamReader reader(QString::fromUtf16(xml.data(), static_cast<qsizetype>(xml.size())));
    bool inChapters = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            if (name == u"BluRay") {
                request.folder = reader.attributes().value(QStringLiteral("folder")).toString().toStdString();
            } else if (name == u"VideoFile" && request.streamFile.empty()) {
                request.streamFile =
                    reader.attributes().value(QStringLiteral("Filename")).toString().toStdString();
            } else if (name == u"Chapters") {
                inChapters = true;
            } else if (name == u"Chapter" && inChapters) {
                bool ok = false;
                const double time = reader.readElementText().trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(time) || time < 0) {
                    request.error = "a chapter time is no number of milliseconds";
                    return request;
                }
                request.chaptersMs.push_back(time);
            }
        } else if (reader.isEndElement() && reader.name() == u"Chapters") {
            inChapters = false;
        }
    }
    if (reader.hasError()) {
        request.error = "the finalizer XML does not read: " + reader.errorString().toStdString();
    } else if (request.streamFile.empty()) {
        request.error = "the finalizer XML names no stream file";
    }
    return request;
}

uint32_t PlaylistInTime(const ClipScan& clip)
{
    return static_cast<uint32_t>(clip.firstPts / 2);
}

uint32_t PlaylistOutTime(const ClipScan& clip)
{
    const uint64_t frame = clip.frameTicks > 0 ? clip.frameTicks / 2 : 45000 / 25;
    return static_cast<uint32_t>(std::min<uint64_t>(clip.lastPts / 2 + frame, 0xFFFFFFFFu));
}

std::vector<uint8_t> ClipInfoBytes(const ClipScan& clip)
{
    Bytes out;
    out.Text("HDMV0200");
    out.Zeros(5 * 4 + 12); // the five addresses, filled in below, and reserved bytes
    // ClipInfo
    Bytes info;
    info.Zeros(2);
    info.U8(1); // clip stream type: AV stream
    info.U8(1); // application type: main movie
    info.U32(0);
    info.U32(48000000); // recording rate, bytes per second
    info.U32(clip.sourcePackets);
    info.Zeros(128);
    info.U16(30); // TS type info block
    info.U8(0x80);
    info.Text("HDMV");
    info.Zeros(25);
    out.U32(static_cast<uint32_t>(info.Size()));
    out.Append(info);
    // SequenceInfo: one ATC sequence of one STC sequence.
    const size_t sequenceAt = out.Size();
    Bytes sequence;
    sequence.U8(0);
    sequence.U8(1);
    sequence.U32(0);
    sequence.U8(1);
    sequence.U8(0);
    sequence.U16(clip.pcrPid);
    sequence.U32(0);
    sequence.U32(PlaylistInTime(clip));
    sequence.U32(PlaylistOutTime(clip));
    out.U32(static_cast<uint32_t>(sequence.Size()));
    out.Append(sequence);
    // ProgramInfo
    const size_t programAt = out.Size();
    Bytes program;
    program.U8(0);
    program.U8(1);
    program.U32(0);
    program.U16(clip.pmtPid);
    program.U8(static_cast<uint32_t>(clip.streams.size()));
    program.U8(0);
    for (const ClipStream& stream : clip.streams) {
        program.U16(stream.pid);
        StreamAttributes(program, stream.codingType, 21);
    }
    out.U32(static_cast<uint32_t>(program.Size()));
    out.Append(program);
    // The entry-point map when the video has key pictures; no clip marks.
    const size_t cpiAt = out.Size();
    if (clip.videoPid != 0 && !clip.entryPoints.empty()) {
        Bytes cpi;
        cpi.U16(0x0001); // 12 reserved bits, CPI type 1: an entry-point map
        EntryPointMap(cpi, clip);
        out.U32(static_cast<uint32_t>(cpi.Size()));
        out.Append(cpi);
    } else {
        out.U32(0);
    }
    const size_t markAt = out.Size();
    out.U32(0);
    out.Put32(8, static_cast<uint32_t>(sequenceAt));
    out.Put32(12, static_cast<uint32_t>(programAt));
    out.Put32(16, static_cast<uint32_t>(cpiAt));
    out.Put32(20, static_cast<uint32_t>(markAt));
    out.Put32(24, 0);
    return out.data;
}

std::vector<uint8_t> PlaylistBytes(const std::string& clipName, const ClipScan& clip,
                                   const std::vector<double>& chaptersMs)
{
    Bytes out;
    out.Text("MPLS0200");
    out.Zeros(3 * 4 + 20);
    // AppInfoPlayList: sequential playback.
    out.U32(14);
    out.U8(0);
    out.U8(1);
    out.U16(0);
    out.U64(0);
    out.U16(0);
    // PlayList: one play item.
    const size_t listAt = out.Size();
    Bytes stn;
    std::map<int, int> counts;
    Bytes entries;
    for (int kind = 0; kind < 4; ++kind) {
        for (const ClipStream& stream : clip.streams) {
            if (!IsStreamTypeOf(stream.codingType, kind)) {
                continue;
            }
            ++counts[kind];
            entries.U8(9); // stream entry: a stream of the play item's clip
            entries.U8(1);
            entries.U16(stream.pid);
            entries.Zeros(6);
            StreamAttributes(entries, stream.codingType, 5);
        }
    }
    stn.U16(0);
    stn.U8(counts[0]);
    stn.U8(counts[1]);
    stn.U8(counts[2]);
    stn.U8(counts[3]);
    stn.Zeros(3 + 5);
    stn.Append(entries);
    Bytes item;
    item.Text(clipName.substr(0, 5));
    item.Text("M2TS");
    item.U16(0x0001); // connection condition 1
    item.U8(0);       // STC id
    item.U32(PlaylistInTime(clip));
    item.U32(PlaylistOutTime(clip));
    item.U64(0);
    item.U8(0);
    item.U8(0);
    item.U16(0);
    item.U16(static_cast<uint32_t>(stn.Size()));
    item.Append(stn);
    Bytes list;
    list.U16(0);
    list.U16(1);
    list.U16(0);
    list.U16(static_cast<uint32_t>(item.Size()));
    list.Append(item);
    out.U32(static_cast<uint32_t>(list.Size()));
    out.Append(list);
    // PlayListMark: the start and each chapter.
    const size_t markAt = out.Size();
    // A chapter at or past the movie's end would start nothing: it gets no mark.
    std::vector<uint32_t> marks{PlaylistInTime(clip)};
    for (double chapter : chaptersMs) {
        const uint64_t time = PlaylistInTime(clip) + static_cast<uint64_t>(std::llround(chapter * 45.0));
        if (time < PlaylistOutTime(clip) && time != marks.front()) {
            marks.push_back(static_cast<uint32_t>(time));
        }
    }
    Bytes mark;
    mark.U16(static_cast<uint32_t>(marks.size()));
    for (uint32_t time : marks) {
        mark.U8(0);
        mark.U8(1); // entry mark
        mark.U16(0);
        mark.U32(time);
        mark.U16(0xFFFF);
        mark.U32(0);
    }
    out.U32(static_cast<uint32_t>(mark.Size()));
    out.Append(mark);
    out.Put32(8, static_cast<uint32_t>(listAt));
    out.Put32(12, static_cast<uint32_t>(markAt));
    out.Put32(16, 0);
    return out.data;
}

std::vector<uint8_t> MovieObjectBytes(uint16_t playlist)
{
    Bytes out;
    out.Text("MOBJ0200");
    out.U32(0);
    out.Zeros(28);
    Bytes objects;
    objects.U32(0);
    objects.U16(1);
    objects.U16(0x8000); // resume intention
    objects.U16(1);
    objects.U32(0x22800000); // play playlist (immediate operand)
    objects.U32(playlist);
    objects.U32(0);
    out.U32(static_cast<uint32_t>(objects.Size()));
    out.Append(objects);
    return out.data;
}

std::vector<uint8_t> IndexBytes()
{
    Bytes out;
    out.Text("INDX0200");
    out.U32(0); // indexes, below
    out.U32(0);
    out.Zeros(24);
    out.U32(34); // AppInfoBDMV
    out.Zeros(34);
    const size_t indexesAt = out.Size();
    Bytes indexes;
    // First playback and top menu: movie object 0 (HDMV, movie); one title running it.
    for (int i = 0; i < 2; ++i) {
        indexes.U32(0x40000000);
        indexes.U16(0x0000);
        indexes.U16(0);
        indexes.U32(0);
    }
    indexes.U16(1);
    indexes.U32(0x40000000);
    indexes.U16(0x0000);
    indexes.U16(0);
    indexes.U32(0);
    out.U32(static_cast<uint32_t>(indexes.Size()));
    out.Append(indexes);
    out.Put32(8, static_cast<uint32_t>(indexesAt));
    return out.data;
}

} // namespace QivBdSealer
