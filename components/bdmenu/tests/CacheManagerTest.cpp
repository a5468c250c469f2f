// The page cache: first-in, first-out eviction at its capacity, the renumbering when a page
// leaves the menu, and what it does without a menu or for pages the menu does not have.

#include "components/bdmenu/CacheManager.h"
#include "components/bdmenu/BluRayMenuSimple.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BluRayMenu;

namespace {

// A page that writes each load and unload into the menu's journal.
class JournalPage : public CBluRayMenuPageSimple
{
public:
    JournalPage(std::vector<std::string>& journal, int id) : journal_(journal), id_(id) {}
    void Load() override { journal_.push_back("load " + std::to_string(id_)); }
    void Unload() override { journal_.push_back("unload " + std::to_string(id_)); }

private:
    std::vector<std::string>& journal_;
    int id_;
};

struct JournalMenu
{
    explicit JournalMenu(int pages)
    {
        for (int i = 0; i < pages; ++i) {
            menu.AddPage(std::make_unique<JournalPage>(journal, i));
        }
    }
    std::vector<std::string> journal;
    CBluRayMenuSimple menu;
};

} // namespace

TEST(CacheManagerTest, EvictsTheFirstResidentPageAtCapacity)
{
    JournalMenu m(12);
    CacheManager cache;
    EXPECT_EQ(cache.GetCapacity(), 10);
    EXPECT_EQ(cache.GetEnabled(), 1);
    cache.MakeResident(0); // no menu yet: nothing happens
    EXPECT_TRUE(m.journal.empty());
    cache.SetMenu(&m.menu);
    for (int i = 0; i <= 9; ++i) {
        cache.MakeResident(i);
    }
    cache.MakeResident(1); // already resident: not moved to the back
    EXPECT_EQ(m.journal.size(), 10u);
    m.journal.clear();
    cache.MakeResident(10);
    EXPECT_EQ(m.journal, (std::vector<std::string>{"unload 0", "load 10"}));
    EXPECT_FALSE(cache.IsResident(0));
    EXPECT_TRUE(cache.IsResident(10));
    m.journal.clear();
    cache.MakeResident(1);
    EXPECT_TRUE(m.journal.empty());
    // A page the menu does not have still evicts the oldest, and is not kept.
    cache.MakeResident(40);
    EXPECT_EQ(m.journal, (std::vector<std::string>{"unload 1"}));
    EXPECT_FALSE(cache.IsResident(40));
    EXPECT_EQ(cache.ResidentPages(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Clear forgets without unloading.
    m.journal.clear();
    cache.Clear();
    EXPECT_TRUE(m.journal.empty());
    EXPECT_TRUE(cache.ResidentPages().empty());
}

TEST(CacheManagerTest, PageRemovalUnloadsAndRenumbers)
{
    struct Case
    {
        const char* what;
        int removed;
        int shift;
        std::vector<int> resident;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"removed with shift", 3, 1, {2, 3, 4}, {"unload 3"}},
        {"removed without shift", 3, 0, {2, 4, 5}, {"unload 3"}},
        {"not resident, with shift", 1, 1, {1, 2, 3, 4}, {}},
        {"not resident, after all", 7, 1, {2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalMenu m(8);
        CacheManager cache;
        cache.SetMenu(&m.menu);
        for (int i : {2, 3, 4, 5}) {
            cache.MakeResident(i);
        }
        m.journal.clear();
        cache.PageRemoved(c.removed, c.shift);
        EXPECT_EQ(cache.ResidentPages(), c.resident);
        EXPECT_EQ(m.journal, c.journal);
    }
}

TEST(CacheManagerTest, SmallerCapacityKeepsFewerPages)
{
    JournalMenu m(4);
    CacheManager cache;
    cache.SetMenu(&m.menu);
    cache.SetCapacity(2);
    for (int i = 0; i < 4; ++i) {
        cache.MakeResident(i);
    }
    EXPECT_EQ(cache.ResidentPages(), (std::vector<int>{2, 3}));
    EXPECT_EQ(m.journal,
              (std::vector<std::string>{"load 0", "load 1", "unload 0", "load 2", "unload 1", "load 3"}));
}
