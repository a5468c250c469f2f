#include "components/imageseq/COctreeQuantizer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
inline int ChildNumber(uint8_t r, uint8_t g, uint8_t b, int depth)
{
    uint8_t bit = uint8_t(0x80 >> depth);
    return ((r & bit) ? 4 : 0) + ((g & bit) ? 2 : 0) + ((b & bit) ? 1 : 0);
}
} // namespace

COctreeQuantizer::COctreeQuantizer()
{
    std::memset(nodes_, 0, sizeof(nodes_));
    for (int i = 1; i < kPoolSize; ++i) {
        nodes_[i].link = uint16_t(i + 1 < kPoolSize ? i + 1 : 0);
    }
    freeList_ = 1;
}

COctreeQuantizer::Node& COctreeQuantizer::At(int index)
{
    if (index < 0 || index >= kPoolSize) {
        throw std::invalid_argument("octree node outside the pool");
    }
    return nodes_[index];
}

const COctreeQuantizer::Node& COctreeQuantizer::At(int index) const
{
    if (index < 0 || index >= kPoolSize) {
        throw std::invalid_argument("octree node outside the pool");
    }
    return nodes_[index];
}

int COctreeQuantizer::Reduce()
{
    while (deepest_ > 0 && levels_[deepest_] == 0) {
        --deepest_;
    }
    int index = levels_[deepest_];
    if (index == 0 && !(deepest_ == 0 && At(0).inList)) {
        return -1;
    }
    Node& node = At(index);
    levels_[deepest_] = node.link;
    node.inList = false;
    node.link = 0;
    for (uint16_t& c : node.child) {
        if (c == 0) {
            continue;
        }
        Node& child = At(c);
        node.red += child.red;
        node.green += child.green;
        node.blue += child.blue;
        node.count += child.count;
        std::memset(&child, 0, sizeof(Node));
        child.link = freeList_;
        freeList_ = c;
        c = 0;
        --leaves_;
    }
    node.leaf = true;
    ++leaves_;
    return index;
}

void COctreeQuantizer::Insert(uint8_t red, uint8_t green, uint8_t blue, uint32_t count)
{
    int path[8] = {0};
    int index = 0;
    int depth = 0;
    for (; depth < 7; ++depth) {
        path[depth] = index;
        int c = ChildNumber(red, green, blue, depth);
        Node& node = At(index);
        if (node.child[c] == 0) {
            if (node.leaf) {
                break;
            }
            if (freeList_ == 0) {
                int merged = Reduce();
                bool onPath = false;
                for (int d = 0; d <= depth; ++d) {
                    onPath = onPath || path[d] == merged;
                }
                if (onPath) {
                    index = merged;
                    break;
                }
                if (freeList_ == 0) {
                    break;
                }
            }
            uint16_t fresh = freeList_;
            Node& added = At(fresh);
            freeList_ = added.link;
            std::memset(&added, 0, sizeof(Node));
            ++leaves_;
            Node& parent = At(index);
            parent.child[c] = fresh;
            if (!parent.inList) {
                parent.inList = true;
                parent.link = levels_[depth];
                levels_[depth] = uint16_t(index);
                --leaves_;
                if (depth > deepest_) {
                    deepest_ = depth;
                }
            }
        }
        index = At(index).child[c];
    }
    Node& leaf = At(index);
    leaf.red += uint64_t(red) * count;
    leaf.green += uint64_t(green) * count;
    leaf.blue += uint64_t(blue) * count;
    leaf.count += count;
}

void COctreeQuantizer::Number(int index, int* next, uint32_t palette[256])
{
    Node& node = At(index);
    bool hasChildren = false;
    for (uint16_t c : node.child) {
        if (c != 0) {
            hasChildren = true;
            Number(c, next, palette);
        }
    }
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
    int index = 0;
    for (int depth = 0; depth < 7; ++depth) {
        uint16_t c = At(index).child[ChildNumber(red, green, blue, depth)];
        if (c == 0) {
            break;
        }
        index = c;
    }
    return uint8_t(At(index).count);
}
