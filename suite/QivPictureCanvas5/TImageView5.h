#pragma once

// The class-library wrapper of the image view control, as forms place it: its methods, its
// properties by DISPID (typed accessors for the ones callers set) and its events as the class
// library's events, raised on the user-interface thread. The mouse events shadow the control's
// own class-library mouse events: the image view reports positions in picture pixels.

#include "suite/QivPictureCanvas5/QivPictureCanvas5.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/OleCtrls.h"

#include <functional>

using TImageView5MouseEvent = std::function<void(TObject* Sender, int Button, int Shift, double X, double Y)>;

class TImageView5 : public TOleControl
{
public:
    explicit TImageView5(TComponent* AOwner);

    // False when the control refused the frame (not a BGRA picture).
    bool SetMediaData(IUnknown* Frame);
    void ZoomToFit();
    // False when the text is not track XML (the tracks shown stay).
    bool BeginTracks(const UnicodeString& Xml);
    void EndTrack();

    // Any property by its DISPID; a failed call answers its HRESULT (Value then empty).
    HRESULT SetProperty(DISPID DispId, const VARIANT& Value);
    HRESULT GetProperty(DISPID DispId, VARIANT& Value) const;

    bool GetAutoRefresh() const;
    void SetAutoRefresh(bool Value);
    double GetViewZoom() const;
    void SetViewZoom(double Value);
    void SetFormatShowBorder(bool Value);
    void SetFormatWindowStyle(int Value);
    void SetFormatBackColor1(TColor Value);
    void SetTrackColorScheme(int Value);
    // The tracks as XML (the Serialize property); empty without tracks.
    UnicodeString GetSerialize() const;

    IImageView5* ControlInterface() const { return control_.Get(); }

    TImageView5MouseEvent OnMouseDown;
    TImageView5MouseEvent OnMouseUp;
    TImageView5MouseEvent OnMouseMove;
    TImageView5MouseEvent OnMouseDblClick;
    std::function<void(TObject* Sender, int TrackId, int Operation)> OnTrackChange;
    // The back buffer's device context, to draw over the picture before it is shown.
    std::function<void(TObject* Sender, HDC Dc)> OnChangeBackBuffer;

protected:
    void InvokeEvent(DISPID DispId, const DISPPARAMS& Params) override;

private:
    Com::ComPtr<IImageView5> control_;
};
