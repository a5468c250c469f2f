#pragma once

// The interfaces and class identifiers of the image-sequence video file component.

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"

#include "platform/win/WinGuid.h"

struct IImageVideoFile3 : IQivVideoFileTemplate
{
};
COM_INTERFACE_IID(IImageVideoFile3, "{558042FF-57FD-40C7-8706-57E7682E52C9}")

struct IImageVideoFile4 : IImageVideoFile3
{
    // 2 while an animated PNG is written or read by the component's own reader, else 1.
    virtual HRESULT STDMETHODCALLTYPE get_FileType(LONG* pVal) = 0;
    // 1 writes an animated GIF, 2 an animated PNG; any other value is S_FALSE. Set while closed,
    // before each CreateVideoFile.
    virtual HRESULT STDMETHODCALLTYPE put_FileType(LONG newVal) = 0;
};
COM_INTERFACE_IID(IImageVideoFile4, "{9FB30109-88F2-4E53-87FF-DA0A77A654B4}")

inline constexpr DISPID DISPID_IVF_FileType = 0x4BEDB;

// The event interface: ProcessVideoFile(long ID, long Percent, VARIANT_BOOL* Cancel), DISPID 1.
inline constexpr IID DIID__IImageVideoFile3Events =
    Platform::GuidLiteral("{B1FB1430-D331-4413-8BF8-C013F3916AAA}");
inline constexpr DISPID DISPID_ProcessVideoFile = 1;

inline constexpr CLSID CLSID_CImageVideoFile3 =
    Platform::GuidLiteral("{27BC9B26-B257-46BE-ADB0-2C98326C4110}");
inline constexpr GUID LIBID_Stillreel3Lib = Platform::GuidLiteral("{912129D5-1521-4A0C-A970-65C6DD43267C}");

// Results of the component, each with its English description (CImageVideoFile3 errors).
enum ImageVideoFileResult : HRESULT
{
    IVF_E_MEMORY = static_cast<HRESULT>(0x80040302),
    IVF_E_FILE_ACCESS = static_cast<HRESULT>(0x80040303),
    IVF_E_FILE_FORMAT = static_cast<HRESULT>(0x80040304),
    IVF_E_INVALID_OPERATION = static_cast<HRESULT>(0x80040307),
    IVF_E_INVALID_ARGUMENT = static_cast<HRESULT>(0x80040308),
    IVF_E_NOT_INSTALLED = static_cast<HRESULT>(0x80040309),
};
