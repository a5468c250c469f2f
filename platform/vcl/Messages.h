#pragma once

// Window messages: the message record the controls' handlers receive, the message numbers the
// system's code uses, and the message-map macros of the class library's C++ form:
//
//     BEGIN_MESSAGE_MAP
//         VCL_MESSAGE_HANDLER(WM_NOTIFY, TMessage, WMNotify)
//     END_MESSAGE_MAP(TForm)
//
// inside a control's class overrides Dispatch, handing the named messages to the handlers and
// the others to the base class.

#include "platform/win/WinTypes.h"

struct TMessage
{
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

#define BEGIN_MESSAGE_MAP                                                                                    \
    void Dispatch(TMessage& Message) override                                                                \
    {                                                                                                        \
        switch (Message.Msg) {
#define VCL_MESSAGE_HANDLER(msg, type, method)                                                               \
    case msg:                                                                                                \
        method(static_cast<type&>(Message));                                                                 \
        break;
#define MESSAGE_HANDLER VCL_MESSAGE_HANDLER
#define END_MESSAGE_MAP(base)                                                                                \
    default:                                                                                                 \
        base::Dispatch(Message);                                                                             \
        break;                                                                                               \
        }                                                                                                    \
        }

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUERYENDSESSION 0x0011u
#define WM_QUIT 0x0012u
#define WM_ENDSESSION 0x0016u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_CANCELMODE 0x001Fu
#define WM_SETCURSOR 0x0020u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_GETMINMAXINFO 0x0024u
#define WM_SETFONT 0x0030u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_COPYDATA 0x004Au
#define WM_NOTIFY 0x004Eu
#define WM_CONTEXTMENU 0x007Bu
#define WM_NCHITTEST 0x0084u
#define WM_GETDLGCODE 0x0087u
#define WM_NCLBUTTONDOWN 0x00A1u
#define WM_NCRBUTTONDOWN 0x00A4u
#define WM_NCMBUTTONDOWN 0x00A7u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MBUTTONDBLCLK 0x0209u
#define WM_MOUSEWHEEL 0x020Au
#define WM_CAPTURECHANGED 0x0215u
#define WM_SIZING 0x0214u
#define WM_MOVING 0x0216u
#define WM_DROPFILES 0x0233u
#define WM_MOUSEHOVER 0x02A1u
#define WM_MOUSELEAVE 0x02A3u
#define WM_PASTE 0x0302u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// System commands: the wParam of WM_SYSCOMMAND.
#define SC_MINIMIZE 0xF020
#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// Messages of the class library's own controls (CM_ = control message).
#define CM_BASE 0xB000u
#define CM_ACTIVATE (CM_BASE + 0)
#define CM_DEACTIVATE (CM_BASE + 1)
// The focused control of the form is told that a press elsewhere began (LParam: the pressed
// control): drop-downs close, edits end.
#define CM_CANCELMODE (CM_BASE + 4)
#define CM_DIALOGKEY (CM_BASE + 5)
#define CM_DIALOGCHAR (CM_BASE + 6)
#define CM_VISIBLECHANGED (CM_BASE + 11)
#define CM_ENABLEDCHANGED (CM_BASE + 12)
#define CM_COLORCHANGED (CM_BASE + 13)
#define CM_FONTCHANGED (CM_BASE + 14)
#define CM_CURSORCHANGED (CM_BASE + 15)
#define CM_TEXTCHANGED (CM_BASE + 18)
// The pointer entered or left the control (LParam 0); its parent hears of it with LParam the
// control.
#define CM_MOUSEENTER (CM_BASE + 19)
#define CM_MOUSELEAVE (CM_BASE + 20)
#define CM_SHOWINGCHANGED (CM_BASE + 25)
// The control gained or lost the focus within its form (after WM_SETFOCUS / WM_KILLFOCUS).
#define CM_ENTER (CM_BASE + 26)
#define CM_EXIT (CM_BASE + 27)
#define CM_WANTSPECIALKEY (CM_BASE + 30)
#define CM_CHILDKEY (CM_BASE + 46)
#define CM_HINTSHOW (CM_BASE + 48)
#define CM_INVALIDATE (CM_BASE + 52)
// The wheel message as the control's MouseWheelHandler passes it on: the same wParam (key
// states, delta in the high word) and lParam (screen point).
#define CM_MOUSEWHEEL (CM_BASE + 67)

// Messages the control receives before the window message of the same kind (CN_ = control
// notification): a CN_KEYDOWN answered with a non-zero result stops the key.
#define CN_BASE 0xBC00u
#define CN_COMMAND (CN_BASE + WM_COMMAND)
#define CN_NOTIFY (CN_BASE + WM_NOTIFY)
#define CN_KEYDOWN (CN_BASE + WM_KEYDOWN)
#define CN_KEYUP (CN_BASE + WM_KEYUP)
#define CN_CHAR (CN_BASE + WM_CHAR)
#define CN_SYSKEYDOWN (CN_BASE + WM_SYSKEYDOWN)
#define CN_SYSCHAR (CN_BASE + WM_SYSCHAR)
#define CN_HSCROLL (CN_BASE + WM_HSCROLL)
#define CN_VSCROLL (CN_BASE + WM_VSCROLL)

// Data passed by WM_COPYDATA.
struct COPYDATASTRUCT
{
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;

// The header of WM_NOTIFY's notices.
struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;
