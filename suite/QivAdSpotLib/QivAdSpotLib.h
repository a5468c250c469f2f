#pragma once

// The scene and commercial detection component. Today it offers what its callers use so far, the
// scene detection of a video stream fed picture by picture:
//
//   detect.Initialize(videoFormat, audioFormat)   the streams' formats (IQivVideoFormat, and an
//                                                 IQivAudioFormat or null); resets the detector
//   detect.set_videoSensitivity(0.5)              0 (fewest cuts) to 1 (most cuts)
//   detect.set_scenedetectMode(104)               scene detection
//   detect.StartDetection(103, "")                starts a run
//   detect.VideoInput(frame, timeMs)              one picture after the other, times rising
//
// While VideoInput runs, each cut found raises the event OnSceneDetected (DISPID 2) on the calling
// thread with the time of the first picture of the new scene; during the event (and until the
// next cut) get_CutFrame hands out a copy of that picture.
//
// How cuts are found: the score of a picture is the smaller of its mean absolute difference from
// the picture before (over the luma plane of YUV pictures, over blue, green and red of BGRA ones,
// in sample steps of 0 to 255) and the change of that difference from the one before, divided by
// 100 and kept within 0..1; a picture whose score is above
// (1 - sensitivity) x 0.8 starts a new scene. A sensitivity of 0.5 thus cuts at a score above 0.4.
// The first picture of a run never cuts.
//
// Results: VideoInput before StartDetection, and StartDetection before Initialize, are
// E_UNEXPECTED; a picture that is no IQivUncompressedVideoFrame of a known colour space, or whose
// size differs from the run's first picture, is E_INVALIDARG; a sensitivity outside 0..1 and
// modes other than those above are E_INVALIDARG.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// Mode values.
inline constexpr LONG QivSceneDetectModeScenes = 104;
inline constexpr LONG QivDetectionModeVideo = 103;

struct ICommercialDetect3 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Initialize(IUnknown* videoFormat, IUnknown* audioFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoSensitivity(FLOAT* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE set_videoSensitivity(FLOAT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_scenedetectMode(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE set_scenedetectMode(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartDetection(LONG mode, BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE VideoInput(IUnknown* frame, DOUBLE timeMs) = 0;
    // S_OK and a new reference to the picture of the last cut; S_FALSE and null before the first.
    virtual HRESULT STDMETHODCALLTYPE get_CutFrame(IUnknown** frame) = 0;
};
// Ours: no identifier is given for this interface.
COM_INTERFACE_IID(ICommercialDetect3, "{3B7E9A41-6C2D-4F85-9E13-A7D04C5B2E61}")

// The events of the detector (a dispinterface).
//   DISPID 2 OnSceneDetected(LONG kind, DOUBLE timeMs): a cut; kind is 0 for a scene cut.
inline constexpr IID DIID__ICommercialDetectEvents =
    Platform::GuidLiteral("{3B7E9A41-6C2D-4F85-9E13-A7D04C5B2E62}");
inline constexpr DISPID DISPID_CommercialDetectOnSceneDetected = 2;

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CommercialDetect =
    Platform::GuidLiteral("{3B7E9A41-6C2D-4F85-9E13-A7D04C5B2E63}");
