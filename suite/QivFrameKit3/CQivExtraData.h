#pragma once

// The extra data of a file: its markers, each a time, a duration, a name and a description.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "suite/QivEncodeProfiles3/QivDispatchObject.h"

#include <mutex>
#include <string>
#include <vector>

class CQivExtraData : public Qiv::DispatchObject<IQivExtraData>
{
public:
    HRESULT STDMETHODCALLTYPE get_MarkerCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE GetMarker(LONG index, DOUBLE* time, DOUBLE* duration, BSTR* name,
                                        BSTR* description) override;
    HRESULT STDMETHODCALLTYPE AddMarker(DOUBLE time, DOUBLE duration, BSTR name, BSTR description) override;
    HRESULT STDMETHODCALLTYPE ClearMarkers() override;

private:
    struct Marker
    {
        double time = 0;
        double duration = 0;
        std::u16string name;
        std::u16string description;
    };

    std::mutex mutex_;
    std::vector<Marker> markers_;
};
