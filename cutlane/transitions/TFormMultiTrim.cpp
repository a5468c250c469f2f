#include "cutlane/transitions/TFormMultiTrim.h"

#include "cutlane/transitions/TrimToolGlyphs.h"

#include "widgets/controls/Jexmultytrim.h"
#include "widgets/itemview/Mubgraphiccontainer.h"
#include "widgets/itemview/Mubselecteditems.h"

#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/VideoSource.h"

#include "foundation/MediaFrameHelpers.h"
#include "foundation/QivHelp.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "foundation/TimeHelpers.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/skin/TspPngImage.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cmath>

using namespace TimeLineEditing;

namespace {

constexpr int kThumbWidth = 64;
constexpr int kThumbHeight = 48;
constexpr char16_t kHelpTopic[] = u"/qiv-cutlane/features/trim";

VARIANT UnknownVariant(IUnknown* unknown)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = unknown;
    return v;
}

std::string PngBytes(TBitmap* bitmap)
{
    TspPngImage png;
    png.Assign(bitmap);
    TMemoryStream stream;
    png.SaveToStream(&stream);
    const auto* bytes = static_cast<const char*>(stream.Memory());
    return std::string(bytes, bytes + stream.Size());
}

std::string BlackThumbnail()
{
    TBitmap black(kThumbWidth, kThumbHeight);
    black.Canvas()->Brush()->SetColor(clBlack);
    black.Canvas()->FillRect(TRect(0, 0, kThumbWidth, kThumbHeight));
    return PngBytes(&black);
}

// The small pictures of the scene list's popup menu: 0 delete, 1 merge, 2 delete all.
void AddPopupGlyphs(TImageList* list)
{
    list->SetSize(16, 16);
    for (int glyph = 0; glyph < 3; ++glyph) {
        AddDrawnPicture(list, TColor(0x303030), [glyph](TCanvas* c) {
            if (glyph == 1) {
                c->FillRect(TRect(1, 5, 7, 11));
                c->FillRect(TRect(9, 5, 15, 11));
                c->FillRect(TRect(6, 7, 10, 9));
            } else {
                c->Pen()->SetColor(glyph == 0 ? clRed : clMaroon);
                c->Pen()->SetWidth(2);
                c->MoveTo(3, 3);
                c->LineTo(13, 13);
                c->MoveTo(13, 3);
                c->LineTo(3, 13);
                if (glyph == 2) {
                    c->FillRect(TRect(1, 14, 15, 16));
                }
            }
        });
    }
}

} // namespace

TFormMultiTrim::TFormMultiTrim(TComponent* AOwner) : TForm(AOwner)
{
    // 1. The form from its layout.
    BuildControls();
    BuildActions();

    // 2. The detection sensitivity.
    videoSensitivity_ = MultiTrimSceneDetect::LoadSceneDetectSettings();

    // 3. The thumbnails' renderer; the dialog opens without it, with its editing switched off.
    if (FAILED(CoCreateInstance(CLSID_ImageTransforms, nullptr, CLSCTX_ALL, __uuidof(IImageTransforms),
                                imageTransforms_.PutVoid()))) {
        imageTransforms_.Reset();
    }
    // 4. The detector; its cut event reaches each run, which connects to it for its life.
    if (FAILED(CoCreateInstance(CLSID_CommercialDetect, nullptr, CLSCTX_ALL, __uuidof(ICommercialDetect3),
                                detector_.PutVoid()))) {
        detector_.Reset();
    }
    // 5. The undo manager's receiver.
    scenes_.UndoManager().GetEventsDispatcher()->AddReceiver(this);
    // 6. The player.
    framePlayer->UpdateState();
    framePlayer->SetTabStop(false);
    framePlayer->SetButtonsLayout(1);
    framePlayer->GetEventsDispatcher()->AddReceiver(this);

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnShortCut = [this](TWMKey& m, bool& h) { FormShortCut(m, h); };
    OnCanResize = [this](TObject*, int& w, int& h, bool& r) { FormCanResize(w, h, r); };
}

TFormMultiTrim::~TFormMultiTrim()
{
    if (run_) {
        run_->RequestStop();
    }
    scenes_.UndoManager().GetEventsDispatcher()->RemoveReceiver(this);
    framePlayer->GetEventsDispatcher()->RemoveReceiver(this);
    framePlayer->SetSource(nullptr);
    // The containers let go of what they show before it goes.
    conScenes->SetCollection(nullptr);
    conScenes->SetView(nullptr);
    conScenes->SetItemView(nullptr);
    ReleaseSource();
    run_.reset();
    imageTransforms_.Reset();
    detector_.Reset();
}

void TFormMultiTrim::BuildControls()
{
    SetName(u"FormMultiTrim");
    SetCaption(u"Multi Trim");
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons() << biSystemMenu << biMinimize << biMaximize);
    SetClientWidth(738);
    SetClientHeight(528);
    // The designed minimum of 746 x 555 is the window's with its frame; the frame here is the window
    // manager's, so the limit is the client area's.
    Constraints()->SetMinWidth(738);
    Constraints()->SetMinHeight(528);
    SetKeyPreview(true);

    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"FormMultiTrim.siLang1");

    framePlayer = new TFramePlayer(this);
    framePlayer->SetName(u"framePlayer");
    framePlayer->SetParent(this);
    framePlayer->SetBounds(5, 5, 520, 473);
    framePlayer->SetAnchors(TAnchors() << akLeft << akTop << akRight << akBottom);
    if (framePlayer->btnSnapshot) {
        framePlayer->btnSnapshot->SetVisible(false);
    }
    if (TJEXMultyTrim* bar = framePlayer->trPosition) {
        bar->SetMoveThumbIfMoveSelection(true);
        bar->SetMoveZoomAreaByMouse(true);
        bar->SetThumbType(ttTop);
        // Scenes touch end to end: the handles at their starts and ends show where one ends and
        // the next begins.
        bar->SetShowBoundaryThumb(true);
    }

    pnlScenes = Make<TspSkinPanel>(this, this, u"pnlScenes", 530, 5, 203, 431)
                    .Anchors(TAnchors() << akTop << akRight << akBottom);
    pnlScenes->SetSkinDataName(u"flatpanel");
    BuildSceneList();

    ilAdditionalControls = Make<TImageList>(this, u"ilAdditionalControls");
    AddTrimToolGlyphs(ilAdditionalControls, {tgMarkIn, tgMarkOut, tgCancelMarkIn, tgSplit, tgStartDetect,
                                             tgStopDetect, tgZoomIn, tgZoomOut});
    ilPopupMenu = Make<TImageList>(this, u"ilPopupMenu");
    AddPopupGlyphs(ilPopupMenu);

    pnlAdditionalControls = Make<TspSkinPanel>(this, this, u"pnlAdditionalControls", 168, 447, 289, 26)
                                .Anchors(TAnchors() << akBottom);
    auto tool = [this](const char16_t* name, int left, int width, const char16_t* skin, int image) {
        TspSkinButton* b = Make<TspSkinButton>(this, pnlAdditionalControls, name, left, 0, width, 26);
        b->SetSkinDataName(skin);
        b->SetImageList(ilAdditionalControls);
        b->SetImageIndex(image);
        b->SetShowHint(true);
        return b;
    };
    btnFadeIn = tool(u"btnFadeIn", 0, 27, u"AcorFirstButton", tgMarkIn);
    btnFadeOut = tool(u"btnFadeOut", 27, 27, u"AcorMidButton", tgMarkOut);
    btnSplit = tool(u"btnSplit", 54, 27, u"AcorLastButton", tgSplit);
    btnZoom = tool(u"btnZoom", 91, 27, u"button", tgZoomIn);
    btnDetectScenes = tool(u"btnDetectScenes", 175, 114, u"button", tgStartDetect);

    btnMerge = Make<TspSkinButton>(this, this, u"btnMerge", 530, 447, 98, 26)
                   .Anchors(TAnchors() << akRight << akBottom);
    btnDelete = Make<TspSkinButton>(this, this, u"btnDelete", 635, 447, 98, 26)
                    .Anchors(TAnchors() << akRight << akBottom);
    btnOk = Make<TspSkinButton>(this, this, u"btnOk", 561, 494, 80, 24)
                .Caption(u"OK")
                .Anchors(TAnchors() << akRight << akBottom);
    btnOk->SetDefault(true);
    btnCancel = Make<TspSkinButton>(this, this, u"btnCancel", 648, 494, 80, 24)
                    .Caption(u"Cancel")
                    .Anchors(TAnchors() << akRight << akBottom);
    btnCancel->SetCancel(true);
    btnOk->OnClick = [this](TObject*) { SetModalResult(mrOk); };
    btnCancel->OnClick = [this](TObject*) { btnCancelClick(); };

    lblProgress = Make<TLabel>(this, this, u"lblProgress", 400, 500, 40, 14)
                      .Caption(u"0%")
                      .Visible(false)
                      .Hint(u"Overall progress");
    lblProgress->SetAlignment(taRightJustify);
    lblProgress->Font()->SetName(u"Tahoma");
    lblProgress->Font()->SetColor(clWhite);
    lblProgress->Font()->SetStyle(TFontStyles() << fsBold);
}

void TFormMultiTrim::BuildSceneList()
{
    conScenes = new MubContainer(this);
    conScenes->SetName(u"conScenes");
    conScenes->SetParent(pnlScenes);
    conScenes->SetBounds(0, 0, pnlScenes->Width(), pnlScenes->Height());
    conScenes->SetAlign(alClient);
    conScenes->Font()->SetName(u"Tahoma");

    collection_ = std::make_unique<MubStandardListCollection>(nullptr);
    colScenes = collection_.get();
    colScenes->SetAllowItemsDestroying(true);
    stackView_ = std::make_unique<MubStackView>(nullptr);
    svScenes = stackView_.get();
    svScenes->SetItemWidth(200);
    svScenes->SetItemHeight(58);
    MubItemsOffsets* offsets = svScenes->GetItemsOffsets();
    offsets->Left = offsets->Top = offsets->Right = offsets->Bottom = 3;
    svScenes->SetLineSpacing(3);
    svScenes->SetSkinDataName(u"VeCollections");
    svScenes->SetSkinPrefix(u"Default");
    svScenes->SetAllowDragDrop(false);
    svScenes->SetSoftScrollInertion(2);
    itemView_ = std::make_unique<ExtendedListItemView>(nullptr);
    ivScenes = itemView_.get();
    ivScenes->SetLayout(lThumbText);
    ivScenes->SetThumbAlignment(taThumbLeft);
    ivScenes->SetTextLayout(tlCaptionSubItems);
    ivScenes->SetThumbnailWidth(kThumbWidth);
    ivScenes->SetThumbnailHeight(kThumbHeight);
    ivScenes->CropThumbnails = true;
    ivScenes->SetThumbnailFrame(true);
    ivScenes->SetStyle(elsMultiTrim);
    TFont font;
    font.SetName(u"Tahoma");
    font.SetSize(8);
    ivScenes->SetUseDefaultFont(false);
    ivScenes->SetFont(&font);
    font.SetStyle(TFontStyles() << fsBold);
    ivScenes->SetAdditionalFont(&font);
    conScenes->SetView(svScenes);
    conScenes->SetItemView(ivScenes);
    conScenes->SetCollection(colScenes);
    // The items paint from the suite's skin; without one from an empty skin, whose plain look still
    // lays out the thumbnail beside the times.
    TspSkinData* skin = GlobalSkin();
    if (!skin) {
        ownSkin_ = std::make_unique<TspSkinData>(nullptr);
        skin = ownSkin_.get();
    }
    svScenes->SetSkinData(skin);
    ivScenes->SetSkinData(skin);
    ivScenes->SetSkinDataName(u"VeCollections");
    svScenes->GetSelectedItems()->SetMultiSelect(true);
    svScenes->GetSelectedItems()->SetGlobal(true);

    svScenes->OnSelectionChange = [this](TObject*, MubEventDescription*) { ListSelectionChange(); };
    svScenes->OnClick = [this](TObject*, TMouseButton, TShiftState shift, int, int) {
        // Ctrl-clicks keep the selection one run of scenes: everything between the lowest and the
        // highest selected index.
        MubSelectedItems* selected = svScenes->GetSelectedItems();
        if (!shift.Contains(ssCtrl) || selected->GetCount() < 2) {
            return;
        }
        int lo = colScenes->GetCount();
        int hi = -1;
        for (int k = 0; k < selected->GetCount(); ++k) {
            lo = std::min(lo, selected->GetItemIndex(k));
            hi = std::max(hi, selected->GetItemIndex(k));
        }
        svScenes->BeginUpdate();
        for (int i = lo; i <= hi; ++i) {
            selected->Select(i);
        }
        svScenes->EndUpdate();
        ListSelectionChange();
    };
    svScenes->OnDblClick = [this](TObject*, TMouseButton, TShiftState, int, int) {
        SeekToSelectionBegin(false);
    };
}

void TFormMultiTrim::BuildActions()
{
    ActionList = Make<TActionList>(this, u"ActionList");
    auto action = [this](const char16_t* name, const char16_t* caption, const char16_t* hint, TShortCut key,
                         std::function<void()> run) {
        TAction* a = Make<TAction>(this, name);
        a->SetActionList(ActionList);
        a->SetCaption(caption);
        a->SetHint(hint);
        a->SetShortCut(key);
        a->OnExecute = [run](TObject*) { run(); };
        return a;
    };
    aFadeIn = action(u"aFadeIn", u"Mark in", u"Mark in", ShortCut(0xDB, TShiftState() << ssCtrl),
                     [this] { aFadeInExecute(); });
    aFadeOut = action(u"aFadeOut", u"Mark out", u"Mark out", ShortCut(0xDD, TShiftState() << ssCtrl),
                      [this] { aFadeOutExecute(); });
    aSplit = action(u"aSplit", u"Split", u"Add / Split scene at current position ",
                    ShortCut('L', TShiftState() << ssCtrl << ssAlt), [this] { aSplitExecute(); });
    aMergeScenes = action(u"aMergeScenes", u"Merge Scenes", u"Merge selected scenes",
                          ShortCut('M', TShiftState() << ssCtrl), [this] { aMergeScenesExecute(); });
    aDeleteScene = action(u"aDeleteScene", u"Delete Scene", u"Delete selected scenes",
                          ShortCut(VK_DELETE, {}), [this] { aDeleteSceneExecute(); });
    aDeleteAllScenes = action(u"aDeleteAllScenes", u"Delete All Scenes", u"Delete all scenes", scNone,
                              [this] { aDeleteAllScenesExecute(); });
    aSelectAll = action(u"aSelectAll", u"Select All", u"Select all", ShortCut('A', TShiftState() << ssCtrl),
                        [this] { aSelectAllExecute(); });
    aGoToBeginSelectedScene = action(
        u"aGoToBeginSelectedScene", u"Seek to the Beginning of the Selected Scenes",
        u"Seek to the beginning of the selected scenes", scNone, [this] { SeekToSelectionBegin(true); });
    aGoToEndSelectedScene =
        action(u"aGoToEndSelectedScene", u"Seek to the End of the Selected Scenes",
               u"Seek to the end of the selected scenes", scNone, [this] { SeekToSelectionEnd(); });
    aZoom = action(u"aZoom", u"Zoom", u"Zoom", ShortCut('Z', TShiftState() << ssCtrl << ssAlt),
                   [this] { aZoomExecute(); });
    aDetectScenes =
        action(u"aDetectScenes", u"Detect Scenes", u"Start scenes detection",
               ShortCut('D', TShiftState() << ssCtrl << ssAlt), [this] { aDetectScenesExecute(); });
    aUndo = action(u"aUndo", u"Undo", u"Undo", ShortCut('Z', TShiftState() << ssCtrl),
                   [this] { aUndoExecute(false); });
    aRedo = action(u"aRedo", u"Redo", u"Redo", ShortCut('Z', TShiftState() << ssCtrl << ssShift),
                   [this] { aUndoExecute(true); });
    aFadeOut->SetEnabled(false);
    aMergeScenes->SetEnabled(false);
    aUndo->SetEnabled(false);
    aRedo->SetEnabled(false);

    btnFadeIn->SetAction(aFadeIn);
    btnFadeOut->SetAction(aFadeOut);
    btnSplit->SetAction(aSplit);
    btnZoom->SetAction(aZoom);
    btnDetectScenes->SetAction(aDetectScenes);
    btnMerge->SetAction(aMergeScenes);
    btnDelete->SetAction(aDeleteScene);
    // The tool buttons show pictures; only Detect Scenes keeps its caption beside its picture.
    for (TspSkinButton* b : {btnFadeIn, btnFadeOut, btnSplit, btnZoom}) {
        b->SetCaption(u"");
    }

    ScenesPopupMenu = Make<TspSkinPopupMenu>(this, u"ScenesPopupMenu");
    ScenesPopupMenu->SetImages(ilPopupMenu);
    auto item = [this](const char16_t* name, TAction* act, int image) {
        auto* it = Make<TMenuItem>(this, name).Get();
        it->SetCaption(act ? act->Caption() : UnicodeString(u"-"));
        if (act) {
            it->SetAction(act);
            it->SetImageIndex(image);
        }
        ScenesPopupMenu->Items()->Add(it);
    };
    item(u"miMergeScenes", aMergeScenes, 1);
    item(u"miDeleteScene", aDeleteScene, 0);
    item(u"miDeleteAllScenes", aDeleteAllScenes, 2);
    item(u"miSeparator", nullptr, -1);
    item(u"miGoToBeginSelectedScene", aGoToBeginSelectedScene, -1);
    item(u"miGoToEndSelectedScene", aGoToEndSelectedScene, -1);
    ScenesPopupMenu->OnPopup = [this](TObject*) { UpdateActions(); };
    conScenes->SetPopupMenu(ScenesPopupMenu);
}

UnicodeString TFormMultiTrim::Text(const char16_t* key) const
{
    return siLang1->GetText(key);
}

UnicodeString TFormMultiTrim::GetSceneCaption(int index) const
{
    return Text(u"IDS_0") + u" " + IntToStr(index + 1);
}

void TFormMultiTrim::ReleaseSource()
{
    if (framePlayer && previewSource_ && framePlayer->GetSource() == previewSource_.Get()) {
        framePlayer->SetSource(nullptr);
    }
    previewSource_.Reset();
    clipCopy_.reset();
}

bool TFormMultiTrim::Initialize(Source* source)
{
    if (!source) {
        return false;
    }
    ready_ = false;
    framePlayer->trPosition->Selections->Clear();
    scenes_.Reset(0, frameDuration_);
    ShowScenes();
    ReleaseSource();

    auto* video = dynamic_cast<VideoSource*>(source);
    Source* made = video ? source->Clone() : nullptr;
    auto* copy = dynamic_cast<VideoSource*>(made);
    if (!copy) {
        delete made;
        return false;
    }
    sourceBegin_ = video->GetSourceBegin();
    copy->SetSourceBegin(0, true);
    copy->SetSourceEnd(copy->GetDuration(), true);
    clipCopy_ = std::make_unique<SourceLineObject>(copy, true);
    clipCopy_->GetAudioEffects().Clear();
    clipCopy_->GetColorCorrection().Clear();

    Com::Bstr text;
    if (FAILED(clipCopy_->ExportXml(text.Out(), nullptr)) || text.Empty()) {
        return false;
    }
    if (FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                __uuidof(IQivXMLVideoSource), previewSource_.PutVoid()))) {
        previewSource_.Reset();
        return false;
    }
    if (gVideoFilesCache) {
        if (IQivVideoFilesCache* cache = gVideoFilesCache->Lock()) {
            previewSource_->SetVideoFilesCache(cache);
            gVideoFilesCache->Unlock();
        }
    }
    if (gImageFilesCache) {
        if (IQivImageFilesCache* cache = gImageFilesCache->Lock()) {
            previewSource_->SetImageFilesCache(cache);
            gImageFilesCache->Unlock();
        }
    }

    Com::ComPtr<IUnknown> format;
    Com::ComPtr<IQivVideoFormat> videoFormat;
    if (!copy->GetVideoFormat(format.Put()) || !format ||
        FAILED(format->QueryInterface(__uuidof(IQivVideoFormat), videoFormat.PutVoid()))) {
        previewSource_.Reset();
        return false;
    }
    double rate = 0;
    if (FAILED(videoFormat->get_FrameRate(&rate))) {
        rate = 0;
    }
    frameDuration_ = MultiTrimFrameDuration(rate);

    const HRESULT loaded = previewSource_->LoadDescription(text.Get());
    if (FAILED(loaded)) {
        previewSource_.Reset();
        return false;
    }
    clipEnd_ = copy->GetSourceEnd();
    TJEXMultyTrim* bar = framePlayer->trPosition;
    bar->SetRange(0, static_cast<int>(clipEnd_));
    scenes_.Reset(static_cast<int>(clipEnd_), frameDuration_);
    std::vector<MultiTrimScenes::Range> first{
        {static_cast<int>(sourceBegin_), static_cast<int>(video->GetSourceEnd()), {}}};
    scenes_.SetRanges(std::move(first));
    // The range only: its list item is made when the dialog is shown.
    TJEXMTSelection* range = bar->Selections->Insert(0);
    range->SetRange(scenes_.Ranges()[0].start, scenes_.Ranges()[0].end);
    return true;
}

void TFormMultiTrim::FormShow(TObject*)
{
    result_.clear();
    ready_ = imageTransforms_ && detector_ && previewSource_ && clipCopy_;
    EnablePlayerControls(ready_);
    for (TAction* a : {aFadeIn, aSplit, aDetectScenes, aZoom}) {
        a->SetEnabled(ready_);
    }
    btnOk->SetEnabled(ready_);
    if (ready_) {
        framePlayer->SetSource(previewSource_.Get());
        framePlayer->OpenSource();
        ShowScenes();
        framePlayer->SetPosition(sourceBegin_);
        forcedScene_ = -1;
        CursorMoved(true);
    } else {
        framePlayer->trPosition->Selections->Clear();
        scenes_.SetRanges({});
        ShowScenes();
    }
    UpdateActions();
}

void TFormMultiTrim::FormClose(TObject*, TCloseAction&)
{
    if (run_) {
        run_->RequestStop();
    }
    if (ModalResult() != mrOk) {
        return;
    }
    result_.clear();
    const TJEXMTSelections* ranges = framePlayer->trPosition->Selections.get();
    for (int i = 0; i < ranges->GetCount(); ++i) {
        const TJEXMTSelection* r = ranges->GetSelection(i);
        result_.push_back({static_cast<double>(r->Start), static_cast<double>(r->End)});
    }
}

void TFormMultiTrim::btnCancelClick()
{
    if (run_) {
        run_->RequestStop();
    }
    SetModalResult(mrCancel);
}

void TFormMultiTrim::FormShortCut(TWMKey& Msg, bool& Handled)
{
    if (Msg.CharCode == VK_F1) {
        Handled = true;
        if (QivHelp::GetHelpType() == 3 &&
            QivHelp::ShowOnSite(Handle(), QivHelp::SiteLanguage(siLang1->ActiveLanguage()),
                                UnicodeString(kHelpTopic) + u".aspx")) {
            return;
        }
        QivHelp::Show(UnicodeString(kHelpTopic) + u".htm");
        return;
    }
    // The second short cuts of the actions.
    const TShortCut key = ShortCutFromMessage(TMessage{Msg.Msg, Msg.CharCode, Msg.KeyData, 0});
    const std::pair<TShortCut, TAction*> secondary[] = {
        {ShortCut(VK_F3, {}), aFadeIn},
        {ShortCut(VK_F4, {}), aFadeOut},
        {ShortCut(VK_F8, {}), aSplit},
        {ShortCut(VK_F9, {}), aZoom},
        {ShortCut('Y', TShiftState() << ssCtrl), aRedo},
    };
    for (const auto& [shortCut, action] : secondary) {
        if (shortCut == key) {
            if (action->Enabled()) {
                action->Execute();
            }
            Handled = true;
            return;
        }
    }
}

void TFormMultiTrim::FormCanResize(int&, int& NewHeight, bool&)
{
    // A paused picture is drawn again at the new size.
    if (NewHeight != Height() && !framePlayer->IsSceneDetectRunning() && framePlayer->GetState() == 2) {
        framePlayer->PrevFrame();
        framePlayer->NextFrame();
    }
}

// ---- Showing the scenes ----

Com::ComPtr<IUnknown> TFormMultiTrim::GrabFrame(double ms)
{
    Com::ComPtr<IUnknown> frame;
    if (!previewSource_ || !framePlayer->LockSource()) {
        return frame;
    }
    double remembered = 0;
    previewSource_->get_videoCurrentTime(&remembered);
    if (previewSource_->Seek(std::max(0.0, ms)) == S_OK) {
        previewSource_->get_CurrentFrame(frame.Put());
    }
    previewSource_->SetPosition(remembered / 1000.0);
    framePlayer->Unlock();
    return frame;
}

std::string TFormMultiTrim::Thumbnail(IUnknown* frame)
{
    if (!frame) {
        return {};
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    LONG w = 0;
    LONG h = 0;
    if (FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid())) ||
        FAILED(picture->get_Width(&w)) || FAILED(picture->get_Height(&h)) || w <= 0 || h <= 0) {
        return {};
    }
    const std::string request = MultiTrimThumbnailTransforms(w, h);
    if (!imageTransforms_ || request.empty()) {
        return BlackThumbnail();
    }
    try {
        TBitmap black(kThumbWidth, kThumbHeight);
        black.Canvas()->Brush()->SetColor(clBlack);
        black.Canvas()->FillRect(TRect(0, 0, kThumbWidth, kThumbHeight));
        Com::ComPtr<IUnknown> background;
        // The preview's pictures are YUV; the renderer takes packed BGRA ones.
        TBitmap* decoded = nullptr;
        const bool converted = PX3::VideoDataToBitmap(frame, &decoded) && decoded;
        std::unique_ptr<TBitmap> scene(decoded);
        Com::ComPtr<IUnknown> packed;
        if (!converted || !PX3::BitmapToVideoData(scene.get(), packed.Put(), false, false) ||
            !PX3::BitmapToVideoData(&black, background.Put(), false, false) ||
            FAILED(imageTransforms_->SetSource(0, UnknownVariant(background.Get()))) ||
            FAILED(imageTransforms_->SetSource(1, UnknownVariant(packed.Get())))) {
            return BlackThumbnail();
        }
        const UnicodeString xml(request.c_str());
        VARIANT_BOOL parsed = VARIANT_FALSE;
        const HRESULT set = imageTransforms_->SetXml(Com::Bstr(xml.c_str()).Get(), &parsed);
        VARIANT_BOOL done = VARIANT_FALSE;
        if (FAILED(set) || parsed != VARIANT_TRUE || FAILED(imageTransforms_->Transform(&done)) ||
            done != VARIANT_TRUE) {
            return BlackThumbnail();
        }
        Com::Variant result;
        TBitmap* bitmap = nullptr;
        const bool ok = imageTransforms_->GetResult(0, &result) == S_OK && result.vt == VT_UNKNOWN &&
                        result.punkVal && PX3::VideoDataToBitmap(result.punkVal, &bitmap) && bitmap;
        result.Clear();
        std::unique_ptr<TBitmap> owned(bitmap);
        return ok ? PngBytes(owned.get()) : BlackThumbnail();
    } catch (const std::exception&) {
        return BlackThumbnail();
    }
}

void TFormMultiTrim::ShowRanges(const std::vector<MultiTrimScenes::Range>& ranges)
{
    const bool was = showing_;
    showing_ = true;
    svScenes->BeginUpdate();
    colScenes->BeginUpdate();

    TJEXMTSelections* bar = framePlayer->trPosition->Selections.get();
    const int n = static_cast<int>(ranges.size());
    while (bar->GetCount() > n) {
        bar->Delete(bar->GetCount() - 1);
    }
    while (bar->GetCount() < n) {
        bar->Insert(bar->GetCount());
    }
    for (int i = 0; i < n; ++i) {
        TJEXMTSelection* s = bar->GetSelection(i);
        if (s->Start != ranges[i].start || s->End != ranges[i].end) {
            // Through an empty range, so neither bound is refused by the other.
            s->SetRange(0, 0);
            s->SetRange(ranges[i].start, ranges[i].end);
        }
    }

    while (colScenes->GetCount() > n) {
        colScenes->Delete(colScenes->GetCount() - 1);
    }
    shownPng_.resize(std::min<size_t>(shownPng_.size(), colScenes->GetCount()));
    while (colScenes->GetCount() < n) {
        auto* item = new ExtendedListItem(u"");
        auto* holder = new MubPngContainer;
        item->SetGraphicContainer(holder);
        holder->Release();
        colScenes->Add(item);
        shownPng_.emplace_back();
    }
    for (int i = 0; i < n; ++i) {
        auto* item = static_cast<ExtendedListItem*>(colScenes->GetItem(i));
        item->SetCaption(GetSceneCaption(i));
        TStringList lines;
        lines.Add(Text(u"IDS_1"));
        lines.Add(REZOVUZI::TimeToStr(ranges[i].start, 3));
        lines.Add(Text(u"IDS_2"));
        lines.Add(REZOVUZI::TimeToStr(ranges[i].end, 3));
        if (!item->GetSubItems() || item->GetSubItems()->Text() != lines.Text()) {
            item->SetSubItems(&lines);
        }
        if (shownPng_[i] != ranges[i].png) {
            shownPng_[i] = ranges[i].png;
            auto* holder = new MubPngContainer;
            if (!ranges[i].png.empty()) {
                TMemoryStream stream;
                stream.Write(ranges[i].png.data(), static_cast<int>(ranges[i].png.size()));
                stream.Seek(0, soBeginning);
                holder->GetPng()->LoadPngFromStream(&stream);
            }
            item->SetGraphicContainer(holder);
            holder->Release();
        }
    }
    colScenes->EndUpdate();
    svScenes->EndUpdate();
    framePlayer->trPosition->Invalidate();
    showing_ = was;
}

void TFormMultiTrim::ShowScenes()
{
    // Scenes made by a command get the picture at their start.
    if (previewSource_ && !Detecting()) {
        for (int i = 0; i < scenes_.SceneCount(); ++i) {
            if (scenes_.Ranges()[i].png.empty()) {
                Com::ComPtr<IUnknown> frame = GrabFrame(scenes_.Ranges()[i].start);
                scenes_.SetSceneThumbnail(i, Thumbnail(frame.Get()));
            }
        }
    }
    ShowRanges(scenes_.Ranges());
    ShowSelection();
}

void TFormMultiTrim::ShowSelection()
{
    const bool was = showing_;
    showing_ = true;
    MubSelectedItems* selected = svScenes->GetSelectedItems();
    std::vector<int> wanted = scenes_.Selection();
    std::sort(wanted.begin(), wanted.end());
    std::vector<int> have;
    for (int k = 0; k < selected->GetCount(); ++k) {
        have.push_back(selected->GetItemIndex(k));
    }
    std::sort(have.begin(), have.end());
    if (have != wanted) {
        svScenes->BeginUpdate();
        selected->Clear();
        for (int i : wanted) {
            if (i >= 0 && i < colScenes->GetCount()) {
                selected->Select(i);
            }
        }
        svScenes->EndUpdate();
    }
    const int focused = const_cast<MultiTrimScenes&>(scenes_).FocusedScene();
    if (focused >= 0 && focused < colScenes->GetCount()) {
        selected->SetFocusedItemIndex(focused);
        svScenes->MakeVisible(focused, false);
    }
    showing_ = was;
}

void TFormMultiTrim::ListSelectionChange()
{
    // While a run fills the list its items are not yet the model's scenes.
    if (!showing_ && !Detecting()) {
        MubSelectedItems* selected = svScenes->GetSelectedItems();
        std::vector<int>& model = scenes_.Selection();
        model.clear();
        for (int k = 0; k < selected->GetCount(); ++k) {
            model.push_back(selected->GetItemIndex(k));
        }
        if (selected->GetFocusedItemIndex() >= 0) {
            scenes_.FocusScene(selected->GetFocusedItemIndex());
        }
    }
    UpdateActions();
}

// ---- The cursor and the position bar ----

void TFormMultiTrim::CursorMoved(bool select)
{
    if (Detecting() || !ready_) {
        return;
    }
    const int cursor = static_cast<int>(framePlayer->GetCurrentTime());
    int m = scenes_.RangeAt(cursor, aGoToBeginSelectedScene->Tag() != 1);
    if (forcedScene_ >= 0) {
        m = forcedScene_;
    }
    if (select && framePlayer->GetState() != 1) {
        if (m >= 0 && m < scenes_.SceneCount()) {
            std::vector<int>& selection = scenes_.Selection();
            if (!(selection.size() == 1 && selection[0] == m)) {
                selection = {m};
            }
            scenes_.FocusScene(m);
        } else if (m < 0) {
            scenes_.Selection().clear();
        }
        ShowSelection();
    }
    aSplit->SetEnabled(scenes_.SplitEnabled(cursor));
    aFadeOut->SetEnabled(scenes_.MarkOutEnabled(cursor));
    UpdateActions();
}

void TFormMultiTrim::OnPositionChange(TFramePlayer*)
{
    CursorMoved(true);
    // The texts of a range the mouse is dragging follow it.
    if (dragIndex_ >= 0 && !showing_) {
        std::vector<MultiTrimScenes::Range> shown = scenes_.Ranges();
        const TJEXMTSelection* s = framePlayer->trPosition->Selections->GetSelection(dragIndex_);
        if (s && dragIndex_ < static_cast<int>(shown.size())) {
            shown[dragIndex_].start = s->Start;
            shown[dragIndex_].end = s->End;
            ShowRanges(shown);
        }
    }
}

void TFormMultiTrim::OnChangingSelection(int index, TQivTLSelChanging, long start, long end, long, long,
                                         bool& accept)
{
    if (showing_ || Detecting()) {
        return;
    }
    if (end - start < frameDuration_) {
        accept = false;
        return;
    }
    dragIndex_ = index;
}

void TFormMultiTrim::OnChangeSelection(int index)
{
    if (showing_ || dragIndex_ < 0) {
        return;
    }
    dragIndex_ = -1;
    const TJEXMTSelection* s = framePlayer->trPosition->Selections->GetSelection(index);
    if (!s) {
        ShowScenes();
        return;
    }
    const int oldStart = index < scenes_.SceneCount() ? scenes_.Ranges()[index].start : -1;
    const int start = s->Start;
    const int end = s->End;
    // The drag is one step; the thumbnail follows a moved start.
    if (scenes_.Drag(index, start, end) && start != oldStart) {
        Com::ComPtr<IUnknown> frame = GrabFrame(start);
        scenes_.SetSceneThumbnail(index, Thumbnail(frame.Get()));
    }
    ShowScenes();
    CursorMoved(false);
}

void TFormMultiTrim::OnStateChange(Undo::UndoManager* manager)
{
    aUndo->SetEnabled(manager->CanUndo() && !Detecting());
    aRedo->SetEnabled(manager->CanRedo() && !Detecting());
}

// ---- Commands ----

void TFormMultiTrim::UpdateActions()
{
    const int selected = static_cast<int>(scenes_.Selection().size());
    const bool idle = !Detecting();
    aDeleteScene->SetEnabled(ready_ && idle && selected >= 1);
    aMergeScenes->SetEnabled(ready_ && idle && selected >= 2);
    aDeleteAllScenes->SetEnabled(ready_ && idle && scenes_.SceneCount() >= 1);
    aGoToBeginSelectedScene->SetEnabled(aDeleteScene->Enabled());
    aGoToEndSelectedScene->SetEnabled(aDeleteScene->Enabled());
    OnStateChange(&scenes_.UndoManager());
}

void TFormMultiTrim::EnablePlayerControls(bool on)
{
    if (framePlayer->alPlayer) {
        framePlayer->alPlayer->SetState(on ? asNormal : asSuspended);
    }
    for (TControl* c : std::initializer_list<TControl*>{framePlayer->pnlPosition, framePlayer->btnPlay,
                                                        framePlayer->btnStop, framePlayer->btnNextFrame,
                                                        framePlayer->btnPrevFrame, framePlayer->btnNextScene,
                                                        framePlayer->btnMute, framePlayer->btnVolume}) {
        if (c) {
            c->SetEnabled(on);
        }
    }
}

void TFormMultiTrim::ClearMark()
{
    TJEXMultyTrim* bar = framePlayer->trPosition;
    bar->StartMark = -1;
    bar->Markers->Clear();
    btnFadeIn->SetImageIndex(tgMarkIn);
    aFadeIn->SetHint(Text(u"IDS_8"));
    aFadeOut->SetEnabled(false);
}

void TFormMultiTrim::aFadeInExecute()
{
    const int cursor = static_cast<int>(framePlayer->GetCurrentTime());
    const bool pending = scenes_.PendingMark() >= 0;
    scenes_.MarkIn(cursor);
    if (pending) {
        ClearMark();
        return;
    }
    if (scenes_.PendingMark() < 0) {
        return; // refused at the end of the file
    }
    TJEXMultyTrim* bar = framePlayer->trPosition;
    bar->StartMark = cursor;
    btnFadeIn->SetImageIndex(tgCancelMarkIn);
    aFadeIn->SetHint(Text(u"IDS_5"));
    TJEXMTMarker* marker = bar->Markers->Insert(0);
    marker->SetFixed(true);
    marker->SetValue(cursor);
    CursorMoved(false);
}

void TFormMultiTrim::aFadeOutExecute()
{
    const int cursor = static_cast<int>(framePlayer->GetCurrentTime());
    if (!scenes_.MarkOutEnabled(cursor)) {
        return;
    }
    scenes_.MarkOut(cursor);
    ClearMark();
    ShowScenes();
    CursorMoved(false);
}

void TFormMultiTrim::aSplitExecute()
{
    const int cursor = static_cast<int>(framePlayer->GetCurrentTime());
    if (!scenes_.SplitEnabled(cursor)) {
        return;
    }
    scenes_.Split(cursor);
    ShowScenes();
    // Until the cursor moves again.
    aSplit->SetEnabled(false);
    UpdateActions();
}

void TFormMultiTrim::aMergeScenesExecute()
{
    scenes_.MergeSelected();
    ShowScenes();
    UpdateActions();
}

void TFormMultiTrim::aDeleteSceneExecute()
{
    forcedScene_ = scenes_.DeleteSelected();
    ShowScenes();
    CursorMoved(true);
    forcedScene_ = -1;
}

void TFormMultiTrim::aDeleteAllScenesExecute()
{
    scenes_.DeleteAll();
    ShowScenes();
    forcedScene_ = -1;
    CursorMoved(true);
}

void TFormMultiTrim::aSelectAllExecute()
{
    std::vector<int>& selection = scenes_.Selection();
    selection.clear();
    for (int i = 0; i < scenes_.SceneCount(); ++i) {
        selection.push_back(i);
    }
    ShowSelection();
    UpdateActions();
}

void TFormMultiTrim::SeekToSelectionBegin(bool keepSelection)
{
    if (Detecting() || scenes_.Selection().empty()) {
        return;
    }
    const std::vector<int> remembered = scenes_.Selection();
    const int i = *std::min_element(remembered.begin(), remembered.end());
    if (i < 0 || i >= scenes_.SceneCount()) {
        return;
    }
    aGoToBeginSelectedScene->SetTag(1);
    framePlayer->SetPosition(scenes_.Ranges()[i].start);
    aGoToBeginSelectedScene->SetTag(0);
    if (keepSelection && remembered.size() > 1) {
        scenes_.Selection() = remembered;
        ShowSelection();
        UpdateActions();
    }
}

void TFormMultiTrim::SeekToSelectionEnd()
{
    if (Detecting()) {
        return;
    }
    const std::vector<int> remembered = scenes_.Selection();
    const int t = scenes_.SeekToSelectionEndTime(static_cast<int>(clipEnd_));
    if (t < 0) {
        return;
    }
    framePlayer->SetPosition(t);
    if (remembered.size() > 1) {
        scenes_.Selection() = remembered;
        ShowSelection();
        UpdateActions();
    }
}

void TFormMultiTrim::aZoomExecute()
{
    TJEXMultyTrim* bar = framePlayer->trPosition;
    if (bar->ShowZoom()) {
        bar->SetShowZoom(false);
        btnZoom->SetImageIndex(tgZoomIn);
        aZoom->SetHint(Text(u"IDS_7"));
        return;
    }
    btnZoom->SetImageIndex(tgZoomOut);
    aZoom->SetHint(Text(u"IDS_6"));
    const int half = static_cast<int>(clipEnd_ * 5 * 0.01);
    const int cursor = static_cast<int>(framePlayer->GetCurrentTime());
    bar->SetShowZoom(true);
    bar->SetViewRange(cursor - half, cursor + half);
    // The frame lays out the taller position bar when its panels are aligned again.
    for (TspSkinPanel* panel : {framePlayer->pnlPosition, framePlayer->pnlStatus}) {
        if (panel) {
            panel->SetAlign(alCustom);
            panel->SetAlign(alBottom);
        }
    }
}

void TFormMultiTrim::aUndoExecute(bool redo)
{
    if (Detecting()) {
        return;
    }
    Screen->SetCursor(crHourGlass);
    if (redo) {
        scenes_.UndoManager().Redo();
    } else {
        scenes_.UndoManager().Undo();
    }
    Screen->SetCursor(crDefault);
    ShowScenes();
    CursorMoved(false);
}

// ---- Scene detection ----

void TFormMultiTrim::aDetectScenesExecute()
{
    if (Detecting()) {
        // A second press only asks the run to stop; the loop ends at its next check.
        run_->RequestStop();
        return;
    }
    if (!ready_ || !detector_ || !previewSource_) {
        return;
    }
    btnDetectScenes->SetImageIndex(tgStopDetect);
    aDetectScenes->SetCaption(Text(u"IDS_13"));
    aDetectScenes->SetHint(Text(u"IDS_4"));
    lblProgress->SetCaption(u"0%");
    if (framePlayer->pnlStatus && framePlayer->ssSpeed && framePlayer->lblCurrentTime) {
        lblProgress->SetParent(framePlayer->pnlStatus);
        lblProgress->SetLeft(framePlayer->ssSpeed->Left() - lblProgress->Width() - 5);
        lblProgress->SetTop(framePlayer->lblCurrentTime->Top());
    }
    lblProgress->SetVisible(true);

    DetectScenes();

    btnDetectScenes->SetImageIndex(tgStartDetect);
    aDetectScenes->SetCaption(Text(u"IDS_15"));
    aDetectScenes->SetHint(Text(u"IDS_3"));
    lblProgress->SetVisible(false);
    lblProgress->SetParent(this);
}

void TFormMultiTrim::DetectScenes()
{
    if (framePlayer->GetState() == 1) {
        framePlayer->Pause();
    }
    EnablePlayerControls(false);
    for (TAction* a : {aFadeIn, aFadeOut, aSplit, aDeleteScene, aMergeScenes, aZoom}) {
        a->SetEnabled(false);
    }
    btnOk->SetEnabled(false);
    Screen->SetCursor(crAppStart);

    MultiTrimSceneDetect::Host host;
    host.lockSource = [this] { return framePlayer->LockSource(); };
    host.unlockSource = [this] { framePlayer->Unlock(); };
    host.processMessages = [this] {
        ShowDetectedScenes();
        Application->ProcessMessages();
        // Closing the dialog ends its modal loop with a result: the run stops for it.
        if (run_ && ModalResult() != mrNone) {
            run_->RequestStop();
        }
    };
    host.showProgress = [this](const UnicodeString& text) { lblProgress->SetCaption(text); };
    run_ = std::make_unique<MultiTrimSceneDetect>(previewSource_.Get(), detector_.Get(), videoSensitivity_,
                                                  host);
    runThumbnails_.clear();
    // The list empties at once; the scenes appear as the run finds them.
    ShowRanges({});
    UpdateActions();

    scenes_.DetectScenes(*run_, clipEnd_, [this](IUnknown* frame) {
        for (const auto& [known, png] : runThumbnails_) {
            if (known == frame) {
                return png;
            }
        }
        return Thumbnail(frame);
    });
    std::unique_ptr<MultiTrimSceneDetect> ended = std::move(run_);
    runThumbnails_.clear();

    EnablePlayerControls(true);
    for (TAction* a : {aFadeIn, aSplit, aZoom}) {
        a->SetEnabled(true);
    }
    btnOk->SetEnabled(true);
    Screen->SetCursor(crDefault);
    ShowScenes();
    if (scenes_.SceneCount() > 0) {
        forcedScene_ = -1;
        CursorMoved(true);
        svScenes->MakeVisible(scenes_.SceneCount() - 1, false);
    }
    aFadeOut->SetEnabled(scenes_.MarkOutEnabled(static_cast<int>(framePlayer->GetCurrentTime())));
    UpdateActions();
}

void TFormMultiTrim::ShowDetectedScenes()
{
    if (!run_) {
        return;
    }
    const std::vector<DetectedScene>& found = run_->Scenes();
    if (static_cast<int>(found.size()) == colScenes->GetCount() && !found.empty() &&
        framePlayer->trPosition->Selections->GetCount() == colScenes->GetCount() &&
        framePlayer->trPosition->Selections->GetSelection(colScenes->GetCount() - 1)->Start ==
            found.back().begin) {
        return;
    }
    std::vector<MultiTrimScenes::Range> ranges;
    for (const DetectedScene& scene : found) {
        std::string png;
        for (const auto& [known, made] : runThumbnails_) {
            if (known == scene.thumbnail.Get()) {
                png = made;
            }
        }
        if (png.empty() && scene.thumbnail) {
            png = Thumbnail(scene.thumbnail.Get());
            runThumbnails_.emplace_back(scene.thumbnail.Get(), png);
        }
        ranges.push_back({scene.begin, scene.end, png});
    }
    ShowRanges(ranges);
    if (!ranges.empty()) {
        svScenes->MakeVisible(static_cast<int>(ranges.size()) - 1, false);
    }
}
