/*
 * Parses a movie into its header values and a flat list of tags with raw bodies, which are not
 * decoded. FromFile loads the bytes and hands them to FromData, which inflates a compressed movie
 * first, so that one parser serves both signatures. Each read is checked against the data's end,
 * and damaged input raises FSException instead of giving a partial result.
 */
#include "platform/swf/FSTagReader.h"

#include "platform/swf/FSException.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace transform {

namespace {

// Reads bits from the highest of each byte down. It keeps a reference to the data, which must
// outlive it.
class BitReader
{
public:
    BitReader(const std::vector<uint8_t>& data, size_t position) : data_(data), position_(position) {}
    uint32_t Bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ >= data_.size()) {
                throw FSException("The movie ends inside its header");
            }
            value = (value << 1) | ((data_[position_] >> (7 - bit_)) & 1u);
            if (++bit_ == 8) {
                bit_ = 0;
                ++position_;
            }
        }
        return value;
    }
    int32_t SignedBits(int count)
    {
        uint32_t value = Bits(count);
        // Copies the sign bit into the bits above the field: five bits 11110 read as 30 and become
        // -2. A width of 0 yields 0.
        if (count > 0 && count < 32 && (value & (1u << (count - 1)))) {
            value |= ~((1u << count) - 1u);
        }
        return static_cast<int32_t>(value);
    }
    // A partly used byte counts as consumed, since the next field starts on a whole byte.
    size_t AlignedPosition() const { return position_ + (bit_ ? 1 : 0); }

private:
    const std::vector<uint8_t>& data_;
    size_t position_;
    int bit_ = 0;
};

uint32_t Word(const std::vector<uint8_t>& data, size_t at)
{
    if (at + 2 > data.size()) {
        throw FSException("The movie is truncated");
    }
    return data[at] | (data[at + 1] << 8);
}

// The caller must have checked that the file has eight bytes. They are copied unchanged, so
// offsets in the result match those of a plain movie.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& file, uint32_t declared)
{
    std::vector<uint8_t> out(file.begin(), file.begin() + 8);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        throw FSException("Cannot inflate the movie");
    }
    stream.next_in = const_cast<Bytef*>(file.data() + 8);
    stream.avail_in = static_cast<uInt>(file.size() - 8);
    uint8_t chunk[65536];
    int result = Z_OK;
    // Bounded by the declared length (plus slack), so a bomb cannot exhaust memory.
    size_t limit = static_cast<size_t>(declared) + 65536;
    while (result != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            throw FSException("The compressed movie is damaged");
        }
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
        // Input used up with output space to spare means the stream stops before its end marker. A
        // full chunk may leave more output pending, so that case goes round again.
        if (out.size() > limit || (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
            inflateEnd(&stream);
            throw FSException("The compressed movie is damaged");
        }
    }
    inflateEnd(&stream);
    return out;
}

} // namespace

FSTagReader FSTagReader::FromData(const std::vector<uint8_t>& input)
{
    if (input.size() < 8) {
        throw FSException("The movie is truncated");
    }
    FSTagReader reader;
    reader.signature.assign(input.begin(), input.begin() + 3);
    if (reader.signature != "FWS" && reader.signature != "CWS") {
        throw FSException("Not an SWF movie");
    }
    reader.version = input[3];
    // The top byte is widened to unsigned before the shift, as a value of 128 or more would not
    // fit a signed int.
    reader.fileLength =
        input[4] | (input[5] << 8) | (input[6] << 16) | (static_cast<uint32_t>(input[7]) << 24);
    std::vector<uint8_t> file = reader.signature == "CWS" ? Inflate(input, reader.fileLength) : input;
    // The measured size is kept beside the declared one; the two are not compared here.
    reader.actualLength = file.size();

    BitReader bits(file, 8);
    // One width serves all four bounds. With n = 15 they take 5 + 60 = 65 bits, so nine bytes, and
    // the frame rate starts at byte 17.
    int n = static_cast<int>(bits.Bits(5));
    reader.frameSize.minX = bits.SignedBits(n);
    reader.frameSize.maxX = bits.SignedBits(n);
    reader.frameSize.minY = bits.SignedBits(n);
    reader.frameSize.maxY = bits.SignedBits(n);
    size_t at = bits.AlignedPosition();
    reader.frameRateFixed = static_cast<int>(Word(file, at));
    reader.frameCount = static_cast<int>(Word(file, at + 2));
    at += 4;
    while (at < file.size()) {
        uint32_t code = Word(file, at);
        at += 2;
        Tag tag;
        tag.type = static_cast<int>(code >> 6);
        size_t length = code & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > file.size()) {
                throw FSException("The movie is truncated");
            }
            length = file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) |
                     (static_cast<size_t>(file[at + 3]) << 24);
            at += 4;
            tag.longHeader = true;
        }
        // Comparing with the bytes left avoids a sum that could wrap; at cannot exceed the size
        // here, because the header reads were checked.
        if (length > file.size() - at) {
            throw FSException("A tag runs past the end of the movie");
        }
        tag.body.assign(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + length));
        at += length;
        reader.tags.push_back(std::move(tag));
        // The End tag is kept in the list and stops the parse, so bytes after it are ignored. A
        // movie that runs out exactly after another tag is accepted too.
        if (reader.tags.back().type == 0) {
            break;
        }
    }
    return reader;
}

FSTagReader FSTagReader::FromFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        throw FSException("Cannot open " + path);
    }
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t count;
    // Reading in chunks until nothing comes back means the size need not be known beforehand.
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        data.insert(data.end(), chunk, chunk + count);
    }
    std::fclose(file);
    return FromData(data);
}

} // namespace transform
