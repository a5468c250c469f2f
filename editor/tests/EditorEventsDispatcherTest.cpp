// The editor's events dispatcher: each of the seventeen calls reaches the receivers' operation of
// the same place, in the order the receivers were added; out parameters pass from one receiver to
// the next; a receiver may leave while an event is delivered.

#include "EditorTestSupport.h"

#include "editor/EditorEventsDispatcher.h"

#include <functional>

using namespace EditorTest;

// Drives the dispatcher with receivers that write down what reaches them. The first test walks a
// table of calls whose index is the number the receiver logs, so the order of the table is part of
// the check. The second sends one question through three receivers to follow its out parameters,
// then lets the middle receiver remove itself during a delivery.
TEST(EditorEventsDispatcher, EverySlotReachesItsOperation)
{
    EditorEventsDispatcher dispatcher;
    LogReceiver receiver;
    ASSERT_TRUE(dispatcher.AddReceiver(&receiver));
    EXPECT_FALSE(dispatcher.AddReceiver(&receiver)) << "a receiver is listed once";
    // The calls go through the receiver interface, which the dispatcher implements itself, as a
    // sender would make them.
    IEditorEventsReceiver& d = dispatcher;
    int kind = 0;
    double duration = 0;
    bool handled = false;
    TMessage message{};
    // An entry's place must equal the number LogReceiver logs for it, 0 to 16; a new call needs
    // its place here and its number there.
    const std::function<void()> calls[] = {
        [&] { d.OnUpdateActions(nullptr); },
        [&] { d.OnUpdateSplitAction(nullptr); },
        [&] { d.OnActiveLineChange(nullptr); },
        [&] { d.OnActiveGroupChange(nullptr); },
        [&] { d.OnSelectionChange(nullptr); },
        [&] { d.OnTimeLineChange(nullptr); },
        [&] { d.OnGetDragItemInfo(nullptr, nullptr, kind, duration); },
        [&] { d.OnDropOnClip(nullptr, nullptr, nullptr, 0); },
        [&] { d.OnCursorMove(nullptr, 0); },
        [&] { d.OnTimeLineMouseDown(nullptr, mbLeft, TPoint(), nullptr, 0); },
        [&] { d.OnTimeLineDblClick(nullptr, TPoint(), nullptr, 0); },
        [&] { d.OnTimeLineMouseUp(nullptr, mbLeft, TPoint(), nullptr, 0); },
        [&] { d.OnObjectTrimmed(nullptr, nullptr); },
        [&] { d.OnDropRefused(nullptr, nullptr, nullptr, 0); },
        [&] { d.OnKeyMessage(nullptr, message, handled); },
        [&] { d.OnMarkerClick(nullptr, 0); },
        [&] { d.OnViewRangeChange(nullptr); },
    };
    ASSERT_EQ(std::size(calls), 17u);
    for (size_t i = 0; i < std::size(calls); ++i) {
        // With the log emptied first, comparing it whole catches a call that lands in the wrong
        // operation as well as one delivered twice.
        receiver.log.clear();
        calls[i]();
        EXPECT_EQ(receiver.log, (std::vector<std::string>{std::to_string(i)})) << i;
    }
}

namespace {

// Doubles the duration an earlier receiver answered, and may leave during a delivery.
class ChainReceiver : public LogReceiver
{
public:
    // Must be set before leave is turned on, since OnTimeLineChange calls through it.
    EditorEventsDispatcher* dispatcher = nullptr;
    bool leave = false;
    void OnGetDragItemInfo(TFrameEditor*, TObject*, int& kind, double& duration) override
    {
        // Logs the kind as it arrived, which shows that the earlier receiver's answer was passed
        // on.
        log.push_back("6 saw " + std::to_string(kind));
        duration *= 2;
    }
    void OnTimeLineChange(TFrameEditor*) override
    {
        log.push_back("5");
        if (leave) {
            dispatcher->RemoveReceiver(this);
        }
    }
};

} // namespace

TEST(EditorEventsDispatcher, AnswersPassOnAndReceiversMayLeave)
{
    EditorEventsDispatcher dispatcher;
    LogReceiver first;
    ChainReceiver second;
    LogReceiver third;
    second.dispatcher = &dispatcher;
    dispatcher.AddReceiver(&first);
    dispatcher.AddReceiver(&second);
    dispatcher.AddReceiver(&third);
    // The duration goes from 0 to 1500 at the first receiver, to 3000 at the second and to 700 at
    // the third, which overwrites it.
    first.answerKind = 4;
    first.answerDuration = 1500;
    third.answerKind = 4;
    third.answerDuration = 700;
    int kind = 0;
    double duration = 0;
    dispatcher.OnGetDragItemInfo(nullptr, nullptr, kind, duration);
    EXPECT_EQ(second.log, (std::vector<std::string>{"6 saw 4"}));
    EXPECT_EQ(kind, 4);
    EXPECT_DOUBLE_EQ(duration, 700) << "the last receiver has the last word";
    // The second receiver still logs this delivery before it leaves. The third stands right behind
    // it, so it is the one that would be missed if the removal shifted the list under a running
    // loop.
    second.leave = true;
    dispatcher.OnTimeLineChange(nullptr);
    EXPECT_EQ(third.Count("5"), 1) << "a receiver leaving does not skip the next one";
    // Another delivery shows that the removal lasts: the second receiver stays at one call while
    // the other two reach two.
    dispatcher.OnTimeLineChange(nullptr);
    EXPECT_EQ(second.Count("5"), 1);
    EXPECT_EQ(first.Count("5"), 2);
    EXPECT_EQ(third.Count("5"), 2);
}
