// The looped-music source description of a long menu (a 2 000 000 ms target from 1 000 ms
// pieces: 2 000 pieces) against libxml2 writing the same document directly: each iteration
// writes both, so the "ratio" counter (ours over libxml2) is measured in the same run.

#include "discmenu/editor/MenuUtils.h"

#include "platform/com/ComRuntime.h"

#include <benchmark/benchmark.h>
#include <libxml/tree.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Times MenuUtils::MakeRepeatedAudioSourceXml against a direct libxml2 writer and reports both
// mean times. The benchmark body runs the two one after the other in each iteration and sums their
// times separately, so a slow spell of the machine tends to fall on both. kPiece and kTarget feed
// both sides, but the path and the piece's times are spelled out again as text for libxml2 and
// have to be kept in step by hand.
constexpr double kPiece = 1000;
constexpr double kTarget = 2000000;
const char* const kPath = "/home/user/Music/Background music.mp3";

size_t WriteWithLibxml2()
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "MultiSource");
    // The document owns the root from here on and every later node hangs below it, so the one
    // xmlFreeDoc at the end frees the whole tree.
    xmlDocSetRootElement(doc, root);
    xmlNodePtr single = xmlNewChild(root, nullptr, BAD_CAST "SingleSource", nullptr);
    xmlNodePtr sources = xmlNewChild(single, nullptr, BAD_CAST "VideoSources", nullptr);
    const int pieces = static_cast<int>(kTarget / kPiece);
    for (int i = 0; i < pieces; ++i) {
        xmlNodePtr piece = xmlNewChild(sources, nullptr, BAD_CAST "VideoSource", nullptr);
        xmlNewProp(piece, BAD_CAST "FilePath", BAD_CAST kPath);
        xmlNewProp(piece, BAD_CAST "StartTime", BAD_CAST "0");
        // This is kPiece as text: change the two together.
        xmlNewProp(piece, BAD_CAST "EndTime", BAD_CAST "1000");
        xmlNewProp(piece, BAD_CAST "AudioTrack", BAD_CAST "0");
        xmlNewProp(piece, BAD_CAST "VideoTrack", BAD_CAST "-1");
        xmlNewProp(piece, BAD_CAST "SPTrack", BAD_CAST "-1");
    }
    xmlNewChild(single, nullptr, BAD_CAST "DestinationFormat", nullptr);
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &text, &size);
    xmlFree(text);
    xmlFreeDoc(doc);
    return static_cast<size_t>(size);
}

void BM_RepeatedMusicAgainstLibxml2(benchmark::State& state)
{
    static const bool com = SUCCEEDED(CoInitialize(nullptr));
    if (!com) {
        state.SkipWithError("COM did not start");
        return;
    }
    const UnicodeString path(u"/home/user/Music/Background music.mp3");
    double ours = 0;
    double raw = 0;
    size_t chars = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        UnicodeString xml = MenuUtils::MakeRepeatedAudioSourceXml(path, 0, kPiece, kTarget, nullptr, nullptr);
        auto t1 = Clock::now();
        size_t bytes = WriteWithLibxml2();
        auto t2 = Clock::now();
        // Checked after t2, so the test itself is in neither time.
        if (xml.IsEmpty() || bytes == 0) {
            state.SkipWithError("a description was not written");
            return;
        }
        chars = static_cast<size_t>(xml.Length());
        ours += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    // The sums are in seconds: 0.05 s over 10 iterations gives 0.05 / 10 * 1000 = 5 ms.
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["libxml2_ms"] = raw / n * 1000;
    state.counters["ratio"] = ours / raw;
    state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_RepeatedMusicAgainstLibxml2)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
