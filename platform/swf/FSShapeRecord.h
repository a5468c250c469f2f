/*
 * Holds one shape record of either kind in a single type and packs it into bits without aligning,
 * so that records follow one another directly. The edge flag decides which fields are encoded; the
 * others are ignored. The caller supplies the index widths, which must be the ones it wrote ahead
 * of the records.
 */
#pragma once

// The records of a shape: a style change (move, fill and line style selection) or a straight
// edge. Style indices count from 1; 0 selects no style.

#include "platform/swf/FSCoder.h"

#include <algorithm>
#include <optional>

namespace transform {

class FSShapeRecord
{
public:
    static FSShapeRecord StyleChange(std::optional<std::pair<int, int>> moveTo, std::optional<int> fill0,
                                     std::optional<int> fill1, std::optional<int> line)
    {
        FSShapeRecord record;
        record.moveTo = moveTo;
        record.fillStyle0 = fill0;
        record.fillStyle1 = fill1;
        record.lineStyle = line;
        return record;
    }
    static FSShapeRecord Line(int dx, int dy)
    {
        FSShapeRecord record;
        record.edge = true;
        record.dx = dx;
        record.dy = dy;
        return record;
    }

    void Encode(FSCoder& coder, int fillBits, int lineBits) const
    {
        if (edge) {
            // The width is stored less 2 in four bits, so 8 is written as 6. It cannot be below 2,
            // and the most the field can express is 17 bits.
            int bits = std::max({FSCoder::SignedBits(dx), FSCoder::SignedBits(dy), 2});
            coder.WriteBits(1, 1); // edge
            coder.WriteBits(1, 1); // straight
            coder.WriteBits(static_cast<uint32_t>(bits - 2), 4);
            if (dx != 0 && dy != 0) {
                coder.WriteBits(1, 1); // general line
                coder.WriteSignedBits(dx, bits);
                coder.WriteSignedBits(dy, bits);
            } else {
                // A line along one axis stores just that axis, after a bit naming it. A
                // zero-length line has dx == 0 and so goes out as vertical.
                coder.WriteBits(0, 1);
                coder.WriteBits(dx == 0 ? 1 : 0, 1); // vertical
                coder.WriteSignedBits(dx == 0 ? dy : dx, bits);
            }
            return;
        }
        coder.WriteBits(0, 1); // not an edge
        coder.WriteBits(0, 1); // no new styles
        // The flags run line, fill 1, fill 0, move, while the values below follow in the reverse
        // order.
        coder.WriteBits(lineStyle ? 1 : 0, 1);
        coder.WriteBits(fillStyle1 ? 1 : 0, 1);
        coder.WriteBits(fillStyle0 ? 1 : 0, 1);
        coder.WriteBits(moveTo ? 1 : 0, 1);
        if (moveTo) {
            // Both coordinates share one width, taken from the one needing more bits and stored in
            // a five-bit field.
            int bits = std::max(FSCoder::SignedBits(moveTo->first), FSCoder::SignedBits(moveTo->second));
            coder.WriteBits(static_cast<uint32_t>(bits), 5);
            coder.WriteSignedBits(moveTo->first, bits);
            coder.WriteSignedBits(moveTo->second, bits);
        }
        if (fillStyle0) {
            coder.WriteBits(static_cast<uint32_t>(*fillStyle0), fillBits);
        }
        if (fillStyle1) {
            coder.WriteBits(static_cast<uint32_t>(*fillStyle1), fillBits);
        }
        if (lineStyle) {
            coder.WriteBits(static_cast<uint32_t>(*lineStyle), lineBits);
        }
    }

    bool edge = false;
    int dx = 0;
    int dy = 0;
    std::optional<std::pair<int, int>> moveTo;
    // An unset index leaves the current style in force, whereas 0 is written out and deselects it.
    std::optional<int> fillStyle0;
    std::optional<int> fillStyle1;
    std::optional<int> lineStyle;
};

} // namespace transform
