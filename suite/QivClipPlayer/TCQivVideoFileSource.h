#pragma once

// The class-library wrapper of the player component's video-file source: its calls as methods.

#include "suite/QivClipPlayer/QivClipPlayer.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Classes.h"

class TCQivVideoFileSource : public TComponent
{
public:
    // Raises Exception when the component cannot be created (not registered, COM not initialised).
    explicit TCQivVideoFileSource(TComponent* AOwner);
    ~TCQivVideoFileSource() override;

    HRESULT OpenFile(const UnicodeString& Path);
    HRESULT CloseFile();
    // Milliseconds; 0 without an open file.
    double videoDuration() const;
    HRESULT Seek(double Milliseconds);
    // S_OK with the picture at the position (the caller releases it); S_FALSE and null past the
    // last picture.
    HRESULT ReadVideo(IUnknown** Frame);

    IQivVideoFileSource* DefaultInterface() const { return source_.Get(); }

private:
    Com::ComPtr<IQivVideoFileSource> source_;
};
