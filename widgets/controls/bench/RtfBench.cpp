// The document view's text engine: a 2 MB RTF document (font and colour tables, an information
// group, formatted paragraphs, hex escapes and skipped destinations) read and laid out on a
// 600-pixel canvas, against `unrtf --text` on the same file in the same run ("ratio").

#include "widgets/controls/Rtfparser.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Builds the text paragraph by paragraph until it holds at least the given number of bytes; the
// last paragraph is completed, so the result runs slightly over.
std::string MakeDocument(size_t bytes)
{
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\fmodern Courier New;}}{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue128;}\n"
        "{\\info{\\title Licence}{\\author Orbelle}}\\paperw11906\\paperh16838\\margl1134\n";
    const char* words[] = {"licence", "software", "agreement", "the",     "user",    "may",
                           "install", "copies",   "of",        "this",    "program", "on",
                           "any",     "number",   "computers", "provided"};
    size_t n = 0;
    while (rtf.size() < bytes) {
        rtf += "\\pard\\qj\\li360\\fi-360\\sa120 ";
        for (int i = 0; i < 60; ++i, ++n) {
            // The counter n runs on across paragraphs. 23 and 16 share no factor, so the special
            // forms fall on changing words: n = 3 puts "the" in bold, n = 26 (again remainder 3)
            // puts "program" there.
            switch (n % 23) {
            case 3:
                rtf += "{\\b ";
                rtf += words[n % 16];
                rtf += "} ";
                break;
            case 9:
                // The escape takes exactly two hex digits, so the space after e9 is text and ends
                // the word.
                rtf += "caf\\'e9 ";
                break;
            case 15:
                // The bookmark name, b15 for n = 15, belongs to a destination and not to the text;
                // the visible word follows the closing brace.
                rtf += "{\\*\\bkmkstart b" + std::to_string(n) + "}";
                rtf += words[n % 16];
                rtf += " ";
                break;
            case 20:
                rtf += "\\ldblquote ";
                rtf += words[n % 16];
                // The first of the two spaces ends the control word and is swallowed with it; the
                // second is the space between the words.
                rtf += "\\rdblquote  ";
                break;
            default:
                rtf += words[n % 16];
                rtf += ' ';
            }
        }
        rtf += "\\par\n";
    }
    // Closes the group opened by the very first brace; without it the reading would end with
    // rfeUnmatchedBrace.
    return rtf + "}\n";
}

// Reads the file once with each program and adds the seconds to the two totals. On failure it
// returns false, and ours may already have grown while reference has not.
bool Run(const std::string& path, double& ours, double& reference)
{
    TBitmap canvas(600, 800);
    canvas.Canvas()->Font()->SetName(u"Arial");
    canvas.Canvas()->Font()->SetHeight(-12);
    // A new parser for each run, so no word widths measured in an earlier run shorten this one.
    RFTParser parser;
    uint8_t charset = 0;
    auto begin = Clock::now();
    int32_t height = parser.RenderFile(canvas.Canvas(), UnicodeString(path.c_str()), charset);
    ours += std::chrono::duration<double>(Clock::now() - begin).count();
    // Error codes are small positive numbers and could pass for heights, hence LastError. The
    // height limit also rejects a reading that ended without error but laid out too little text.
    if (parser.LastError() != 0 || height < 1000) {
        return false;
    }
    // unrtf's text goes nowhere: only its time counts.
    std::ostringstream sink;
    // The old buffer must go back before sink is destroyed, and before the failure return below,
    // or std::cout would keep a dangling pointer.
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    double t = Bench::TimedCommand({"unrtf", "--text", path});
    std::cout.rdbuf(saved);
    if (t < 0) {
        return false;
    }
    reference += t;
    return true;
}

void BM_RenderRtfDocument(benchmark::State& state)
{
    // The final 0 leaves a platform already set in the environment as it is.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->ProcessMessages();
    if (!TestSupport::ToolInstalled("unrtf")) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    TestSupport::ScratchFolder scratch("rtf-bench");
    const std::string path = scratch.File("licence.rtf");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first reading.
    std::ofstream(path, std::ios::binary) << MakeDocument(2 * 1024 * 1024);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double before = ours;
        if (!Run(path, ours, reference)) {
            state.SkipWithError("the document was not read, or unrtf failed");
            return;
        }
        // Run adds to a running total, so the difference is this iteration's own time, without
        // unrtf's.
        state.SetIterationTime(ours - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["unrtf_ms"] = reference / n * 1000;
    // Both totals cover the same iterations, so they divide directly; below 1 the parser took less
    // time than unrtf.
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_RenderRtfDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
