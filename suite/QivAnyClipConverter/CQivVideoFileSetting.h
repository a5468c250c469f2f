/*
 * Declares a COM object that answers questions about one parsed media file through two dispatch
 * interfaces. The cache's GetFileSetting makes a new one at each successful ask, over parsed data
 * that the cache entry and other objects may share, so two askers get separate objects with
 * separate track selections.
 */
#pragma once

// The settings object of a parsed file: counts, durations and formats of its tracks, whether it
// can be positioned, and the languages of its audio tracks. Holds the parsed data, not the file.

#include "suite/QivAnyClipConverter/MediaFileProbe.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <memory>

class CQivVideoFileSetting
    : public Com::ComObject<Com::DispatchImpl<IQivVideoFileSetting2>, Com::DispatchImpl<IQivLanguageSetting>>
{
public:
    // GetFileSetting builds the object only after Parse has given data, so the pointer passed from
    // there is not null.
    explicit CQivVideoFileSetting(std::shared_ptr<const ProbedFile> file);

    HRESULT STDMETHODCALLTYPE get_FileName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_subpictureTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoDuration(LONG TrackIndex, DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioDuration(LONG TrackIndex, DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoFormat(LONG TrackIndex, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioFormat(LONG TrackIndex, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE SelectVideoTrack(LONG TrackIndex) override;
    HRESULT STDMETHODCALLTYPE get_SelectedVideoTrack(LONG* pVal) override;

    HRESULT STDMETHODCALLTYPE get_LanguageCodeExists(LONG TrackIndex, VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE get_LanguageText(LONG TrackIndex, BSTR* pVal) override;

protected:
    void* FindInterface(REFIID riid) override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    const ProbedStream* Audio(LONG track) const;

    // Shared and const: the cache may trim or clear its entry while this object is still out, and
    // the data lives on until the last holder goes.
    std::shared_ptr<const ProbedFile> file_;
    // Kept per object, outside the shared data, so it starts at 0 in each new settings object.
    LONG selectedVideo_ = 0;
};
