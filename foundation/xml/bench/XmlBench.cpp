// Loading and saving a generated 20 MB document through the XML wrappers, against libxml2 doing
// the same directly. Each iteration runs both, so the "ratio" counter (wrapper time over
// libxml2 time) is measured in the same run.

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Gives the folder without a trailing slash, so callers add their own. A TMPDIR that is unset or
// set to an empty string falls back to /tmp.
std::string Folder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// A timeline-like document of at least 20 MB, indented as a person would write it.
const std::string& DocumentText()
{
    // Built on the first call and kept for the whole process, so both benchmarks work on the same
    // text. Both call it before their timed loops.
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TimeLine Version=\"3\">\n  <Lines>\n";
        char buffer[1024];
        // The size is tested before each block is added, so the text passes 20 MB by less than one
        // block plus the closing tags.
        for (int i = 0; s.size() < 20u * 1024 * 1024; ++i) {
            // For i = 8 this gives Type 1, Index 8, Begin 106.667, End 1107.167 and an effect
            // value of 0.8. The entity and the two-byte UTF-8 character make both sides decode and
            // encode more than plain ASCII. A block must fit the buffer, as snprintf would cut it
            // short and leave broken markup.
            std::snprintf(buffer, sizeof buffer,
                          "    <Line Type=\"%d\" Index=\"%d\">\n"
                          "      <Object Type=\"Clip\" Begin=\"%.3f\" End=\"%.3f\" "
                          "Source=\"/home/user/Videos/clip_%d.mp4\">\n"
                          "        <Effects><Effect Id=\"%d\" Value=\"0.%d\"/><Effect Id=\"7\" "
                          "Value=\"1\"/></Effects>\n"
                          "        <Text>Caption %d &amp; more text \xc3\xa9</Text>\n"
                          "      </Object>\n"
                          "    </Line>\n",
                          i % 7, i, i * 40.0 / 3.0, i * 40.0 / 3.0 + 1000.5, i, i % 50, i % 10, i);
            s += buffer;
        }
        s += "  </Lines>\n</TimeLine>\n";
        return s;
    }();
    return text;
}

const std::string& InputPath()
{
    // Written once, on the first call. The temporary stream closes at the end of its statement, so
    // the file is complete before the path is handed out. The benchmarks delete only their
    // outputs, because a later call returns this path without writing the file again.
    static const std::string path = [] {
        std::string p = Folder() + "/xmlbench-input.xml";
        std::ofstream(p, std::ios::binary) << DocumentText();
        return p;
    }();
    return path;
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void WrapperVersusLibxml2LoadSaveFile(benchmark::State& state)
{
    CoInitialize(nullptr);
    const std::string& input = InputPath();
    std::u16string wideInput = Platform::Utf8ToUtf16(input);
    std::u16string wideOutput = Platform::Utf8ToUtf16(Folder() + "/xmlbench-wrapper.xml");
    std::string referenceOutput = Folder() + "/xmlbench-libxml2.xml";
    double wrapper = 0;
    double reference = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        {
            // The inner scope destroys the document before the clock is read, so its teardown
            // counts for the wrapper just as xmlFreeDoc counts for libxml2.
            XML::XMLDocumentWrapper doc;
            if (!doc.Load(wideInput.c_str()) || !doc.Save(wideOutput.c_str())) {
                // SkipWithError does not leave the loop by itself, hence the break; the clean-up
                // after the loop still runs.
                state.SkipWithError("wrapper load or save failed");
                break;
            }
        }
        double w = Seconds(start);
        start = Clock::now();
        xmlDocPtr doc = xmlReadFile(input.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!doc || xmlSaveFileEnc(referenceOutput.c_str(), doc, "UTF-8") < 0) {
            state.SkipWithError("libxml2 load or save failed");
            break;
        }
        xmlFreeDoc(doc);
        double r = Seconds(start);
        wrapper += w;
        reference += r;
        // Only the wrapper's time becomes the benchmark's reported time; libxml2's shows up in the
        // counters alone.
        state.SetIterationTime(w);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(DocumentText().size()) / (1024.0 * 1024.0);
    state.counters["wrapper_ms"] = n ? wrapper / n * 1000 : 0;
    state.counters["libxml2_ms"] = n ? reference / n * 1000 : 0;
    // A ratio of total times, not a mean of ratios: 3.0 s against 2.0 s gives 1.5. It stays 0 when
    // nothing was measured.
    state.counters["ratio"] = reference > 0 ? wrapper / reference : 0;
    std::remove(Platform::Utf16ToUtf8(wideOutput).c_str());
    std::remove(referenceOutput.c_str());
    CoUninitialize();
}

void WrapperVersusLibxml2LoadXmlGetXml(benchmark::State& state)
{
    CoInitialize(nullptr);
    const std::string& text = DocumentText();
    // Converted outside the timed part, as LoadXML takes UTF-16.
    std::u16string wide = Platform::Utf8ToUtf16(text);
    double wrapper = 0;
    double reference = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        {
            XML::XMLDocumentWrapper doc;
            Com::Bstr xml;
            if (!doc.LoadXML(wide.c_str()) || !doc.GetXML(xml.Out())) {
                state.SkipWithError("wrapper load or text failed");
                break;
            }
        }
        double w = Seconds(start);
        start = Clock::now();
        // The same work directly: UTF-16 to UTF-8, parse, serialise, back to UTF-16.
        std::string bytes = Platform::Utf16ToUtf8(wide);
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        // Stays null when either parsing or serialising fails, so one test below covers both.
        xmlChar* out = nullptr;
        int size = 0;
        if (doc) {
            xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
        }
        if (!out) {
            state.SkipWithError("libxml2 load or text failed");
            break;
        }
        std::u16string back = Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<char*>(out), size));
        // Keeps the optimiser from dropping the conversion whose result is otherwise unused.
        benchmark::DoNotOptimize(back.data());
        xmlFree(out);
        xmlFreeDoc(doc);
        double r = Seconds(start);
        wrapper += w;
        reference += r;
        state.SetIterationTime(w);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["wrapper_ms"] = n ? wrapper / n * 1000 : 0;
    state.counters["libxml2_ms"] = n ? reference / n * 1000 : 0;
    state.counters["ratio"] = reference > 0 ? wrapper / reference : 0;
    CoUninitialize();
}

} // namespace

// With manual time, the three seconds count wrapper time only, so a run lasts longer by libxml2's
// share.
BENCHMARK(WrapperVersusLibxml2LoadSaveFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(WrapperVersusLibxml2LoadXmlGetXml)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
