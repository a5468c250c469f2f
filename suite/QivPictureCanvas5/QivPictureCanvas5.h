#pragma once

// The image view component: the image view control that forms host (IImageView5). It shows one
// picture (a media frame of the media-data component, handed over with SetMediaData) on a
// background colour, zoomed (viewZoom, or ZoomToFit: the whole picture fits the window, centred),
// with edit tracks over it: rectangles with handles that the user moves and resizes with the left
// mouse button.
//
//   SetMediaData(frame)      copies the frame's BGRA picture (colour space 64, either row order)
//   ZoomToFit()              the zoom that fits the picture into the window, centred
//   BeginTracks(xml)         shows the tracks of the XML: one "track" element, or an element whose
//                            "track" children are the tracks; each has the attributes "name"
//                            ("Rectangle": move and resize, "RectangleFixedAspect": resize at its
//                            corners keeping the aspect, "RectangleFixedSize": move only) and
//                            "Left", "Top", "Right", "Bottom" in picture pixels. E_INVALIDARG,
//                            changing nothing, for a text that is not such XML.
//   EndTrack()               removes every track
//   Serialize (30000)        the tracks as the same XML: a single "track" element for one track,
//                            a "tracks" element with them for several, empty without tracks
//
// Properties by DISPID (IDispatch get/put): viewZoom 503 (double, 1 = one picture pixel a
// window pixel), formatShowBorder 511 (bool: a one-pixel frame around the picture),
// formatWindowStyle 512 (integer, kept), formatBackColor1 532 (COLORREF of the background),
// trackColorScheme 601 (integer: 0 black and white handles, 1 white handles with a blue frame),
// AutoRefresh 56000 (bool: while false, changes are not drawn; setting it true draws once).
//
// Events (_IImageView5Events, fired on the host's thread, positions in picture pixels as
// doubles): MouseDown, MouseUp, MouseMove, MouseDblClick (button 0 left, 1 right, 2 middle;
// shift: MK_SHIFT 4 and MK_CONTROL 8 of the message), TrackChange (track id, operation), and
// ChangeBackBuffer (the back buffer's device context as a 64-bit integer): the window is drawn into
// a back buffer first and the host may draw over it there before it is shown.
//
// A press on a track starts a drag: TrackChange 17003 (began) follows the press's MouseDown; at
// the release TrackChange 17002 (the track changed, only when it did) and 17004 (ended) come
// before the release's MouseUp. A press outside every track only fires MouseDown.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IImageView5 : IDispatch
{
    // A frame that is not a BGRA picture is E_INVALIDARG and leaves the picture shown.
    virtual HRESULT STDMETHODCALLTYPE SetMediaData(IUnknown* frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE ZoomToFit() = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginTracks(BSTR xml) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndTrack() = 0;
};
COM_INTERFACE_IID(IImageView5, "{6E0B4C21-93A7-4F58-B1D2-5C7A0E3F9101}")

inline constexpr CLSID CLSID_ImageView5 = Platform::GuidLiteral("{6E0B4C21-93A7-4F58-B1D2-5C7A0E3F9102}");
inline constexpr IID DIID__IImageView5Events =
    Platform::GuidLiteral("{6E0B4C21-93A7-4F58-B1D2-5C7A0E3F9103}");

// Methods.
inline constexpr DISPID DISPID_ImageView5_SetMediaData = 1;
inline constexpr DISPID DISPID_ImageView5_ZoomToFit = 2;
inline constexpr DISPID DISPID_ImageView5_BeginTracks = 3;
inline constexpr DISPID DISPID_ImageView5_EndTrack = 4;
// Properties.
inline constexpr DISPID DISPID_ImageView5_viewZoom = 503;
inline constexpr DISPID DISPID_ImageView5_formatShowBorder = 511;
inline constexpr DISPID DISPID_ImageView5_formatWindowStyle = 512;
inline constexpr DISPID DISPID_ImageView5_formatBackColor1 = 532;
inline constexpr DISPID DISPID_ImageView5_trackColorScheme = 601;
inline constexpr DISPID DISPID_ImageView5_Serialize = 30000;
inline constexpr DISPID DISPID_ImageView5_AutoRefresh = 56000;

// Events.
inline constexpr DISPID DISPID_ImageView5Events_MouseDown = 1;        // (button, shift, x, y)
inline constexpr DISPID DISPID_ImageView5Events_MouseUp = 2;          // (button, shift, x, y)
inline constexpr DISPID DISPID_ImageView5Events_MouseMove = 3;        // (button, shift, x, y)
inline constexpr DISPID DISPID_ImageView5Events_MouseDblClick = 4;    // (button, shift, x, y)
inline constexpr DISPID DISPID_ImageView5Events_TrackChange = 5;      // (trackId, operation)
inline constexpr DISPID DISPID_ImageView5Events_ChangeBackBuffer = 6; // (hdc as LONGLONG)

// TrackChange operations.
inline constexpr LONG QivTrackChanged = 17002;
inline constexpr LONG QivTrackDragBegin = 17003;
inline constexpr LONG QivTrackDragEnd = 17004;
