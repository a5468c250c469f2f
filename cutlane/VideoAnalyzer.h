#pragma once

// The holder of the suite's video analyzer (IQivVideoAnalyzer of QivCutlane): the four calls the
// media analysis needs. Made once with the media-analysis module; an analyzer that cannot be
// created leaves the holder empty, and every call then answers as for a missing component.

#include "platform/com/ComPtr.h"
#include "platform/vcl/UnicodeString.h"
#include "suite/QivCutlane/QivCutlane.h"

class VideoAnalyzer
{
public:
    // Creates the analyzer by class identifier, runs it and keeps its IQivVideoAnalyzer.
    VideoAnalyzer();
    // Holds the given analyzer (null: empty), for tests.
    explicit VideoAnalyzer(Com::ComPtr<IQivVideoAnalyzer> analyzer);
    VideoAnalyzer(const VideoAnalyzer&) = delete;
    VideoAnalyzer& operator=(const VideoAnalyzer&) = delete;

    bool IsEmpty() const { return !analyzer_; }
    // Hands over the global video files cache (taken by the caller under the cache's lock).
    void SetFilesCache(IUnknown* cache);
    // Sets "IgnoreExtraDataDifferences" from the user's setting, then adds the file: the verdict
    // word, or E_FAIL without an analyzer (errorCode then stays as it was).
    LONG AddFile(const UnicodeString& fileName, LONG& errorCode);
    // True only for VARIANT_TRUE.
    bool IsTypeSupported(LONG fileType);
    // The analyzer's result unchecked; 0 without an analyzer.
    HRESULT Reset();

private:
    Com::ComPtr<IQivVideoAnalyzer> analyzer_;
};
