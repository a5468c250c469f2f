#include "components/swf/MovieObjects.h"

#include <algorithm>

namespace Core::Reelmint {

void MovieObjects::Add(const MovieEntry& entry)
{
    if (entry.name.empty() || entry.identifier <= 0) {
        return;
    }
    entries_[entry.name] = entry;
    highest_ = std::max(highest_, entry.identifier);
}

const MovieEntry* MovieObjects::Find(const std::u16string& name) const
{
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

const MovieEntry* MovieObjects::FindById(int identifier) const
{
    for (const auto& [name, entry] : entries_) {
        if (entry.identifier == identifier) {
            return &entry;
        }
    }
    return nullptr;
}

void MovieObjects::Clear()
{
    entries_.clear();
    highest_ = -1;
}

} // namespace Core::Reelmint
