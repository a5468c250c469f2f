/*
 * Checks the table that turns effect ids into element names, and the CMake script that generates
 * its rows. The first group of tests goes through free functions that share one table, which the
 * fixture creates before each test and frees after it. A separate test fills a table by hand to
 * show what repeated ids do. The last one runs the script on small data files and looks only at
 * whether it succeeds.
 */
#include "timeline/model/EffectElementNames.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

using namespace TimeLineEditing;

class EffectElementNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateEffectElementNames(); }
    void TearDown() override { FreeEffectElementNames(); }
};

TEST_F(EffectElementNamesTest, KnownIdsYieldTheirNames)
{
    struct Case
    {
        LONG id;
        const char16_t* name;
    };
    const Case cases[] = {
        {100, u"ImageTransform-AdjustBrightness"},
        {115, u"ImageTransform-AdjustAutobrightness"},
        {212, u"ImageTransform-AdjustSepia"},
        {222, u"ImagePaint-DrawPuzzle"},
        {235, u"ImageTransform-EffectWaterMirrow"},
        {242, u"ImageTransform-EffectRectangleVignette"},
        {314, u"ImageTransform-TransformRotateSpecial"},
        {418, u"ImageTransform-FilterOrangeGreen"},
        {519, u"ImagePaint-DrawBezierArrow"},
        {900, u"AudioTransform-Amplify"},
        {919, u"AudioTransform-Envelope"},
        {920, u"AudioTransform-Equalizer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetEffectElementName(c.id), c.name) << c.id;
    }
    // Mostly the ids next to the end of a family, such as 116 after 100 to 115 or 899 before 900.
    // An unknown id gives an empty string, not an error.
    for (LONG id : {116, 243, 319, 419, 520, 899, 921, 0, -1}) {
        EXPECT_TRUE(GetEffectElementName(id).IsEmpty()) << id;
    }
}

// The whole table follows the numbering of its families; a typing error in the data file
// (a wrong prefix, an id in a gap, a repeated row) shows here.
TEST_F(EffectElementNamesTest, EveryRowBelongsToItsFamily)
{
    const EffectElementNames* table = GetEffectElementNames();
    ASSERT_NE(table, nullptr);
    // The sum of the family sizes below: 16 + 43 + 19 + 19 + 20 + 21 = 138.
    ASSERT_EQ(table->GetCount(), 138);
    // A closed range of ids, both ends included. The row count equals last - first + 1, for
    // example 242 - 200 + 1 = 43, so a family has no gaps.
    struct Family
    {
        LONG first;
        LONG last;
        int rows;
        std::u16string prefix;
    };
    const Family families[] = {
        {100, 115, 16, u"ImageTransform-Adjust"},    {200, 242, 43, u"ImageTransform-Effect"},
        {300, 318, 19, u"ImageTransform-Transform"}, {400, 418, 19, u"ImageTransform-Filter"},
        {500, 519, 20, u"ImagePaint-Draw"},          {900, 920, 21, u"AudioTransform-"},
    };
    // Ids whose names do not begin with the prefix of their family, such as 212, an "Adjust" name
    // among the "Effect" ones. They are excused from the prefix check only; the range and
    // uniqueness checks still apply.
    const std::set<LONG> exceptions = {212, 222, 225, 226, 239};
    std::set<LONG> ids;
    std::set<std::u16string> names;
    for (int i = 0; i < table->GetCount(); ++i) {
        auto [id, name] = table->GetRow(i);
        // The second member of insert's result is false when the value was already in the set.
        EXPECT_TRUE(ids.insert(id).second) << "repeated id " << id;
        EXPECT_TRUE(names.insert(name.Std()).second) << "repeated name " << name;
        const Family* family = nullptr;
        for (const Family& f : families) {
            if (id >= f.first && id <= f.last) {
                family = &f;
            }
        }
        // Must stop the test, because the prefix check below dereferences the pointer.
        ASSERT_NE(family, nullptr) << "id in a gap: " << id;
        if (!exceptions.count(id)) {
            EXPECT_EQ(name.Std().rfind(family->prefix, 0), 0u) << id << " " << name;
        }
    }
    for (const Family& f : families) {
        // Counts the ids from first to last inclusive. As the ids are unique and the count equals
        // the width of the range, no id of the family can be missing.
        EXPECT_EQ(static_cast<int>(std::distance(ids.lower_bound(f.first), ids.upper_bound(f.last))), f.rows);
    }
}

TEST_F(EffectElementNamesTest, LookupsAreIndependentCopiesAndNeedATable)
{
    UnicodeString a = GetEffectElementName(900);
    UnicodeString b = GetEffectElementName(900);
    // Changing one result must reach neither the other result nor the table.
    a += u"-changed";
    EXPECT_EQ(b, u"AudioTransform-Amplify");
    EXPECT_EQ(GetEffectElementName(900), u"AudioTransform-Amplify");
    // With the table gone, a lookup gives an empty string instead of failing.
    FreeEffectElementNames();
    EXPECT_TRUE(GetEffectElementName(900).IsEmpty());
    // A second creation in a row must not add the catalogue again, so the count stays 138.
    CreateEffectElementNames();
    CreateEffectElementNames();
    EXPECT_EQ(GetEffectElementNames()->GetCount(), 138);
}

TEST(EffectElementNamesTableTest, TheFirstRowOfAnIdIsItsName)
{
    EffectElementNames table;
    table.Register(5, u"First");
    table.Register(7, u"Other");
    table.Register(5, u"Later");
    table.RegisterCatalogue();
    EXPECT_EQ(table.GetName(5), u"First");
    EXPECT_EQ(table.GetName(7), u"Other");
    EXPECT_TRUE(table.GetName(-1).IsEmpty());
    EXPECT_EQ(table.GetName(900), u"AudioTransform-Amplify");
    // Three rows by hand plus the 138 of the catalogue. The repeated id 5 keeps its own row, at
    // index 2, but the lookup stops at the earlier one.
    EXPECT_EQ(table.GetCount(), 141);
    EXPECT_EQ(table.GetRow(2).second, u"Later");
}

// The generator refuses a damaged data file instead of building a wrong table.
TEST(EffectTableGeneratorTest, RepeatedIdsAndMalformedRowsFailTheBuild)
{
    const TestSupport::ScratchFolder scratch("effects");
    std::string base = scratch.File("effects-");
    struct Case
    {
        const char* name;
        const char* content;
        bool ok;
    };
    // The good file also holds a comment and a blank line, which the script has to skip. Each of
    // the others has a single fault.
    const Case cases[] = {
        {"good",
         "# comment\n100\tImageTransform-AdjustBrightness\n\n101\tImageTransform-AdjustBrightnessEx\n", true},
        {"repeated-id", "100\tA\n100\tB\n", false},
        {"repeated-name", "100\tA\n101\tA\n", false},
        {"no-tab", "100 A\n", false},
        {"quote", "100\tA\"B\n", false},
    };
    for (const Case& c : cases) {
        std::string input = base + c.name + ".tsv";
        std::string output = base + c.name + ".inc";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the tool reads it.
        std::ofstream(input) << c.content;
        // In CMake's script mode the -D definitions have to stand before -P, or the script does
        // not see them.
        const TestSupport::ToolResult run = TestSupport::RunTool(
            {ORBELLE_CMAKE_COMMAND, "-DINPUT=" + input, "-DOUTPUT=" + output, "-P",
             std::string(ORBELLE_SOURCE_DIR) + "/timeline/model/data/GenerateEffectElementNames.cmake"});
        EXPECT_EQ(run.Succeeded(), c.ok) << c.name;
        std::remove(input.c_str());
        std::remove(output.c_str());
    }
}

} // namespace
