#include "suite/QivDiscWriter4Lib/DiscItemTree.h"

#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool HoldsFolder(const fs::path& folder, const char* name)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename() == name && entry.is_directory(ec) && !entry.is_symlink(ec)) {
            return true;
        }
    }
    return false;
}

void SortChildren(DiscItem& item)
{
    std::sort(item.children.begin(), item.children.end(),
              [](const auto& a, const auto& b) { return a->name < b->name; });
}

} // namespace

DiscItemTree::DiscItemTree()
{
    Clear();
}

void DiscItemTree::Clear()
{
    std::string label = root_ ? root_->source : std::string();
    root_ = std::make_unique<DiscItem>();
    root_->folder = true;
    root_->source = label;
    current_ = root_.get();
    leftOut_.clear();
}

LONG DiscItemTree::Add(const std::string& path, DiscLayout layout, std::string* error)
{
    DiscItem& folder = current_->folder ? *current_ : *current_->parent;
    // Sources are kept as absolute paths: the image reads them later, from whatever folder.
    std::error_code absoluteError;
    std::string trimmed = path.empty() ? path : fs::absolute(path, absoluteError).string();
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    std::error_code ec;
    fs::path source(trimmed);
    auto status = fs::symlink_status(source, ec);
    if (ec || !fs::exists(status)) {
        *error = "The path does not exist: " + trimmed;
        return QivDWErrorNoData;
    }
    const char* marker = layout == DiscLayout::DvdVideo ? "VIDEO_TS"
                         : layout == DiscLayout::BluRay ? "BDMV"
                                                        : "";
    if (*marker && fs::is_directory(status) && source.filename() != marker && HoldsFolder(source, marker)) {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(source, ec)) {
            entries.push_back(entry.path());
        }
        if (ec) {
            *error = "The folder cannot be read: " + trimmed;
            return QivDWErrorNoData;
        }
        for (const auto& entry : entries) {
            if (LONG code = AddEntry(folder, entry.string(), error)) {
                return code;
            }
        }
        SortChildren(folder);
        return 0;
    }
    LONG code = AddEntry(folder, trimmed, error);
    SortChildren(folder);
    return code;
}

LONG DiscItemTree::AddEntry(DiscItem& folder, const std::string& path, std::string* error)
{
    fs::path source(path);
    std::string name = source.filename().string();
    for (const auto& child : folder.children) {
        if (child->name == name) {
            *error = "The folder already holds an item named " + name;
            return QivDWErrorNoData;
        }
    }
    std::error_code ec;
    auto linkStatus = fs::symlink_status(source, ec);
    auto status = fs::status(source, ec);
    if (ec) {
        *error = "The path cannot be read: " + path;
        return QivDWErrorNoData;
    }
    auto item = std::make_unique<DiscItem>();
    item->id = nextId_++;
    item->name = name;
    item->source = path;
    item->parent = &folder;
    if (fs::is_directory(status)) {
        if (fs::is_symlink(linkStatus)) {
            // Linked folders are left out, as every tree walk of the suite does: a link may lead
            // out of the tree or back into it.
            leftOut_.push_back(path + ": a link to a folder, which is not followed");
            return 0;
        }
        item->folder = true;
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(source, ec)) {
            entries.push_back(entry.path());
        }
        if (ec) {
            *error = "The folder cannot be read: " + path;
            return QivDWErrorNoData;
        }
        for (const auto& entry : entries) {
            if (LONG code = AddEntry(*item, entry.string(), error)) {
                return code;
            }
        }
        SortChildren(*item);
    } else if (fs::is_regular_file(status)) {
        item->size = fs::file_size(source, ec);
        if (ec) {
            *error = "The file cannot be read: " + path;
            return QivDWErrorNoData;
        }
    } else {
        // Devices, pipes and sockets have no content for a disc.
        const char* what = fs::is_character_file(status) || fs::is_block_file(status) ? "a device"
                           : fs::is_fifo(status)                                      ? "a pipe"
                           : fs::is_socket(status)                                    ? "a socket"
                                                                                      : "not a file";
        leftOut_.push_back(path + ": " + what + ", which has no content that can go to a disc");
        return 0;
    }
    folder.children.push_back(std::move(item));
    return 0;
}

LONG DiscItemTree::MoveToRoot()
{
    current_ = root_.get();
    return 0;
}

LONG DiscItemTree::MoveToChild()
{
    if (!current_->folder || current_->children.empty()) {
        return QivDWErrorNoChild;
    }
    current_ = current_->children.front().get();
    return 0;
}

LONG DiscItemTree::MoveToNext()
{
    DiscItem* parent = current_->parent;
    if (!parent) {
        return QivDWErrorNoNext;
    }
    auto& siblings = parent->children;
    for (size_t i = 0; i + 1 < siblings.size(); ++i) {
        if (siblings[i].get() == current_) {
            current_ = siblings[i + 1].get();
            return 0;
        }
    }
    return QivDWErrorNoNext;
}

LONG DiscItemTree::MoveToParent()
{
    if (!current_->parent) {
        return QivDWErrorNoParent;
    }
    current_ = current_->parent;
    return 0;
}

LONG DiscItemTree::MoveToID(LONG id)
{
    DiscItem* item = Find(*root_, id);
    if (!item) {
        return QivDWErrorInvalidParam;
    }
    current_ = item;
    return 0;
}

DiscItem* DiscItemTree::Find(DiscItem& from, LONG id)
{
    if (from.id == id) {
        return &from;
    }
    for (auto& child : from.children) {
        if (DiscItem* hit = Find(*child, id)) {
            return hit;
        }
    }
    return nullptr;
}

std::vector<const DiscItem*> DiscItemTree::FilesInLayoutOrder() const
{
    std::vector<const DiscItem*> files;
    std::function<void(const DiscItem&)> walk = [&](const DiscItem& item) {
        for (const auto& child : item.children) {
            if (child->folder) {
                walk(*child);
            } else {
                files.push_back(child.get());
            }
        }
    };
    walk(*root_);
    return files;
}

std::string DiscItemTree::DiscPath(const DiscItem& item)
{
    std::string path;
    for (const DiscItem* at = &item; at && at->parent; at = at->parent) {
        path = path.empty() ? at->name : at->name + "/" + path;
    }
    return path;
}
