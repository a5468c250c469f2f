#pragma once

// The scene detection run of the multi-trim dialog: replaces the scenes by those the outside
// detector finds in the whole preview source. The run reads the source on the calling (user
// interface) thread, feeds every picture to the detector and lets pending messages through after
// each one; the detector's cut events arrive on the same thread, inside a picture's hand-over or
// while messages are processed. A stop request (a second press of the command, Cancel, closing
// the dialog) ends the loop at its next check; the scenes found so far stay.
//
// The dialog supplies what belongs to it through the host: the player's re-entrant source lock,
// the message pump and the progress label. The run puts the source back at the time it stood at,
// so the player's cursor does not move.

#include "suite/QivAdSpotLib/QivAdSpotLib.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchSink.h"
#include "platform/vcl/UnicodeString.h"

#include <functional>
#include <vector>

// One scene in milliseconds of the source, with the picture that starts it.
struct DetectedScene
{
    int begin = 0;
    int end = 0;
    Com::ComPtr<IUnknown> thumbnail;
};

class MultiTrimSceneDetect
{
public:
    struct Host
    {
        std::function<bool()> lockSource; // false: the run proper is skipped
        std::function<void()> unlockSource;
        std::function<void()> processMessages;
        std::function<void(const UnicodeString&)> showProgress; // "0%", then "n%"
    };

    // The sensitivity under HKEY_CURRENT_USER, the program's key "Settings\SceneDetect",
    // "VideoSensitivity"; 0.5 when absent. Never written by the program.
    static float LoadSceneDetectSettings();

    // Connects to the detector's cut event; the source and the detector are held for the run's life.
    MultiTrimSceneDetect(IQivXMLVideoSource* source, ICommercialDetect3* detector, float sensitivity,
                         Host host);
    ~MultiTrimSceneDetect();
    MultiTrimSceneDetect(const MultiTrimSceneDetect&) = delete;
    MultiTrimSceneDetect& operator=(const MultiTrimSceneDetect&) = delete;

    // The run proper: clears the scenes, then (when the source lock is obtained) the first scene
    // [0, endOfClip] with the picture at 0, and a new scene at every cut until the source runs out,
    // a call fails or a stop is requested. Failures end the run quietly.
    void DetectScenes(double endOfClip);
    void RequestStop() { stopRequested_ = true; }
    bool Detecting() const { return detecting_; }
    bool StopRequested() const { return stopRequested_; }

    const std::vector<DetectedScene>& Scenes() const { return scenes_; }

    // Closes the last scene at cut and appends [cut, end] with frame as its thumbnail (times
    // truncated to whole milliseconds).
    void AddDetectedScene(IUnknown* frame, double end, double cut);
    // The cut event: the detector's picture of the cut starts a new scene running to the end.
    void OnSceneDetected(LONG kind, double time);

private:
    // The picture showing at time ms (source lock held); null when there is none.
    Com::ComPtr<IUnknown> GrabFrame(double ms);
    void RunProper();

    Com::ComPtr<IQivXMLVideoSource> source_;
    Com::ComPtr<ICommercialDetect3> detector_;
    float sensitivity_;
    Host host_;
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
    bool detecting_ = false;
    bool stopRequested_ = false;
    double endOfClip_ = 0;
    std::vector<DetectedScene> scenes_;
};
