#include "editor/TTimeLineUtils.h"

#include "editor/TDriveRegionForm.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/VideoSource.h"

namespace {

struct CodeText
{
    uint32_t code;
    int index;
};

// The result codes the media components and the platform report, and the message of each.
constexpr CodeText kCodeTexts[] = {
    {0x80070002, 0},  // ERROR_FILE_NOT_FOUND
    {0x80070003, 20}, // ERROR_PATH_NOT_FOUND
    {0x8000FFFF, 1},  // E_UNEXPECTED
    {0x80004005, 2},  // E_FAIL: the files cache could not read the file
    {0x80040C01, 3},  // a file without video
    {0x80040C02, 4},  // a file without audio
    {0x80004004, 5},  // E_ABORT
    {0x8007000E, 6},  // E_OUTOFMEMORY
    {0x80070005, 7},  // E_ACCESSDENIED
    {0x80070020, 8},  // ERROR_SHARING_VIOLATION
    {0x80070021, 59}, // ERROR_LOCK_VIOLATION
    {0x80070070, 9},  // ERROR_DISK_FULL
    {0x80070027, 70}, // ERROR_HANDLE_DISK_FULL
    {0x80070057, 10}, // E_INVALIDARG
    {0x80004001, 11}, // E_NOTIMPL
    {0x80040154, 12}, // REGDB_E_CLASSNOTREG
    {0x80004002, 13}, // E_NOINTERFACE: the file object is no video file
    {0x800401F0, 14}, // CO_E_NOTINITIALIZED
    {0x80070015, 15}, // ERROR_NOT_READY
    {0x80070017, 16}, // ERROR_CRC
    {0x80070026, 17}, // ERROR_HANDLE_EOF
    {0x800700CE, 18}, // ERROR_FILENAME_EXCED_RANGE
    {0x8007007B, 19}, // ERROR_INVALID_NAME
    {0x80070035, 60}, // ERROR_BAD_NETPATH
    {0x80070052, 71}, // ERROR_CANNOT_MAKE
    {0x800705B4, 51}, // ERROR_TIMEOUT
    {0x80070032, 11}, // ERROR_NOT_SUPPORTED
    {0x80070013, 61}, // ERROR_WRITE_PROTECT
    {0x8007001D, 39}, // ERROR_WRITE_FAULT
    {0x8007001E, 48}, // ERROR_READ_FAULT
    {0x80070018, 50}, // ERROR_BAD_LENGTH
    {0x8007010B, 69}, // ERROR_DIRECTORY
    {0x80040C03, 22}, // the components' own codes from here on: video codec not supported
    {0x80040C04, 23}, // audio codec not supported
    {0x80040C05, 24}, // video track not found
    {0x80040C06, 25}, // audio track not found
    {0x80040C07, 26}, // subtitle track not found
    {0x80040C08, 27}, // not seekable
    {0x80040C09, 28}, // duration unknown
    {0x80040C0A, 29}, // frame size
    {0x80040C0B, 30}, // frame rate
    {0x80040C0C, 31}, // sample rate
    {0x80040C0D, 32}, // channels
    {0x80040C0E, 33}, // video decoding
    {0x80040C0F, 34}, // sound decoding
    {0x80040C10, 36}, // video encoding
    {0x80040C11, 37}, // sound encoding
    {0x80040C12, 46}, // output format
    {0x80040C13, 47}, // copy protection
    {0x80040C14, 49}, // empty file
    {0x80040C15, 21}, // picture unreadable
    {0x80040C16, 53}, // image format
    {0x80040C17, 54}, // no streams
    {0x80040C18, 55}, // damaged stream
    {0x80040C19, 56}, // container
    {0x80040C1A, 57}, // subtitles
    {0x80040C1B, 58}, // disc title
    {0x80040C1C, 62}, // changed meanwhile
    {0x80040C1D, 63}, // internal
    {0x80040C1E, 64}, // picture conversion
    {0x80040C1F, 65}, // sound conversion
    {0x80040C20, 66}, // picture too large
    {0x80040C21, 67}, // no clips
    {0x80040C22, 68}, // recut stopped
    {0x80040C23, 72}, // no hardware decoder
    {0x80040C24, 73}, // hardware decoding failed
    {0x80040C25, 74}, // unsupported feature
    {0x80040C26, 52}, // colour value
};

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002);

UnicodeString IdsKey(int index)
{
    return u"IDS_" + IntToStr(index);
}

} // namespace

TTimeLineUtils::TTimeLineUtils(TComponent* AOwner) : TDataModule(AOwner)
{
    SetName(u"TimeLineUtils");
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"TimeLineUtils.siLang1");
}

int TTimeLineUtils::ErrorTextIndex(HRESULT code)
{
    for (const CodeText& entry : kCodeTexts) {
        if (static_cast<uint32_t>(code) == entry.code) {
            return entry.index;
        }
    }
    return 35;
}

UnicodeString TTimeLineUtils::ErrorText(HRESULT code) const
{
    UnicodeString text = siLang1->GetText(IdsKey(ErrorTextIndex(code)));
    return text.IsEmpty() ? siLang1->GetText(u"IDS_35") : text;
}

void TTimeLineUtils::ShowErrorMessage(HRESULT code, const UnicodeString& fileName)
{
    ShowMessageDlg(fileName + u"\r\n\r\n" + ErrorText(code), 1, static_cast<MsgDlgStdButtons>(1u << qmbOK));
}

TimeLineEditing::Source* TTimeLineUtils::CheckFile(int kind, const UnicodeString& fileName, int imageDuration,
                                                   HRESULT* error)
{
    if (error) {
        *error = S_OK;
    }
    auto fail = [&](HRESULT hr) -> TimeLineEditing::Source* {
        if (error) {
            *error = hr;
        }
        return nullptr;
    };
    if (kind == skColor) {
        int color = 0;
        if (!TryStrToInt(fileName, color)) {
            ShowErrorMessage(static_cast<HRESULT>(0x80040C26), fileName);
            return fail(E_INVALIDARG);
        }
        return TimeLineEditing::ColorSource::Create(color);
    }
    if (kind != skVideo && kind != skImage && kind != skAudio) {
        return fail(E_INVALIDARG);
    }
    if (!FileExists(fileName)) {
        ShowMessageDlg(fileName + u"\r\n\r\n" + siLang1->GetText(u"IDS_0"), 1,
                       static_cast<MsgDlgStdButtons>(1u << qmbOK));
        return fail(kFileNotFound);
    }
    HRESULT hr = E_FAIL;
    TimeLineEditing::Source* source = nullptr;
    switch (kind) {
    case skVideo:
        source = TimeLineEditing::VideoSource::Create(fileName, hr, imageDuration);
        // A DVD drive of another region refuses the disc's files: once its region is changed
        // the file is opened again.
        if (!source && OfferDriveRegionChange(fileName)) {
            source = TimeLineEditing::VideoSource::Create(fileName, hr, imageDuration);
        }
        break;
    case skImage:
        source = TimeLineEditing::ImageSource::Create(fileName, hr);
        break;
    default:
        source = TimeLineEditing::AudioSource::Create(fileName, hr);
        break;
    }
    if (!source) {
        ShowErrorMessage(FAILED(hr) ? hr : E_FAIL, fileName);
        return fail(FAILED(hr) ? hr : E_FAIL);
    }
    return source;
}
