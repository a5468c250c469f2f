/*
 * Puts a player-style control bar around the menu editor and keeps its buttons, page row and
 * volume in step with the menu. Initialize attaches the editor and subscribes the frame to its
 * events; Finalize undoes this and must run while the editor still exists. Commands go down to the
 * viewer or the builder, and events come back up to refresh the page row and the buttons. The busy
 * flag, set while background tasks run, holds back preview commands, and crumbPages links page
 * buttons to menu pages. One volume pop-up is shared by the frames and bound to one at a time.
 */
#include "discmenu/editor/Framevideomenu.h"

#include "discmenu/editor/SimpleMenuObjects.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "timeline/model/TimeLine.h"

#include "platform/lang/TsiLang.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr int kGlyphWidth = 20;
constexpr int kGlyphHeight = 17;
// One page button down at a time.
constexpr int kCrumbGroup = 10;
constexpr int kPopupWidth = 42;
constexpr int kPopupHeight = 80;
constexpr int kVolumeMinimum = 5;
constexpr int kVolumeMaximum = 100;

// The control bar's pictures, drawn on a magenta mask in the order of TFrameVideoMenu::ControlImage.
void DrawControlImages(TImageList* images)
{
    using Img = TFrameVideoMenu;
    // One picture is added per enum value, even for a value the switch doesn't handle, which gets
    // an empty picture. Skipping it would shift the later pictures away from their image indexes.
    for (int glyph = 0; glyph < Img::imgCount; ++glyph) {
        AddDrawnPicture(images, TColor(0x202020), [glyph](TCanvas* c) {
            // Light shapes with a dark rim read on the skin's dark bar and on the plain light one.
            c->Brush()->SetColor(TColor(0xE8E8E8));
            auto shape = [c](std::initializer_list<TPoint> points) { c->Polygon(points); };
            auto speaker = [&] { shape({{3, 6}, {6, 6}, {10, 2}, {10, 14}, {6, 10}, {3, 10}}); };
            switch (glyph) {
            case Img::imgPlay:
                shape({{6, 2}, {15, 8}, {6, 14}});
                break;
            case Img::imgPause:
                c->Rectangle(6, 3, 9, 14);
                c->Rectangle(11, 3, 14, 14);
                break;
            case Img::imgStop:
                c->Rectangle(5, 3, 15, 13);
                break;
            case Img::imgFullScreen:
            case Img::imgExitFullScreen:
                // An empty brush leaves the inside of the screen outline unpainted. It has to be
                // solid again before FillRect, which fills with the brush: 12 by 9 pixels for full
                // screen, 6 by 5 for leaving it.
                c->Brush()->SetStyle(bsClear);
                c->Rectangle(2, 2, 18, 15);
                c->Brush()->SetStyle(bsSolid);
                if (glyph == Img::imgFullScreen) {
                    c->FillRect(TRect(4, 4, 16, 13));
                } else {
                    c->FillRect(TRect(7, 6, 13, 11));
                }
                break;
            case Img::imgSnapshot:
                c->Rectangle(3, 5, 17, 14);
                c->Rectangle(7, 3, 12, 6);
                break;
            case Img::imgMute:
                speaker();
                c->Pen()->SetColor(clRed);
                c->MoveTo(12, 5);
                c->LineTo(18, 12);
                c->MoveTo(18, 5);
                c->LineTo(12, 12);
                break;
            case Img::imgSoundNone:
            // The wave count is the distance from imgSoundNone, so these three values must stay
            // next to each other in this order: none gives 0 waves, min 1 and max 2.
            case Img::imgSoundMin:
            case Img::imgSoundMax:
                speaker();
                // One arc line per level.
                for (int wave = 0; wave < glyph - Img::imgSoundNone; ++wave) {
                    const int x = 12 + wave * 3;
                    c->FillRect(TRect(x, 6 - wave * 2, x + 2, 11 + wave * 2));
                    c->MoveTo(x - 1, 5 - wave * 2);
                    c->LineTo(x - 1, 12 + wave * 2);
                }
                break;
            case Img::imgVolume:
                shape({{7, 6}, {13, 6}, {10, 10}});
                break;
            case Img::imgPrevPage:
                shape({{13, 2}, {5, 8}, {13, 14}});
                break;
            case Img::imgRootPage:
                shape({{10, 2}, {17, 8}, {3, 8}});
                c->Rectangle(5, 8, 15, 15);
                break;
            case Img::imgNextPage:
                shape({{6, 2}, {14, 8}, {6, 14}});
                break;
            case Img::imgLeftScroll:
                shape({{12, 4}, {7, 8}, {12, 12}});
                break;
            case Img::imgRightScroll:
                shape({{8, 4}, {13, 8}, {8, 12}});
                break;
            }
        });
    }
}

// The percentage of a slider value, rounded.
int Percent(int value, int maximum)
{
    // Adding 0.5 before cutting off the fraction rounds halves up: 1 of 8 is 12.5 and gives 13. A
    // maximum of zero or less gives 0 instead of a division by zero.
    return maximum > 0 ? static_cast<int>(std::trunc(value * 100.0 / maximum + 0.5)) : 0;
}

} // namespace

// ---- The frame ----

TFrameVideoMenu::TFrameVideoMenu(TComponent* AOwner, int processors) : TFrame(AOwner)
{
    SetName(u"FrameVideoMenu");
    SetBounds(0, 0, 480, 400);
    TspSkinData* skin = GlobalSkin();

    ilControls = Make<TImageList>(this, u"ilControls").Get();
    // Set before the pictures are drawn, because changing the size of a VCL image list empties it.
    ilControls->SetWidth(kGlyphWidth);
    ilControls->SetHeight(kGlyphHeight);
    DrawControlImages(ilControls);

    ActionList = Make<TActionList>(this, u"ActionList");
    ActionList->SetImages(ilControls);
    auto action = [this](const char16_t* name, const char16_t* caption, const char16_t* hint, bool enabled,
                         void (TFrameVideoMenu::*handler)(TObject*)) {
        TAction* a = Make<TAction>(this, name);
        a->SetActionList(ActionList);
        a->SetCaption(caption);
        a->SetHint(hint);
        a->SetEnabled(enabled);
        a->OnExecute = [this, handler](TObject* Sender) { (this->*handler)(Sender); };
        return a;
    };
    aPlay = action(u"aPlay", u"Play", u"Play", false, &TFrameVideoMenu::aPlayExecute);
    aStop = action(u"aStop", u"Stop", u"Stop", false, &TFrameVideoMenu::aStopExecute);
    aPreviosPage = action(u"aPreviosPage", u"Previous Page", u"Previous page", false,
                          &TFrameVideoMenu::aPreviosPageExecute);
    aMainPage = action(u"aMainPage", u"Main Page", u"Main page", false, &TFrameVideoMenu::aMainPageExecute);
    aNextPage = action(u"aNextPage", u"Next Page", u"Next page", false, &TFrameVideoMenu::aNextPageExecute);
    aMute = action(u"aMute", u"Mute", u"Mute", true, &TFrameVideoMenu::aMuteExecute);

    // Owned by this frame as a component, so the base class destructor frees it, after the body of
    // this frame's own destructor has run.
    UniversalSimpleMenuEditor = new TUniversalSimpleMenuEditor(this, processors);
    UniversalSimpleMenuEditor->SetName(u"UniversalSimpleMenuEditor");
    UniversalSimpleMenuEditor->SetParent(this);
    UniversalSimpleMenuEditor->SetAlign(alClient);
    UniversalSimpleMenuEditor->SetColor(clBlack);

    pnlControls = Make<TspSkinPanel>(this, this, u"pnlControls", 0, 339, 480, 61)
                      .Set(&TspSkinPanel::SetSkinDataName, u"gray_midpanel")
                      .Set(&TspSkinPanel::SetSkinData, skin)
                      .Align(alBottom);
    MenuCrumbs = Make<TJEXActionButton>(this, pnlControls, u"MenuCrumbs", 5, 2, 470, 24)
                     .Set(&TJEXActionButton::SetSkinDataName, u"cline_panel")
                     .Set(&TJEXActionButton::SetSkinData, skin)
                     .Anchors({akLeft, akTop, akRight});
    MenuCrumbs->SetImageList(ilControls);
    struct Scroll
    {
        TspSkinButton* button;
        const char16_t* skinName;
        int image;
    };
    for (const Scroll& s : {Scroll{MenuCrumbs->LeftScrollButton(), u"cline_leftbutton", imgLeftScroll},
                            Scroll{MenuCrumbs->RightScrollButton(), u"cline_rightbutton", imgRightScroll}}) {
        if (s.button) {
            s.button->SetSkinDataName(s.skinName);
            s.button->SetImageList(ilControls);
            s.button->SetImageIndex(s.image);
        }
    }

    auto button = [&](TWinControl* parent, const char16_t* name, int left, int width, TAction* a, int image) {
        TspSkinButton* b = Make<TspSkinButton>(this, parent, name, left, 28, width, 31)
                               .Set(&TspSkinButton::SetSkinDataName, u"toolbutton")
                               .Set(&TspSkinButton::SetSkinData, skin);
        // VCL controls take caption and hint from an assigned action, so the caption is cleared
        // and the picture set after it. btnVolume passes no action and gets its hint and click
        // handler separately.
        if (a) {
            b->SetAction(a);
        }
        b->SetCaption(u"");
        b->SetImageList(ilControls);
        b->SetImageIndex(image);
        b->SetShowHint(true);
        return b;
    };
    btnPlay = button(pnlControls, u"btnPlay", 5, 40, aPlay, imgPlay);
    btnStop = button(pnlControls, u"btnStop", 45, 32, aStop, imgStop);
    btnMute = button(pnlControls, u"btnMute", 429, 32, aMute, imgSoundMax);
    btnMute->SetAnchors({akTop, akRight});
    btnVolume = button(pnlControls, u"btnVolume", 461, 14, nullptr, imgVolume);
    btnVolume->SetAnchors({akTop, akRight});
    // A group of its own plus AllowAllUp turns the button into a latch: it stays down while the
    // pop-up is open and can come up again without another button being pressed.
    btnVolume->SetGroupIndex(2);
    btnVolume->SetAllowAllUp(true);
    btnVolume->SetHint(u"Volume");
    btnVolume->OnClick = [this](TObject* Sender) { btnVolumeClick(Sender); };
    pnlNavButtons = Make<TspSkinPanel>(this, pnlControls, u"pnlNavButtons", 188, 31, 103, 31)
                        .Set(&TspSkinPanel::SetSkinDataName, u"gray_midpanel")
                        .Set(&TspSkinPanel::SetSkinData, skin);
    btnPrevPage = button(pnlNavButtons, u"btnPrevPage", 3, 32, aPreviosPage, imgPrevPage);
    btnRootPage = button(pnlNavButtons, u"btnRootPage", 35, 32, aMainPage, imgRootPage);
    btnNextPage = button(pnlNavButtons, u"btnNextPage", 67, 32, aNextPage, imgNextPage);
    for (TspSkinButton* b : {btnPrevPage, btnRootPage, btnNextPage}) {
        b->SetTop(0);
    }
    pnlControls->OnResize = [this](TObject* Sender) { pnlControlsResize(Sender); };

    OpenDialog = Make<TOpenDialog>(this, u"OpenDialog");
    OpenDialog->SetTitle(u"Load Media");
    OpenDialog->SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing});

    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"FrameVideoMenu.siLang");

    pathConverter = std::make_unique<EditorBase::PathConverter>();
    pnlControlsResize(pnlControls);
}

TFrameVideoMenu::~TFrameVideoMenu()
{
    // The pop-up outlives the frames and keeps a plain pointer to the one it serves. Existing is
    // used so that a pop-up isn't created just to be told to forget.
    if (TFrameMenuVolume* volume = TFrameMenuVolume::Existing()) {
        volume->Forget(this);
    }
    // Has to happen here in the destructor body, as it still calls the editor, which the base
    // class frees later.
    Finalize();
    pathConverter.reset();
}

TUniversalMenuViewer* TFrameVideoMenu::Viewer() const
{
    return UniversalSimpleMenuEditor ? UniversalSimpleMenuEditor->GetMenuViewer() : nullptr;
}

SimpleMenu::Builder* TFrameVideoMenu::Builder() const
{
    return UniversalSimpleMenuEditor ? UniversalSimpleMenuEditor->GetBuilder() : nullptr;
}

UnicodeString TFrameVideoMenu::Text(const char16_t* key, const char16_t* english) const
{
    const UnicodeString text = siLang ? siLang->GetText(key) : UnicodeString();
    return text.IsEmpty() ? UnicodeString(english) : text;
}

UnicodeString TFrameVideoMenu::MenuLanguage() const
{
    static const char16_t* const kLanguages[] = {u"ru", u"de", u"fr", u"es", u"it", u"ja",
                                                 u"nl", u"ko", u"pt", u"pl", u"da", u"cn"};
    const int number = siLang ? siLang->ActiveLanguage() : 1;
    // Languages 2 to 13 map to the twelve entries by number minus 2: 2 gives ru, 4 gives fr, 13
    // gives cn. Language 1, a missing siLang or a number outside the range falls through to en.
    // Adding a language means changing both the table and the bound.
    if (number >= 2 && number <= 13) {
        return kLanguages[number - 2];
    }
    return u"en";
}

bool TFrameVideoMenu::Initialize()
{
    if (initialised) {
        return true;
    }
    // On failure nothing has been registered and initialised stays false, so Finalize has nothing
    // to undo and the call can be repeated.
    if (!UniversalSimpleMenuEditor || !UniversalSimpleMenuEditor->Attach()) {
        return false;
    }
    SimpleMenu::Builder* builder = Builder();
    UniversalSimpleMenuEditor->SetProgressAllowed(false);
    builder->SetShowWorkAreaHints(true);

    // From here on the frame joins six event sources: editor, project, task processor, serializer,
    // preview manager and viewer. Unregister has to name the same six, or a source would keep a
    // pointer to a destroyed frame.
    UniversalSimpleMenuEditor->GetEventsDispatcher()->AddReceiver(this);
    builder->GetProject()->GetEventsDispatcher()->AddReceiver(this);
    if (Tasks::TaskProcessor* tasks = builder->GetTaskProcessor()) {
        tasks->GetEvents()->AddReceiver(this);
    }
    TUniversalMenuViewer* viewer = Viewer();
    if (MenuBase::MenuSerializer* serializer = viewer ? viewer->GetSerializer() : nullptr) {
        serializer->GetEvents()->AddReceiver(this);
    }

    builder->SetLanguage(MenuLanguage());

    if (viewer) {
        if (viewer->GetPreviewManager()) {
            viewer->GetPreviewManager()->Dispatcher()->AddReceiver(this);
        }
        viewer->GetEventsDispatcher()->AddReceiver(this);
        viewer->SetPreviewSource(0);
    }

    // Project paths are written relative to the program's folder.
    pathConverter->SetBasePath(ExtractFilePath(Application->ExeName()));
    pathConverter->SetConverterMode(1);
    // Raised last, because the project methods and Finalize take it to mean that the editor is
    // attached and the receivers are registered.
    initialised = true;
    return true;
}

void TFrameVideoMenu::Unregister()
{
    if (UniversalSimpleMenuEditor) {
        UniversalSimpleMenuEditor->GetEventsDispatcher()->RemoveReceiver(this);
    }
    if (SimpleMenu::Builder* builder = Builder()) {
        if (builder->GetProject()) {
            builder->GetProject()->GetEventsDispatcher()->RemoveReceiver(this);
        }
        if (Tasks::TaskProcessor* tasks = builder->GetTaskProcessor()) {
            tasks->GetEvents()->RemoveReceiver(this);
        }
    }
    if (TUniversalMenuViewer* viewer = Viewer()) {
        if (MenuBase::MenuSerializer* serializer = viewer->GetSerializer()) {
            serializer->GetEvents()->RemoveReceiver(this);
        }
        if (viewer->GetPreviewManager()) {
            viewer->GetPreviewManager()->Dispatcher()->RemoveReceiver(this);
        }
        viewer->GetEventsDispatcher()->RemoveReceiver(this);
    }
}

void TFrameVideoMenu::Finalize()
{
    if (!initialised) {
        return;
    }
    // Goes first, so that events raised while the editor detaches no longer reach this frame.
    Unregister();
    if (buildProgress) {
        // The observers watch the parent form and this frame, so their targets are cleared before
        // the indicator is deleted. Setting the pointer to null afterwards lets ShowBuildProgress
        // make a new one after another Initialize.
        buildProgress->SetActive(false);
        buildProgress->FormMessageObserver->SetTarget(nullptr);
        buildProgress->ControlMessageObserver->SetTarget(nullptr);
        delete buildProgress;
        buildProgress = nullptr;
    }
    UniversalSimpleMenuEditor->Detach();
    initialised = false;
}

bool TFrameVideoMenu::LoadFromProject(const XML::XMLNodeWrapper& node)
{
    if (!initialised) {
        return false;
    }
    // A menu that can't be loaded isn't reported as an error: the default preset takes its place
    // and the method still returns true. False means that the frame isn't initialised.
    if (!Builder()->LoadFromProject(node, pathConverter.get())) {
        ApplyDefaultPreset();
    }
    modified = false;
    return true;
}

bool TFrameVideoMenu::SaveToProject(const XML::XMLNodeWrapper& node)
{
    if (!initialised) {
        return false;
    }
    Builder()->SaveToProject(node, pathConverter.get());
    modified = false;
    return true;
}

bool TFrameVideoMenu::GetProjectState() const
{
    return initialised && modified;
}

void TFrameVideoMenu::ApplyDefaultPreset()
{
    SimpleMenu::Builder* builder = Builder();
    // Reset comes first, so without a preset frame, or with an empty collection, the user is left
    // with a reset menu rather than the previous one.
    builder->Reset();
    Presets::PresetCollection* presets = presetFrame ? presetFrame->GetPresetCollection() : nullptr;
    if (presets && presets->GetCount() > 0) {
        builder->BeginUpdate();
        builder->ApplyPreset(presets->GetPreset(0)->GetPath(), nullptr, false);
        builder->EndUpdate();
    }
    modified = false;
}

void TFrameVideoMenu::AddTitleSet(TimeLineEditing::TimeLine* timeline)
{
    Builder()->AddTitleSet(timeline);
}

void TFrameVideoMenu::RemoveFirstTitleSet()
{
    Builder()->RemoveTitleSet(0);
}

void TFrameVideoMenu::BeginMenuChange()
{
    // Makes RebuildPageCrumbs and OnEditorPageChanged return at once while the menu is in flux. It
    // is a flag and not a counter, so the pairs must not be nested: an inner EndMenuChange would
    // turn the page row back on too early.
    crumbsEnabled = false;
    Builder()->BeginUpdate();
}

void TFrameVideoMenu::EndMenuChange()
{
    // Turned on before the updates are released, because the two calls at the end do nothing while
    // it is off. The row is rebuilt first, as OnEditorPageChanged looks page 0 up in the new
    // crumbPages.
    crumbsEnabled = true;
    TUniversalMenuViewer* viewer = Viewer();
    viewer->BeginNodeChange();
    Builder()->EndUpdate();
    viewer->EndNodeChange();
    RebuildPageCrumbs();
    OnEditorPageChanged(0);
}

void TFrameVideoMenu::StopPreview()
{
    // While background tasks run the request is dropped, not put off: nothing repeats it when the
    // tasks finish.
    if (busy) {
        return;
    }
    if (TUniversalMenuViewer* viewer = Viewer()) {
        viewer->EndPreview();
        aPlay->SetEnabled(true);
    }
}

int TFrameVideoMenu::RefreshChapterImages()
{
    // The result is 1 for a request refused because tasks are running, 0 for one passed to the
    // builder.
    if (busy) {
        return 1;
    }
    Builder()->RefreshChapterImages(0, 0);
    return 0;
}

// ---- Page buttons ----

int TFrameVideoMenu::CrumbPage(int button) const
{
    return button >= 0 && button < static_cast<int>(crumbPages.size()) ? crumbPages[button] : -1;
}

// Turns a page index into a button index, the reverse of CrumbPage. With four pages of which page
// 1 is hidden, crumbPages holds 0, 2, 3: button 1 is page 2, page 3 is button 2 and page 1 gives
// -1.
int TFrameVideoMenu::CrumbOf(int page) const
{
    for (size_t j = 0; j < crumbPages.size(); ++j) {
        if (crumbPages[j] == page) {
            return static_cast<int>(j);
        }
    }
    return -1;
}

void TFrameVideoMenu::PutCrumbDown(int button)
{
    if (TspSkinButton* b = MenuCrumbs->GetButton(button)) {
        b->SetDown(true);
        // Scrolls the row so that the button is in view.
        const int right = b->Left() + b->Width() + MenuCrumbs->ScrollValue();
        if (b->Left() < 0) {
            MenuCrumbs->SetScrollValue(MenuCrumbs->ScrollValue() + b->Left());
        } else if (right - MenuCrumbs->ScrollValue() > MenuCrumbs->Width()) {
            // The right edge is measured from the start of the whole row. With a row 470 wide,
            // scrolled by 100, a 120 wide button at 400 has its edge at 620; it shows up to 520,
            // so the scroll becomes 150 and the button ends exactly at 470.
            MenuCrumbs->SetScrollValue(right - MenuCrumbs->Width());
        }
    }
}

void TFrameVideoMenu::RebuildPageCrumbs()
{
    if (!crumbsEnabled) {
        return;
    }
    // Read before Clear takes the buttons away. 0 stands both for the first button and for no
    // button being down.
    int remembered = 0;
    for (int i = 0; i < MenuCrumbs->GetCount(); ++i) {
        if (MenuCrumbs->GetButton(i)->Down()) {
            remembered = i;
            break;
        }
    }
    MenuBase::MenuProject* project = Builder() ? Builder()->GetProject() : nullptr;
    MenuBase::Menu* menu = project ? project->GetMenu() : nullptr;
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    pageCount = pages ? pages->Count() : 0;
    MenuCrumbs->Clear();
    crumbPages.clear();
    TspSkinData* skin = GlobalSkin();
    for (int i = 0; i < pageCount; ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        if (!page || !page->IsVisible()) {
            continue;
        }
        // The new button's index, taken from the visible pages so far. Captions follow it and not
        // the page index: if page 1 is hidden, page 2 gets button 1 and reads Page 1.
        const int j = static_cast<int>(crumbPages.size());
        TspSkinButton* b = MenuCrumbs->AddButton();
        if (j == 0) {
            b->SetWidth(80);
            b->SetCaption(Text(u"IDS_6", u"Main"));
        } else {
            b->SetWidth(120);
            b->SetCaption(Text(u"IDS_18", u"Page") + u" " + IntToStr(j));
        }
        b->SetSkinData(skin);
        b->SetGroupIndex(kCrumbGroup);
        b->OnClick = [this](TObject* Sender) { OnCrumbClick(Sender); };
        crumbPages.push_back(i);
    }
    // If the first button was down, it goes down again; otherwise the button of the viewer's
    // current page does, since positions may have moved with pages added, removed or hidden.
    const int down = remembered == 0 ? 0 : CrumbOf(Viewer()->GetCurrentPage());
    MenuCrumbs->UpdateItems();
    PutCrumbDown(down);
    UpdateControls();
}

void TFrameVideoMenu::OnEditorPageChanged(int page)
{
    if (!crumbsEnabled) {
        return;
    }
    const int button = CrumbOf(page);
    if (MenuCrumbs->GetCount() > 0 && button >= 0) {
        PutCrumbDown(button);
    }
    // Progress shown so far belonged to the page just left; the next progress event for the new
    // page brings the indicator back.
    HideBuildProgress();
    UpdateControls();
}

void TFrameVideoMenu::OnCrumbClick(TObject* Sender)
{
    const int button = MenuCrumbs->IndexOf(dynamic_cast<TspSkinButton*>(Sender));
    const int page = CrumbPage(button);
    if (page >= 0 && page != Viewer()->GetCurrentPage()) {
        Viewer()->SetCurrentPage(page);
        PutCrumbDown(button);
    }
}

void TFrameVideoMenu::UpdateControls()
{
    MenuBase::MenuProject* project = Builder() ? Builder()->GetProject() : nullptr;
    MenuBase::Menu* menu = project ? project->GetMenu() : nullptr;
    const int n = menu && menu->GetPages() ? menu->GetPages()->Count() : 0;
    const int current = Viewer() ? Viewer()->GetCurrentPage() : 0;
    aPlay->SetEnabled(n >= 1 && serializerMode == 0 && !busy);
    aStop->SetEnabled(n > 0);
    aMainPage->SetEnabled(n > 0);
    aMute->SetEnabled(n > 0);
    btnVolume->SetEnabled(n > 0);
    // These limits keep the page commands in range, as aPreviosPageExecute and aNextPageExecute
    // subtract or add 1 without a check. Hidden pages count: with 3 pages, Next is off at page 2.
    aPreviosPage->SetEnabled(current > 0);
    aNextPage->SetEnabled(current < n - 1);
    if (IsMuted()) {
        const UnicodeString unmute = Text(u"IDS_11", u"Unmute");
        aMute->SetCaption(unmute);
        aMute->SetHint(unmute);
        btnMute->SetImageIndex(imgMute);
    } else {
        const UnicodeString mute = Text(u"IDS_13", u"Mute");
        aMute->SetCaption(mute);
        aMute->SetHint(mute);
        const int p = Percent(GetVolume(), kVolumeMaximum);
        // Up to 9 percent shows no wave, 10 to 49 one and from 50 two, so the slider's lowest
        // setting of 5 has the picture without waves though the sound isn't muted.
        btnMute->SetImageIndex(p <= 9 ? imgSoundNone : p <= 49 ? imgSoundMin : imgSoundMax);
    }
    // The buttons show pictures only; the action's caption is for menus and hints.
    for (TspSkinButton* b : {btnPlay, btnStop, btnMute, btnPrevPage, btnRootPage, btnNextPage}) {
        // Setting the caption of aMute passes it on to btnMute as its linked control, so it has to
        // be cleared again after the changes above.
        b->SetCaption(u"");
    }
}

// ---- Commands ----

void TFrameVideoMenu::aPlayExecute(TObject*)
{
    if (busy) {
        return;
    }
    if (TUniversalMenuViewer* viewer = Viewer()) {
        viewer->RestartPreview();
        aPlay->SetEnabled(false);
    }
}

void TFrameVideoMenu::aStopExecute(TObject*)
{
    StopPreview();
}

void TFrameVideoMenu::aPreviosPageExecute(TObject*)
{
    Viewer()->SetCurrentPage(Viewer()->GetCurrentPage() - 1);
}

void TFrameVideoMenu::aNextPageExecute(TObject*)
{
    Viewer()->SetCurrentPage(Viewer()->GetCurrentPage() + 1);
}

void TFrameVideoMenu::aMainPageExecute(TObject*)
{
    MenuBase::Menu* menu = Builder()->GetProject()->GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    // Looks for the page by its type and doesn't rely on it being at index 0. Without a main page,
    // the viewer stays where it is.
    for (int i = 0; pages && i < pages->Count(); ++i) {
        if (dynamic_cast<SimpleMenu::MainPage*>(pages->GetAt(i))) {
            Viewer()->SetCurrentPage(i);
            return;
        }
    }
}

void TFrameVideoMenu::aMuteExecute(TObject*)
{
    SetMuted(!IsMuted());
}

void TFrameVideoMenu::btnVolumeClick(TObject*)
{
    TFrameMenuVolume::Instance().Toggle(this);
}

void TFrameVideoMenu::pnlControlsResize(TObject*)
{
    // With the bar at 480 by 61 and the panel at 103 by 31, left is 377 * 0.5 = 188.5, cut to 188,
    // and top is 61 - 31 + 1 = 31, which runs one pixel over the bottom edge.
    pnlNavButtons->SetBounds(
        static_cast<int>(std::trunc((pnlControls->Width() - pnlNavButtons->Width()) * 0.5)),
        pnlControls->Height() - pnlNavButtons->Height() + 1, pnlNavButtons->Width(), pnlNavButtons->Height());
}

bool TFrameVideoMenu::IsMuted() const
{
    TUniversalMenuViewer* viewer = Viewer();
    return viewer ? viewer->IsMuted() : true;
}

void TFrameVideoMenu::SetMuted(bool muted)
{
    if (muted == IsMuted()) {
        return;
    }
    Viewer()->SetMute(muted);
    UpdateControls();
}

int TFrameVideoMenu::GetVolume() const
{
    TUniversalMenuViewer* viewer = Viewer();
    return viewer ? viewer->GetVolume() : 0;
}

void TFrameVideoMenu::SetVolume(int percent)
{
    Viewer()->SetVolume(percent);
    UpdateControls();
    if (TFrameMenuVolume* volume = TFrameMenuVolume::Existing()) {
        volume->Refresh(this);
    }
}

// ---- Build progress ----

void TFrameVideoMenu::ShowBuildProgress()
{
    if (!buildProgress) {
        buildProgress = new TFrmAnimatedProgress(this);
        // The parent form is looked up once, when the indicator is made, so the frame must sit on
        // its form before the first progress event.
        buildProgress->FormMessageObserver->SetTarget(GetParentForm(this));
        buildProgress->ControlMessageObserver->SetTarget(this);
        buildProgress->SetSpokeCount(10);
    }
    if (!buildProgress->Active()) {
        buildProgress->SetActive(true);
        // A wParam of 0 is WA_INACTIVE: the indicator is told that it is inactive right after it
        // appears. Further progress events don't repeat this while it is showing.
        SendMessage(buildProgress->Handle(), WM_ACTIVATE, 0, 0);
    }
}

void TFrameVideoMenu::HideBuildProgress()
{
    if (buildProgress) {
        buildProgress->SetActive(false);
    }
}

// ---- Events ----

void TFrameVideoMenu::OnMenuChanged(TUniversalSimpleMenuEditor*)
{
    RebuildPageCrumbs();
}

void TFrameVideoMenu::OnPageChanged(TUniversalSimpleMenuEditor*, int page)
{
    OnEditorPageChanged(page);
}

void TFrameVideoMenu::OnPlayTitle(TUniversalSimpleMenuEditor*, int, int)
{
    StopPreview();
}

void TFrameVideoMenu::OnPreviewPageStarted(int page)
{
    // VCL controls belong to the main thread, so an event that arrives on another thread is
    // dropped. The thread test stands first so that the viewer isn't touched from a worker either.
    // Events for pages other than the current one don't concern the Play button.
    if (TThread::IsMainThread() && !busy && page == Viewer()->GetCurrentPage()) {
        aPlay->SetEnabled(false);
    }
}

void TFrameVideoMenu::OnPreviewPageReady(int page)
{
    if (TThread::IsMainThread() && !busy && page == Viewer()->GetCurrentPage()) {
        HideBuildProgress();
        aPlay->SetEnabled(true);
    }
}

void TFrameVideoMenu::OnPreviewPageProgress(int page, int, int)
{
    if (TThread::IsMainThread() && page == Viewer()->GetCurrentPage()) {
        ShowBuildProgress();
    }
}

void TFrameVideoMenu::OnPreviewPageFailed(int, int)
{
    if (TThread::IsMainThread()) {
        aPlay->SetEnabled(true);
        HideBuildProgress();
    }
}

void TFrameVideoMenu::OnDragOver(TObject*, double x, double y, int, bool& accept)
{
    Builder()->WorkAreaAt(Viewer()->GetCurrentPage(), x, y);
    accept = false;
}

void TFrameVideoMenu::OnDragDrop(TObject*, double x, double y)
{
    if (Builder()->WorkAreaAt(Viewer()->GetCurrentPage(), x, y) >= 0) {
        modified = true;
    }
}

void TFrameVideoMenu::OnDoubleClick(double x, double y)
{
    const int area = Builder()->WorkAreaAt(Viewer()->GetCurrentPage(), x, y);
    if (area < 0) {
        return;
    }
    // Asks the preview to stop before the modal dialog opens. The area was looked up beforehand
    // and remains the target while the dialog is open; cancelling leaves the menu and the modified
    // flag as they were.
    StopPreview();
    if (OpenDialog->Execute()) {
        Builder()->SetWorkAreaFile(area, OpenDialog->FileName(), nullptr);
        modified = true;
    }
}

void TFrameVideoMenu::OnSerializerStateChanged(MenuBase::MenuSerializer* serializer)
{
    serializerMode = serializer ? serializer->GetMode() : 0;
    if (serializerMode == 0) {
        StopPreview();
    }
}

void TFrameVideoMenu::OnProcessingStarted(Tasks::TaskProcessor*)
{
    // Set on the user-interface thread, where the task processor reports, so it needs no lock. It
    // holds back Play, StopPreview and RefreshChapterImages.
    busy = true;
    aPlay->SetEnabled(false);
}

void TFrameVideoMenu::OnProcessingFinished(Tasks::TaskProcessor*)
{
    busy = false;
    aPlay->SetEnabled(true);
}

// ---- The volume pop-up ----

TFrameMenuVolume*& TFrameMenuVolume::Slot()
{
    static TFrameMenuVolume* instance = nullptr;
    return instance;
}

TFrameMenuVolume& TFrameMenuVolume::Instance()
{
    // Made on first use and kept for the process: the application object frees its form.
    TFrameMenuVolume*& instance = Slot();
    if (!instance) {
        instance = new TFrameMenuVolume();
    }
    return *instance;
}

TFrameMenuVolume* TFrameMenuVolume::Existing()
{
    return Slot();
}

TFrameMenuVolume::TFrameMenuVolume()
{
    form = new TForm(Application);
    form->SetName(u"FrameMenuVolume");
    form->SetBorderStyle(bsNone);
    form->SetVisible(false);
    form->SetClientWidth(kPopupWidth);
    form->SetClientHeight(kPopupHeight);
    skinForm = Make<TspDynamicSkinForm>(form, u"SkinForm");
    skinForm->ShowCaptionButtons = false;
    skinForm->ShowSystemMenu = false;
    skinForm->Sizeable = false;
    panel = Make<TspSkinPanel>(form, form, u"Panel", 0, 0, kPopupWidth, kPopupHeight)
                .Set(&TspSkinPanel::SetSkinDataName, u"flatpanel")
                .Align(alClient);
    trackBar =
        Make<TspSkinTrackBar>(form, panel, u"TrackBar", (kPopupWidth - 17) / 2, 1, 17, kPopupHeight - 2)
            .Set(&TspSkinTrackBar::SetSkinDataName, u"trackbar")
            .Set(&TspSkinTrackBar::SetVertical, true)
            .Set(&TspSkinTrackBar::SetShowHint, true);
    trackBar->SetMinValue(kVolumeMinimum);
    trackBar->SetMaxValue(kVolumeMaximum);
    trackBar->OnChange = [this](TObject* Sender) { TrackBarChange(Sender); };
    form->OnDeactivate = [this](TObject* Sender) { FormDeactivate(Sender); };
    skinForm->OnShortCut = [this](TWMKey& Msg, bool& Handled) { SkinFormShortCut(Msg, Handled); };
    form->OnMouseWheel = [this](TObject* Sender, TShiftState Shift, int Delta, TPoint Pos, bool& Handled) {
        FormMouseWheel(Sender, Shift, Delta, Pos, Handled);
    };
}

// Nothing to free here: Application owns the form, and the form owns the skin, the panel and the
// slider.
TFrameMenuVolume::~TFrameMenuVolume() = default;

void TFrameMenuVolume::Hide()
{
    form->SetVisible(false);
}

void TFrameMenuVolume::Toggle(TFrameVideoMenu* frame)
{
    // Covers both a visible pop-up and one that FormDeactivate has just hidden with its binding
    // kept. A click on the same frame's button ends here, closed; for another frame the old
    // binding is dropped and the pop-up opens there below.
    if (bound) {
        Hide();
        bound->btnVolume->SetDown(false);
        reopenGuard = false;
        if (bound == frame) {
            bound = nullptr;
            return;
        }
        bound = nullptr;
    }
    if (frame && !reopenGuard) {
        bound = frame;
        TspSkinButton* button = frame->btnVolume;
        // Puts the pop-up on the button's top edge, near its right side. In the constructor's
        // layout that is x 461 + 14 - 42 - 1 = 432 and y 28 - 80 = -52 in the bar's coordinates,
        // converted to the screen's for the form.
        const TPoint at = frame->pnlControls->ClientToScreen(
            TPoint(button->Left() + button->Width() - form->Width() - 1, button->Top() - form->Height()));
        form->SetBounds(at.x, at.y, form->Width(), form->Height());
        TspSkinData* skin = GlobalSkin();
        if (!skinForm->SkinData()) {
            skinForm->SetSkinData(skin);
        }
        if (!panel->SkinData()) {
            panel->SetSkinData(skin);
        }
        if (!trackBar->SkinData()) {
            trackBar->SetSkinData(skin);
        }
        Refresh(frame);
        form->Show();
        form->BringToFront();
        button->SetDown(true);
    }
    reopenGuard = false;
}

void TFrameMenuVolume::Refresh(TFrameVideoMenu* frame)
{
    if (!frame) {
        return;
    }
    const bool muted = frame->IsMuted();
    // While muted the slider shows its minimum of 5 and can't be moved; the viewer's own volume
    // isn't changed and shows again after unmuting.
    trackBar->SetValue(muted ? trackBar->MinValue() : frame->GetVolume());
    trackBar->SetEnabled(!muted);
    trackBar->SetHint(IntToStr(Percent(trackBar->Value(), trackBar->MaxValue())) + u"%");
}

void TFrameMenuVolume::Forget(TFrameVideoMenu* frame)
{
    // Leaves the pop-up alone if it serves another frame. The button isn't touched, as its frame
    // is being destroyed.
    if (bound && bound == frame) {
        Hide();
        bound = nullptr;
        reopenGuard = false;
    }
}

void TFrameMenuVolume::TrackBarChange(TObject*)
{
    // Refresh sets the slider as well. The comparison stops that from going round in circles: the
    // slider already equals the volume, so no new SetVolume follows.
    if (!bound || trackBar->Value() == bound->GetVolume()) {
        return;
    }
    TFrameVideoMenu* frame = bound;
    // When Refresh moves the slider to 5 for a muted frame whose volume is 60, the values differ
    // and control gets here; this test keeps the 60 from being overwritten.
    if (!frame->IsMuted()) {
        frame->SetVolume(trackBar->Value());
    }
    frame->UpdateControls();
    Refresh(frame);
}

void TFrameMenuVolume::FormDeactivate(TObject*)
{
    // Hiding the pop-up can deactivate it too; the visibility test leaves such a call to the
    // method that hid it.
    if (!bound || !form->Visible()) {
        return;
    }
    Hide();
    TspSkinButton* button = bound->btnVolume;
    button->SetDown(false);
    POINT cursor{};
    GetCursorPos(&cursor);
    const TPoint at = bound->pnlControls->ScreenToClient(TPoint(cursor.x, cursor.y));
    const TRect bounds(button->Left(), button->Top(), button->Left() + button->Width(),
                       button->Top() + button->Height());
    if (at.x >= bounds.left && at.x < bounds.right && at.y >= bounds.top && at.y < bounds.bottom) {
        // The press on the volume button took the focus from the pop-up: its click closes.
        reopenGuard = true;
    } else {
        bound = nullptr;
    }
}

void TFrameMenuVolume::SkinFormShortCut(TWMKey& Msg, bool& Handled)
{
    if (Msg.CharCode == VK_ESCAPE) {
        Hide();
        if (bound) {
            bound->btnVolume->SetDown(false);
        }
        bound = nullptr;
        Handled = true;
    }
}

void TFrameMenuVolume::FormMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint, bool& Handled)
{
    // Refresh disables the slider while the sound is muted; the wheel then changes nothing and the
    // event stays unhandled.
    if (trackBar->Enabled()) {
        trackBar->SetValue(trackBar->Value() + WheelDelta * 10);
        Handled = true;
    }
}

int TFrameVideoMenu::GetCurrentPageIndex()
{
    return Viewer() ? Viewer()->GetCurrentPage() : -1;
}

MenuBase::Menu* TFrameVideoMenu::GetCurrentMenu()
{
    return Viewer() ? Viewer()->GetMenu() : nullptr;
}

void TFrameVideoMenu::SetOpenDialogFilter(const UnicodeString& filter)
{
    // Takes effect the next time a double click on a work area opens the dialog.
    if (OpenDialog) {
        OpenDialog->SetFilter(filter);
    }
}
