// The catalogue a fresh collection builds, checked against a table kept beside the tests
// (data/transitions.tsv: category, category caption, id, caption, default position) that was
// written independently of the code's table.

#include "cutlane/transitions/tests/EffectFixtures.h"

#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares a freshly built VideoComposeCollection with rows read from a tab-separated file.
// ReadTable turns each usable line into a row, and the first test walks the collection from
// GetFirstItem through GetNextItem in step with those rows, so the order counts as much as the
// contents. The second test needs no file and checks the two ends of the collection and the
// default positions by id.
struct Row
{
    int category;
    std::u16string categoryCaption;
    int id;
    std::u16string caption;
    double position;
};

std::vector<Row> ReadTable()
{
    // A file that cannot be opened gives no lines and so an empty table, which the size check in
    // the test reports.
    std::ifstream in(std::string(ORBELLE_SOURCE_DIR) + "/cutlane/transitions/tests/data/transitions.tsv");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        // Splitting this way yields no field after a final tab, so a line whose last column is
        // empty counts as four fields.
        while (std::getline(split, field, '\t')) {
            fields.push_back(field);
        }
        EXPECT_EQ(fields.size(), 5u) << line;
        // The bad line was reported above; it is left out because the conversions below index all
        // five fields.
        if (fields.size() != 5) {
            continue;
        }
        rows.push_back({std::stoi(fields[0]), Platform::Utf8ToUtf16(fields[1]), std::stoi(fields[2]),
                        Platform::Utf8ToUtf16(fields[3]), std::stod(fields[4])});
    }
    return rows;
}

class TransitionCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override { collection_.SetAllowItemsDestroying(true); }
    VideoComposeCollection collection_{nullptr};
};

TEST_F(TransitionCatalogueTest, EveryCategoryAndTransitionMatchesTheIndependentTable)
{
    const std::vector<Row> table = ReadTable();
    ASSERT_EQ(table.size(), 578u);
    ASSERT_EQ(collection_.GetCategoriesCount(), 28);
    ASSERT_EQ(collection_.GetCount(), 578);
    std::set<int> ids;
    std::set<std::u16string> captions;
    int index = 0;
    for (MubItem* item = collection_.GetFirstItem(); item; item = collection_.GetNextItem(item), ++index) {
        // Has to come before the row is fetched: a walk longer than the table would read past its
        // end.
        ASSERT_LT(index, 578);
        const Row& row = table[size_t(index)];
        auto* transition = dynamic_cast<VideoComposeItem*>(item);
        ASSERT_TRUE(transition) << index;
        EXPECT_EQ(transition->GetComposeID(), row.id) << index;
        EXPECT_EQ(transition->GetCaption().c_str(), row.caption) << index;
        EXPECT_EQ(transition->GetDefaultTime(), row.position) << row.id;
        EXPECT_EQ(VideoComposeCollection::GetDefaultTime(row.id), row.position) << row.id;
        EXPECT_EQ(collection_.IndexOf(item), index);
        EXPECT_EQ(collection_.GetItem(index), item);
        // The item stands in the category of its row.
        auto* category = static_cast<MubStandardGroup*>(collection_.GetGroups()->GetItem(row.category));
        // The row's category number is used as the index of the group, so the groups must stand in
        // the table's order.
        EXPECT_GE(category->IndexOf(item), 0) << row.id;
        EXPECT_EQ(collection_.GetCategoryName(row.category).c_str(), row.categoryCaption);
        // Still previews wait for the pictures.
        EXPECT_EQ(transition->GetImage(), nullptr);
        ids.insert(row.id);
        captions.insert(row.caption);
    }
    // Catches a walk that ends early, which the checks inside the loop cannot see.
    EXPECT_EQ(index, 578);
    // A set drops duplicates, so full sizes prove that no id and no caption occurs twice. Being
    // ordered, it also gives the lowest and highest id at its ends.
    EXPECT_EQ(ids.size(), 578u);
    EXPECT_EQ(captions.size(), 578u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 6230);
}

TEST_F(TransitionCatalogueTest, EndsAndDefaultPositions)
{
    EXPECT_EQ(collection_.GetCategoryName(0), u"Fade");
    EXPECT_EQ(collection_.GetCategoryName(27), u"Pinwheel Curved Smooth");
    auto* first = dynamic_cast<VideoComposeItem*>(collection_.GetItem(0));
    auto* last = dynamic_cast<VideoComposeItem*>(collection_.GetItem(577));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->GetCaption(), u"Fade Solid");
    EXPECT_EQ(first->GetComposeID(), 1);
    EXPECT_EQ(last->GetCaption(), u"Propeller Smooth, 12 Angles");
    // The last item does not have the highest id, which is 6230: the collection is not sorted by
    // id.
    EXPECT_EQ(last->GetComposeID(), 5924);
    EXPECT_EQ(collection_.GetNextItem(last), nullptr);
    // 27 is the answer for ids without a position of their own, including 0, negative ids and
    // 6231, one past the highest. Neighbouring ids can differ, as 14 gives 27 and 16 gives 35.
    struct Case
    {
        int id;
        double position;
    } cases[] = {{16, 35},   {14, 27},   {2443, 30}, {0, 27},   {-3, 27},
                 {6231, 27}, {2413, 27}, {2420, 30}, {2608, 23}};
    for (const Case& c : cases) {
        EXPECT_EQ(VideoComposeCollection::GetDefaultTime(c.id), c.position) << c.id;
    }
    int special = 0;
    for (int i = 0; i < collection_.GetCount(); ++i) {
        auto* item = static_cast<VideoComposeItem*>(collection_.GetItem(i));
        // The comparison adds 1 for each item whose position is not 27, so 64 differ and the other
        // 514 of the 578 share the default.
        special += VideoComposeCollection::GetDefaultTime(item->GetComposeID()) != 27;
    }
    EXPECT_EQ(special, 64);
}

} // namespace
