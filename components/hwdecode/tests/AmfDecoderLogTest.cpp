/*
 * Writes to a real log file and reads it back to pin down result names, the limit on frame dumps
 * and the cut of long lines.
 */
#include "components/hwdecode/AmfDecoderLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(AmfDecoderLogTest, ResultNames)
{
    struct Case
    {
        int result;
        const char* name;
    } const cases[] = {{0, "AMF_OK"},
                       {1, "AMF_FAIL"},
                       {25, "AMF_INPUT_FULL"},
                       {26, "AMF_RESOLUTION_CHANGED"},
                       {44, "AMF_NEED_MORE_INPUT"},
                       {45, "WRONG AMF CODE"},
                       {-1, "WRONG AMF CODE"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(AmfDecoderLog::ResultName(c.result), c.name);
    }
}

// The twentieth dump is followed at once by "Dump frame...", and the result logged in that same
// turn is already missing. Later dumps and results are dropped too, while WriteLine still gets
// through.
TEST(AmfDecoderLogTest, DumpsTwentyLinesThenStopsCountedLines)
{
    AmfDecoderLog log;
    log.OpenLog();
    for (int i = 0; i < 23; ++i) {
        log.LogFrameDump("dump %i", i);
        log.LogResult("Decoder QueryOutput:", 0);
    }
    log.WriteLine("Out buffer empty!");
    log.Close();
    std::string text = ReadFile(log.Path());
    EXPECT_EQ(text.rfind("AMF DECODING LOG OPEN\ndump 0\nDecoder QueryOutput:\t\tAMF_OK\n", 0), 0u) << text;
    EXPECT_NE(text.find("dump 19\nDump frame...\nOut buffer empty!\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("dump 20"), std::string::npos);
}

TEST(AmfDecoderLogTest, LongLinesAreCut)
{
    AmfDecoderLog log;
    log.OpenLog();
    std::string longText(5000, 'x');
    log.WriteLine("%s", longText.c_str());
    // The log is still open here, so a line has to reach the file without waiting for Close. Of
    // 5000 characters 4094 remain, and the newline is still added.
    std::string text = ReadFile(log.Path());
    EXPECT_EQ(text, "AMF DECODING LOG OPEN\n" + std::string(4094, 'x') + "\n");
}

} // namespace
