#pragma once

// The media-analysis module: every file that enters the project is handed to the suite's video
// analyzer first, whose verdict becomes a go, a refusal with a message, or an offer to convert
// the file with the suite's video conversion program; on a go the clip's video source is made
// through the source factory of the base. It also keeps whether the project may still be
// re-encoded, answers which output file types the analysed files allow, and gives the extension
// of an output file type.

#include "cutlane/VideoAnalyzer.h"
#include "editor/TTimeLineUtils.h"
#include "platform/vcl/UnicodeString.h"
#include "timeline/model/VideoSource.h"

#include <memory>

// The suite's video conversion program: its key under HKEY_LOCAL_MACHINE (value "PathToExe") and
// its download page.
inline constexpr char16_t ConverterRegistryKey[] = u"Software\\Orbelle\\Converter\\";
inline constexpr char16_t ConverterDownloadLink[] = u"https://www.orbelle.com/download/converter/";

class TMediaAnalyzer : public TTimeLineUtils
{
public:
    // With the suite's analyzer, made on first use (or by MakeAnalyzer) and then handed the global
    // video files cache: its module loads a large library tree that the first window does not
    // need.
    explicit TMediaAnalyzer(TComponent* AOwner);
    // With a given analyzer holder (tests), handed the cache at once.
    TMediaAnalyzer(TComponent* AOwner, std::unique_ptr<VideoAnalyzer> analyzer);
    ~TMediaAnalyzer() override;

    // Adds the file to the analyzer and reports its verdict; true when the file may be added.
    bool AnalyzeFile(const UnicodeString& fileName);
    // What the user sees of a verdict word and its error word, and whether the file may be added.
    bool ReportVerdict(LONG word, LONG error, const UnicodeString& fileName);
    // AnalyzeFile, then on a go the file's video source (the caller owns it); null otherwise.
    TimeLineEditing::VideoSource* CreateSource(const UnicodeString& fileName);
    // Re-encoding allowed again; the analyzer forgets every file (the next one is the first).
    void Reset();
    bool IsTypeSupported(int fileType);
    // Makes the suite's analyzer now unless it was made.
    void MakeAnalyzer() { (void)Analyzer(); }
    // Whether it was made: until then no file has been analysed.
    bool HasAnalyzer() const { return analyzer_ != nullptr; }
    bool CanReencode() const { return ReencodingAllowed && !ReencodingSuppressed; }
    bool GetSuppressReencoding() const { return ReencodingSuppressed; }
    void SetSuppressReencoding(bool value) { ReencodingSuppressed = value; }
    // The extension of an output video file type (".mp4" ...); empty for disc outputs and
    // numbers outside the table.
    static UnicodeString GetExtension(int fileType);

    bool ReencodingAllowed = true;
    bool ReencodingSuppressed = false;

private:
    VideoAnalyzer& Analyzer();
    void HandFilesCache();
    void OfferConversion(const UnicodeString& fileName);
    void ShowDifference(LONG word, const UnicodeString& fileName);

    std::unique_ptr<VideoAnalyzer> analyzer_;
};

extern TMediaAnalyzer* MediaAnalyzer;
