#pragma once

// The Blu-ray finalizer component: finishes the disc structure of a Blu-ray folder after its
// menu and title streams are written. Today it offers what its callers use so far:
//
//   finalizer.Clear(folder)   removes the Blu-ray structure the finalizer writes
//   finalizer.Build(xml)      writes the disc structure around a menu stream
//
// Clear takes the disc folder, its "BDMV" folder or its "BDMV/STREAM" folder, and removes inside
// that folder only the files of the finalizer's own names (below), then the folders of the
// structure that this leaves empty. It never follows a symbolic link (neither the folder given
// nor any folder or file inside it) and leaves every other file where it is, so a folder that
// holds other work besides a disc structure keeps it.
//
// The structure, relative to the disc folder (nnnnn: five digits):
//   BDMV/index.bdmv  BDMV/MovieObject.bdmv  BDMV/PLAYLIST/nnnnn.mpls  BDMV/CLIPINF/nnnnn.clpi
//   BDMV/STREAM/nnnnn.m2ts  BDMV/AUXDATA/sound.bdmv  BDMV/BACKUP/ (index.bdmv, MovieObject.bdmv,
//   PLAYLIST/nnnnn.mpls, CLIPINF/nnnnn.clpi)  CERTIFICATE/id.bdmv  CERTIFICATE/BACKUP/id.bdmv
//
// Results: S_OK when the folder was cleared (also when it held none of the structure); a folder
// that does not exist, is no folder or is a symbolic link fails with the Win32 error and a text
// in the thread's error object; a file that cannot be removed makes Clear go on with the others
// and fail at the end with the first error.

// Build takes the finalizer XML text:
//
//   <BluRay folder="DISC"><VideoFile Filename="DISC/BDMV/STREAM/nnnnn.m2ts" Copy="1">
//     <HighSegments/><Chapters><Chapter>5000</Chapter>...</Chapters></VideoFile></BluRay>
//
// (one line, attribute text escaped). The stream must lie in the STREAM folder of the disc's
// BDMV folder under its five-digit name; Copy="1" says it is used in place. Build reads the
// stream's program table and time stamps and writes, beside it, its clip information
// (CLIPINF/nnnnn.clpi), one playlist (PLAYLIST/00000.mpls) playing the whole clip with an entry
// mark at the clip's start and at each chapter time (milliseconds after the clip's start), one
// movie object playing that playlist (MovieObject.bdmv) and the index (index.bdmv) whose first
// playback and only title run that object, each also in BDMV/BACKUP. Progress leaves as
// OnProgressGlobal (0 to 100, the whole build) and OnProgressCurrent (the file being written),
// both on the calling thread. A text it cannot read or a stream or structure it cannot write
// fails: OnBuildFailed with a clear text is fired, the same text is in the thread's error
// object, and the result is E_FAIL (or the Win32 error of the file that could not be written);
// OnProgressGlobal then never reaches 100.

// OpenFolder reads an existing disc folder (the folder holding BDMV) so that a menu can be
// authored onto it; GetAdditionalParam then answers about it:
//
//   "CountTitles"    VT_I4: the titles the disc's index lists
//   "TitleDuration"  VT_R8: the length of the disc's longest playlist (its main title), ms
//
// A folder without a readable BDMV/index.bdmv fails with ERROR_PATH_NOT_FOUND (no folder) or
// ERROR_BAD_FORMAT, and a text in the thread's error object; an unknown name, or a question
// before a folder was opened, gives DISP_E_UNKNOWNNAME / E_UNEXPECTED with an empty value.
// Symbolic links inside the folder are not followed.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IQivBluRayFinalizer : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Clear(BSTR folder) = 0;
    virtual HRESULT STDMETHODCALLTYPE Build(BSTR finalizerXml) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenFolder(BSTR folder) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
// Ours: no identifier is given for this interface.
COM_INTERFACE_IID(IQivBluRayFinalizer, "{6E3A1D52-9C47-4B8E-A1F0-3D7C25B9E846}")

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CQivBluRayFinalizer =
    Platform::GuidLiteral("{6E3A1D52-9C47-4B8E-A1F0-3D7C25B9E847}");

// The finalizer's events (ours: no identifier is given).
inline constexpr IID DIID__IQivBluRayFinalizerEvents =
    Platform::GuidLiteral("{6E3A1D52-9C47-4B8E-A1F0-3D7C25B9E848}");
enum QivBluRayFinalizerEventId : DISPID
{
    DISPID_QivBdSealer_OnProgressGlobal = 1,  // (LONG percent)
    DISPID_QivBdSealer_OnProgressCurrent = 2, // (LONG percent)
    DISPID_QivBdSealer_OnBuildFailed = 3,     // (BSTR text)
};
