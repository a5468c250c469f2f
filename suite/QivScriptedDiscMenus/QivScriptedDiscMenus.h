#pragma once

// The XML-driven DVD menu component: reads the builder XML of a menu, puts its pages into the
// attached DVD menu control (QivDiscMenus3) and builds them as DVD menus into a VIDEO_TS folder.
//
//   menu.SetAdditionalParam("AttachDVDMenuAdvanced", control)  the control to build through (a
//       VARIANT holding a dispatch or unknown interface that answers IDVDMenuAdvanced4; anything
//       else fails with E_NOINTERFACE); "SetMemoryStorage", "SetVideoFilesCache" and
//       "SetImageFilesCache" are accepted and change nothing (stored pictures are found through
//       the image-processing component's own storage)
//   menu.OpenXML(xml, mode)    mode 0 loads now, 1 on a thread; OpenXMLEnd (1 loaded, 0 not)
//   menu.Build(folder, mode)   mode 0 builds now, 1 on a thread: BuildBegin, BuildProgress per
//                              page, BuildEnd
//   menu.Stop()                ends a running load or build and waits for it
//   menu.Pause()               pauses a running build, or resumes a paused one
//
// A build writes the pages into the folder as one DVD menu stream, VIDEO_TS.VOB (libavformat's DVD
// muxer): each page an MPEG-2 picture sequence of the menu's size and rate for its duration, with
// its mask buttons' outlines as a subpicture stream; then it adds the menus to the folder's
// VIDEO_TS.IFO and .BUP (one menu program chain per page, the first the title menu, their cell
// addresses and VOBU map), keeping the titles there. Each title set the video manager lists gets
// menus of its own the same way (VTS_nn_0.VOB before its titles, the tables in VTS_nn_0.IFO, its
// first page the root menu): the pages after the first whose buttons play chapters of its title
// set, or else the first page. Each button's rectangle, neighbours ("move") and command go into the
// navigation packs of its page: a page action links to the page in the same menus (the video
// manager's link to a title set's first chapters page enters that title set's root menu; from a
// title set, a page outside its menus is the video manager's title menu), a chapter action of a
// title set's menus jumps to that chapter of its title, elsewhere it plays the title set's first
// title. Each page's picture is its static elements' pictures and its buttons' normal ("up")
// pictures, each "transforms" drawn by the image-processing component (QivPictureLab3) at its
// element's rectangle, in the page's order, on black; paint commands that name no picture draw
// nothing. What cannot be drawn (a video or an image element, element effects, a command or a
// picture the drawing fails on) or written (a folder without VIDEO_TS.IFO, a folder that has menus
// already, which is checked before any stream is written, a stream that cannot be coded) ends the
// build with BuildFailed (a text naming it) and BuildEnd (0), never with a success; a build that
// cannot begin (nothing loaded, no control attached, a folder that does not exist) ends the same
// way after BuildBegin (0).

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IXmlDVDMenu : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE OpenXML(BSTR xml, LONG mode, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Build(BSTR folder, LONG mode, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
};
// Ours: no identifier is given for this interface.
COM_INTERFACE_IID(IXmlDVDMenu, "{9A07E3B1-52C4-4F1D-8E6A-1B3D7C05F2A1}")

// Ours: no identifiers are given for the class and its events.
inline constexpr CLSID CLSID_XmlDVDMenu = Platform::GuidLiteral("{9A07E3B1-52C4-4F1D-8E6A-1B3D7C05F2A2}");
inline constexpr IID DIID__IXmlDVDMenuEvents =
    Platform::GuidLiteral("{9A07E3B1-52C4-4F1D-8E6A-1B3D7C05F2A3}");

enum XmlDVDMenuEventId : DISPID
{
    DISPID_XmlDVDMenu_BuildProgress = 10000, // (LONG operation, LONG page, LONG percent)
    DISPID_XmlDVDMenu_BuildBegin = 20000,    // (LONG success)
    DISPID_XmlDVDMenu_BuildEnd = 30000,      // (LONG success)
    DISPID_XmlDVDMenu_OpenXMLEnd = 50000,    // (LONG result)
    DISPID_XmlDVDMenu_BuildFailed = 60000,   // (BSTR text)
};
