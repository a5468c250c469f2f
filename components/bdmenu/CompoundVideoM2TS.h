#pragma once

// The background video of a menu page with moving content: the page rendered frame by frame at
// the menu's frame rate for the page's duration, with the page's sound looped, encoded through
// the suite's video-file writer into a `.m2ts` file beside the page's menu stream.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivBdVideoWriter/CQivBdVideoWriter.h"

#include "platform/com/ComPtr.h"
#include "platform/win/WinGuid.h"

#include <atomic>
#include <cstdint>
#include <string>

struct IQivVideoFileTemplate;

namespace BluRayMenu {

// The suite's video-file writer of page videos.
inline constexpr CLSID CLSID_PageVideoFileWriter =
    Platform::GuidLiteral("{AC31D74C-C674-4EA0-A3BC-8F02B3F6A0CD}");

// The writer's available video format for a menu of that size and exact frame rate, or -1 for
// a combination it does not offer; a menu that is not 16:9 is refused too.
int PageVideoFormatIndex(int width, int height, double frameRate, int aspectX, int aspectY);
// The frames of a page video: rate x duration, truncated.
long long PageVideoFrameCount(double frameRate, double durationSeconds);
// The name of the option that asks the writer for its XML contents, widened from its 8-bit
// form; the same whatever the system's code page.
std::u16string GenerateXmlContentsOptionName();
// The length of a page's sound description in milliseconds: the sum of its main sources.
double SoundDurationMs(const std::u16string& soundXml);

class CompoundVideoM2TS
{
public:
    CompoundVideoM2TS() = default;
    virtual ~CompoundVideoM2TS();
    CompoundVideoM2TS(const CompoundVideoM2TS&) = delete;
    CompoundVideoM2TS& operator=(const CompoundVideoM2TS&) = delete;

    // Mode 0 writes a file with the stream set-up and no frame; any other mode renders and writes
    // every frame, counting each written one in framesDone (which may be null). Fails for a
    // missing menu or page and for any writer failure before the first frame; an unsupported
    // size, rate or aspect also raises the build's stop flag.
    bool Build(const std::u16string& fileName, IBluRayMenuImp* menu, int pageIndex, double durationSeconds,
               int mode, std::atomic<int32_t>* framesDone);

    bool HasSound() const { return hasSound_; }

private:
    bool OpenSound();
    bool SetUpVideo(IQivVideoFileTemplate* writer);
    bool SetUpAudio(IQivVideoFileTemplate* writer);
    bool EncodeFrames(IQivVideoFileTemplate* writer);
    void WriteSoundUpTo(IQivVideoFileTemplate* writer, double seconds);

    bool started_ = false;
    std::u16string fileName_;
    IBluRayMenuImp* menu_ = nullptr;
    int pageIndex_ = -1;
    double duration_ = 0;
    bool hasSound_ = false;
    double soundDurationMs_ = 0;
    double soundPositionMs_ = 0;
    Com::ComPtr<IQivXMLVideoSource> sound_;
    std::atomic<int32_t>* framesDone_ = nullptr;
};

} // namespace BluRayMenu
