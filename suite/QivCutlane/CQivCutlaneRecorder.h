#pragma once

// The module's recording switch and the list of its live components (see QivCutlane.h). The
// list and the switch are module-wide, kept in function-local statics.

#include "suite/QivCutlane/QivCutlane.h"

#include "platform/com/ComObject.h"

class CQivCutlane;

class CQivCutlaneRecorder : public Com::ComObject<IQivCutlaneRecorder>
{
public:
    HRESULT STDMETHODCALLTYPE SetRecording(BOOL on) override;
    HRESULT STDMETHODCALLTYPE GetLatest(IQivCutlaneRecording** component) override;
    HRESULT STDMETHODCALLTYPE GetLiveCount(LONG* count) override;

    // For CQivCutlane: the switch, and its entry in the list from construction to destruction.
    static bool IsRecording();
    static void Register(CQivCutlane* component);
    static void Unregister(CQivCutlane* component);
};
