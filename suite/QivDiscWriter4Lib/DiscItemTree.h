#pragma once

// The writer's item tree: the files and folders that become the disc's file system, with a
// cursor the callers move (root, child, next, parent, by id). Items are added from the file
// system, a folder with its contents; linked folders are not followed (a linked file is taken
// with the content it links to). Not thread-safe: the writer serialises calls.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DiscItem
{
    LONG id = 0;
    std::string name;   // the name on the disc (UTF-8)
    std::string source; // the host path the content comes from; the label for the root
    bool folder = false;
    uint64_t size = 0; // bytes of a file
    DiscItem* parent = nullptr;
    std::vector<std::unique_ptr<DiscItem>> children;
};

// How a folder handed to Add is placed.
enum class DiscLayout
{
    Data,     // the folder itself becomes an item
    DvdVideo, // a folder that holds "VIDEO_TS" gives its entries, so VIDEO_TS sits at the root
    BluRay,   // a folder that holds "BDMV" gives its entries
};

class DiscItemTree
{
public:
    DiscItemTree();

    // Back to the root alone; the cursor on the root.
    void Clear();
    void SetRootSource(const std::string& label) { root_->source = label; }

    // Adds `path` to the current folder (the current item's folder when it is a file).
    // Returns 0, or QivDWErrorNoData when the path does not exist, cannot be read or its name
    // is taken in that folder; `error` then says why. What has no content for a disc (a device,
    // a pipe, a socket) and linked folders, named or found inside a folder, are left out and
    // listed in LeftOut().
    LONG Add(const std::string& path, DiscLayout layout, std::string* error);

    // What the adds since the last Clear left out: one line per item, its path and the reason.
    const std::vector<std::string>& LeftOut() const { return leftOut_; }

    // Cursor moves; 0 or the error code of a move that is not possible (the cursor stays).
    LONG MoveToRoot();
    LONG MoveToChild();
    LONG MoveToNext();
    LONG MoveToParent();
    LONG MoveToID(LONG id);

    const DiscItem& Current() const { return *current_; }
    const DiscItem& Root() const { return *root_; }
    bool Empty() const { return root_->children.empty(); }
    // Files in the order of a depth-first walk with names sorted byte-wise, the order in
    // which the image lays out their data.
    std::vector<const DiscItem*> FilesInLayoutOrder() const;
    // Every item's disc path below the root ("VIDEO_TS/VTS_01_1.VOB").
    static std::string DiscPath(const DiscItem& item);

private:
    DiscItem* Find(DiscItem& from, LONG id);
    LONG AddEntry(DiscItem& folder, const std::string& path, std::string* error);

    std::unique_ptr<DiscItem> root_;
    DiscItem* current_ = nullptr;
    LONG nextId_ = 1;
    std::vector<std::string> leftOut_;
};
