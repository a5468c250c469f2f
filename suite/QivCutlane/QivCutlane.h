#pragma once

// The recut component. Start renders the job document into its destination file and reports
// progress, errors and completion as events from the component's own worker thread. For tests it
// has a recording mode (IQivCutlaneRecorder): it then renders nothing, keeps every job document it
// is handed and delivers the progress, notice, error and completion events that the test asks
// for, from the same worker thread.
//
// Threads: the methods may be called from any thread; events arrive on the component's worker
// thread. Ownership: objects handed out through an out-parameter carry one reference.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// One recut job at a time. A dual interface: its methods follow the seven IUnknown/IDispatch
// methods.
struct IQivCutlane : IDispatch
{
    // 0 = idle (a job may start), 1 = working.
    virtual HRESULT STDMETHODCALLTYPE get_Status(LONG* status) = 0;
    // The video files cache (an IQivVideoFilesCache) the job's sources are opened through; a
    // reference is kept. Null forgets the one kept.
    virtual HRESULT STDMETHODCALLTYPE set_VideoFilesCache(IUnknown* cache) = 0;
    // Starts the job described by the XML text (root "Cutlane"). E_FAIL while working,
    // E_INVALIDARG for an empty text.
    virtual HRESULT STDMETHODCALLTYPE Start(BSTR xml) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // E_FAIL unless working.
    virtual HRESULT STDMETHODCALLTYPE Suspend() = 0;
    virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
};
COM_INTERFACE_IID(IQivCutlane, "{0720D792-0178-4923-9971-AD7F5F22416E}")

inline constexpr CLSID CLSID_CQivCutlane = Platform::GuidLiteral("{E970B1E5-B264-4969-8A43-8C0A19F61D54}");

// The events (a dispinterface), each argument a VT_I4:
//   10 OnProgress(LONG percent)
//   11 OnNotify(LONG a, LONG b)     (DISPPARAMS order: rgvarg[0] is b, rgvarg[1] is a)
//   20 OnError(LONG code)           the job ended with a failure; the status is 0 again
//   30 OnFinished()                 the job ended; the status is 0 again
inline constexpr IID DIID__IQivCutlaneEvents =
    Platform::GuidLiteral("{53143587-2E56-4D64-BBDA-F0983D89CEB8}");
inline constexpr DISPID DISPID_QivCutlaneOnProgress = 10;
inline constexpr DISPID DISPID_QivCutlaneOnNotify = 11;
inline constexpr DISPID DISPID_QivCutlaneOnError = 20;
inline constexpr DISPID DISPID_QivCutlaneOnFinished = 30;

// Our own interfaces of the recording stand-in, for tests.

// Answered by every CQivCutlane object: what it was handed, and events to deliver.
struct IQivCutlaneRecording : IUnknown
{
    // The job documents given to Start, oldest first (those Start refused included).
    virtual HRESULT STDMETHODCALLTYPE GetJobCount(LONG* count) = 0;
    // E_INVALIDARG for an index out of range.
    virtual HRESULT STDMETHODCALLTYPE GetJob(LONG index, BSTR* xml) = 0;
    // The cache last handed over (null: S_FALSE).
    virtual HRESULT STDMETHODCALLTYPE GetVideoFilesCache(IUnknown** cache) = 0;
    // The commands received, in order, each name followed by ";" ("Start;Suspend;Resume;").
    virtual HRESULT STDMETHODCALLTYPE GetCalls(BSTR* calls) = 0;
    // Queue one event for the worker thread; error and finish make the status 0 before they
    // are delivered. Events are delivered in the order queued.
    virtual HRESULT STDMETHODCALLTYPE QueueProgress(LONG percent) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueueNotify(LONG a, LONG b) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueueError(LONG code) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueueFinished() = 0;
    // Returns once every event queued so far has been delivered.
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
    // GetCurrentThreadId of the worker thread.
    virtual HRESULT STDMETHODCALLTYPE GetWorkerThreadId(DWORD* id) = 0;
};
COM_INTERFACE_IID(IQivCutlaneRecording, "{8D2B4C61-5E7A-4F93-B1C8-2A6E9F0D3B74}")

// The module's switch and its live components.
struct IQivCutlaneRecorder : IUnknown
{
    // While on, Start records the job, answers S_OK and makes the status 1 (working); off (the
    // default): Start renders the job. Module-wide.
    virtual HRESULT STDMETHODCALLTYPE SetRecording(BOOL on) = 0;
    // The component created last that still lives (S_FALSE and null when none). Call it while
    // the component is held by its user.
    virtual HRESULT STDMETHODCALLTYPE GetLatest(IQivCutlaneRecording** component) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLiveCount(LONG* count) = 0;
};
COM_INTERFACE_IID(IQivCutlaneRecorder, "{3F6A9E12-7C4B-4D85-9E31-B5D27A8C6F40}")

inline constexpr CLSID CLSID_CQivCutlaneRecorder =
    Platform::GuidLiteral("{A41C7D93-2B68-4E5F-8D17-C9E03B6A52F8}");

// The video analyzer: tells whether the input files of one project can be recut together
// without re-encoding. Every added file is probed with libavformat and compared with the first
// one accepted since the last Reset. Methods follow the three IUnknown methods; the named-option
// channel comes last. Threads: one caller at a time.
//
// The verdict word (plWarning of AddFile): the low byte is the kind, for kind 3 the bits above
// name the differences:
//   0  the file fits
//   1  the file fits, but the project can no longer be re-encoded (no encoder for its video codec)
//   2  the file's video codec cannot be decoded: it must be converted first
//   3  the file differs from those accepted before: 0x200 frame size, 0x100 frame rate, 0x400
//      video codec; no bit: other codec parameters (profile, level, pixel format, extra data),
//      unless the option "IgnoreExtraDataDifferences" is on
//   5  the file cannot be read: plErrorCache holds the failure (E_FAIL unreadable, 0x80040C01 no
//      video)
// Files refused stay counted as added (IsTypeSupported does not look at them) until Reset.
struct IQivVideoAnalyzer : IUnknown
{
    // The video files cache of the caller (an IQivVideoFilesCache); a reference is kept, null
    // forgets it.
    virtual HRESULT STDMETHODCALLTYPE SetFilesCache(IUnknown* cache) = 0;
    // S_OK with the verdict in *plWarning; *plErrorCache is set only for kind 5. E_POINTER for a
    // null out-parameter.
    virtual HRESULT STDMETHODCALLTYPE AddFile(BSTR bstrFileName, LONG* plErrorCache, LONG* plWarning) = 0;
    // Whether the output file type (the save dialog's numbering) can be written from the files
    // accepted since the last Reset: VARIANT_TRUE or VARIANT_FALSE. Nothing accepted: false.
    virtual HRESULT STDMETHODCALLTYPE IsTypeSupported(LONG lFileType, VARIANT_BOOL* pvbSuccess) = 0;
    // Forgets every added file: the next one counts as the first.
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    // "IgnoreExtraDataDifferences" VT_BOOL; other names are E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
};
COM_INTERFACE_IID(IQivVideoAnalyzer, "{5924884C-BD5B-4A5B-8A28-11BB6F3CA0CB}")

inline constexpr CLSID CLSID_CQivVideoAnalyzer =
    Platform::GuidLiteral("{60889D8B-E69E-4947-9BD0-06CE0B74D7FC}");
