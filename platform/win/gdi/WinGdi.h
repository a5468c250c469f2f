#pragma once

// GDI: device contexts, drawing objects, bitmaps and device-independent bitmaps, text, and the
// bit-block transfers, with the Windows names and behaviour the system's code relies on.
//
// Pixels of 32-bit bitmaps are 4 bytes in blue, green, red, alpha order (BI_RGB). GDI itself
// treats the fourth byte as "unused" except in AlphaBlend with AC_SRC_ALPHA, which reads the
// source as premultiplied alpha. Drawing on a bitmap works on any thread; text needs the
// application object (QGuiApplication) of the process: without one the text calls fail (FALSE
// or 0) and draw nothing.

#include "platform/win/WinTypes.h"

// ---- Device-independent bitmaps ------------------------------------------------------------------

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

#pragma pack(push, 2)
struct BITMAPFILEHEADER
{
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    // Positive: rows bottom first; negative: rows top first.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;
using PBITMAPINFO = BITMAPINFO*;

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct DIBSECTION
{
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// ---- Drawing objects -----------------------------------------------------------------------------

#define LF_FACESIZE 32

struct LOGFONTW
{
    // Negative: character height (em) in pixels; positive: cell height; 0: the default size.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;
using LPLOGFONTW = LOGFONTW*;

struct TEXTMETRICW
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICW;

struct LOGPEN
{
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

struct BLENDFUNCTION
{
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Object types (GetObjectType, GetCurrentObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define CLR_INVALID 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// ---- Device context state ------------------------------------------------------------------------

#define TRANSPARENT 1
#define OPAQUE 2

#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// Raster operations of the bit-block transfers.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define CAPTUREBLT 0x40000000u

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- Device capabilities -------------------------------------------------------------------------

#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define SHADEBLENDCAPS 120
#define DT_RASDISPLAY 1
#define RC_BITBLT 0x0001
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000
#define SB_CONST_ALPHA 0x00000001
#define SB_PIXEL_ALPHA 0x00000002

// ---- Text output ---------------------------------------------------------------------------------

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- System colours ------------------------------------------------------------------------------

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// The colours of the classic Windows 10 scheme; an index outside the table gives 0.
PLATFORM_API DWORD GetSysColor(int nIndex);
// A brush of the system colour (owned by the system: DeleteObject does nothing to it).
PLATFORM_API HBRUSH GetSysColorBrush(int nIndex);

// ---- Device contexts -----------------------------------------------------------------------------

// A memory DC; it starts with a 1 x 1 bitmap selected, the black pen, the white brush and the
// default GUI font. The reference DC is ignored.
PLATFORM_API HDC CreateCompatibleDC(HDC hdc);
PLATFORM_API BOOL DeleteDC(HDC hdc);
// The screen DC for a null window: a memory DC of the screen's size that measures text and
// answers device capabilities. For a window of this process, a DC over a picture of its client
// area (GetWindowDC: of the whole window) as it shows now; what is drawn on it appears in the
// window when ReleaseDC gives it back, until the window paints itself again, as on Windows. Any
// thread may take and draw on a window DC: GetDC on another thread waits for the window's thread
// to serve it (as TThread::Synchronize does), and the window shows the picture on its own thread.
// Null with ERROR_INVALID_WINDOW_HANDLE for a handle that names no window of this process.
PLATFORM_API HDC GetDC(HWND hWnd);
PLATFORM_API HDC GetWindowDC(HWND hWnd);
// 1 when the DC was the screen DC or a window DC of hWnd (and is gone now), else 0.
PLATFORM_API int ReleaseDC(HWND hWnd, HDC hdc);

PLATFORM_API int GetDeviceCaps(HDC hdc, int index);
PLATFORM_API int SaveDC(HDC hdc);
// A negative level counts back from the last save; a positive one names a level of SaveDC.
PLATFORM_API BOOL RestoreDC(HDC hdc, int nSavedDC);

// The logical origin: device = logical - window origin + viewport origin.
PLATFORM_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PLATFORM_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
PLATFORM_API BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PLATFORM_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PLATFORM_API BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);

PLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF GetTextColor(HDC hdc);
PLATFORM_API COLORREF SetBkColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF GetBkColor(HDC hdc);
PLATFORM_API int SetBkMode(HDC hdc, int mode);
PLATFORM_API int GetBkMode(HDC hdc);
PLATFORM_API UINT SetTextAlign(HDC hdc, UINT align);
PLATFORM_API UINT GetTextAlign(HDC hdc);
PLATFORM_API int SetROP2(HDC hdc, int rop2);
PLATFORM_API int GetROP2(HDC hdc);
PLATFORM_API int SetStretchBltMode(HDC hdc, int mode);
PLATFORM_API int GetStretchBltMode(HDC hdc);
PLATFORM_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PLATFORM_API COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF SetDCPenColor(HDC hdc, COLORREF color);

// ---- Objects -------------------------------------------------------------------------------------

PLATFORM_API HGDIOBJ GetStockObject(int i);
// Returns the object of the same kind that was selected before; for a region, the region kind.
PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
PLATFORM_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// An object still selected into a DC is freed when the DC lets it go; stock objects stay.
PLATFORM_API BOOL DeleteObject(HGDIOBJ ho);
PLATFORM_API DWORD GetObjectType(HGDIOBJ h);
// BITMAP or DIBSECTION for bitmaps, LOGPEN, LOGBRUSH, LOGFONTW. Null pv: the size wanted.
PLATFORM_API int GetObjectW(HGDIOBJ h, int c, LPVOID pv);
inline int GetObject(HGDIOBJ h, int c, LPVOID pv)
{
    return GetObjectW(h, c, pv);
}

PLATFORM_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
PLATFORM_API HPEN CreatePenIndirect(const LOGPEN* plpen);
PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
PLATFORM_API HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
PLATFORM_API HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* lplf);
inline HFONT CreateFontIndirect(const LOGFONTW* lplf)
{
    return CreateFontIndirectW(lplf);
}
PLATFORM_API HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                               DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                               DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                               DWORD iPitchAndFamily, LPCWSTR pszFaceName);

PLATFORM_API HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* lprect);
PLATFORM_API HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
PLATFORM_API int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
PLATFORM_API int OffsetRgn(HRGN hrgn, int x, int y);
PLATFORM_API BOOL PtInRegion(HRGN hrgn, int x, int y);
PLATFORM_API int GetRgnBox(HRGN hrgn, LPRECT lprc);

// Clipping. SelectClipRgn takes device coordinates (a copy of the region); the others logical.
PLATFORM_API int SelectClipRgn(HDC hdc, HRGN hrgn);
PLATFORM_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
PLATFORM_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
PLATFORM_API int GetClipBox(HDC hdc, LPRECT lprect);

// ---- Bitmaps -------------------------------------------------------------------------------------

// 32 bits per pixel hold BGRA bytes, 24 BGR with rows padded to 4 bytes; 1 bit per pixel makes a
// monochrome mask (black and white). New bitmaps are black with alpha 0.
PLATFORM_API HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// 16, 24 and 32 bits per pixel; *ppvBits receives the pixel memory, in the row order the
// height's sign asks for. The section and offset are not supported and must be null and 0.
PLATFORM_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                      HANDLE hSection, DWORD offset);
// Ours, with no Windows call of its own: a 32-bit BI_RGB DIB section whose pixels are the caller's
// memory, rows in the order the height's sign asks for and biWidth x 4 bytes each, so that a
// screen grab or a drawing lands in memory another object owns (a picture's buffer) without a
// copy. The memory must outlive the bitmap; DeleteObject leaves it. Null for another format, no
// memory or a size above 32767.
PLATFORM_API HBITMAP CreateDIBSectionOver(const BITMAPINFO* pbmi, void* bits);
PLATFORM_API HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                    const BITMAPINFO* pbmi, UINT iUsage);
#define CBM_INIT 0x04

// Reads scan lines of the bitmap (which must not be selected into a DC other than hdc) in the
// format of lpbmi: 24 or 32 bits, BI_RGB. A null lpvBits fills the header (size, 32 bits when
// biBitCount is 0, image size) and returns the bitmap's height. Returns the lines copied, 0 on error.
PLATFORM_API int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                           UINT usage);
// Writes scan lines from a 1, 4, 8, 16, 24 or 32-bit BI_RGB DIB (colour table after the header).
PLATFORM_API int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                           const BITMAPINFO* lpbmi, UINT ColorUse);
PLATFORM_API int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                   UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                   UINT ColorUse);
PLATFORM_API int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                               int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                               const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);

// ---- Drawing -------------------------------------------------------------------------------------

PLATFORM_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
PLATFORM_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
// Draws with the current pen from the current position up to, not including, (x, y).
PLATFORM_API BOOL LineTo(HDC hdc, int x, int y);
PLATFORM_API BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
PLATFORM_API BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
// Draws csz polylines of asz[i] points each (at least 2), their points one after the other in
// apt: each as LineTo calls from its first point through the others draw it, all in one painting;
// the current position stays. Many short lines cost about as much as one this way.
PLATFORM_API BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);
PLATFORM_API BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
PLATFORM_API BOOL PolyBezier(HDC hdc, const POINT* apt, DWORD cpt);
// The shapes cover left..right-1 and top..bottom-1: outlined with the pen, filled with the brush.
PLATFORM_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
PLATFORM_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
PLATFORM_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
PLATFORM_API BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
PLATFORM_API BOOL Pie(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// A brush value from 1 to 31 names the system colour brush value - 1, as on Windows.
PLATFORM_API int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
PLATFORM_API int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
PLATFORM_API BOOL InvertRect(HDC hDC, const RECT* lprc);
PLATFORM_API BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
PLATFORM_API BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
PLATFORM_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
PLATFORM_API BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID outside the surface or on a surface that cannot be read.
PLATFORM_API COLORREF GetPixel(HDC hdc, int x, int y);

// ---- Text ----------------------------------------------------------------------------------------

PLATFORM_API BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                              UINT c, const INT* lpDx);
PLATFORM_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// cchText -1: the text ends at its null character. Returns the height of the text, 0 on error. With a
// turned font (lfEscapement) each line is turned around its start, in its unturned place.
PLATFORM_API int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
PLATFORM_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
PLATFORM_API BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm);
PLATFORM_API int GetTextFaceW(HDC hdc, int c, LPWSTR lpName);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                       const INT* lpDx)
{
    return ExtTextOutW(hdc, x, y, options, lprect, lpString, c, lpDx);
}
inline BOOL TextOut(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    return TextOutW(hdc, x, y, lpString, c);
}
inline int DrawText(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return DrawTextW(hdc, lpchText, cchText, lprc, format);
}
inline BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    return GetTextExtentPoint32W(hdc, lpString, c, psizl);
}
inline BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* lptm)
{
    return GetTextMetricsW(hdc, lptm);
}

// ---- Bit-block transfers -------------------------------------------------------------------------

// A surface that cannot be read (a window being painted, not an image) is no source: FALSE.
PLATFORM_API BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Negative widths or heights mirror; HALFTONE stretches smoothly, the other modes by sampling.
PLATFORM_API BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                             int ySrc, int wSrc, int hSrc, DWORD rop);
// With AC_SRC_ALPHA the source is premultiplied: dst = src' + dst * (255 - src'.alpha) / 255 on
// all four channels, src' being src scaled by SourceConstantAlpha / 255. Without it each channel
// becomes src * a + dst * (1 - a) with a = SourceConstantAlpha / 255.
PLATFORM_API BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                             int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);
// Copies every source pixel whose colour (red, green, blue) is not crTransparent.
PLATFORM_API BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest,
                                 HDC hdcSrc, int xoriginSrc, int yoriginSrc, int wSrc, int hSrc,
                                 UINT crTransparent);
inline BOOL GdiAlphaBlend(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws,
                          int hs, BLENDFUNCTION ftn)
{
    return AlphaBlend(hdcDest, xd, yd, wd, hd, hdcSrc, xs, ys, ws, hs, ftn);
}
inline BOOL GdiTransparentBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws,
                              int hs, UINT cr)
{
    return TransparentBlt(hdcDest, xd, yd, wd, hd, hdcSrc, xs, ys, ws, hs, cr);
}
// Nothing is batched: every call has drawn when it returns.
inline BOOL GdiFlush()
{
    return TRUE;
}

#include "platform/win/gdi/WinRegions.h"
