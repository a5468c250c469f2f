/*
 * Packs a set of named files into one compressed block and unpacks it with strict checks. The
 * block is a 12-byte header (magic, version, unpacked size) and a zlib stream holding a file
 * count, then for each file its name length, name, data length and data; numbers are
 * little-endian. The component keeps the packed bytes in data_ and replaces them only after a
 * complete trial unpacking that also finds fileName_, so a failed load leaves the earlier skin in
 * place.
 */
#include "platform/skin/TspCompressedStoredSkin.h"

#include "platform/skin/SkinProperties.h"
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kMagic[4] = {'O', 'S', 'K', 'N'};
constexpr uint32_t kVersion = 1;

// Lowest byte first, whatever the machine's byte order: 0x01020304 is stored as 04 03 02 01.
// GetU32 reverses this.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void PutU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// The caller must have checked that four bytes are there. Widening before the shift keeps a high
// top byte out of the sign bit of an int.
uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Returns false so that callers can set the message and leave in one statement.
bool Fail(UnicodeString& error, const char* what)
{
    error = UnicodeString(what);
    return false;
}

} // namespace

TspCompressedStoredSkin::TspCompressedStoredSkin(TComponent* AOwner) : TComponent(AOwner)
{
    Platform::PublishSkinProperties();
}

// For Unpack to accept the result, there must be 1 to MaxFiles files with names of 1 to 260 bytes,
// and the payload must stay within MaxUnpackedSize.
std::vector<uint8_t> TspCompressedStoredSkin::Pack(const Files& In)
{
    std::string payload;
    PutU32(payload, static_cast<uint32_t>(In.size()));
    for (const auto& [name, data] : In) {
        PutU16(payload, static_cast<uint16_t>(name.size()));
        payload += name;
        PutU32(payload, static_cast<uint32_t>(data.size()));
        payload += data;
    }
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites bound with
    // the length really used, and the resize trims to it.
    uLongf bound = compressBound(static_cast<uLong>(payload.size()));
    std::vector<uint8_t> packed(bound);
    compress2(packed.data(), &bound, reinterpret_cast<const Bytef*>(payload.data()),
              static_cast<uLong>(payload.size()), Z_BEST_COMPRESSION);
    packed.resize(bound);

    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bool TspCompressedStoredSkin::Unpack(const uint8_t* Data, size_t Size, Files& Out, UnicodeString& Error)
{
    Out.clear();
    if (!Data || Size < 12 || std::memcmp(Data, kMagic, 4) != 0) {
        return Fail(Error, "not a stored skin (no OSKN header)");
    }
    if (GetU32(Data + 4) != kVersion) {
        return Fail(Error, "a stored skin of an unknown version");
    }
    const uint32_t unpacked = GetU32(Data + 8);
    // Four bytes is the least a payload can have, since the file count alone takes that many; the
    // read of the count below relies on it.
    if (unpacked < 4 || unpacked > MaxUnpackedSize) {
        return Fail(Error, "the stored skin declares an impossible size");
    }

    // Inflate exactly the declared size; a stream that ends early, runs longer or is corrupt fails.
    // The buffer grows with the data actually inflated, so a small damaged file that declares a
    // huge size costs nothing.
    std::string payload;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        return Fail(Error, "the inflater cannot start");
    }
    // The zlib field may be declared without const, but inflate does not write to its input.
    zs.next_in = const_cast<Bytef*>(Data + 12);
    zs.avail_in = static_cast<uInt>(Size - 12);
    unsigned char chunk[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - zs.avail_out;
        // Tested before appending, so the payload never grows past the declared size.
        if (payload.size() + produced > unpacked) {
            rc = Z_DATA_ERROR;
            break;
        }
        payload.append(reinterpret_cast<const char*>(chunk), produced);
        // Input used up with nothing produced means the stream stops before its end mark, so the
        // loop ends as a failure.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            rc = Z_BUF_ERROR;
        }
    }
    // Taken before the stream is closed; bytes left over after the end mark make the block
    // invalid.
    const bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || payload.size() != unpacked || trailing) {
        return Fail(Error, "the stored skin's compressed data is damaged or of the wrong size");
    }

    const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
    size_t at = 0;
    const size_t end = payload.size();
    const uint32_t count = GetU32(p);
    at = 4;
    if (count == 0 || count > MaxFiles) {
        return Fail(Error, "the stored skin holds no files or too many");
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The position never passes the end, so subtracting cannot wrap, whereas adding a length
        // read from the data to the position might.
        if (end - at < 2) {
            return Fail(Error, "the stored skin's file list is cut short");
        }
        const size_t nameLength = size_t(p[at]) | size_t(p[at + 1]) << 8;
        at += 2;
        // The 4 covers the data length that follows the name: a name of 8 bytes needs 12 bytes
        // left.
        if (nameLength == 0 || nameLength > 260 || end - at < nameLength + 4) {
            return Fail(Error, "a file name of the stored skin is empty, too long or cut short");
        }
        std::string name(payload, at, nameLength);
        at += nameLength;
        const uint32_t length = GetU32(p + at);
        at += 4;
        if (end - at < length) {
            return Fail(Error, "a file of the stored skin is cut short");
        }
        // The insertion reports a name already present, so a duplicate is refused instead of one
        // file silently winning.
        if (!Out.emplace(std::move(name), std::string(payload, at, length)).second) {
            Out.clear();
            return Fail(Error, "the stored skin holds a file name twice");
        }
        at += length;
    }
    if (at != end) {
        Out.clear();
        return Fail(Error, "the stored skin has bytes after its last file");
    }
    return true;
}

// Inflates the kept bytes anew on each call. The name is checked again because it may have changed
// since loading.
bool TspCompressedStoredSkin::Unpack(Files& Out, UnicodeString& Error) const
{
    if (data_.empty()) {
        return Fail(Error, "no stored skin");
    }
    if (!Unpack(data_.data(), data_.size(), Out, Error)) {
        return false;
    }
    if (Out.find(fileName_.ToUtf8()) == Out.end()) {
        Out.clear();
        Error = u"the stored skin has no " + fileName_;
        return false;
    }
    return true;
}

bool TspCompressedStoredSkin::LoadFromCompressedData(const uint8_t* Data, size_t Size)
{
    Files files;
    UnicodeString error;
    if (!Unpack(Data, Size, files, error) || files.find(fileName_.ToUtf8()) == files.end()) {
        // Still empty when unpacking succeeded and only the named file is absent, so the message
        // is made here.
        if (error.IsEmpty()) {
            error = u"the stored skin has no " + fileName_;
        }
        std::fprintf(stderr, "skin: the stored skin \"%s\" is damaged (%s); the skin held before stays\n",
                     description_.ToUtf8().c_str(), error.ToUtf8().c_str());
        return false;
    }
    data_.assign(Data, Data + Size);
    return true;
}

bool TspCompressedStoredSkin::LoadFromFile(const UnicodeString& Path)
{
    std::ifstream in(Path.ToUtf8(), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "skin: %s cannot be opened; the skin held before stays\n",
                     Path.ToUtf8().c_str());
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file is refused by the header check.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromCompressedData(bytes.data(), bytes.size());
}

// Writes the packed block as held, the same form that LoadFromFile reads.
bool TspCompressedStoredSkin::SaveToFile(const UnicodeString& Path) const
{
    std::ofstream out(Path.ToUtf8(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
    return static_cast<bool>(out);
}
