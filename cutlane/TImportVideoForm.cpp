/*
 * Puts the video tracks of a media file on the timeline, asking the user first when there is a
 * choice to make. ImportMediaFile appends a file with at most one video and one audio track
 * directly, and otherwise runs the dialog. There, each list row owns a clip built on its own clone
 * of the source; selecting a row previews that clip, and the audio combo changes the clip itself.
 * OK appends clones of the checked clips to the end of the source line. Setup must run before the
 * dialog is shown, as it supplies both the timeline and the rows.
 */
#include "cutlane/TImportVideoForm.h"

#include "cutlane/TFileInfoGenerator.h"
#include "cutlane/TMediaAnalyzer.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/OleAuto.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/XMLBuilder.h"

#include <cmath>

using namespace TimeLineEditing;

namespace {

// Pixels taken off the top of the list's client area while column headers show, so that the audio
// combo is never placed over them.
constexpr int kHeaderHeight = 18;

} // namespace

// Builds the controls in code, then the preview over the finished player frame. The event handlers
// are connected last, when everything they touch exists.
TImportVideoForm::TImportVideoForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"ImportVideoForm");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(604);
    SetClientHeight(365);
    // The window offers no size, minimise, maximise or restore.
    SetBorderIcons(TBorderIcons() << biSystemMenu);
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"ImportVideoForm.siLang1");

    TspSkinData* skin = GlobalSkin();
    pnlBottom = Make<TspSkinPanel>(this, this, u"pnlBottom", 0, 324, 604, 41)
                    .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                    .Set(&TspSkinPanel::SetSkinData, skin)
                    .Align(alBottom);
    btnOk = Make<TspSkinButton>(this, pnlBottom, u"btnOk", 424, 9, 80, 25)
                .Set(&TspSkinButton::SetSkinDataName, u"button")
                .Set(&TspSkinButton::SetSkinData, skin)
                .Caption(u"OK");
    btnCancel = Make<TspSkinButton>(this, pnlBottom, u"btnCancel", 512, 9, 80, 25)
                    .Set(&TspSkinButton::SetSkinDataName, u"button")
                    .Set(&TspSkinButton::SetSkinData, skin)
                    .Caption(u"Cancel");
    pnlLeft = Make<TspSkinPanel>(this, this, u"pnlLeft", 0, 0, 316, 324)
                  .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                  .Set(&TspSkinPanel::SetSkinData, skin)
                  .Align(alLeft);
    pnlClient = Make<TspSkinPanel>(this, this, u"pnlClient", 316, 0, 288, 324)
                    .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                    .Set(&TspSkinPanel::SetSkinData, skin)
                    .Align(alClient);
    PlayerFrame = new TFramePlayer(this);
    PlayerFrame->SetName(u"PlayerFrame");
    PlayerFrame->SetParent(pnlLeft);
    PlayerFrame->SetAlign(alClient);
    spTrackList = Make<TspSkinListView>(this, pnlClient, u"spTrackList", 8, 8, 272, 250);
    spTrackList->SetSkinData(skin);
    lvTrackList = spTrackList->ListView();
    lvTrackList->SetName(u"lvTrackList");
    sbTrackList = spTrackList->VScrollBar();
    sbTrackList->SetName(u"sbTrackList");
    sbTrackList->SetSkinDataName(u"vscrollbar");
    lvTrackList->SetViewStyle(vsReport);
    lvTrackList->SetCheckboxes(true);
    lvTrackList->SetRowSelect(true);
    lvTrackList->SetReadOnly(true);
    spTrackList->SetColumnClick(false);
    // The selected row stays highlighted while the focus is in the combo or the player, so it
    // remains clear which track they act on.
    lvTrackList->SetHideSelection(false);
    TListColumn* video = lvTrackList->Columns()->Add();
    video->SetCaption(u"Video Track");
    video->SetWidth(130);
    TListColumn* audio = lvTrackList->Columns()->Add();
    audio->SetCaption(u"Audio Track");
    // Fills what the first column and a vertical scroll bar leave.
    audio->SetAutoSize(true);
    lblNote = Make<TLabel>(this, pnlClient, u"lblNote", 8, 264, 272, 54);
    // Fixed in size, so the note wraps inside it rather than sizing the label to one line.
    lblNote->SetAutoSize(false);
    lblNote->SetWordWrap(true);
    lblNote->SetBounds(8, 264, 272, 54);
    lblNote->SetTransparent(true);
    // The combo lives inside the list, over the selected row's second cell.
    cmbAudioTrack = Make<TComboBox>(this, lvTrackList, u"cmbAudioTrack", 131, 20, 135, 21);
    cmbAudioTrack->SetStyle(csDropDownList);
    cmbAudioTrack->SetVisible(false);
    SetCaption(u"Import Video");

    // The player as the dialog needs it: the short transport row, no snapshots, speeds or scenes.
    PlayerFrame->SetButtonsLayout(1);
    PlayerFrame->aSnapshot->SetVisible(false);
    PlayerFrame->aIncreaseSpeed->SetVisible(false);
    PlayerFrame->aDecreaseSpeed->SetVisible(false);
    PlayerFrame->aNextScene->SetVisible(false);
    PlayerFrame->ssSpeed->SetVisible(false);
    PlayerFrame->lblSpeed->SetVisible(false);
    preview_ = std::make_unique<TFramePlayerEx>(PlayerFrame);

    lvTrackList->OnSelectItem = [this](TObject* s, TListItem* i, bool on) {
        lvTrackListSelectItem(s, i, on);
    };
    // Drawing is used here only as a signal: whenever the list repaints, for instance after
    // scrolling, the combo is moved back over its cell or hidden. The default drawing flag is left
    // as it is.
    lvTrackList->OnCustomDraw = [this](TCustomListView*, const TRect&, bool&) { PlaceAudioCombo(); };
    cmbAudioTrack->OnSelect = [this](TObject* s) { cmbAudioTrackClick(s); };
    btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
}

TImportVideoForm::~TImportVideoForm()
{
    // The rows hold their clips as plain pointers, so these must be deleted while the list still
    // exists; the base class destructor frees the controls later.
    ClearTracks();
    preview_.reset();
}

// Null for no item and for a row whose data has been cleared. The row keeps ownership of the clip.
TimeLineEditing::BaseSourceLineObject* TImportVideoForm::RowClip(TListItem* item)
{
    return item ? static_cast<BaseSourceLineObject*>(item->Data()) : nullptr;
}

// Keeps timeline as a plain pointer, so it must outlive the dialog. The source is cloned, not
// kept, and stays the caller's; a null one gives an empty list and an empty name in the note.
void TImportVideoForm::Setup(TimeLine* timeline, VideoSource* source)
{
    timeline_ = timeline;
    FillTracks(source);
    const UnicodeString name = source ? source->FileName() : UnicodeString();
    // Measured in the form's font.
    TBitmap measure;
    measure.Canvas()->SetFont(Font());
    lblNote->SetCaption(StringReplace(siLang1->GetText(u"IDS_0"), u"%1",
                                      MinimizeName(name, measure.Canvas(), 200),
                                      TReplaceFlags() << rfReplaceAll));
}

void TImportVideoForm::ClearTracks()
{
    for (int i = 0; i < lvTrackList->Items()->Count(); ++i) {
        TListItem* item = lvTrackList->Items()->Item(i);
        delete RowClip(item);
        // Cleared at once, so that a handler running during Clear finds no clip instead of a
        // deleted one.
        item->SetData(nullptr);
    }
    lvTrackList->Items()->Clear();
}

void TImportVideoForm::FillTracks(VideoSource* source)
{
    ClearTracks();
    if (!source) {
        return;
    }
    const int count = source->GetVideoTracksCount();
    // With several video tracks, track 0 gets no row: a count of 3 lists tracks 1 and 2. With a
    // single track, track 0 is the one listed.
    const int first = count > 1 ? 1 : 0;
    for (int track = first; track < count; ++track) {
        auto* copy = dynamic_cast<VideoSource*>(source->Clone());
        if (!copy) {
            continue;
        }
        copy->SetVideoTrack(track);
        // The fraction is dropped, so a duration of 12.7 ends the clip at 12. An unknown duration
        // comes back as 0.
        copy->SetSourceEnd(std::trunc(GetTrackDuration(copy, track)), true);
        AddTrackRow(copy);
    }
    // Turns the source's current track into a row, a negative track counting as 0. With three
    // tracks, track 2 gives row 1, while track 0 gives -1 and leaves nothing checked or selected.
    const int row = (source->GetVideoTrack() < 0 ? 0 : source->GetVideoTrack()) - first;
    if (row >= 0 && row < lvTrackList->Items()->Count()) {
        TListItem* item = lvTrackList->Items()->Item(row);
        item->SetChecked(true);
        lvTrackList->SetSelected(item);
    }
}

// Takes over copy, which goes into a clip that the row owns until ClearTracks deletes it. The
// caption shows the track index unchanged, whereas the audio texts add 1.
void TImportVideoForm::AddTrackRow(VideoSource* copy)
{
    auto* clip = new SourceLineObject(copy, true);
    TListItem* item = lvTrackList->Items()->Add();
    item->SetCaption(siLang1->GetText(u"IDS_1") + u" " + IntToStr(copy->GetVideoTrack()));
    item->SubItems()->Add(GetAudioTrackText(copy));
    item->SetData(clip);
}

void TImportVideoForm::lvTrackListSelectItem(TObject*, TListItem*, bool Selected)
{
    // Moving the selection also reports the row that loses it; only the row that gains it matters
    // here.
    if (!Selected) {
        return;
    }
    PreviewSelected(-1.0);
    FillAudioTracks();
}

// Turns the selected row's clip into XML and hands that to the preview. Without a clip or usable
// XML the preview is stopped, so the previous row's video does not stay on show under the new
// selection.
void TImportVideoForm::PreviewSelected(double time)
{
    BaseSourceLineObject* clip = RowClip(lvTrackList->Selected());
    if (!clip) {
        StopPreview();
        return;
    }
    XMLBuilder builder;
    Com::Bstr xml;
    if (!builder.BuildClipXML(clip, xml.Out()) || !xml) {
        StopPreview();
        return;
    }
    const UnicodeString text(xml.View());
    preview_->SetEffectXML(text, 2, true, time);
}

// Clears the effect as well as the frame's own source, then reopens the frame with nothing in it.
void TImportVideoForm::StopPreview()
{
    preview_->SetEffectXML(UnicodeString(), 0, true, -1.0);
    PlayerFrame->SetSource(nullptr);
    PlayerFrame->OpenSource();
}

void TImportVideoForm::FillAudioTracks()
{
    cmbAudioTrack->Items()->Clear();
    VideoSource* source = GetVideoSource(RowClip(lvTrackList->Selected()));
    if (!source) {
        return;
    }
    for (int i = 0; i < source->GetAudioTracksCount(); ++i) {
        const UnicodeString name = GetAudioTrackName(source, i);
        if (!name.IsEmpty()) {
            cmbAudioTrack->Items()->Add(IntToStr(i + 1) + u". " + name);
        }
    }
    cmbAudioTrack->SetItemIndex(source->GetTrack());
    // Must follow the filling, because an empty combo is kept hidden.
    PlaceAudioCombo();
}

// Writes the chosen audio track into the row's own source, so the clone made on OK carries it. The
// preview is then rebuilt at the current playing time instead of starting over.
void TImportVideoForm::cmbAudioTrackClick(TObject*)
{
    TListItem* item = lvTrackList->Selected();
    VideoSource* source = GetVideoSource(RowClip(item));
    if (!source) {
        return;
    }
    source->SetTrack(cmbAudioTrack->ItemIndex());
    if (item->SubItems()->Count() > 0) {
        item->SubItems()->SetStrings(0, GetAudioTrackText(source));
    }
    PreviewSelected(PlayerFrame->GetCurrentTime());
}

// Lays the combo over the audio cell of the selected row, or hides it when there is no selection,
// no item to offer or no room.
void TImportVideoForm::PlaceAudioCombo()
{
    TListItem* item = lvTrackList->Selected();
    if (!item) {
        cmbAudioTrack->SetVisible(false);
        return;
    }
    TRect cell = item->DisplayRect(drBounds);
    // Moves past the first column: at its initial width of 130, a row starting at 0 gives a left
    // edge of 131.
    cell.left += lvTrackList->Columns()->Items(0)->Width() + 1;
    cell.right -= 6;
    cell.bottom += 1;
    TRect client = lvTrackList->ClientRect();
    if (lvTrackList->ShowColumnHeaders()) {
        client.top += kHeaderHeight;
    }
    auto inside = [&](int x, int y) {
        return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
    };
    // Both opposite corners must lie in the visible area, so a row that is partly scrolled out
    // hides the combo instead of letting it cover the header or the edge.
    if (inside(cell.left, cell.top) && inside(cell.right, cell.bottom)) {
        cmbAudioTrack->SetBounds(cell.left, cell.top, cell.Width(), cell.Height());
        cmbAudioTrack->SetVisible(cmbAudioTrack->Items()->Count() > 0);
    } else {
        cmbAudioTrack->SetVisible(false);
    }
}

void TImportVideoForm::btnOkClick(TObject*)
{
    // The window is hidden and pending messages are handled first, so it is off the screen before
    // the clips are added.
    SetVisible(false);
    Application->ProcessMessages();
    StopPreview();
    for (int i = 0; i < lvTrackList->Items()->Count(); ++i) {
        TListItem* item = lvTrackList->Items()->Item(i);
        BaseSourceLineObject* clip = RowClip(item);
        if (item->Checked() && clip) {
            // A clone goes to the timeline because the row still owns its clip and deletes it with
            // the form. AppendClip also accepts the null of a failed cast.
            AppendClip(timeline_, dynamic_cast<BaseSourceLineObject*>(clip->Clone()));
            Application->ProcessMessages();
        }
    }
    SetModalResult(mrOk);
}

void TImportVideoForm::btnCancelClick(TObject*)
{
    SetModalResult(mrCancel);
}

// Takes ownership of clip in every case: the line keeps it on success, and it is deleted on
// failure, so callers must not use it after a false result.
bool AppendClip(TimeLine* timeline, BaseSourceLineObject* clip)
{
    if (!timeline || !clip) {
        delete clip;
        return false;
    }
    SourceLine* line = timeline->GetSourceLine();
    if (!line) {
        delete clip;
        return false;
    }
    const double end = line->GetLast() ? line->GetLast()->GetEnd() : 0;
    // Moves the clip so that it begins where the last one ends. With the line ending at 40 and a
    // clip beginning at 5 the shift is 35; on an empty line it is -5, which puts the clip at 0.
    clip->Shift(end - clip->GetBegin(), true);
    if (!line->AddObject(clip)) {
        delete clip;
        return false;
    }
    return true;
}

// False when there is no analyzer or no source can be created. Once the dialog has been shown the
// result is true, whether the user chose OK or Cancel.
bool ImportMediaFile(TimeLine* timeline, const UnicodeString& fileName)
{
    if (!MediaAnalyzer) {
        return false;
    }
    std::unique_ptr<VideoSource> source(MediaAnalyzer->CreateSource(fileName));
    if (!source) {
        return false;
    }
    if (source->GetVideoTracksCount() > 1 || source->GetAudioTracksCount() > 1) {
        auto form = std::make_unique<TImportVideoForm>(nullptr);
        form->Setup(timeline, source.get());
        form->ShowModal();
        return true;
    }
    // release() hands the source to the new clip, and AppendClip then answers for the clip.
    return AppendClip(timeline, new SourceLineObject(source.release(), true));
}

// Track 1 named "Stereo" reads "2. Stereo"; a missing source or an unnamed track reads "-".
UnicodeString GetAudioTrackText(VideoSource* source)
{
    if (!source) {
        return u"-";
    }
    const UnicodeString name = GetAudioTrackName(source, source->GetTrack());
    return name.IsEmpty() ? UnicodeString(u"-") : IntToStr(source->GetTrack() + 1) + u". " + name;
}

// Asks the shared file cache for the length of one video track. 0 means that the source, the cache
// or the file's entry was not available.
double GetTrackDuration(VideoSource* source, int track)
{
    if (!source || !gVideoFilesCache) {
        return 0;
    }
    double duration = 0;
    if (IQivVideoFilesCache* cache = gVideoFilesCache->Lock()) {
        const Com::Bstr name(source->FileName().Std());
        Com::ComPtr<IQivVideoFileSetting> setting;
        if (SUCCEEDED(OLE_CHECK_REPORT(cache->GetFileSetting(name.Get(), setting.Put()))) && setting) {
            OLE_CHECK_REPORT(setting->get_videoDuration(track, &duration));
        }
        // Reached after a failed lookup too, so each successful Lock is matched by an Unlock.
        gVideoFilesCache->Unlock();
    }
    return duration;
}

// Returns the name unchanged if it fits maxWidth pixels in the canvas's current font, so the font
// must be set beforehand.
UnicodeString MinimizeName(const UnicodeString& fileName, TCanvas* canvas, int maxWidth)
{
    if (!canvas || canvas->TextWidth(fileName) <= maxWidth) {
        return fileName;
    }
    // Leading folders give way to "..." one by one; the file name itself is kept.
    const int slash = fileName.LastDelimiter(u"/");
    if (slash == 0) {
        return fileName; // a bare name has no folders to give way
    }
    const UnicodeString name = fileName.SubString(slash + 1, fileName.Length() - slash);
    UnicodeString folders = fileName.SubString(1, slash);
    while (!folders.IsEmpty()) {
        // Each pass cuts up to and including the first slash. "/a/b/c.mp4" is tried as
        // ".../a/b/c.mp4", ".../b/c.mp4" and ".../c.mp4", and the first that fits is returned.
        const int next = folders.Pos(u"/");
        folders = next > 0 ? folders.SubString(next + 1, folders.Length() - next) : UnicodeString();
        const UnicodeString candidate = u".../" + folders + name;
        if (canvas->TextWidth(candidate) <= maxWidth) {
            return candidate;
        }
    }
    // Even without folders the name is too wide; it is returned whole, so the result can exceed
    // maxWidth.
    return u".../" + name;
}
