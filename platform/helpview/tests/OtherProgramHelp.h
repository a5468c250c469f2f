#pragma once
// A compiled HTML Help file of another program, made by chmcmd for the tests: a default topic that
// is not "index.htm", a page in a subfolder large enough for several compressed blocks, and a
// picture. Its title is "Other Program Help"; the start page's title is "Other Help", the second
// page's "Long".

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace OtherProgramHelp {

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Writes the project into the folder and compiles it: the path of the file, empty (with a
// failure) when chmcmd failed.
inline std::string Make(const std::string& project)
{
    WriteText(project + "/start.htm", "<html><head><title>Other Help</title></head><body><h1>Start</h1>"
                                      "<a href=\"topics/second.htm\">Second</a></body></html>");
    std::string large = "<html><head><title>Long</title></head><body><h1>Long</h1>";
    for (int i = 0; i < 12000; ++i) {
        large += "<p>Line " + std::to_string(i * 7919 % 10007) + " of the long page</p>\n";
    }
    WriteText(project + "/topics/second.htm", large + "</body></html>");
    WriteText(project + "/topics/picture.gif", std::string("GIF89a\x01\x00\x01\x00\x00\xff\x00,", 14));
    WriteText(project + "/other.hhp", "[OPTIONS]\nCompiled file=other.chm\nDefault topic=start.htm\n"
                                      "Title=Other Program Help\n\n[FILES]\nstart.htm\ntopics/second.htm\n"
                                      "topics/picture.gif\n");
    TestSupport::ToolOptions inProject;
    inProject.workingFolder = project;
    const TestSupport::ToolResult made = TestSupport::RunTool({"chmcmd", "other.hhp"}, inProject);
    EXPECT_TRUE(made.Succeeded()) << made.Describe();
    return made.Succeeded() ? project + "/other.chm" : std::string();
}

} // namespace OtherProgramHelp
