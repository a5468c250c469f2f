#pragma once

// The image-processing component: loads still and multi-frame pictures, resizes them and paints
// image-paint commands into them, driven by XML commands. Pictures come back as media frame objects (32-bit
// blue, green, red, alpha, top row first).
//
// Commands (SetXml, then Transform runs what was handed over; attribute values in double
// quotes, XML-escaped):
//   <ImageFile-LoadImage sourcepath="file" frame="n"/>             result 0 = frame n of the file
//   <ImageTransform-TransformResize width="w" height="h" type="65792" backcolor="0" backalpha="0"/>
//                                                                  result 0 = source 0 scaled to w x h
//   <ImageClear index='0'/>                                        releases picture 0
//   <transforms><ImageCompose-Render effectid="n" ...><timeline begin="b" end="e" fadein="f" .../>
//   </ImageCompose-Render></transforms>                            result 0 = the transition from
//                                                                  source 1 (A) to source 2 (B) at
//                                                                  the position "Time"; every id is
//                                                                  rendered as a cross-fade over
//                                                                  the fade-in from b
//   <transforms>ImagePaint-* elements</transforms>, or one ImagePaint-* element
//                                                                  result 0 = source 0 with the drawing
//                                                                  objects' image-paint commands painted
//                                                                  on it (ImagePaint.h); stored pictures
//                                                                  come from the memory storages
// Parameters: "ImagePath" (set, VT_BSTR), "Time" (set, a number: the position of a compose
// request), "CountFrames" (get, VT_I4: 0 for a still picture),
// "FileType" (get, VT_I4: 1 multi-page picture without timing, 2 animated GIF, 0 other),
// "FrameDelay" (get; in VT_I4 frame number, out VT_I4 hundredths of a second).

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IImageTransforms : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE SetImageParam(BSTR name, VARIANT value) = 0;
    // `value` is also input: the frame number for "FrameDelay".
    virtual HRESULT STDMETHODCALLTYPE GetImageParam(BSTR name, VARIANT* value) = 0;
    // Parses one command and queues it; success FALSE for text that is no known command.
    virtual HRESULT STDMETHODCALLTYPE SetXml(BSTR xml, VARIANT_BOOL* success) = 0;
    // The queued commands as XML (not offered: E_NOTIMPL).
    virtual HRESULT STDMETHODCALLTYPE GetXml(BSTR* xml) = 0;
    // Source picture number index (VT_UNKNOWN holding a frame).
    virtual HRESULT STDMETHODCALLTYPE SetSource(LONG index, VARIANT source) = 0;
    // Result picture number index (VT_UNKNOWN); S_FALSE and VT_EMPTY when there is none.
    virtual HRESULT STDMETHODCALLTYPE GetResult(LONG index, VARIANT* result) = 0;
    // Runs the queued commands in order and empties the queue; success FALSE when one failed.
    virtual HRESULT STDMETHODCALLTYPE Transform(VARIANT_BOOL* success) = 0;
};
COM_INTERFACE_IID(IImageTransforms, "{138755EF-0021-4F0A-80B8-B242DB2F43D0}")

inline constexpr CLSID CLSID_ImageTransforms =
    Platform::GuidLiteral("{006DD71E-C9EB-494D-BDEF-5138A587F598}");
