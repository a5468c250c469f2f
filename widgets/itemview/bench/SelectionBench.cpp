// A grouped selection following deletions: 10 000 items in ten groups of 1 000, every other
// item selected by index and by place, and 1 000 items deleted spread over the list. Measured
// is the selection's handling of each deletion's reports (the group's removal, then the
// collection's), against the same index arithmetic on sorted std::vectors of the selected
// indices and places, in the same run ("ratio").

#include "widgets/itemview/Mubgroups.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr int kGroups = 10;
constexpr int kDeletions = 1000;

class BenchItem : public MubItem
{
};

class BenchGroup : public MubGroup
{
public:
    explicit BenchGroup(MubGroups* groups) : MubGroup(groups) {}
    int IndexOf(MubItem* AItem) override
    {
        auto it = std::find(items.begin(), items.end(), AItem);
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    int GetItemsCount() override { return static_cast<int>(items.size()); }
    MubItem* GetItem(int Index) override { return items[Index]; }
    std::vector<MubItem*> items;
};

class BenchGroups : public MubGroups
{
public:
    explicit BenchGroups(MubGroupedCollection* collection) : MubGroups(collection) {}
    int IndexOf(MubGroup* AGroup) override
    {
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].get() == AGroup) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    MubGroup* GetItem(int Index) override { return groups[Index].get(); }
    int GetCount() override { return static_cast<int>(groups.size()); }
    std::vector<std::unique_ptr<BenchGroup>> groups;
};

class BenchCollection : public MubGroupedCollection
{
public:
    BenchCollection() : MubGroupedCollection(nullptr), groups(this)
    {
        for (int g = 0; g < kGroups; ++g) {
            groups.groups.push_back(std::make_unique<BenchGroup>(&groups));
        }
        for (int i = 0; i < kItems; ++i) {
            storage.push_back(std::make_unique<BenchItem>());
            items.push_back(storage.back().get());
            groups.groups[i / (kItems / kGroups)]->items.push_back(items.back());
        }
    }
    ~BenchCollection() override
    {
        delete FSelectedItems.get();
        (void)FSelectedItems.release();
    }

    MubItem* GetFirstItem() override { return items.empty() ? nullptr : items.front(); }
    MubItem* GetNextItem(MubItem*) override { return nullptr; }
    int IndexOf(MubItem* AItem) override
    {
        auto it = std::find(items.begin(), items.end(), AItem);
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    MubItem* GetItem(int Index) override
    {
        return Index >= 0 && Index < static_cast<int>(items.size()) ? items[Index] : nullptr;
    }
    int GetCount() override { return static_cast<int>(items.size()); }
    MubGroups* GetGroups() override { return &groups; }

    // Takes the item out of the lists (not measured) and says where it stood.
    std::pair<int, int> Take(int index)
    {
        MubItem* item = items[index];
        items.erase(items.begin() + index);
        for (int g = 0; g < kGroups; ++g) {
            std::vector<MubItem*>& members = groups.groups[g]->items;
            auto it = std::find(members.begin(), members.end(), item);
            if (it != members.end()) {
                const int position = static_cast<int>(it - members.begin());
                members.erase(it);
                return {g, position};
            }
        }
        return {-1, -1};
    }

    BenchGroups groups;
    std::vector<MubItem*> items;
    std::vector<std::unique_ptr<BenchItem>> storage;
};

// The index of the j-th deletion: every tenth of the original items, front to back, each of them
// selected.
int DeletedIndex(int j)
{
    return j * 9;
}

// The same bookkeeping on sorted vectors: erase the removed entry, shift the ones behind it.
class SortedSelection
{
public:
    SortedSelection() : groupSizes_(kGroups, kItems / kGroups)
    {
        const int perGroup = kItems / kGroups;
        for (int i = 0; i < kItems; i += 2) {
            indices.push_back(i);
            places.emplace_back(i / perGroup, i % perGroup);
        }
    }

    // Where the item at index stands (not measured), from the running group sizes.
    std::pair<int, int> Take(int index)
    {
        int group = 0, position = index;
        while (position >= groupSizes_[group]) {
            position -= groupSizes_[group++];
        }
        --groupSizes_[group];
        return {group, position};
    }

    void Remove(int index, std::pair<int, int> where)
    {
        auto place = std::lower_bound(places.begin(), places.end(), where);
        if (place != places.end() && *place == where) {
            place = places.erase(place);
        }
        for (; place != places.end() && place->first == where.first; ++place) {
            --place->second;
        }
        auto entry = std::lower_bound(indices.begin(), indices.end(), index);
        if (entry != indices.end() && *entry == index) {
            entry = indices.erase(entry);
        }
        for (; entry != indices.end(); ++entry) {
            --*entry;
        }
    }

    std::vector<int> indices;
    std::vector<std::pair<int, int>> places; // (group, item index), sorted

private:
    std::vector<int> groupSizes_;
};

// One run: each deletion is followed by both, one right after the other, so a busy machine
// slows both alike. Answers false when they disagree on what is left.
bool Run(double& ours, double& reference)
{
    BenchCollection collection;
    auto* selection = static_cast<MubSelectedItemsGrouped*>(collection.GetSelectedItems());
    selection->SetMultiSelect(true);
    for (int i = 0; i < kItems; i += 2) {
        selection->Select(i);
    }
    SortedSelection sorted;
    for (int j = 0; j < kDeletions; ++j) {
        const int index = DeletedIndex(j);
        const auto [group, position] = collection.Take(index);
        auto start = Clock::now();
        MubGroupEventDesc groupChange(group, position, -1);
        collection.OnGroupChanged(&groupChange);
        MubCollectionEventDesc change(index, -1);
        collection.CollectionChange(&change);
        ours += std::chrono::duration<double>(Clock::now() - start).count();

        const std::pair<int, int> where = sorted.Take(index);
        start = Clock::now();
        sorted.Remove(index, where);
        reference += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(sorted.indices.data());
        benchmark::DoNotOptimize(sorted.places.data());
    }
    const int left = selection->GetCount();
    return left == kItems / 2 - kDeletions && selection->GetCountGrouped() == left &&
           static_cast<int>(sorted.indices.size()) == left &&
           static_cast<int>(sorted.places.size()) == left &&
           std::equal(sorted.indices.begin(), sorted.indices.end(),
                      [&] {
                          std::vector<int> mine;
                          for (int i = 0; i < left; ++i) {
                              mine.push_back(selection->GetItemIndex(i));
                          }
                          return mine;
                      }()
                          .begin());
}

void BM_GroupedSelectionFollowsDeletions(benchmark::State& state)
{
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double before = ours;
        if (!Run(ours, reference)) {
            state.SkipWithError("the selections disagree on what is left");
            return;
        }
        state.SetIterationTime(ours - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["vector_ms"] = reference / n * 1000;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_GroupedSelectionFollowsDeletions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
