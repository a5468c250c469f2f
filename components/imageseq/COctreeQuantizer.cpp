#include "components/imageseq/COctreeQuantizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

// A colour's child numbers for depths 0 to 7 in one word: three bits a depth, depth 0 highest,
// each red, green, blue from the top bit down (red 4, green 2, blue 1).
constexpr std::array<uint32_t, 256> kSpread = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t v = 0; v < 256; ++v) {
        for (int bit = 0; bit < 8; ++bit) {
            table[v] |= ((v >> bit) & 1u) << (3 * bit);
        }
    }
    return table;
}();

inline uint32_t PathCode(uint8_t r, uint8_t g, uint8_t b)
{
    return (kSpread[r] << 2) | (kSpread[g] << 1) | kSpread[b];
}

inline int ChildNumber(uint32_t code, int depth)
{
    return int(code >> (21 - 3 * depth)) & 7;
}

// The bits of each channel (0x00RRGGBB) that decide the child numbers above depth d.
constexpr std::array<uint32_t, 8> kTopBits = [] {
    std::array<uint32_t, 8> masks{};
    for (int d = 0; d < 8; ++d) {
        masks[size_t(d)] = ((0xFF00u >> d) & 0xFFu) * 0x010101u;
    }
    return masks;
}();

// How many depths from the top two colours' child numbers agree in (8: the same colour).
inline int AgreeingDepths(uint32_t code, uint32_t other)
{
    const uint32_t differ = (code ^ other) << 8;
    return differ == 0 ? 8 : std::countl_zero(differ) / 3;
}

// No colour (0x00RRGGBB) has a bit of the top byte: a last node that takes no colour.
constexpr uint32_t kNoColour = 0xFF000000u;

} // namespace

COctreeQuantizer::COctreeQuantizer()
{
    std::memset(child_, 0, sizeof(child_));
    std::memset(sums_, 0, sizeof(sums_));
    std::memset(leaf_, 0, sizeof(leaf_));
    std::memset(inList_, 0, sizeof(inList_));
    link_[0] = 0;
    for (int i = 1; i < kPoolSize; ++i) {
        link_[i] = uint16_t(i + 1 < kPoolSize ? i + 1 : 0);
    }
    freeList_ = 1;
}

int COctreeQuantizer::Checked(int index)
{
    if (index < 0 || index >= kPoolSize) {
        throw std::invalid_argument("octree node outside the pool");
    }
    return index;
}

int COctreeQuantizer::Reduce()
{
    while (deepest_ > 0 && levels_[deepest_] == 0) {
        --deepest_;
    }
    int index = Checked(levels_[deepest_]);
    if (index == 0 && !(deepest_ == 0 && inList_[0])) {
        return -1;
    }
    levels_[deepest_] = link_[index];
    inList_[index] = false;
    link_[index] = 0;
    Sums& node = sums_[index];
    for (uint16_t& c : child_[index]) {
        if (c == 0) {
            continue;
        }
        const int freed = Checked(c);
        const Sums& child = sums_[freed];
        node.red += child.red;
        node.green += child.green;
        node.blue += child.blue;
        node.count += child.count;
        sums_[freed] = Sums{};
        std::memset(child_[freed], 0, sizeof(child_[freed]));
        leaf_[freed] = false;
        inList_[freed] = false;
        link_[freed] = freeList_;
        freeList_ = uint16_t(freed);
        c = 0;
        --leaves_;
    }
    leaf_[index] = true;
    ++leaves_;
    return index;
}

int COctreeQuantizer::Grow(uint32_t code, int depth)
{
    int index = path_[depth];
    for (; depth < 7; ++depth) {
        path_[depth] = uint16_t(index);
        const int c = ChildNumber(code, depth);
        if (child_[index][c] == 0) {
            if (leaf_[index]) {
                return depth;
            }
            if (freeList_ == 0) {
                // A reduction frees only children of the node it merges, so it cuts the path
                // exactly when it merges a node of it, and that node then takes the pixels.
                const int merged = Reduce();
                const uint16_t* on = std::find(path_, path_ + depth + 1, merged);
                if (on != path_ + depth + 1) {
                    return int(on - path_);
                }
                if (freeList_ == 0) {
                    return depth;
                }
            }
            const int fresh = Checked(freeList_);
            freeList_ = link_[fresh];
            std::memset(child_[fresh], 0, sizeof(child_[fresh]));
            sums_[fresh] = Sums{};
            leaf_[fresh] = false;
            inList_[fresh] = false;
            link_[fresh] = 0;
            ++leaves_;
            child_[index][c] = uint16_t(fresh);
            if (!inList_[index]) {
                inList_[index] = true;
                link_[index] = levels_[depth];
                levels_[depth] = uint16_t(index);
                --leaves_;
                if (depth > deepest_) {
                    deepest_ = depth;
                }
            }
        }
        index = Checked(child_[index][c]);
    }
    path_[7] = uint16_t(index);
    return 7;
}

void COctreeQuantizer::Walk(uint32_t colour)
{
    const uint32_t code = PathCode(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
    // The walk starts where it leaves the last one's path and goes down the children that exist;
    // only a missing one below a node that is not a leaf changes the tree.
    int depth = std::min(AgreeingDepths(code, pathCode_), pathDepth_);
    int index = path_[depth];
    for (; depth < 7; ++depth) {
        const int c = child_[index][ChildNumber(code, depth)];
        if (c == 0) {
            break;
        }
        index = Checked(c);
        path_[depth + 1] = uint16_t(index);
    }
    if (depth < 7 && !leaf_[index]) {
        depth = Grow(code, depth);
    }
    pathCode_ = code;
    pathDepth_ = depth;
    // A node at depth 7 or a leaf takes every colour whose walk reaches it: those that agree with
    // this one in the top `depth` bits of each channel. After any other last node the next colour
    // walks.
    if (depth == 7 || leaf_[path_[depth]]) {
        endColour_ = colour;
        endMask_ = kTopBits[depth];
    } else {
        endColour_ = kNoColour;
        endMask_ = kNoColour;
    }
}

void COctreeQuantizer::Insert(uint8_t red, uint8_t green, uint8_t blue, uint32_t count)
{
    const uint32_t colour = (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    if ((colour ^ endColour_) & endMask_) {
        Walk(colour);
    }
    Sums& leaf = sums_[path_[pathDepth_]];
    leaf.red += uint64_t(red) * count;
    leaf.green += uint64_t(green) * count;
    leaf.blue += uint64_t(blue) * count;
    leaf.count += count;
}

void COctreeQuantizer::InsertPixels(const uint32_t* pixels, size_t count)
{
    // Insert for each pixel, without the walk for a pixel that ends at the node the last walk
    // ended at, and with the sums of the pixels there kept here until a pixel ends elsewhere:
    // only a walk reads or changes the tree's sums. That last node N stays as the last walk left
    // it, and a walk for a colour that agrees with the walked one down to N would reach N through
    // the same nodes and change nothing:
    // - N at depth 7: there the walk ends.
    // - N a leaf: the walk stops at its missing child. A leaf that a reduction merged when the
    //   pool ran out has no children at all, so the walk stops there before it could ask for a
    //   node, as it does for every pixel of a run after its first.
    // - Otherwise (a reduction that merged nothing left the pool empty: no node has children
    //   then, which leaves every node but the root free, so it cannot happen) the next pixel
    //   walks again, as one insert at a time would.
    uint64_t red = 0, green = 0, blue = 0;
    uint32_t pixelsHere = 0;
    auto flush = [&] {
        Sums& here = sums_[path_[pathDepth_]];
        here.red += red;
        here.green += green;
        here.blue += blue;
        here.count += pixelsHere;
        red = green = blue = 0;
        pixelsHere = 0;
    };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = pixels[i] & 0x00FFFFFFu;
        if ((colour ^ endColour_) & endMask_) {
            flush();
            Walk(colour);
        }
        red += colour >> 16;
        green += (colour >> 8) & 0xFFu;
        blue += colour & 0xFFu;
        ++pixelsHere;
    }
    flush();
}

void COctreeQuantizer::Number(int index, int* next, uint32_t palette[256])
{
    bool hasChildren = false;
    for (uint16_t c : child_[index]) {
        if (c != 0) {
            hasChildren = true;
            Number(Checked(c), next, palette);
        }
    }
    Sums& node = sums_[index];
    if (hasChildren) {
        node.count = 0;
        return;
    }
    uint32_t count = node.count;
    uint32_t color = 0;
    if (count > 0) {
        uint32_t r = uint32_t(((2 * node.red + 1) / count) >> 1);
        uint32_t g = uint32_t(((2 * node.green + 1) / count) >> 1);
        uint32_t b = uint32_t(((2 * node.blue + 1) / count) >> 1);
        color = (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
    int n = *next < 255 ? *next : 254;
    palette[n] = color;
    node.count = uint32_t(n);
    ++*next;
}

int COctreeQuantizer::BuildPalette(uint32_t palette[256])
{
    // The reductions below may free nodes of the last path.
    pathDepth_ = 0;
    endColour_ = kNoColour;
    endMask_ = kNoColour;
    while (leaves_ >= 256) {
        if (Reduce() < 0) {
            break;
        }
    }
    std::memset(palette, 0, 256 * sizeof(uint32_t));
    int next = 0;
    Number(0, &next, palette);
    return next < 255 ? next : 255;
}

uint8_t COctreeQuantizer::Map(uint8_t red, uint8_t green, uint8_t blue) const
{
    const uint32_t code = PathCode(red, green, blue);
    int index = 0;
    for (int depth = 0; depth < 7; ++depth) {
        const int c = child_[index][ChildNumber(code, depth)];
        if (c == 0) {
            break;
        }
        index = Checked(c);
    }
    return uint8_t(sums_[index].count);
}

void COctreeQuantizer::MapPixels(const uint32_t* pixels, size_t count, uint8_t* indices)
{
    // A walk ends at a node N that lacks the colour's next child. When N has no children at all
    // (a leaf, so for every colour inserted), every colour that agrees with this one in the
    // bits above N's depth ends there too and takes its index without a walk. The first five
    // steps of a walk depend only on the top five bits of each channel: the node they reach is
    // kept for those bits with its depth, marked when the walk ended there.
    constexpr int kCellDepth = 5;
    constexpr uint16_t kEnded = 0x8000;
    constexpr uint16_t kUnknown = 0xFFFF;
    if (cells_.empty()) {
        cells_.assign(size_t(1) << 15, kUnknown);
    }
    uint32_t endColour = mapColour_;
    uint32_t endMask = mapMask_;
    uint8_t endIndex = mapIndex_;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = pixels[i] & 0x00FFFFFFu;
        if ((colour ^ endColour) & endMask) {
            const uint32_t code = PathCode(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
            const size_t cell = code >> (24 - 3 * kCellDepth);
            uint16_t entry = cells_[cell];
            if (entry == kUnknown) {
                int index = 0;
                int depth = 0;
                for (; depth < kCellDepth; ++depth) {
                    const int c = child_[index][ChildNumber(code, depth)];
                    if (c == 0) {
                        break;
                    }
                    index = Checked(c);
                }
                entry = uint16_t(index | (depth << 11) | (depth < kCellDepth ? kEnded : 0));
                cells_[cell] = entry;
            }
            int index = entry & 0x7FF;
            int depth = (entry >> 11) & 7;
            if (!(entry & kEnded)) {
                for (; depth < 7; ++depth) {
                    const int c = child_[index][ChildNumber(code, depth)];
                    if (c == 0) {
                        break;
                    }
                    index = Checked(c);
                }
            }
            endIndex = uint8_t(sums_[index].count);
            const bool childless = std::all_of(std::begin(child_[index]), std::end(child_[index]),
                                               [](uint16_t c) { return c == 0; });
            endColour = childless ? colour : kNoColour;
            endMask = childless ? kTopBits[size_t(depth)] : kNoColour;
        }
        indices[i] = endIndex;
    }
    mapColour_ = endColour;
    mapMask_ = endMask;
    mapIndex_ = endIndex;
}
