// The recut's output length and a clip's place on its line.

#include "LineTestSupport.h"

#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLine.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/TimeLine.h"

#include <memory>

namespace ModelTest {
namespace {

class OutputDurationTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        // The base creates timeLine, which the lines below depend on.
        ModelFixture::SetUp();
        effects = timeLine->GetVideoEffectGroup()->AddLine();
        ASSERT_NE(effects, nullptr);
        deletions = timeLine->GetDeletionLine();
        ASSERT_NE(deletions, nullptr);
    }

    // Both pointers lead into objects reached through timeLine, and the fixture never deletes
    // them.
    EffectLine* effects = nullptr;
    DeletionLine* deletions = nullptr;
};

TEST_F(OutputDurationTest, DeletedStretchesShortenTheOutputWhileTheirLineIsEnabled)
{
    Fill(*effects, receiver, {{0, 60000}});
    ASSERT_DOUBLE_EQ(timeLine->GetDuration(), 60000);
    Fill(*deletions, receiver, {{1000, 3000}, {10000, 15000}});

    deletions->SetEnabled(true);
    // The two stretches take 2000 and 5000 off the 60000, which leaves 53000.
    EXPECT_DOUBLE_EQ(TimeLine::GetOutputDuration(timeLine.get()), 53000);
    deletions->SetEnabled(false);
    // The stretches are still on the line; switching the line off is enough to bring back the full
    // length.
    EXPECT_DOUBLE_EQ(TimeLine::GetOutputDuration(timeLine.get()), 60000);
    EXPECT_DOUBLE_EQ(TimeLine::GetOutputDuration(nullptr), 0);
}

TEST_F(OutputDurationTest, NeverBelowZero)
{
    Fill(*effects, receiver, {{0, 5000}});
    Fill(*deletions, receiver, {{0, 4000}, {4000, 9000}});
    deletions->SetEnabled(true);
    // The stretches add up to 9000 against 5000 of material. A bare subtraction would give -4000,
    // and the result is held at 0.
    EXPECT_DOUBLE_EQ(TimeLine::GetOutputDuration(timeLine.get()), 0);
}

TEST_F(OutputDurationTest, IndexInLineCountsFromTheFirstObject)
{
    std::vector<BaseLineObject*> objects = Fill(*effects, receiver, {{0, 10}, {20, 30}, {40, 50}});
    EXPECT_EQ(BaseLineObject::GetIndexInLine(objects[0]), 0);
    EXPECT_EQ(BaseLineObject::GetIndexInLine(objects[2]), 2);
    // NewAt gives an object that has not been put on the line, so the test owns it and its index
    // is -1, the same answer as for null.
    std::unique_ptr<BaseLineObject> detached(NewAt(*effects, 60, 70));
    EXPECT_EQ(BaseLineObject::GetIndexInLine(detached.get()), -1);
    EXPECT_EQ(BaseLineObject::GetIndexInLine(nullptr), -1);
}

} // namespace
} // namespace ModelTest
