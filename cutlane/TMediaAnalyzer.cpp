/*
 * Turns the analyzer's verdict on a file into a yes or no for the caller, with a message or an
 * offer on each refusal. CreateSource goes through AnalyzeFile, which passes the two result words
 * of AddFile to ReportVerdict, and only a true there leads on to CheckFile. The analyzer is
 * reached through Analyzer(), which makes it when needed and hands it the global files cache at
 * that moment. ReencodingAllowed outlives the single file: one verdict can clear it, and in this
 * code only Reset sets it again.
 */
#include "cutlane/TMediaAnalyzer.h"

#include "foundation/FileHelpers.h"
#include "foundation/StringHelpers.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShell.h"
#include "timeline/model/VideoFilesCache.h"

#include <array>
#include <utility>

TMediaAnalyzer* MediaAnalyzer = nullptr;

namespace {

constexpr int kMessageError = 1;
constexpr int kMessageInformation = 2;

constexpr MsgDlgStdButtons kOk = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK));
constexpr MsgDlgStdButtons kYesNo = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo));

// The position in the table is the file type number, so entries must keep their places: type 8
// gives ".mkv", and 19 to 22 all give ".mp4". An empty string marks a number without an extension.
constexpr std::array<const char16_t*, 32> kExtensions = {
    u"",     u".avi", u".mpg", u".wmv", u".rm",   u".mov", u".dv",  u".swf", u".mkv", u".ogm", u".flv",
    u"",     u".vob", u"",     u".mov", u".3gp",  u".3gp", u".3gp", u".3g2", u".mp4", u".mp4", u".mp4",
    u".mp4", u".m4v", u".m4a", u".m2v", u".m2ts", u"",     u".ts",  u".amv", u".flc", u".mtv"};

// The module's own texts join the source factory's in one store.
void AddOwnTexts(TsiLang* store)
{
    const TsiLangFile::Section* own = TLanguageData::BuiltinTexts().FindSection(u"MediaAnalyzer.siLang1");
    // Without the section the store keeps just the texts it already had.
    if (!own) {
        return;
    }
    for (const auto& [key, texts] : *own) {
        std::vector<UnicodeString> values(texts.begin(), texts.end());
        store->SetTexts(UnicodeString(key), values);
    }
}

} // namespace

TMediaAnalyzer::TMediaAnalyzer(TComponent* AOwner) : TMediaAnalyzer(AOwner, nullptr) {}

// A null analyzer is allowed and means that Analyzer() makes one later, so the cache is handed
// over here only when there is something to hand it to.
TMediaAnalyzer::TMediaAnalyzer(TComponent* AOwner, std::unique_ptr<VideoAnalyzer> analyzer)
    : TTimeLineUtils(AOwner), analyzer_(std::move(analyzer))
{
    SetName(u"MediaAnalyzer");
    AddOwnTexts(siLang1);
    if (analyzer_) {
        HandFilesCache();
    }
}

VideoAnalyzer& TMediaAnalyzer::Analyzer()
{
    if (!analyzer_) {
        analyzer_ = std::make_unique<VideoAnalyzer>();
        HandFilesCache();
    }
    return *analyzer_;
}

void TMediaAnalyzer::HandFilesCache()
{
    // This runs once for an analyzer, when it is given or made. If the global holder or its lock
    // yields nothing at that moment, the analyzer works without the cache and no later call tries
    // again. Unlock pairs only with a Lock that returned a cache.
    if (TimeLineEditing::gVideoFilesCache) {
        if (IQivVideoFilesCache* cache = TimeLineEditing::gVideoFilesCache->Lock()) {
            analyzer_->SetFilesCache(cache);
            TimeLineEditing::gVideoFilesCache->Unlock();
        }
    }
}

TMediaAnalyzer::~TMediaAnalyzer()
{
    analyzer_.reset();
}

bool TMediaAnalyzer::AnalyzeFile(const UnicodeString& fileName)
{
    LONG error = 0;
    const LONG word = Analyzer().AddFile(fileName, error);
    return ReportVerdict(word, error, fileName);
}

bool TMediaAnalyzer::ReportVerdict(LONG word, LONG error, const UnicodeString& fileName)
{
    // The low byte is the verdict; higher bits may carry details. A word of 0x303 is verdict 3,
    // and ShowDifference then reads 0x200 and 0x100 from the same word.
    switch (word & 0xFF) {
    case 0:
        return true;
    case 1:
        // The file is accepted, but the flag stays false for the files after it too, until Reset.
        ReencodingAllowed = false;
        return true;
    case 2:
        OfferConversion(fileName);
        return false;
    case 3:
        ShowDifference(word, fileName);
        return false;
    case 5:
        ShowErrorMessage(static_cast<HRESULT>(error), fileName);
        return false;
    default:
        ShowMessageDlg(siLang1->GetText(u"IDS_1"), kMessageError, kOk);
        return false;
    }
}

void TMediaAnalyzer::OfferConversion(const UnicodeString& fileName)
{
    // The machine hive is the installation's and may be read-only for the user: opened for
    // reading only.
    UnicodeString program;
    try {
        TRegistry machine(KEY_READ);
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        if (machine.OpenKeyReadOnly(ConverterRegistryKey)) {
            program = machine.ReadString(u"PathToExe");
        }
    } catch (const Exception&) {
        // A registry failure counts as no installed program, so the download offer below follows
        // instead of an error.
        program = UnicodeString();
    }
    if (!program.IsEmpty() && REZOVUZI::FileExists(program) == 1) {
        const UnicodeString text = REZOVUZI::FormatString(siLang1->GetText(u"IDS_44"), fileName,
                                                          UnicodeString(), UnicodeString(), UnicodeString());
        if (ShowMessageDlg(text, kMessageInformation, kYesNo) == mrYes) {
            // The program is started from an argument vector: the quoted name is its one argument.
            const UnicodeString parameters = REZOVUZI::MakeQuotedString(fileName);
            const UnicodeString folder = ExtractFilePath(program);
            ShellExecuteW(nullptr, nullptr, program.c_str(), parameters.c_str(), folder.c_str(),
                          SW_SHOWNORMAL);
        }
        // Once the installed program has been offered, a No ends the matter; the download page is
        // not offered as well.
        return;
    }
    const UnicodeString text = REZOVUZI::FormatString(siLang1->GetText(u"IDS_45"), fileName, UnicodeString(),
                                                      UnicodeString(), UnicodeString());
    if (ShowMessageDlg(text, kMessageInformation, kYesNo) == mrYes) {
        ShellExecuteW(nullptr, u"open", ConverterDownloadLink, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

void TMediaAnalyzer::ShowDifference(LONG word, const UnicodeString& fileName)
{
    UnicodeString list;
    // The order of this table, not the value of the bits, sets the order of the reasons in the
    // message.
    const std::pair<LONG, const char16_t*> bits[] = {
        {0x200, u"IDS_38"}, {0x100, u"IDS_40"}, {0x400, u"IDS_41"}};
    for (const auto& [bit, key] : bits) {
        if ((word & bit) != 0) {
            list += u", " + siLang1->GetText(key);
        }
    }
    // Each reason was added with ", " in front. SubString counts from 1, so starting at 3 drops
    // the first separator: ", A, B" has length 6, and SubString(3, 4) gives "A, B". With none of
    // the three bits set, a general text stands in for the list.
    list = list.IsEmpty() ? siLang1->GetText(u"IDS_42") : list.SubString(3, list.Length() - 2);
    const UnicodeString text =
        REZOVUZI::FormatString(siLang1->GetText(u"IDS_43"), fileName, list, UnicodeString(), UnicodeString());
    ShowMessageDlg(text, kMessageInformation, kOk);
}

TimeLineEditing::VideoSource* TMediaAnalyzer::CreateSource(const UnicodeString& fileName)
{
    if (!AnalyzeFile(fileName)) {
        return nullptr;
    }
    TimeLineEditing::Source* source = CheckFile(skVideo, fileName, 0);
    auto* video = dynamic_cast<TimeLineEditing::VideoSource*>(source);
    // A source of another kind is of no use to the caller and is deleted here, as nobody else
    // receives it. If CheckFile gave null, the delete does nothing and null is returned.
    if (!video) {
        delete source;
    }
    return video;
}

void TMediaAnalyzer::Reset()
{
    ReencodingAllowed = true;
    // Going through Analyzer() means that a reset makes the analyzer if there was none;
    // IsTypeSupported does the same.
    Analyzer().Reset();
}

bool TMediaAnalyzer::IsTypeSupported(int fileType)
{
    return Analyzer().IsTypeSupported(fileType);
}

UnicodeString TMediaAnalyzer::GetExtension(int fileType)
{
    // The range check comes before the cast to size_t, which would turn a negative number into a
    // huge index.
    if (fileType < 0 || fileType >= static_cast<int>(kExtensions.size())) {
        return UnicodeString();
    }
    return UnicodeString(kExtensions[static_cast<size_t>(fileType)]);
}
