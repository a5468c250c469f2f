#pragma once

// The palette of one GIF frame: an octree over the frame's colours in a fixed pool of 2048
// nodes, reduced (deepest nodes first) whenever the pool runs out and until fewer than 256
// leaves remain, so memory does not grow with the picture. Index 255 is never a colour.

#include <cstdint>

class COctreeQuantizer
{
public:
    static constexpr int kPoolSize = 2048;

    COctreeQuantizer();

    // Adds `count` pixels of one colour.
    void Insert(uint8_t red, uint8_t green, uint8_t blue, uint32_t count = 1);
    // Reduces to fewer than 256 leaves and numbers the leaves in tree order; returns the number of
    // palette entries and fills palette[i] = 0x00RRGGBB.
    int BuildPalette(uint32_t palette[256]);
    // The palette index of a colour (after BuildPalette).
    uint8_t Map(uint8_t red, uint8_t green, uint8_t blue) const;

    int Leaves() const { return leaves_; }

private:
    struct Node
    {
        uint64_t red, green, blue; // 64-bit: a frame of more than 16 Mi pixels of one colour fits
        uint32_t count;            // the palette index once BuildPalette has run
        bool leaf;
        bool inList;
        uint16_t link;
        uint16_t child[8];
    };

    Node& At(int index);
    const Node& At(int index) const;
    // Merges the children of the most recent node of the deepest level; returns it, or -1 when
    // nothing can be merged.
    int Reduce();
    void Number(int index, int* next, uint32_t palette[256]);

    Node nodes_[kPoolSize];
    uint16_t freeList_ = 0;
    int leaves_ = 1;
    uint16_t levels_[8] = {};
    int deepest_ = 0;
};
