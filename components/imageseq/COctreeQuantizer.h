#pragma once

// The palette of one GIF frame: an octree over the frame's colours in a fixed pool of 2048
// nodes, reduced (deepest nodes first) whenever the pool runs out and until fewer than 256
// leaves remain, so memory does not grow with the picture. Index 255 is never a colour.

#include <cstddef>
#include <cstdint>
#include <vector>

class COctreeQuantizer
{
public:
    static constexpr int kPoolSize = 2048;

    COctreeQuantizer();

    // Adds `count` pixels of one colour.
    void Insert(uint8_t red, uint8_t green, uint8_t blue, uint32_t count = 1);
    // Adds pixels of 32 bits (blue, green, red, unused) in their order: the same tree as inserting
    // them one by one, without a walk for a pixel that ends where the one before it did.
    void InsertPixels(const uint32_t* pixels, size_t count);
    // Reduces to fewer than 256 leaves and numbers the leaves in tree order; returns the number of
    // palette entries and fills palette[i] = 0x00RRGGBB.
    int BuildPalette(uint32_t palette[256]);
    // The palette index of a colour (after BuildPalette).
    uint8_t Map(uint8_t red, uint8_t green, uint8_t blue) const;
    // indices[i] = the palette index of pixels[i] (after BuildPalette; pixels as InsertPixels).
    // What one call learns of the tree serves the next.
    void MapPixels(const uint32_t* pixels, size_t count, uint8_t* indices);

    int Leaves() const { return leaves_; }

private:
    // A node's fields are kept in one array each (below), so a walk reads only the children
    // (32 KiB for the whole pool). Its sums:
    struct Sums
    {
        uint64_t red, green, blue; // 64-bit: a frame of more than 16 Mi pixels of one colour fits
        uint32_t count;            // the palette index once BuildPalette has run
    };

    // The node a child index names; throws for an index outside the pool.
    static int Checked(int index);
    // Takes path_ from the last walk to the walk of `colour` (0x00RRGGBB), growing the tree
    // where it lacks the path.
    void Walk(uint32_t colour);
    // Goes on from path_[depth], the node on the colour's path that lacks the next child: adds
    // nodes, reducing when the pool is empty, and leaves in path_ the nodes down to the one the
    // colour's pixels are added to; returns that one's depth.
    int Grow(uint32_t code, int depth);
    // Merges the children of the most recent node of the deepest level; returns it, or -1 when
    // nothing can be merged.
    int Reduce();
    void Number(int index, int* next, uint32_t palette[256]);

    uint16_t child_[kPoolSize][8];
    Sums sums_[kPoolSize];
    uint16_t link_[kPoolSize];
    bool leaf_[kPoolSize];
    bool inList_[kPoolSize];
    uint16_t freeList_ = 0;
    int leaves_ = 1;
    uint16_t levels_[8] = {};
    int deepest_ = 0;
    // The last walk as the tree stands after it: path_[d] is the node at depth d, down to the one
    // at pathDepth_ that took its pixels. The tree changes only in a walk, so the next colour's
    // walk passes the same nodes as far as its child numbers agree with pathCode_'s. A colour c
    // with (c ^ endColour_) & endMask_ == 0 ends at the last node without a walk.
    uint16_t path_[8] = {};
    int pathDepth_ = 0;
    uint32_t pathCode_ = 0;
    uint32_t endColour_ = 0xFF000000u;
    uint32_t endMask_ = 0xFF000000u;
    // MapPixels' knowledge: for the top five bits of each channel the node the first five steps
    // of a walk reach, and the last node a walk ended at, as endColour_ and endMask_ are.
    std::vector<uint16_t> cells_;
    uint32_t mapColour_ = 0xFF000000u;
    uint32_t mapMask_ = 0xFF000000u;
    uint8_t mapIndex_ = 0;
};
