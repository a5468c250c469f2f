#pragma once

// Clips given chapters by the ffmpeg command (an ffmetadata file as a second input) and the
// chapter times ffprobe reports for a file, for the tests that read chapters back.

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ChapterMedia {

struct ChapterSpec
{
    long startMs;
    long endMs;
    std::string title;
};

// A seconds-long 64 x 48 clip in the container of path's extension, with the chapters; false with
// ffmpeg's text in *error.
inline bool MakeChapteredClip(const std::string& path, double seconds,
                              const std::vector<ChapterSpec>& chapters, std::string* error = nullptr)
{
    const std::string metadata = path + ".ffmeta";
    {
        std::ofstream out(metadata);
        out << ";FFMETADATA1\n";
        for (const ChapterSpec& chapter : chapters) {
            out << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" << chapter.startMs << "\nEND=" << chapter.endMs
                << "\ntitle=" << chapter.title << "\n";
        }
    }
    std::ostringstream source;
    source << "testsrc=size=64x48:rate=25:duration=" << seconds;
    return TestSupport::MakeMedia({"-f", "lavfi", "-i", source.str(), "-f", "ffmetadata", "-i", metadata,
                                   "-map", "0:v", "-map_metadata", "1", "-map_chapters", "1", "-c:v",
                                   "mpeg4"},
                                  path, error);
}

// What ffprobe -show_chapters reports of the file: each chapter's start and length in
// milliseconds and its title, in the file's order.
struct ProbedChapter
{
    double startMs = 0;
    double durationMs = 0;
    std::string title;
};

inline std::vector<ProbedChapter> ProbeChapters(const std::string& path)
{
    TestSupport::ToolResult run =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-show_chapters", "-show_entries",
                              "chapter=start_time,end_time:chapter_tags=title", "-of", "csv=p=0", path});
    std::vector<ProbedChapter> chapters;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string start, end, title;
        if (!std::getline(fields, start, ',') || !std::getline(fields, end, ',')) {
            continue;
        }
        std::getline(fields, title);
        ProbedChapter chapter;
        chapter.startMs = std::strtod(start.c_str(), nullptr) * 1000.0;
        chapter.durationMs = std::strtod(end.c_str(), nullptr) * 1000.0 - chapter.startMs;
        chapter.title = title;
        chapters.push_back(chapter);
    }
    return chapters;
}

} // namespace ChapterMedia
