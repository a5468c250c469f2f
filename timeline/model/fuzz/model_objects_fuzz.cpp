// Reads the input, as XML text, into every kind of model object of a timeline document that is
// attached to a timeline with a listening receiver, then writes each object and reads it back
// into a copy, and that copy into another. Every input must end without a crash, a leak or a
// hang, and the second copy must write the same XML as the first.

#include "timeline/model/AudioCompose.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/Chromokey.h"
#include "timeline/model/EffectList.h"
#include "timeline/model/Envelope.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/Stabilization.h"
#include "timeline/model/SubpictureFormat.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/Trajectory.h"
#include "timeline/model/VideoCompose.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace TimeLineEditing;

// Hangs one of each attachable part under the timeline: every part gets the clip as parent and
// GetParent() passes on to the timeline, which gives the parts a chain up to the dispatcher that
// holds the receiver.
class Clip : public BaseLineObject
{
public:
    explicit Clip(TimeLineObject* parent) : parent_(parent) {}
    TimeLineObject* GetParent() override { return parent_; }

    // Members are initialised in declaration order, so the parts exist before parent_ is set;
    // GetParent() has no usable answer until the constructor is done.
    EffectList effects{this};
    Envelope envelope{this};
    Trajectory trajectory{this};
    VideoCompose videoCompose{this};
    AudioCompose audioCompose{this};
    Chromokey chromokey{this};
    Stabilization stabilization{this};

private:
    // Borrowed, never deleted here; the timeline has to outlive the clip.
    TimeLineObject* parent_;
};

// Counts events, so delivery runs for every change.
class Counter : public ITimeLineEventsReceiver
{
public:
    // The bool of an event is ignored, so one that arrives with true and again with false adds
    // two.
    long count = 0;
// One macro per signature. Because the generated methods are marked override, a name or parameter
// list that no longer matches the interface fails to compile instead of silently missing its
// events.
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
#define COUNTPAIR(name)                                                                                      \
    void name(TimeLineObject*, TimeLineObject*, bool) override                                               \
    {                                                                                                        \
        ++count;                                                                                             \
    }
    COUNT1(OnDataChange)
    COUNT1(OnMaskChange)
    COUNT1(OnEffectInsert)
    COUNT1(OnEffectRemove)
    COUNT1(OnEffectMove)
    COUNTPAIR(OnEffectExchange)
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
    COUNTPAIR(OnLineExchange)
    COUNT1(OnLineChange)
    COUNT1(OnGroupChange)
    COUNT1(OnMarkerInsert)
    COUNT1(OnMarkerRemove)
    COUNT1(OnMarkerChange)
    COUNT1(OnMultiChange)
#undef COUNT1
#undef COUNT2
#undef COUNTPAIR
};

// Gives the text that two copies are compared by. Both are written under an element of the same
// name in a fresh document, so a difference can only come from what WriteXML produced.
std::u16string Written(IState& object)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"node");
    // The result is not checked: if writing fails, whatever reached the node is what gets
    // compared.
    object.WriteXML(node);
    Com::Bstr text;
    node.GetXML(text.Out());
    return text.Str();
}

// Copies from into a fresh object through a scratch element.
template <class T, class Make> auto CopyOf(T& from, Make make)
{
    // A factory builds the copy because the constructors differ: most kinds take a null parent,
    // SubpictureFormat takes nothing and MarkerList needs the timeline.
    auto copy = make();
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper scratch = document.AppendNode(u"node");
    // When writing fails the copy stays as it was built, instead of reading a half-written
    // element.
    if (from.WriteXML(scratch)) {
        copy->ReadXML(scratch);
    }
    return copy;
}

// Reads node into object, then copies it twice. The first copy may lose what the DOM refuses
// to write back (a property whose name is no XML name, or is "varianttype"); from then on a
// copy writes exactly what its original wrote.
template <class T, class Make> void ReadAndCopy(T& object, XML::XMLNodeWrapper node, Make make)
{
    // The result is ignored on purpose of coverage: an object that took in only part of the node
    // is copied and compared like any other.
    object.ReadXML(node);
    auto first = CopyOf(object, make);
    auto second = CopyOf(*first, make);
    if (Written(*first) != Written(*second)) {
        if (std::getenv("MODEL_FUZZ_VERBOSE")) {
            std::fprintf(stderr, "%s\n%s\n", Platform::Utf16ToUtf8(Written(*first)).c_str(),
                         Platform::Utf16ToUtf8(Written(*second)).c_str());
        }
        // The abort ends the process, which the fuzzer records as a crash together with the input
        // that led to it.
        std::abort();
    }
}

} // namespace

// Called many times in one process. Apart from the COM start, all state is local, so one input
// leaves nothing behind in these objects for the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs on the first input only; if it fails, the stored false makes every later call return at
    // once.
    static bool initialised = SUCCEEDED(CoInitialize(nullptr));
    // 65,536 bytes still pass, 65,537 do not; the cap bounds the time for reading the same tree
    // into every kind of object.
    if (!initialised || size > 64 * 1024) {
        return 0;
    }
    // The size is passed because the fuzzer's data has no terminating zero.
    std::u16string text = Platform::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return 0;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();

    TimeLine timeLine;
    Counter counter;
    // The dispatcher is given the address of a local, so the receiver must be taken off again
    // before the function returns.
    timeLine.GetEventsDispatcher()->AddReceiver(&counter);
    {
        // The inner block destroys the clip while the timeline and its receiver are both still
        // there.
        Clip clip(&timeLine);
        // The same root goes to every kind, whatever its element is called, so each reader also
        // meets content meant for others. The copies have no parent and thus no way up to the
        // timeline.
        ReadAndCopy(clip.effects, root, [] { return std::make_unique<EffectList>(nullptr); });
        // Many inputs yield no effect, and GetAt(0) needs one.
        if (clip.effects.GetCount() > 0) {
            ReadAndCopy(*clip.effects.GetAt(0), root, [] { return std::make_unique<Effect>(nullptr); });
            ReadAndCopy(clip.effects.GetAt(0)->GetMask(), root,
                        [] { return std::make_unique<Mask>(nullptr); });
            // With three effects this is Move(0, 2); with a single one it is Move(0, 0), a move
            // onto itself.
            clip.effects.Move(0, clip.effects.GetCount() - 1);
            // Comes last, since the effect and mask used above belong to the list.
            clip.effects.Clear();
        }
        ReadAndCopy(clip.envelope, root, [] { return std::make_unique<Envelope>(nullptr); });
        ReadAndCopy(clip.trajectory, root, [] { return std::make_unique<Trajectory>(nullptr); });
        ReadAndCopy(clip.videoCompose, root, [] { return std::make_unique<VideoCompose>(nullptr); });
        ReadAndCopy(clip.audioCompose, root, [] { return std::make_unique<AudioCompose>(nullptr); });
        ReadAndCopy(clip.chromokey, root, [] { return std::make_unique<Chromokey>(nullptr); });
        ReadAndCopy(clip.stabilization, root, [] { return std::make_unique<Stabilization>(nullptr); });
        ReadAndCopy(*timeLine.GetSubpictureFormat(), root,
                    [] { return std::make_unique<SubpictureFormat>(); });
        MarkerList& markers = *timeLine.GetMarkers();
        // A first read fills the list so that the two space edits have markers to work on;
        // ReadAndCopy then reads the root again into the edited list.
        markers.ReadXML(root);
        markers.InsertSpace(1000, 500);
        markers.RemoveSpace(0, 1500);
        ReadAndCopy(markers, root, [&timeLine] { return std::make_unique<MarkerList>(&timeLine); });
    }
    // Must come before the function ends: counter is declared after timeLine and so is destroyed
    // first, which would leave the dispatcher with a dangling pointer.
    timeLine.GetEventsDispatcher()->RemoveReceiver(&counter);
    return 0;
}
