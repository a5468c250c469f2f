// Loads the input, as XML text, as a timeline document into a timeline with a listening
// receiver, then edits it as a user would (cuts, ripple deletions, multi-trim, stretches of time
// on every line, line moves) and copies it through its XML twice. Every input must end without
// a crash, a leak or a hang, and the second copy must write the same XML as the first.

#include "timeline/model/BaseLineObject.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLinesGroup.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace TimeLineEditing;

// Counts events and checks that the brackets close in order.
class Counter : public ITimeLineEventsReceiver
{
public:
    long count = 0;
    // Number of OnMultiChange brackets now open; it must never drop below zero and must be back at
    // zero after the edits.
    long depth = 0;
// Covers the events with one object and a flag. The two exchange events take a second object and
// are written out by hand below.
#define COUNT1(name)                                                                                         \
    void name(TimeLineObject*, bool) override                                                                \
    {                                                                                                        \
        ++count;                                                                                             \
    }
#define COUNT2(name)                                                                                         \
    void name(TimeLineObject*, int, bool) override                                                           \
    {                                                                                                        \
        ++count;                                                                                             \
    }
    COUNT1(OnDataChange)
    COUNT1(OnMaskChange)
    COUNT1(OnEffectInsert)
    COUNT1(OnEffectRemove)
    COUNT1(OnEffectMove)
    void OnEffectExchange(TimeLineObject*, TimeLineObject*, bool) override
    {
        ++count;
    }
    COUNT1(OnEffectChange)
    COUNT1(OnComposeChange)
    COUNT2(OnEnvelopePointAdd)
    COUNT2(OnEnvelopePointDelete)
    COUNT2(OnEnvelopePointChange)
    COUNT1(OnEnvelopeChange)
    COUNT2(OnTrajectoryPointAdd)
    COUNT2(OnTrajectoryPointDelete)
    COUNT2(OnTrajectoryPointChange)
    COUNT1(OnTrajectoryChange)
    COUNT1(OnChromokeyChange)
    COUNT1(OnSourceChange)
    COUNT1(OnObjectInsert)
    COUNT1(OnObjectRemove)
    COUNT1(OnObjectMove)
    COUNT1(OnObjectBeginChange)
    COUNT1(OnObjectEndChange)
    COUNT1(OnObjectChange)
    COUNT1(OnLineInsert)
    COUNT1(OnLineRemove)
    COUNT1(OnLineMove)
    void OnLineExchange(TimeLineObject*, TimeLineObject*, bool) override
    {
        ++count;
    }
    COUNT1(OnLineChange)
    COUNT1(OnGroupChange)
    COUNT1(OnMarkerInsert)
    COUNT1(OnMarkerRemove)
    COUNT1(OnMarkerChange)
    void OnMultiChange(TimeLineObject*, bool before) override
    {
        // A nested change sends true, true, false, false and takes depth through 1, 2, 1, 0. A
        // closing call without an opening one gives -1 and aborts on the spot, while the faulty
        // caller is still on the stack.
        depth += before ? 1 : -1;
        if (depth < 0) {
            std::abort();
        }
    }
#undef COUNT1
#undef COUNT2
};

// Writes the timeline under a root of its own, so that two timelines can be compared as plain
// text.
std::u16string DocumentText(TimeLine& timeLine)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    timeLine.WriteVersion(root);
    Com::Bstr text;
    root.GetXML(text.Out());
    return text.Str();
}

// Runs a fixed series of edits whose positions depend on the document only through its duration,
// so an input always replays the same way. Results are ignored, as a refused edit is a valid
// outcome.
void Edit(TimeLine& timeLine)
{
    SourceLine* line = timeLine.GetSourceLine();
    // Without a main line the groups below are left alone too.
    if (!line) {
        return;
    }
    double duration = timeLine.GetDuration();
    // A duration of 8000 gives 4000. Zero, negative, NaN and anything from 1e9 up fail the test
    // and give 1000, which keeps the later positions finite and positive.
    double middle = duration > 0 && duration < 1e9 ? duration / 2 : 1000;
    line->Split(middle);
    // The line may be empty, and each step below fetches its object anew, because the edits before
    // it can remove or reorder clips.
    if (BaseLineObject* first = line->GetFirst()) {
        first->SetEnd(first->GetEnd() + 100, true);
        first->SetBegin(first->GetBegin() + 10, true);
        line->MoveObject(first, middle);
    }
    // For a middle of 4000 the call is RemoveSpace(2000, 1001).
    line->RemoveSpace(middle / 2, middle / 4 + 1);
    if (BaseLineObject* last = line->GetLast()) {
        // Two ranges with a gap between them, fixed whatever the clip's length, so short clips are
        // asked for ranges they may not have.
        last->KeepFragments({{0, 100}, {200, 300}});
    }
    if (BaseLineObject* first = line->GetFirst()) {
        first->Delete();
    }
    BaseGroup* groups[] = {timeLine.GetVideoEffectGroup(), timeLine.GetTextGroup(),
                           timeLine.GetAudioEffectGroup(), timeLine.GetPipGroup(), timeLine.GetMixGroup()};
    for (BaseGroup* group : groups) {
        group->InsertSpace(middle, 250);
        group->RemoveSpace(middle / 3, 125);
        // With three lines the indexes are 0 and 2, with one line both are 0, and an empty group
        // passes -1, so the calls must cope with an index outside the group.
        group->MoveLine(0, group->GetCount() - 1);
        group->ExchangeLines(0, group->GetCount() - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // COM is started once for the process, and a failure is remembered.
    static bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised || size > 64 * 1024) {
        return 0;
    }
    std::u16string text = Platform::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return 0;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();

    TimeLine timeLine;
    Counter counter;
    // Attached before reading, so the brackets opened while loading are checked as well as those
    // of the edits.
    timeLine.GetEventsDispatcher()->AddReceiver(&counter);
    timeLine.ReadXML(root);
    Edit(timeLine);
    // Catches a bracket left open; one closed too often has already aborted in OnMultiChange.
    if (counter.depth != 0) {
        std::abort();
    }
    std::unique_ptr<TimeLine> first(timeLine.Clone());
    // A failed first clone leaves second null as well, and the comparison is then skipped. Both
    // clones are owned here.
    std::unique_ptr<TimeLine> second(first ? first->Clone() : nullptr);
    // The edited timeline itself is not compared, so a loss in the first pass through XML is
    // accepted, but a further change in the second is not.
    if (first && second && DocumentText(*first) != DocumentText(*second)) {
        std::fprintf(stderr, "the copy of a copy differs:\n%s\n%s\n",
                     Platform::Utf16ToUtf8(DocumentText(*first)).c_str(),
                     Platform::Utf16ToUtf8(DocumentText(*second)).c_str());
        std::abort();
    }
    // The counter is destroyed before the timeline, so it has to be unregistered first.
    timeLine.GetEventsDispatcher()->RemoveReceiver(&counter);
    return 0;
}
