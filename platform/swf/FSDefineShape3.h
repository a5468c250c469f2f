/*
 * Writes the bounds, two counted style tables and then the shape's records as one packed run of
 * bits. The records refer to the tables by index, and the widths of those indices precede the
 * first record, so the records are walked twice: once to find the largest index, once to encode.
 * The caller fills the three lists before encoding.
 */
#pragma once

#include "platform/swf/FSBounds.h"
#include "platform/swf/FSFillStyle.h"
#include "platform/swf/FSMovieObject.h"
#include "platform/swf/FSShapeRecord.h"
#include "platform/swf/FSSolidLine.h"

#include <algorithm>
#include <vector>

namespace transform {

// DefineShape3 (32): a shape with RGBA styles.
class FSDefineShape3 : public FSMovieObject
{
public:
    FSDefineShape3(int identifier, const FSBounds& bounds)
        : FSMovieObject(32), identifier(identifier), bounds(bounds)
    {
    }
    const char* name() const override { return "FSDefineShape3"; }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteWord(identifier);
        bounds.Encode(coder);
        WriteCount(coder, fillStyles.size());
        for (const FSFillStyle& style : fillStyles) {
            style.Encode(coder);
        }
        WriteCount(coder, lineStyles.size());
        for (const FSSolidLine& style : lineStyles) {
            style.Encode(coder);
        }
        // Wide enough for the style count and for every index a record selects.
        uint32_t fills = static_cast<uint32_t>(fillStyles.size());
        uint32_t lines = static_cast<uint32_t>(lineStyles.size());
        for (const FSShapeRecord& record : records) {
            fills = std::max({fills, static_cast<uint32_t>(record.fillStyle0.value_or(0)),
                              static_cast<uint32_t>(record.fillStyle1.value_or(0))});
            lines = std::max(lines, static_cast<uint32_t>(record.lineStyle.value_or(0)));
        }
        // Each width is stored in a four-bit field, which holds 15 at most. The same two widths
        // must be passed to each record, because a reader has nothing else to tell it how long an
        // index is.
        int fillBits = std::min(FSCoder::UnsignedBits(fills), 15);
        int lineBits = std::min(FSCoder::UnsignedBits(lines), 15);
        coder.WriteBits(static_cast<uint32_t>(fillBits), 4);
        coder.WriteBits(static_cast<uint32_t>(lineBits), 4);
        for (const FSShapeRecord& record : records) {
            record.Encode(coder, fillBits, lineBits);
        }
        // A style change that sets nothing encodes to the same six zero bits, so such a record in
        // the list would end the shape early.
        coder.WriteBits(0, 6); // end of shape
        coder.AlignToByte();
    }

    int identifier;
    FSBounds bounds;
    std::vector<FSFillStyle> fillStyles;
    std::vector<FSSolidLine> lineStyles;
    std::vector<FSShapeRecord> records;

private:
    // 0xFF marks the long form, so 254 takes one byte while 255 is already written as 0xFF
    // followed by the word 255.
    static void WriteCount(FSCoder& coder, size_t count)
    {
        if (count < 0xFF) {
            coder.WriteByte(static_cast<int>(count));
        } else {
            coder.WriteByte(0xFF);
            coder.WriteWord(static_cast<int>(count));
        }
    }
};

} // namespace transform
