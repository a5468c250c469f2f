#pragma once

// The disc writer component: drives and media through libburn, the item tree built into an
// image and written to a disc or, through libburn's "stdio:" pseudo-drive, to an image file. The
// image follows `volumeFileSystem`: a data disc (2) is ISO 9660 with Joliet and Rock Ridge names
// (libisofs); a DVD-Video disc (3) is a UDF 1.02 bridge, its VIDEO_TS files first; a Blu-ray
// disc (4) is a UDF bridge of the revision SetAdditionalParam("UDFVersion") asked for (102, 150,
// 200, 201, 250 or 260; 250 when none was), with a metadata partition from 2.50 on. A bridge has
// an ISO 9660 file system with Joliet names beside UDF, both naming the same file extents.
//
//   writer.DetectDrives(); writer.driveNum = 0; writer.Refresh();
//   writer.ItemAdd(u"/home/me/Movie"); writer.volumeLabel = u"Movie";
//   writer.WriteStart();   // runs on; poll operation until it reads 0, then operationLastError
//
// Operations that take time (drive detection, refresh, erase, write, verify, eject) run on a
// worker thread of the object: the call returns at once, `operation` reads the running
// operation until it ends and `operationLastError` then holds its result (0 for success).
// Item-tree calls finish before they return. Methods return S_OK when the call was taken;
// a call the writer cannot take now (an operation runs) gives E_PENDING with its error code
// in `operationLastError`. Failures carry a text in the thread's error object; the log file
// (`logFileEnabled`, `logFileName`) records every operation, phase and failure.
//
// An image drive is added with SetAdditionalParam("Image File", path): DetectDrives then lists
// it after the optical drives (vendor "stdio", the file name as model). A write to it never
// leaves a half image under its name: the image is written to a scratch file beside it and
// renamed over it when complete; a cancelled or failed write leaves the old image as it was.
// The image drive shows a rewritable medium (`discType` DVD+RW): blank while the file is
// missing or empty, closed otherwise; erasing empties it.
//
// ItemAdd leaves out what has no content for a disc (devices, pipes, sockets) and linked
// folders, whether named or found inside a folder; GetAdditionalParam("Left Out Items") answers
// them (VT_BSTR), one line per item since the last ItemDeleteAll: its path, ": " and the reason.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// The writer's members in the order the component declares them. Properties are get_/put_
// pairs; the write-only ones of the callers can be read back too.
struct IDataWriter4 : IDispatch
{
    // Lists the optical drives (libburn's scan) and the image drives; drive 0 becomes current.
    virtual HRESULT STDMETHODCALLTYPE DetectDrives() = 0;
    // From now on OnMediaChange (DISPID 1) is raised, on a thread of the writer, when the
    // medium of the current drive is inserted, removed or changes its state.
    virtual HRESULT STDMETHODCALLTYPE StartReciveMediaChange() = 0;
    // Reads the current drive's medium again (type, state, capacity).
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
    virtual HRESULT STDMETHODCALLTYPE Eject() = 0;
    // The tray is unlocked whenever the writer lets the drive go; kept for its callers.
    virtual HRESULT STDMETHODCALLTYPE TrayUnlock() = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteStart() = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteCancel() = 0;
    // 1 erases quickly (the table of contents), 0 writes the whole disc blank.
    virtual HRESULT STDMETHODCALLTYPE EraseStart(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemAdd(BSTR path) = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemDeleteAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemMoveToRoot() = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemMoveToChild() = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemMoveToNext() = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemMoveToParent() = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemMoveToID(LONG id) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetectWriteSpeedsSet() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
    // Compares the current drive's medium with the item tree, file by file and byte by byte;
    // a difference ends the operation with QivDWErrorVerify.
    virtual HRESULT STDMETHODCALLTYPE VerifyStart() = 0;

    virtual HRESULT STDMETHODCALLTYPE get_driveCount(SHORT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_driveNum(SHORT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_driveNum(SHORT value) = 0;
    // Drives carry letters from "D" on, in list order.
    virtual HRESULT STDMETHODCALLTYPE get_driveLetter(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_driveVendor(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_driveModel(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_operation(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_writePhase(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_operationLastError(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_discType(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_cdState(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_cdATIPEnabled(LONG* value) = 0;
    // The capacity of the medium in sectors of sectorSizeBytes (what fits in a 32-bit value).
    virtual HRESULT STDMETHODCALLTYPE get_cdATIPVolumeMaxSizeBytes(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_sectorSizeBytes(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_cdUsedSpaceBytes(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_cdWriteClosed(LONG* value) = 0;
    // 0 closes the disc, 3 leaves it open for further sessions.
    virtual HRESULT STDMETHODCALLTYPE put_cdWriteClosed(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_sectorsEsitmated(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_sectorsWritten(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_volumeImageSizeSectors(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_volumeFileSystem(SHORT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_volumeFileSystem(SHORT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_volumeLabel(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_volumeLabel(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_itemSource(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_itemType(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_itemID(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_itemProcessingPath(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_writeSpeedCount(SHORT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_writeSpeedNum(SHORT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_writeSpeedNum(SHORT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_writeSpeedValue(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_logFileEnabled(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_logFileEnabled(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_logFileName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_logFileName(BSTR value) = 0;
    // A folder for scratch files of the caller's choice; kept and answered.
    virtual HRESULT STDMETHODCALLTYPE get_volumePathToTempDirectory(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_volumePathToTempDirectory(BSTR value) = 0;
};
COM_INTERFACE_IID(IDataWriter4, "{3135F1C8-4822-43DA-BA0C-7E49CCF5135D}")

inline constexpr CLSID CLSID_DataWriter4 = Platform::GuidLiteral("{5133E467-4331-433E-A43C-C36859385531}");
inline constexpr IID DIID__IDataWriter4Events =
    Platform::GuidLiteral("{B2D2DDDA-E9B6-40F1-AF0D-24D5613EB627}");
inline constexpr DISPID DISPID_OnMediaChange = 1;

// The writer's helper classes. The writer looks them up when it is created and, when one is
// missing, ends every operation with its error code.
inline constexpr CLSID CLSID_QivCoreDW = Platform::GuidLiteral("{6E4B1E90-2F5C-4C7B-9E1A-3C0D2B7A8F11}");
inline constexpr CLSID CLSID_QivCoreCDFS = Platform::GuidLiteral("{6E4B1E90-2F5C-4C7B-9E1A-3C0D2B7A8F12}");
inline constexpr CLSID CLSID_QivDataFileCE = Platform::GuidLiteral("{6E4B1E90-2F5C-4C7B-9E1A-3C0D2B7A8F13}");
inline constexpr CLSID CLSID_QivDataCompressCE =
    Platform::GuidLiteral("{6E4B1E90-2F5C-4C7B-9E1A-3C0D2B7A8F14}");

// `operation`
inline constexpr LONG QivDWOperationIdle = 0;
inline constexpr LONG QivDWOperationErase = 0x202;
inline constexpr LONG QivDWOperationWrite = 0x203;
inline constexpr LONG QivDWOperationVerify = 0x204;
inline constexpr LONG QivDWOperationDrive = 0x205; // detection, refresh, eject, speeds

// `writePhase` of a write, in the order they come.
inline constexpr LONG QivDWPhaseDetectMethod = 101;
inline constexpr LONG QivDWPhaseOpenSession = 102;
inline constexpr LONG QivDWPhasePrepareFiles = 103;
inline constexpr LONG QivDWPhaseWriteFiles = 104;
inline constexpr LONG QivDWPhaseVerify = 105;
inline constexpr LONG QivDWPhaseCloseSession = 107;
inline constexpr LONG QivDWPhaseCancel = 110;

// `discType`
inline constexpr LONG QivDiscNone = 0;
inline constexpr LONG QivDiscCdRom = 2;
inline constexpr LONG QivDiscCdR = 4;
inline constexpr LONG QivDiscCdRw = 8;
inline constexpr LONG QivDiscDvdRom = 16;
inline constexpr LONG QivDiscDvdRam = 32;
inline constexpr LONG QivDiscDvdPlusR = 64;
inline constexpr LONG QivDiscUnknown = 99;
inline constexpr LONG QivDiscDvdPlusRw = 128;
inline constexpr LONG QivDiscDvdMinusR = 256;
inline constexpr LONG QivDiscDvdMinusRw = 512;
inline constexpr LONG QivDiscDvdPlusRDl = 1024;
inline constexpr LONG QivDiscBdRom = 2048;
inline constexpr LONG QivDiscBdR = 4096;
inline constexpr LONG QivDiscBdRe = 8192;
inline constexpr LONG QivDiscDvdPlusRwDl = 0x10000;
inline constexpr LONG QivDiscDvdMinusRDl = 0x1000000;

// `cdState`
inline constexpr LONG QivDiscStateEmpty = 0;
inline constexpr LONG QivDiscStateOpen = 1;
inline constexpr LONG QivDiscStateClosed = 2;
inline constexpr LONG QivDiscStateFormattable = 3;
inline constexpr LONG QivDiscStateUnknown = 4;

// `volumeFileSystem`
inline constexpr SHORT QivFileSystemData = 2;
inline constexpr SHORT QivFileSystemDvdVideo = 3;
inline constexpr SHORT QivFileSystemBluRay = 4;

// `operationLastError`
inline constexpr LONG QivDWErrorNone = 0;
inline constexpr LONG QivDWErrorOperation = 2;
inline constexpr LONG QivDWErrorNoDrives = 16;
inline constexpr LONG QivDWErrorOpenDrive = 17;
inline constexpr LONG QivDWErrorDriveBusy = 18;
inline constexpr LONG QivDWErrorInvalidParam = 33;
inline constexpr LONG QivDWErrorIncompatibleDisc = 55;
inline constexpr LONG QivDWErrorWrite = 59;
inline constexpr LONG QivDWErrorTreeEmpty = 3844;
inline constexpr LONG QivDWErrorNoChild = 3845;
inline constexpr LONG QivDWErrorNoParent = 3846;
inline constexpr LONG QivDWErrorNoNext = 3847;
inline constexpr LONG QivDWErrorNoData = 3861;
// The medium (or, for an image drive, the image's folder) has no room for the image.
inline constexpr LONG QivDWErrorNoSpace = 3863;
inline constexpr LONG QivDWErrorCoreDW = 7937;
inline constexpr LONG QivDWErrorDataFile = 7938;
inline constexpr LONG QivDWErrorDataCompress = 7939;
inline constexpr LONG QivDWErrorCDFS = 7946;
inline constexpr LONG QivDWErrorVerify = 7948;
