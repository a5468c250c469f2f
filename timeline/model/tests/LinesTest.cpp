// The common line: order, lookup, placing, trimming, cutting, stretches of time, multi-trim,
// locking and XML, each operation checked with the objects it leaves and the events it fires.

#include "LineTestSupport.h"

#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLine.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/MixLine.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"

#include <functional>
#include <limits>
#include <random>

namespace ModelTest {
namespace {

// Edits lines of a timeline and compares two records afterwards: the objects in line order, and
// the events that reached the receiver. The fixture gives each test a new effect line and a new
// mix line with an empty log; tests that check events clear the log again after their own setup,
// so that just the edit shows. Expected logs are composed from small helpers whose nesting mirrors
// the nesting of the multi-change events. A line that accepts an object holds it from then on,
// while a refused one stays with the caller, which is why objects that may be refused sit in a
// unique_ptr. One long random run checks the time look-up against a plain scan.
const std::string MultiBefore = "OnMultiChange(timeline,before)";
const std::string MultiAfter = "OnMultiChange(timeline,after)";

// One change as the receiver logs it: the before entry, directly followed by the after entry with
// the same object name. Events that enclose others cannot be written this way and need Bracket.
std::vector<std::string> Pair(const std::string& event, const std::string& object)
{
    return {event + "(" + object + ",before)", event + "(" + object + ",after)"};
}

// Concatenates pieces of an expected log.
std::vector<std::string> Log(std::initializer_list<std::vector<std::string>> pieces)
{
    std::vector<std::string> out;
    for (const auto& piece : pieces) {
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

// Wraps a log in one multi-change step of the timeline. Calls can be nested, and each level stands
// for one more step opened inside another. An empty inner log gives just the two outer entries,
// which is what a split that cuts nothing is expected to fire.
std::vector<std::string> Bracket(std::vector<std::string> inner)
{
    inner.insert(inner.begin(), MultiBefore);
    inner.push_back(MultiAfter);
    return inner;
}

class LinesTest : public ModelFixture
{
protected:
    // The base fixture has to run first, because the timeline and the receiver used here come from
    // it. Both lines get the name "L", so a log cannot tell them apart; a test that needs this
    // names its line itself. Clearing the log last keeps the setup out of what the tests compare.
    void SetUp() override
    {
        ModelFixture::SetUp();
        effects = timeLine->GetVideoEffectGroup()->AddLine();
        mix = timeLine->GetMixGroup()->AddLine();
        receiver.Name(static_cast<TimeLineObject*>(effects), "L");
        receiver.Name(static_cast<TimeLineObject*>(mix), "L");
        receiver.log.clear();
    }

    // Plain pointers to lines made by the timeline's groups; the tests do not delete them.
    EffectLine* effects = nullptr;
    MixLine* mix = nullptr;
};

// One row of the operation table: the line to start from, the edit, and the two results expected
// of it.
struct OperationCase
{
    const char* name;
    // True runs the case on the mix line, false on the effect line. The two differ when space is
    // inserted inside an object: an effect grows, a clip is cut.
    bool mixLine;
    // Only a view of an array that lives as long as the brace-initialised table in the test. A
    // case copied out of that table would be left with a dangling list.
    std::initializer_list<std::pair<double, double>> stretches;
    // Receives the line and the objects created from the stretches, in the order they are listed,
    // so o[0] is the one the log calls A.
    std::function<void(BaseLine&, const std::vector<BaseLineObject*>&)> operation;
    std::string objects;
    // A "?" stands for an object the receiver has no name for, here a piece that the operation
    // itself created.
    std::vector<std::string> log;
};

TEST_F(LinesTest, OperationsLeaveObjectsAndEvents)
{
    // The KeepFragments case captures this by reference. From an object at [0,1000] the second
    // stretch, 300 to 400, is kept and laid directly behind the first, at [100,200].
    const std::vector<Structures::BOUNDS> twoIntervals = {{0, 100}, {300, 400}};
    // Removing 100 from 50 on trims A to [0,50] and B to [150,200], and then B moves left by 100
    // to [50,100]. In the case that deletes B, C begins exactly where the stretch ends and still
    // reports a begin change before it moves. Move by -280 asks for 400 - 280 = 120, and a length
    // of 50 fits there before 200. A shift by 10.7 moves objects by 10. The order of shifts
    // matters too: the object furthest in the direction of travel goes first, so neighbours do not
    // run into each other.
    const OperationCase cases[] = {
        {"InsertSpace inside an effect object grows it",
         false,
         {{0, 100}, {100, 200}},
         [](BaseLine& l, auto&) { EXPECT_TRUE(l.InsertSpace(50, 30)); },
         "[0,130] [130,230]",
         Bracket(Log({Pair("OnObjectMove", "B"), Bracket(Pair("OnObjectEndChange", "A"))}))},
        {"InsertSpace on a mix line cuts the clip",
         true,
         {{0, 100}, {100, 200}},
         [](BaseLine& l, auto&) { EXPECT_TRUE(l.InsertSpace(50, 30)); },
         "[0,50] [80,130] [130,230]",
         Bracket(Log({Bracket(Log({Pair("OnObjectEndChange", "A"), Pair("OnObjectInsert", "?")})),
                      Pair("OnObjectMove", "B"), Pair("OnObjectMove", "?")}))},
        {"RemoveSpace across two objects",
         false,
         {{0, 100}, {100, 200}},
         [](BaseLine& l, auto&) { EXPECT_TRUE(l.RemoveSpace(50, 100)); },
         "[0,50] [50,100]",
         Bracket(Log({Bracket(Pair("OnObjectEndChange", "A")), Bracket(Pair("OnObjectBeginChange", "B")),
                      Pair("OnObjectMove", "B")}))},
        {"RemoveSpace inside one object",
         false,
         {{0, 300}},
         [](BaseLine& l, auto&) { EXPECT_TRUE(l.RemoveSpace(50, 100)); },
         "[0,200]",
         Bracket(Bracket(Pair("OnObjectEndChange", "A")))},
        {"RemoveSpace deletes the object inside the stretch",
         false,
         {{0, 100}, {100, 200}, {200, 300}},
         [](BaseLine& l, auto&) { EXPECT_TRUE(l.RemoveSpace(100, 100)); },
         "[0,100] [100,200]",
         Bracket(Log({Bracket(Pair("OnObjectBeginChange", "C")), Bracket(Pair("OnObjectRemove", "B")),
                      Pair("OnObjectMove", "C")}))},
        {"Split cuts the object under the time",
         false,
         {{0, 100}},
         [](BaseLine& l, auto&) { EXPECT_TRUE(l.Split(50)); },
         "[0,50] [50,100]",
         Bracket(Log({Pair("OnObjectEndChange", "A"), Pair("OnObjectInsert", "?")}))},
        {"Split at a begin cuts nothing",
         false,
         {{0, 100}, {100, 200}},
         [](BaseLine& l, auto&) { EXPECT_TRUE(l.Split(100)); },
         "[0,100] [100,200]",
         Bracket({})},
        {"KeepFragments lays the fragments one after the other",
         false,
         {{0, 1000}},
         [&](BaseLine&, auto& o) { o[0]->KeepFragments(twoIntervals); },
         "[0,100] [100,200]",
         Bracket(Log({Bracket(Pair("OnObjectRemove", "A")), Bracket(Pair("OnObjectInsert", "?")),
                      Bracket(Pair("OnObjectInsert", "?"))}))},
        {"A trim stops at the previous object",
         false,
         {{0, 100}, {200, 300}},
         [](BaseLine&, auto& o) { o[1]->SetBegin(50, true); },
         "[0,100] [100,300]",
         Bracket(Pair("OnObjectBeginChange", "B"))},
        {"A trim stops at the next object",
         false,
         {{0, 100}, {200, 300}},
         [](BaseLine&, auto& o) { o[0]->SetEnd(250, true); },
         "[0,200] [200,300]",
         Bracket(Pair("OnObjectEndChange", "A"))},
        {"A begin is never negative",
         false,
         {{100, 200}},
         [](BaseLine&, auto& o) { o[0]->SetBegin(-50, true); },
         "[0,200]",
         Bracket(Pair("OnObjectBeginChange", "A"))},
        {"Move places the object in the nearest gap",
         false,
         {{0, 100}, {200, 300}, {400, 450}},
         [](BaseLine&, auto& o) { o[2]->Move(-280, true); },
         "[0,100] [120,170] [200,300]",
         Bracket(Log({Bracket(Pair("OnObjectRemove", "C")), Pair("OnObjectInsert", "C")}))},
        {"Removing an object leaves the others in place",
         false,
         {{0, 100}, {100, 200}},
         [](BaseLine&, auto& o) { o[0]->Delete(); },
         "[100,200]",
         Bracket(Pair("OnObjectRemove", "A"))},
        {"Shifting right moves the last object first",
         false,
         {{0, 100}, {100, 200}},
         [](BaseLine& l, auto& o) { l.ShiftObjects(o[0], 10.7); },
         "[10,110] [110,210]",
         Log({Pair("OnObjectMove", "B"), Pair("OnObjectMove", "A")})},
        {"Shifting left moves the first object first",
         false,
         {{100, 200}, {200, 300}},
         [](BaseLine& l, auto& o) { l.ShiftObjects(o[0], -50); },
         "[50,150] [150,250]",
         Log({Pair("OnObjectMove", "A"), Pair("OnObjectMove", "B")})},
    };
    // The cases share the two lines, so each round has to wipe what the one before left: the
    // objects, the names and the log.
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        BaseLine& line = c.mixLine ? static_cast<BaseLine&>(*mix) : *effects;
        line.RemoveAll();
        // Objects of earlier cases are gone; their addresses may come back for new ones.
        receiver.names.clear();
        // Clearing the names dropped the timeline's as well, and the multi-change entries of the
        // expected logs contain it. The lines stay unnamed, which does no harm because no case
        // here expects a line event.
        receiver.Name(static_cast<TimeLineObject*>(timeLine.get()), "timeline");
        std::vector<BaseLineObject*> objects = Fill(line, receiver, c.stretches);
        // Drops the insert events of Fill, leaving the operation's own.
        receiver.log.clear();
        c.operation(line, objects);
        EXPECT_EQ(Objects(line), c.objects);
        EXPECT_EQ(receiver.log, c.log);
        EXPECT_TRUE(Balanced(receiver.log));
    }
}

// Objects are added out of order on purpose. Among equal begins the later arrival goes in front:
// second100 ends up at place 2 and first100, added before it, at place 3.
TEST_F(LinesTest, AddKeepsBeginOrderAndEqualBeginsInArrival)
{
    BaseLineObject* first100 = NewAt(*effects, 100, 110);
    BaseLineObject* zero = NewAt(*effects, 0, 10);
    BaseLineObject* second100 = NewAt(*effects, 100, 120);
    BaseLineObject* fifty = NewAt(*effects, 50, 60);
    for (BaseLineObject* o : {first100, zero, second100, fifty}) {
        ASSERT_TRUE(effects->AddObject(o));
        EXPECT_EQ(o->GetLine(), effects);
    }
    EXPECT_EQ(effects->IndexOf(zero), 0);
    EXPECT_EQ(effects->IndexOf(fifty), 1);
    EXPECT_EQ(effects->IndexOf(second100), 2);
    EXPECT_EQ(effects->IndexOf(first100), 3);
}

// A walk remembers where it found each object; after objects are added in front, removed or
// moved, the places it remembered are stale and the walk still goes in line order.
TEST_F(LinesTest, WalksStayInOrderAfterTheLineChanges)
{
    // Goes through the line once in each direction, checks that both agree and returns the begins
    // for comparison with the expected order.
    auto walk = [&] {
        std::vector<double> begins;
        for (BaseLineObject* o = effects->GetFirst(); o; o = effects->GetNext(o)) {
            begins.push_back(o->GetBegin());
        }
        std::vector<double> back;
        for (BaseLineObject* o = effects->GetLast(); o; o = effects->GetPrev(o)) {
            // Inserting at the front turns the backward walk round, so it can be compared directly
            // with the forward one.
            back.insert(back.begin(), o->GetBegin());
        }
        EXPECT_EQ(back, begins);
        return begins;
    };
    std::vector<BaseLineObject*> objects;
    for (double begin : {100.0, 200.0, 300.0, 400.0}) {
        objects.push_back(NewAt(*effects, begin, begin + 50));
        ASSERT_TRUE(effects->AddObject(objects.back()));
    }
    // This first walk also gives the line places to remember, which the edits below then make
    // stale.
    EXPECT_EQ(walk(), (std::vector<double>{100, 200, 300, 400}));
    // An object in front moves the four others up one place, so a remembered index would now point
    // at the wrong neighbour.
    ASSERT_TRUE(effects->AddObject(NewAt(*effects, 0, 50)));
    EXPECT_EQ(walk(), (std::vector<double>{0, 100, 200, 300, 400}));
    EXPECT_EQ(effects->GetNext(objects[1])->GetBegin(), 300);
    ASSERT_TRUE(effects->RemoveObject(objects[0]));
    // Taking an object off with RemoveObject hands it back to the caller, who has to delete it.
    // This must come after the removal, while the line no longer refers to it.
    delete objects[0];
    EXPECT_EQ(walk(), (std::vector<double>{0, 200, 300, 400}));
    // With the object at 100 gone, the one before 200 is the one at 0.
    EXPECT_EQ(effects->GetPrev(objects[1])->GetBegin(), 0);
    EXPECT_EQ(effects->IndexOf(objects[3]), 3);
    // An object of another line is on none of this line's places.
    BaseLineObject* other = NewAt(*mix, 0, 10);
    ASSERT_TRUE(mix->AddObject(other));
    EXPECT_EQ(effects->IndexOf(other), -1);
    EXPECT_EQ(effects->GetNext(other), nullptr);
}

TEST_F(LinesTest, AddRefusesObjectsOfAnotherClass)
{
    DeletionLine other(nullptr);
    // The line is expected to refuse this object, so it stays owned here and is destroyed at the
    // end of the test.
    std::unique_ptr<BaseLineObject> deletion(other.NewObject());
    EXPECT_FALSE(effects->AddObject(deletion.get()));
    EXPECT_FALSE(effects->AddObject(nullptr));
    // A refusal leaves no trace in the log, not even an empty multi-change step.
    EXPECT_TRUE(receiver.log.empty());
}

TEST_F(LinesTest, ObjectAtByMode)
{
    std::vector<BaseLineObject*> o = Fill(*effects, receiver, {{0, 100}, {200, 300}});
    // The time 150 lies in the gap between the objects, where the modes give different answers.
    // LastBeginningAt wants a begin equal to the time: 150 finds nothing although an object begins
    // earlier, while 200 finds o[1]. An end does not belong to its object: at 300, where o[1]
    // ends, there is nothing under the time or after it.
    struct Case
    {
        double time;
        int mode;
        BaseLineObject* expected;
    } cases[] = {
        {150, BaseLine::ObjectUnder, nullptr},
        {150, BaseLine::ObjectUnderOrBefore, o[0]},
        {150, BaseLine::ObjectUnderOrAfter, o[1]},
        {150, BaseLine::LastBeginningAt, nullptr},
        {200, BaseLine::LastBeginningAt, o[1]},
        {50.9, BaseLine::ObjectUnder, o[0]},
        {-1, BaseLine::ObjectUnderOrBefore, nullptr},
        {300, BaseLine::ObjectUnderOrAfter, nullptr},
        {100, 4, nullptr}, // no mode of that number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effects->GetObjectAt(c.time, c.mode), c.expected) << c.time << " mode " << c.mode;
    }
}

// The last object beginning at or before a time, on a long line with overlaps and shared
// begins: the one furthest along the line wins among equal begins.
TEST_F(LinesTest, LastObjectBeginningAtOrBeforeOnALongLine)
{
    std::vector<BaseLineObject*> o;
    for (int i = 0; i < 1000; ++i) {
        // Object i begins at i * 10 and lasts 25, so neighbours overlap and several objects can
        // lie over one time. The begin alone decides the answer.
        o.push_back(NewAt(*effects, i * 10.0, i * 10.0 + 25));
        ASSERT_TRUE(effects->AddObject(o.back()));
    }
    BaseLineObject* shared = NewAt(*effects, 500, 505); // goes before the object already at 500
    ASSERT_TRUE(effects->AddObject(shared));
    // At 499 the answer is o[49], which begins at 490, although o[48] from 480 to 505 covers that
    // time too. At 500 both shared and o[50] begin, and o[50] wins because it stands further
    // along. Times before the first begin give null, and times far past the last object still give
    // o[999].
    struct Case
    {
        double time;
        BaseLineObject* expected;
    } cases[] = {
        {-0.5, nullptr}, {0, o[0]},    {9.9, o[0]},    {10, o[1]},    {499, o[49]},
        {500, o[50]},    {505, o[50]}, {9990, o[999]}, {1e9, o[999]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effects->GetObjectAt(c.time, BaseLine::ObjectUnderOrBefore), c.expected) << c.time;
    }
    // Confirms the layout that the case at 500 relies on: shared stands directly in front of
    // o[50].
    EXPECT_EQ(effects->IndexOf(shared) + 1, effects->IndexOf(o[50]));
}

// Begins that cannot be ordered (not a number) leave the look-up to read every object.
TEST_F(LinesTest, LastObjectBeginningAtOrBeforeWithBeginsThatAreNotNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<BaseLineObject*> o = Fill(*effects, receiver, {{0, 10}, {20, 30}});
    BaseLineObject* odd = NewAt(*effects, nan, 10);
    ASSERT_TRUE(effects->AddObject(odd));
    // No begin compares as less than a not-a-number, so the search for a place stops at the first
    // object and the new one goes in front of it.
    ASSERT_EQ(effects->GetFirst(), odd);
    // The odd object in front must neither match nor end the search: 5 still finds the object at
    // 0, and 25 the one at 20.
    EXPECT_EQ(effects->GetObjectAt(-5, BaseLine::ObjectUnderOrBefore), nullptr);
    EXPECT_EQ(effects->GetObjectAt(5, BaseLine::ObjectUnderOrBefore), o[0]);
    EXPECT_EQ(effects->GetObjectAt(25, BaseLine::ObjectUnderOrBefore), o[1]);
    // Shifting from the first object on spoils the begins of the whole line, so the look-up at 25
    // that just found o[1] now finds nothing.
    effects->ShiftObjects(effects->GetFirst(), nan);
    EXPECT_EQ(effects->GetObjectAt(25, BaseLine::ObjectUnderOrBefore), nullptr);
}

// A begin set on an object directly can leave a line out of begin order; an object added then
// still goes before the first one that does not begin before it, even when the last begins
// earlier.
TEST_F(LinesTest, AddingToALineOutOfBeginOrder)
{
    // Two ways to change a begin without the line putting its objects back in order: the raw
    // setter, and reading the object from XML. Both turn begins of 0 and 20 into 25 and 20.
    const std::function<void(BaseLineObject*)> unorder[] = {
        [](BaseLineObject* o) { o->SetBeginRaw(25, true); },
        // The mix object's own parts are missing, so its read answers false; the times are read.
        [this](BaseLineObject* o) { o->ReadXML(Parse(u"<Object begin='25' end='30'/>")); },
    };
    for (const auto& change : unorder) {
        mix->RemoveAll();
        std::vector<BaseLineObject*> o = Fill(*mix, receiver, {{0, 10}, {20, 30}});
        change(o[0]);
        ASSERT_EQ(o[0]->GetBegin(), 25);
        // The first object now begins at 25, which is not before 22, so the new one goes to place
        // 0 even though the last object begins at 20. The line then reads 22, 25, 20.
        BaseLineObject* added = NewAt(*mix, 22, 23);
        ASSERT_TRUE(mix->AddObject(added));
        EXPECT_EQ(mix->IndexOf(added), 0);
        // Both 22 and 20 begin at or before 24. The answer is the one further along the line, not
        // the one with the nearest begin.
        EXPECT_EQ(mix->GetObjectAt(24, BaseLine::ObjectUnderOrBefore), o[1]);
        EXPECT_EQ(mix->GetObjectAt(21, BaseLine::ObjectUnderOrBefore), nullptr);
    }
}

// Whatever edits a line takes, the last object beginning at or before a time is the last such in
// line order: a long run of random edits on a line of every kind, with objects added over others
// and begins trimmed past a neighbour's, which leave a line out of begin order.
TEST_F(LinesTest, TheLastObjectBeginningAtOrBeforeHoldsAfterAnyEdit)
{
    BaseLine* lines[] = {effects, mix, timeLine->GetSourceLine(), timeLine->GetPipGroup()->AddLine(),
                         timeLine->GetDeletionLine()};
    // A fixed seed makes the run repeatable with the same standard library, so the step number in
    // a failure message can be reached again. The distribution's results may differ between
    // libraries.
    std::mt19937 random(20261229);
    // Counts neighbours found in the wrong begin order. Without it the run could pass while
    // testing nothing but sorted lines.
    int unordered = 0;
    auto uniform = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    for (int which = 0; which < static_cast<int>(std::size(lines)); ++which) {
        BaseLine* line = lines[which];
        ASSERT_NE(line, nullptr);
        // Collects the objects anew on each call, because an edit may have removed or replaced
        // those seen before.
        auto inOrder = [&] {
            std::vector<BaseLineObject*> objects;
            for (BaseLineObject* o = line->GetFirst(); o; o = line->GetNext(o)) {
                objects.push_back(o);
            }
            return objects;
        };
        // Picks a random object, or null on an empty line. The check is needed because a
        // distribution from 0 to -1 is not allowed; callers have to test for null.
        auto any = [&]() -> BaseLineObject* {
            std::vector<BaseLineObject*> objects = inOrder();
            return objects.empty()
                       ? nullptr
                       : objects[static_cast<size_t>(uniform(0, static_cast<int>(objects.size()) - 1))];
        };
        for (int step = 0; step < 1500; ++step) {
            // Some times are negative on purpose, and the line's own edits receive them as they
            // are. New objects are clamped to begin at 0 or later.
            const double t = uniform(-50, 6000);
            const double length = uniform(0, 400);
            const int operation = uniform(0, 9);
            BaseLineObject* o = any();
            switch (operation) {
            case 0:
            case 1: {
                // The extra 1 keeps a new object from having no length when the drawn length is 0.
                std::unique_ptr<BaseLineObject> added(
                    NewAt(*line, t < 0 ? 0 : t, (t < 0 ? 0 : t) + length + 1));
                // AddObject puts the object at its own begin, even over others, while MoveObject
                // looks for a place for it. Ownership passes to the line only on success; after a
                // refusal the unique_ptr still destroys the object.
                if (operation == 0 ? line->AddObject(added.get()) : line->MoveObject(added.get(), t)) {
                    added.release();
                }
                break;
            }
            case 2:
                line->RemoveSpace(t, length);
                break;
            case 3:
                line->InsertSpace(t, length);
                break;
            case 4:
                line->Split(t);
                break;
            case 5:
                if (o) {
                    // Trimming by up to 300 either way can carry a begin past that of an
                    // overlapping neighbour, which is one way the line gets out of begin order.
                    o->SetBegin(o->GetBegin() + uniform(-300, 300), true);
                }
                break;
            case 6:
                if (o) {
                    o->SetEnd(o->GetEnd() + uniform(-300, 300), true);
                }
                break;
            case 7:
                if (o) {
                    line->MoveObjectBy(o, uniform(-500, 500));
                }
                break;
            case 8:
                // Single deletions wait until the line holds more than 20 objects, so that it does
                // not run empty and leave the other edits nothing to work on.
                if (o && line->GetCount() > 20) {
                    o->Delete();
                }
                break;
            default:
                if (o) {
                    // Keeps the first third and the second half: for a span of 300 these are 0 to
                    // 100 and 150 to 300. The object is replaced by new pieces, so o must not be
                    // used after this call.
                    const double span = o->GetEnd() - o->GetBegin();
                    line->KeepObjectFragments(o, {{0, span / 3}, {span / 2, span}});
                }
                break;
            }
            const std::vector<BaseLineObject*> objects = inOrder();
            ASSERT_EQ(static_cast<int>(objects.size()), line->GetCount());
            for (size_t i = 1; i < objects.size(); ++i) {
                unordered += objects[i - 1]->GetBegin() > objects[i]->GetBegin() ? 1 : 0;
            }
            // The probes reach below 0 and well past the highest time drawn for an edit, which
            // covers the answers before the first object and after the last.
            for (int probe = 0; probe < 4; ++probe) {
                const double at = uniform(-10, 7000);
                BaseLineObject* expected = nullptr;
                // The reference answer is a scan of the whole line. It must not stop at the first
                // begin past the time, because on an unordered line a later object may begin
                // earlier.
                for (BaseLineObject* candidate : objects) {
                    if (candidate->GetBegin() <= at) {
                        expected = candidate;
                    }
                }
                ASSERT_EQ(line->GetObjectAt(at, BaseLine::ObjectUnderOrBefore), expected)
                    << "line " << which << ", at " << at << ", step " << step;
            }
        }
        EXPECT_GT(line->GetCount(), 0);
    }
    EXPECT_GT(unordered, 0); // the run did reach lines out of begin order
}

TEST_F(LinesTest, FindPlacePicksTheGap)
{
    Fill(*effects, receiver, {{0, 100}, {200, 300}});
    // The gap runs from 100 to 200. A length of 100 wanted at 120 would end at 220, so it is
    // pulled back to 100. At 260 the time is past 250, the middle of the second object, so the
    // place is after its end at 300. A length of 150 does not fit the gap: without fit it goes to
    // 300 in full, with fit it gets the 100 that is there.
    struct Case
    {
        double length;
        double time;
        double fit;
        double pos;
        double room;
    } cases[] = {
        {100, 120, 0, 100, 100}, // fits before the next object: pulled back to end where it begins
        {100, 260, 0, 300, 100}, // past the next object's midpoint: after it
        {150, 120, 0, 300, 150}, // the gap is too small
        {150, 120, 1, 100, 100}, // with fit: shortened into the gap
        {50, -20, 0, 100, 50},   // from 0, where the first object lies: after it
    };
    for (const Case& c : cases) {
        // The object serves to give a length and is not added to the line, so the same two objects
        // stand there for every case.
        std::unique_ptr<BaseLineObject> o(NewAt(*effects, 0, c.length));
        // Starting from -1, a result that was not written would show up in the comparison.
        double pos = -1;
        double length = -1;
        ASSERT_TRUE(effects->FindPlace(o.get(), c.time, pos, c.fit, length));
        EXPECT_EQ(pos, c.pos) << c.length << " at " << c.time;
        EXPECT_EQ(length, c.room) << c.length << " at " << c.time;
    }
}

TEST_F(LinesTest, AppendPlacesAfterTheLastObject)
{
    Fill(*effects, receiver, {{0, 100}, {150, 250}});
    // Its own begin of 1000 plays no part in the placing: the length of 40 is kept and laid at
    // 250, where the last object ends.
    BaseLineObject* o = NewAt(*effects, 1000, 1040);
    EXPECT_TRUE(effects->AppendObject(o));
    EXPECT_EQ(Objects(*effects), "[0,100] [150,250] [250,290]");
    EXPECT_TRUE(effects->AppendObject(o)); // already there: nothing done
    EXPECT_EQ(effects->GetCount(), 3);
}

TEST_F(LinesTest, MovingAnObjectToAnotherLineTakesItOffTheFirst)
{
    EffectLine* other = timeLine->GetVideoEffectGroup()->AddLine();
    std::vector<BaseLineObject*> o = Fill(*effects, receiver, {{0, 100}});
    // The receiving line takes the object off its old one itself, so the caller does not remove it
    // first. The length of 100 is kept.
    EXPECT_TRUE(other->MoveObject(o[0], 500));
    EXPECT_TRUE(effects->IsEmpty());
    EXPECT_EQ(o[0]->GetLine(), other);
    EXPECT_EQ(Objects(*other), "[500,600]");
}

TEST_F(LinesTest, LockedLineRefusesChanges)
{
    std::vector<BaseLineObject*> o = Fill(*effects, receiver, {{0, 100}, {200, 300}});
    // Locking has to follow Fill, since a locked line refuses new objects. The log is cleared
    // afterwards so that the change of the lock is not counted.
    effects->SetLocked(true);
    receiver.log.clear();
    o[1]->SetBegin(150, true);
    o[0]->SetEnd(50, true);
    o[0]->Move(500, true);
    // Both attempts to place this object are refused, so it remains the test's to destroy.
    std::unique_ptr<BaseLineObject> extra(NewAt(*effects, 400, 500));
    EXPECT_FALSE(effects->AddObject(extra.get()));
    EXPECT_FALSE(effects->AppendObject(extra.get()));
    EXPECT_FALSE(effects->Split(50));
    EXPECT_FALSE(effects->InsertSpace(0, 10));
    EXPECT_FALSE(effects->RemoveSpace(0, 10));
    o[0]->KeepFragments({{0, 10}});
    o[0]->RemoveFromLine();
    EXPECT_EQ(Objects(*effects), "[0,100] [200,300]");
    // Refused edits must fire nothing at all, or a listener would react to a change that did not
    // happen.
    EXPECT_TRUE(receiver.log.empty());

    // Another line cannot take an object that a locked line holds.
    EffectLine* other = timeLine->GetVideoEffectGroup()->AddLine();
    // The lock of the line that holds the object counts, even though the receiving line is open.
    // The object has to stay where it was rather than end up on both lines or on neither.
    EXPECT_FALSE(other->MoveObject(o[0], 1000));
    EXPECT_FALSE(other->AppendObject(o[0]));
    EXPECT_EQ(o[0]->GetLine(), effects);
    EXPECT_TRUE(other->IsEmpty());

    // Clear works on a locked line because it takes the lock off as part of emptying it.
    effects->Clear();
    EXPECT_FALSE(effects->GetLocked());
    EXPECT_TRUE(effects->IsEmpty());
}

// Deleting an object of a locked line must not destroy it while the line holds it: the line
// keeps a usable object (under AddressSanitizer a freed one would be caught on the next read).
TEST_F(LinesTest, DeleteOnLockedLineLeavesTheObjectOnTheLine)
{
    std::vector<BaseLineObject*> o = Fill(*effects, receiver, {{0, 100}, {100, 200}});
    effects->SetLocked(true);
    o[0]->Delete();
    ASSERT_EQ(effects->GetCount(), 2);
    EXPECT_EQ(effects->GetFirst(), o[0]);
    EXPECT_EQ(o[0]->GetLine(), effects);
    EXPECT_EQ(Objects(*effects), "[0,100] [100,200]");

    // Removing every object is not refused, locked or not.
    receiver.log.clear();
    effects->RemoveAll();
    EXPECT_TRUE(effects->IsEmpty());
    // The objects go from last to first, inside a single multi-change step.
    EXPECT_EQ(receiver.log, Bracket(Log({Pair("OnObjectRemove", "B"), Pair("OnObjectRemove", "A")})));
}

TEST_F(LinesTest, ClearUnlocksEnablesAndEmptiesInOneStep)
{
    Fill(*effects, receiver, {{0, 100}});
    effects->SetEnabled(false);
    effects->SetLocked(true);
    receiver.log.clear();
    effects->Clear();
    // The two line changes are the flags going back to their defaults, and they come before the
    // removal. All of it lies within one outer step, with the removal nested two steps deeper.
    EXPECT_EQ(receiver.log, Bracket(Log({Pair("OnLineChange", "L"), Pair("OnLineChange", "L"),
                                         Bracket(Bracket(Pair("OnObjectRemove", "A")))})));
    EXPECT_TRUE(effects->GetEnabled());
    EXPECT_FALSE(effects->GetLocked());
}

TEST_F(LinesTest, MaxTransitionDurationSharesTheOverlaps)
{
    // This line belongs to no timeline. Fill still needs a receiver to keep the names, so it gets
    // one of its own.
    DeletionLine line(nullptr);
    RecordingReceiver names;
    std::vector<BaseLineObject*> o = Fill(line, names, {{0, 5000}, {4000, 10000}, {9000, 12000}});
    // The results equal the shorter of the object and the one after it: 5000 against 6000 gives
    // 5000, and 6000 against 3000 gives 3000. The last object has nothing after it to change into,
    // so it gets 0, as does an object on no line.
    EXPECT_EQ(o[0]->GetMaxTransitionDuration(), 5000);
    EXPECT_EQ(o[1]->GetMaxTransitionDuration(), 3000);
    EXPECT_EQ(o[2]->GetMaxTransitionDuration(), 0);
    std::unique_ptr<BaseLineObject> detached(line.NewObject());
    EXPECT_EQ(detached->GetMaxTransitionDuration(), 0);
}

TEST_F(LinesTest, XMLRoundTripKeepsObjectsAndFlags)
{
    // The begin of 150.5 checks that fractions survive writing and reading.
    Fill(*effects, receiver, {{0, 100}, {150.5, 250}});
    effects->SetEnabled(false);
    effects->SetLocked(true);
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"Line");
    ASSERT_TRUE(effects->WriteXML(node));
    EXPECT_EQ(Attr(node, u"enabled"), "0");
    EXPECT_EQ(Attr(node, u"locked"), "1");

    EffectLine* copy = timeLine->GetVideoEffectGroup()->AddLine();
    receiver.Name(static_cast<TimeLineObject*>(copy), "copy");
    receiver.log.clear();
    EXPECT_TRUE(copy->ReadXML(node));
    EXPECT_EQ(Objects(*copy), "[0,100] [150.5,250]");
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_TRUE(copy->GetLocked()); // read last, after the objects were added
    // The whole read, flags and objects, is enclosed by one change of the line, so its entries are
    // the first and last of the log.
    EXPECT_EQ(receiver.log.front(), "OnLineChange(copy,before)");
    EXPECT_EQ(receiver.log.back(), "OnLineChange(copy,after)");
    EXPECT_TRUE(Balanced(receiver.log));
    EXPECT_EQ(Written(*copy), Written(*effects));
}

// Adding puts an object before those of an equal begin; reading must not, or every save and
// load would turn the order of such objects round.
TEST_F(LinesTest, ReadingKeepsTheDocumentOrderOfEqualBegins)
{
    // The differing ends make the order visible in the text. Placing the second object by the rule
    // for adding would give "[0,333] [0,0]". An object without length is kept as well.
    XML::XMLNodeWrapper node = Parse(u"<Line><Objects><Object begin='0' end='0' caption='first'/>"
                                     u"<Object begin='0' end='333' caption='second'/></Objects></Line>");
    ASSERT_TRUE(effects->ReadXML(node));
    EXPECT_EQ(Objects(*effects), "[0,0] [0,333]");
    EffectLine* copy = timeLine->GetVideoEffectGroup()->AddLine();
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper written = document.AppendNode(u"Line");
    ASSERT_TRUE(effects->WriteXML(written));
    ASSERT_TRUE(copy->ReadXML(written));
    // Checks the second generation: the order has to hold through another write and read, not just
    // the first.
    EXPECT_EQ(copy->GetFirst()->GetCaption(), u"first");
}

TEST_F(LinesTest, ReadingStopsAtAClipWithoutSource)
{
    XML::XMLNodeWrapper node =
        Parse(u"<Line><Objects>"
              u"<Object begin='0' end='100'><Source sourcetype='audio' filename='a.wav' sourcebegin='0' "
              u"sourceend='100'/></Object>"
              u"<Object begin='100' end='200'><Source/></Object>"
              u"<Object begin='200' end='300'><Source sourcetype='audio' filename='b.wav'/></Object>"
              u"</Objects></Line>");
    // The empty Source of the second clip fails the read at that point. The clip read before it
    // stays on the line, and the valid one after it is not reached, so a false result can leave a
    // partly filled line.
    EXPECT_FALSE(mix->ReadXML(node));
    EXPECT_EQ(Objects(*mix), "[0,100]");
}

TEST_F(LinesTest, ReadingPassesOverCommentsAndUnknownElements)
{
    // The unknown element carries a begin and an end like a real object, which shows that the
    // element's name decides and not its attributes. Text and a processing instruction between the
    // objects are passed over too, and neither ends the read.
    XML::XMLNodeWrapper node =
        Parse(u"<Line><Objects><!-- kept stretches -->"
              u"<Object begin='0' end='100'><Source sourcetype='audio' filename='a.wav'/></Object>"
              u"<Unknown begin='5' end='6'/>text<?pi data?>"
              u"<Object begin='100' end='200'><Source sourcetype='audio' filename='b.wav'/></Object>"
              u"</Objects></Line>");
    EXPECT_TRUE(mix->ReadXML(node));
    EXPECT_EQ(Objects(*mix), "[0,100] [100,200]");
}

TEST_F(LinesTest, MixLineAcceptsAudioAndRefusesColour)
{
    // Unlike a clip without a source, a clip the line will not take does not fail the read: the
    // result is true and the line stays empty. A caller cannot tell from the result alone that
    // something was left out.
    XML::XMLNodeWrapper node =
        Parse(u"<Line><Objects>"
              u"<Object begin='0' end='100'><Source sourcetype='color' color='3'/></Object>"
              u"</Objects></Line>");
    EXPECT_TRUE(mix->ReadXML(node)); // the object reads, the line refuses and destroys it
    EXPECT_TRUE(mix->IsEmpty());
}

} // namespace
} // namespace ModelTest
