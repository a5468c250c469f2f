// The main window's controls and their set-up: the menu, the commands, the four panel slots with
// their panels, the transitions panel, and the wiring of the editor, player, file list and
// disc-menu frames when the window is built.

#include "cutlane/HelpCommands.h"
#include "cutlane/Settings.h"
#include "cutlane/TImportVideoForm.h"
#include "cutlane/TMainForm.h"
#include "cutlane/transitions/BaseEffectItemView.h"
#include "cutlane/transitions/VideoComposeCollection.h"
#include "foundation/BuiltinPicture.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinFile.h"
#include "shell/TPCConfigData.h"
#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubstandardlistitem.h"
#include "widgets/itemview/Mubstandardlistitemview.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include <utility>
#include <vector>

using namespace TimeLineEditing;

namespace {

// The active language that makes the file list's tip smaller.
constexpr int kJapanese = 7;

// Gives the folder with its trailing backslash, so a relative name can be appended directly.
// SetUpEditor finds the two transition pictures from here, while the menu presets and the default
// help path start from Platform::ProgramDataFolder() instead.
UnicodeString ExecutableFolder()
{
    return IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName()));
}

// The pictures of the icon buttons, 16 x 16 on a transparent ground: 0 Undo (an arrow turning
// back to the left), 1 Redo (the same turning to the right), 2 Zoom to fit (two arrows pointing
// out to the edges).
TImageList* IconButtonPictures(TComponent* owner)
{
    // The list belongs to the owner passed in, the form in SetUpWindow, so the buttons that use it
    // do not free it. The order of the AddDrawnPicture calls below decides the image indexes, and
    // the iconButtons table in SetUpWindow refers to those numbers.
    auto* images = new TImageList(owner);
    images->SetName(u"ilIconButtons");
    images->SetSize(16, 16);
    // Undo drawn as it stands, Redo as its mirror image.
    for (bool mirrored : {false, true}) {
        // Mirrors a column within the 16-pixel width, where the columns run from 0 to 15. The
        // arrow's tip at x 1 becomes 14 and its base at x 6 becomes 9, so Redo points right from
        // the same coordinates that make Undo point left.
        const auto x = [mirrored](int at) { return mirrored ? 15 - at : at; };
        AddDrawnPicture(images, TColor(0x303030), [&](TCanvas* c) {
            c->Polygon({{x(1), 6}, {x(6), 1}, {x(6), 11}});
            c->Pen()->SetWidth(2);
            c->Polyline({{x(6), 6}, {x(10), 6}, {x(13), 9}, {x(13), 11}, {x(10), 14}, {x(6), 14}});
        });
    }
    AddDrawnPicture(images, TColor(0x303030), [](TCanvas* c) {
        // The two bars stand at columns 0 and 15, and the shaft fills columns 5 to 10, since
        // FillRect leaves out the right and bottom edges. The arrowheads then reach outwards from
        // the shaft to x 2 and x 13, which leaves a gap before the bars.
        c->FillRect(TRect(0, 2, 1, 14));
        c->FillRect(TRect(15, 2, 16, 14));
        c->FillRect(TRect(5, 7, 11, 9));
        c->Polygon({{2, 8}, {5, 5}, {5, 11}});
        c->Polygon({{13, 8}, {10, 5}, {10, 11}});
    });
    return images;
}

// The item view stays alive with the category list: the container keeps a pointer. The rows show
// the name in the first column and the number of transitions in the second.
MubStandardListItemView* CategoryItemView(TComponent* owner)
{
    // This item view is owned by the form as a component, unlike transitionsItemView_, which a
    // unique_ptr holds. That is why TearDownTransitions detaches it from its container but has no
    // reset for it.
    auto* view = new ExtendedListItemView(owner);
    view->SetName(u"ivTransitionsCategories");
    view->SetLayout(lColumns);
    view->SetThumbAlignment(taThumbLeft);
    // The rows have no pictures: a band of one pixel for them, so the name starts at the left.
    view->SetThumbSize(1);
    return view;
}

// The pictures the transition previews blend, as the window's design stores them: picture A
// (145 x 82) and B (the same size), told apart by their colours, and the list icon (16 x 16).
std::unique_ptr<TPngImage> TransitionPicture(int width, int height, TColor top, TColor bottom)
{
    // The picture is painted on an ordinary bitmap and then assigned to the PNG, which the caller
    // owns. The bitmap is a local and ends with the function, after the assignment has been made.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(top);
    // The upper three fifths take the first colour and the rest the second, in whole-number
    // arithmetic. For a height of 82 the border is 246 / 5 = 49, giving 49 rows above and 33
    // below; for 16 it is 48 / 5 = 9, giving 9 and 7. Both rectangles use the same expression, so
    // no row is left out or painted twice.
    canvas->FillRect(Rect(0, 0, width, height * 3 / 5));
    canvas->Brush()->SetColor(bottom);
    canvas->FillRect(Rect(0, height * 3 / 5, width, height));
    auto png = std::make_unique<TPngImage>();
    png->Assign(&bitmap);
    return png;
}

} // namespace

// One set of hooks serves the whole program and is created on the first call. Callers get a
// reference, so a hook assigned at any time is seen by the next lookup. BuildCommands relies on
// this by reading the hook when a command runs, not when the menu is built.
MainFormHooks& GetMainFormHooks()
{
    static MainFormHooks hooks;
    return hooks;
}

// Stores the pointer without taking ownership and rebuilds the Reopen Project submenu from it. The
// menu item and the editor frame must already exist, so BuildControls has to come first. Passing
// null is allowed: the submenu is then emptied and disabled.
void TMainForm::SetProjectCommands(IProjectCommands* commands)
{
    projects_ = commands;
    FillReopenMenu();
}

// Connects the disc-menu frames, which may arrive before or after SetUpWindow: that method also
// calls SetUpMenuFrames, which returns at once while the pointer is null. The panels and the
// editor frame must have been built by the time a non-null pointer is set. UpdateActions comes
// last so that the commands are refreshed with the new frames in place.
void TMainForm::SetDiscMenuFrames(IDiscMenuFrames* frames)
{
    discMenu_ = frames;
    SetUpMenuFrames();
    UpdateActions();
}

void TMainForm::RunHook(const std::function<void(TMainForm&)>& hook)
{
    // Calling an empty std::function throws, so a hook nobody has set is skipped here and its
    // command does nothing.
    if (hook) {
        hook(*this);
    }
}

// Creates the components and joins them up; SetUpWindow later fills them and binds what needs all
// of them. The order matters: toolbar buttons take their actions from BuildCommands, so it
// precedes BuildPanels, and the drag-and-drop component further down needs the file list that
// BuildPanels creates.
void TMainForm::BuildControls()
{
    SetName(u"MainForm");
    SetClientWidth(1000);
    SetClientHeight(660);
    SetPosition(poScreenCenter);
    // The translation store comes early because later steps are handed it or read from it: the
    // update check below takes it, and SetUpWindow gets its captions there.
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"MainForm.siLang1");
    // The skin form takes the skin only when the skin pack draws the frames: it also gives the form
    // the skin's colours, which the window's plain controls are not drawn for.
    SkinForm = Make<TspDynamicSkinForm>(this, u"SkinForm");
    // SkinForm is created in either case, so other code can rely on the pointer; without a skinned
    // frame it merely gets no skin data.
    if (SkinnedFrame()) {
        SkinForm->SetSkinData(SkinData->GlobalSkinData);
    }
    BuildCommands();
    BuildPanels();
    BuildEditingCommands();
    BuildTransitionCommands();

    StartTimer = Make<TTimer>(this, u"StartTimer");
    // Both timers are made switched off, so neither can fire while the window is still being
    // built. Whatever needs them has to enable them.
    StartTimer->SetEnabled(false);
    StartTimer->SetInterval(100);
    StartTimer->SetOnTimer([this](TObject* s) { StartTimerTimer(s); });
    TimerUpdate = Make<TTimer>(this, u"TimerUpdate");
    TimerUpdate->SetEnabled(false);
    TimerUpdate->SetInterval(5);
    // The update check is created before the handler that uses it. The handler reaches it through
    // the form and passes in the timer, so the check can control the timer that drives it.
    Updates = std::make_unique<UpdateCheck>(siLang1);
    TimerUpdate->SetOnTimer([this](TObject*) { Updates->TimerUpdateTimer(TimerUpdate); });

    dlgOpenVideo = Make<TOpenDialog>(this, u"dlgOpenVideo");
    DragFiles = Make<TJEXDragFiles>(this, u"DragFiles");
    // The file list is the drop target, and it exists because BuildPanels has already run.
    DragFiles->SetDADComponent(FileCollectionFrame->lvFiles);
    DragFiles->OnDragFinish = [this](TObject* s, TStrings* files) { DragFilesDragFinish(s, files); };
    ApplicationEvents = Make<TApplicationEvents>(this, u"ApplicationEvents");
    ApplicationEvents->OnMessage = [this](MSG& msg, bool& handled) {
        ApplicationEventsMessage(msg, handled);
    };

    // The window's own events are connected last. The size set at the top and the layout done in
    // between therefore cannot call FormResize while controls it may need are missing.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
    OnResize = [this](TObject* s) { FormResize(s); };
}

// Creates the actions first, then the main menu and the two context menus that refer to them. One
// action serves its menu items and buttons together, so disabling it or changing its shortcut
// affects them all. Items made without an action get their behaviour in a later step, such as Undo
// and Redo in SetUpWindow.
void TMainForm::BuildCommands()
{
    ActionList = Make<TActionList>(this, u"ActionList");
    // The field is taken by reference, so the form's member is filled in directly and can be used
    // as soon as the call returns. The handler is moved into the action.
    auto action = [this](TAction*& field, const char16_t* name, const char16_t* caption,
                         TNotifyEvent execute) {
        field = Make<TAction>(this, name);
        field->SetActionList(ActionList);
        field->SetCaption(caption);
        field->OnExecute = std::move(execute);
    };
    // Turns a pointer to a member of MainFormHooks into a click handler. The lambda keeps the
    // member pointer and not the hook's current value, so a hook that is assigned after the menu
    // was built still runs.
    auto hook = [this](std::function<void(TMainForm&)> MainFormHooks::*member) {
        return [this, member](TObject*) { RunHook(GetMainFormHooks().*member); };
    };
    action(aImportVideo, u"aImportVideo", u"Add File", [this](TObject* s) { aImportVideoExecute(s); });
    action(aExit, u"aExit", u"Exit", [this](TObject* s) { aExitExecute(s); });
    action(aShowFilesPanel, u"aShowFilesPanel", u"Files", [this](TObject*) { ShowFilesView(); });
    action(aShowTransitionsPanel, u"aShowTransitionsPanel", u"Transitions",
           [this](TObject*) { ShowTransitionsView(); });
    action(aShowChaptersPanel, u"aShowChaptersPanel", u"Chapters", [this](TObject*) { ShowChaptersView(); });
    action(aEnableVideoMenu, u"aEnableVideoMenu", u"Disc Menu Enabled",
           [this](TObject* s) { aEnableVideoMenuExecute(s); });
    action(aCheckUpdatesOnStart, u"aCheckUpdatesOnStart", u"Check for Updates on start",
           [this](TObject*) { UpdateCheck::ToggleCheckUpdatesOnStart(aCheckUpdatesOnStart); });
    action(aCheckUpdates, u"aCheckUpdates", u"Check for Updates...", [this](TObject*) {
        Updates->CheckForUpdates(false);
        FUsed = true;
    });
    action(aSettings, u"aSettings", u"Settings...", [this](TObject* s) { aSettingsExecute(s); });
    action(aAboutProgram, u"aAboutProgram", u"About", [this](TObject* s) { aAboutProgramExecute(s); });
    action(aDeleteAllObjects, u"aDeleteAllObjects", u"Clear",
           [this](TObject* s) { aDeleteAllObjectsExecute(s); });
    action(aGoToPrevKeyFrame, u"aGoToPrevKeyFrame", u"Previous Keyframe",
           [this](TObject* s) { aGoToPrevKeyFrameExecute(s); });
    action(aGoToNextKeyFrame, u"aGoToNextKeyFrame", u"Next Keyframe",
           [this](TObject* s) { aGoToNextKeyFrameExecute(s); });
    action(aShowSaveMovieDialog, u"aShowSaveMovieDialog", u"Recut Now!",
           [this](TObject* s) { aShowSaveMovieDialogExecute(s); });
    action(aMultiTrim, u"aMultiTrim", u"Trim", [this](TObject* s) { aMultiTrimExecute(s); });
    action(aSetTransitionDuration, u"aSetTransitionDuration", u"Transition",
           [this](TObject* s) { aSetTransitionDurationExecute(s); });
    action(aSplit, u"aSplit", u"Split", [this](TObject* s) { aSplitExecute(s); });
    action(aShowVideoMenuPanel, u"aShowVideoMenuPanel", u"Disc Menu",
           [this](TObject*) { ShowVideoMenuView(); });
    action(aHelp, u"aHelp", u"Help", hook(&MainFormHooks::ShowHelp));
    action(aHomePage, u"aHomePage", u"Qiv Home Page", [](TObject*) { HelpCommands::OpenHomePage(); });
    action(aSupportPage, u"aSupportPage", u"Qiv Support Page",
           [](TObject*) { HelpCommands::OpenSupportPage(); });
    action(aEmail, u"aEmail", u"E-mail us...", [this](TObject*) { HelpCommands::SendSupportMail(siLang1); });
    action(aFacebook, u"aFacebook", u"Facebook", [this](TObject* s) { imgFacebookClick(s); });
    action(aTwitter, u"aTwitter", u"Twitter", [this](TObject* s) { imgTwitterClick(s); });
    action(aYoutube, u"aYoutube", u"YouTube", [this](TObject* s) { imgYoutubeClick(s); });
    aHelp->SetHint(u"Show help file");
    // The hints of the toolbar's social links in BuildPanels spell out these three combinations as
    // plain text, so a change here has to be made there too.
    aFacebook->SetShortCut(ShortCut('F', TShiftState{ssShift, ssCtrl}));
    aTwitter->SetShortCut(ShortCut('T', TShiftState{ssShift, ssCtrl}));
    aYoutube->SetShortCut(ShortCut('Y', TShiftState{ssShift, ssCtrl}));
    action(aRecordVideo, u"aRecordVideo", u"Record Video", [this](TObject* s) { aRecordVideoExecute(s); });
    aHelp->SetShortCut(ShortCut(VK_F1, TShiftState()));
    aSplit->SetShortCut(ShortCut(VK_F8, TShiftState()));
    aGoToPrevKeyFrame->SetShortCut(ShortCut(VK_LEFT, TShiftState{ssCtrl, ssAlt}));
    aGoToNextKeyFrame->SetShortCut(ShortCut(VK_RIGHT, TShiftState{ssCtrl, ssAlt}));
    aShowSaveMovieDialog->SetShortCut(ShortCut('P', TShiftState{ssCtrl}));

    MainMenu = Make<TMainMenu>(this, u"MainMenu");
    // Makes a menu item and puts it under the parent, or on the menu bar when the parent is null.
    // Items appear in the order of the calls, so moving a call moves the entry. The caption is set
    // before the action, and an assigned action brings its own caption with it, so for those items
    // the action's text is what counts.
    auto item = [this](TMenuItem* parent, const char16_t* name, const char16_t* caption, TAction* act) {
        auto* it = Make<TMenuItem>(this, name).Get();
        it->SetCaption(caption);
        if (act) {
            it->SetAction(act);
        }
        if (parent) {
            parent->Add(it);
        } else {
            MainMenu->Items()->Add(it);
        }
        return it;
    };
    miFile = item(nullptr, u"miFile", u"&File", nullptr);
    miAddFile = item(miFile, u"miAddFile", u"Add File", aImportVideo);
    miReopenProject = item(miFile, u"miReopenProject", u"Reopen Project", nullptr);
    miCapture = item(miFile, u"miCapture", u"Record Video", aRecordVideo);
    item(miFile, u"miFileSeparator", u"-", nullptr);
    miExit = item(miFile, u"miExit", u"Exit", aExit);
    // Called at this point because the File menu now exists and the next top-level menu has not
    // been added yet.
    BuildProjectCommands();
    miEdit = item(nullptr, u"miEdit", u"&Edit", nullptr);
    // Undo and Redo lead the menu; their commands are the editor's, bound once it exists.
    miUndo = item(miEdit, u"miUndo", u"Undo", nullptr);
    miRedo = item(miEdit, u"miRedo", u"Redo", nullptr);
    item(miEdit, u"miUndoSeparator", u"-", nullptr);
    item(miEdit, u"miSplit", u"Split", aSplit);
    item(miEdit, u"miTrim", u"Trim", aMultiTrim);
    item(miEdit, u"miTransitionDuration", u"Transition", aSetTransitionDuration);
    miClear = item(miEdit, u"miClear", u"Clear", aDeleteAllObjects);
    item(miEdit, u"miEditSeparator", u"-", nullptr);
    miSettings = item(miEdit, u"miSettings", u"Settings...", aSettings);
    miView = item(nullptr, u"miView", u"&View", nullptr);
    item(miView, u"miShowFiles", u"Files", aShowFilesPanel);
    item(miView, u"miShowTransitions", u"Transitions", aShowTransitionsPanel);
    item(miView, u"miShowChapters", u"Chapters", aShowChaptersPanel);
    item(miView, u"miShowVideoMenu", u"Disc Menu", aShowVideoMenuPanel);
    miChapters = item(nullptr, u"miChapters", u"&Chapters", nullptr);
    miAddChapter = item(miChapters, u"miAddChapter", u"Add Chapter", nullptr);
    miNextChapter = item(miChapters, u"miNextChapter", u"Next Chapter", nullptr);
    miPrevChapter = item(miChapters, u"miPrevChapter", u"Previous Chapter", nullptr);
    miAutoSetChapters = item(miChapters, u"miAutoSetChapters", u"Auto Set Chapters", nullptr);
    miAutoSetChaptersEachClip =
        item(miAutoSetChapters, u"miAutoSetChaptersEachClip", u"At Each Clip", nullptr);
    miAutoSetChaptersInterval =
        item(miAutoSetChapters, u"miAutoSetChaptersInterval", u"At Interval...", nullptr);
    miAutoSetChaptersInput =
        item(miAutoSetChapters, u"miAutoSetChaptersInput", u"As in Input Files", nullptr);
    miHelp = item(nullptr, u"miHelp", u"&Help", nullptr);
    miHelpContents = item(miHelp, u"miHelpContents", u"Help", aHelp);
    miHomePage = item(miHelp, u"miHomePage", u"Qiv Home Page", aHomePage);
    miSupportPage = item(miHelp, u"miSupportPage", u"Qiv Support Page", aSupportPage);
    miEmail = item(miHelp, u"miEmail", u"E-mail us...", aEmail);
    miFacebook = item(miHelp, u"miFacebook", u"Facebook", aFacebook);
    miTwitter = item(miHelp, u"miTwitter", u"Twitter", aTwitter);
    miYoutube = item(miHelp, u"miYoutube", u"YouTube", aYoutube);
    miUpdatesSeparator = item(miHelp, u"miUpdatesSeparator", u"-", nullptr);
    miCheckUpdatesOnStart =
        item(miHelp, u"miCheckUpdatesOnStart", u"Check for Updates on start", aCheckUpdatesOnStart);
    miCheckUpdates = item(miHelp, u"miCheckUpdates", u"Check for Updates...", aCheckUpdates);
    item(miHelp, u"miAboutSeparator", u"-", nullptr);
    miAboutProgram = item(miHelp, u"miAboutProgram", u"About", aAboutProgram);
    SetMenu(MainMenu);

    // The editor's context menu over a clip, and the time ruler's.
    auto popupItem = [this](TPopupMenu* menu, const char16_t* name, const char16_t* caption, TAction* act) {
        auto* it = Make<TMenuItem>(this, name).Get();
        it->SetCaption(caption);
        if (act) {
            it->SetAction(act);
        }
        menu->Items()->Add(it);
        return it;
    };
    pmEditor = Make<TPopupMenu>(this, u"pmEditor");
    popupItem(pmEditor, u"pmiSplit", u"Split", aSplit);
    popupItem(pmEditor, u"pmiTrim", u"Trim", aMultiTrim);
    popupItem(pmEditor, u"pmiTransitionDuration", u"Transition", aSetTransitionDuration);
    pmScaleSlider = Make<TPopupMenu>(this, u"pmScaleSlider");
    popupItem(pmScaleSlider, u"psiSplit", u"Split", aSplit);
    popupItem(pmScaleSlider, u"psiAddChapter", u"Add Chapter", nullptr);
    popupItem(pmScaleSlider, u"psiRemoveChapter", u"Remove Chapter", nullptr);
    popupItem(pmScaleSlider, u"psiRemoveAllChapters", u"Remove All Chapters", nullptr);
    popupItem(pmScaleSlider, u"psiNextChapter", u"Next Chapter", nullptr);
    popupItem(pmScaleSlider, u"psiPrevChapter", u"Previous Chapter", nullptr);
    miAutoSetChapters2 = popupItem(pmScaleSlider, u"miAutoSetChapters2", u"Auto Set Chapters", nullptr);
    // Repeats, in the same order, the three modes found under Auto Set Chapters in the main menu.
    // These entries are not kept in fields, so code that needs one has to reach it by its position
    // under miAutoSetChapters2: 0 for each clip, 1 for the interval, 2 for the input files.
    for (const char16_t* mode : {u"At Each Clip", u"At Interval...", u"As in Input Files"}) {
        auto* it = Make<TMenuItem>(this, u"").Get();
        it->SetCaption(mode);
        miAutoSetChapters2->Add(it);
    }
}

// Lays the window out as slots. In a slot several panels share one parent and are all aligned to
// fill it, so showing a view means making one of them visible and hiding its neighbours. The
// toolbar slot has three such panels, the top left four, and the top right and the bottom two
// each. The heights add up to the client height: 40 + 340 + 4 + 256 + 20 = 660.
void TMainForm::BuildPanels()
{
    // The toolbar row: the three tool button groups with the zoom bar at the right.
    pnlToolbar = Make<TPanel>(this, this, u"pnlToolbar", 0, 0, 1000, 40).Align(alTop);
    // The social-network links at the right end of the row, whichever view is shown; the zoom
    // bar gives up their room, so the tool buttons keep their places.
    pnlSocial = Make<TPanel>(this, pnlToolbar, u"pnlSocial", 888, 0, 112, 40).Align(alRight);
    // Describes one link button. The image member is a reference to the form's own field, so
    // assigning through a const entry still sets imgFacebook and its two neighbours.
    struct Link
    {
        TImage*& image;
        const char16_t* name;
        const char* picture;
        const char16_t* hint;
        void (TMainForm::*click)(TObject*);
    };
    const Link links[] = {
        {imgFacebook, u"imgFacebook", "Facebook", u"Facebook (Shift+Ctrl+F)", &TMainForm::imgFacebookClick},
        {imgTwitter, u"imgTwitter", "Twitter", u"Twitter (Shift+Ctrl+T)", &TMainForm::imgTwitterClick},
        {imgYoutube, u"imgYoutube", "YouTube", u"YouTube (Shift+Ctrl+Y)", &TMainForm::imgYoutubeClick},
    };
    // With a step of 36 the images start at 4, 40 and 76, and the last one ends at 108, inside the
    // panel's width of 112. A fourth link would need a wider pnlSocial and correspondingly less
    // room for pnlToolbarInner.
    int left = 4;
    for (const Link& link : links) {
        link.image = Make<TImage>(this, pnlSocial, link.name, left, 4, 32, 32);
        link.image->SetTransparent(true);
        LoadBuiltinPicture(link.image->Picture(), link.picture);
        link.image->SetHint(link.hint);
        link.image->SetShowHint(true);
        link.image->SetCursor(crHandPoint);
        // The method pointer is copied into the handler because the links table is a local that is
        // gone once BuildPanels returns. Capturing the entry by reference would leave the handler
        // with a dangling one.
        link.image->OnClick = [this, click = link.click](TObject* s) { (this->*click)(s); };
        left += 36;
    }
    pnlToolbarInner = Make<TPanel>(this, pnlToolbar, u"pnlToolbarInner", 0, 0, 888, 40).Align(alClient);
    // Takes 128 of the inner row's 888 pixels at the right; the 760 that remain are the width
    // given to the three action panels.
    pnlZoom = Make<TPanel>(this, pnlToolbarInner, u"pnlZoom", 760, 0, 128, 40).Align(alRight);
    btnZoomToFit = Make<TButton>(this, pnlZoom, u"btnZoomToFit", 4, 8, 25, 25);
    // 0 shows the whole timeline, 40 one second of it.
    sliderZoom = Make<TTrackBar>(this, pnlZoom, u"sliderZoom", 34, 8, 88, 25);
    sliderZoom->SetMin(0);
    sliderZoom->SetMax(40);
    // The position is set before OnChange is assigned, so this first value does not call
    // sliderZoomChange. The editor frame is created further down and does not exist at this point.
    sliderZoom->SetPosition(40);
    sliderZoom->OnChange = [this](TObject* s) { sliderZoomChange(s); };
    pnlGeneralActions =
        Make<TPanel>(this, pnlToolbarInner, u"pnlGeneralActions", 0, 0, 760, 40).Align(alClient);
    pnlMainToolbar = Make<TPanel>(this, pnlGeneralActions, u"pnlMainToolbar", 0, 0, 760, 40).Align(alClient);
    pnlMainToolbar->OnResize = [this](TObject* s) { pnlMainToolbarResize(s); };
    pnlMainToolbarInner = Make<TPanel>(this, pnlMainToolbar, u"pnlMainToolbarInner", 0, 0, 660, 40);
    btnImportVideo = Make<TButton>(this, pnlMainToolbarInner, u"btnImportVideo", 8, 8, 90, 25);
    btnImportVideo->SetAction(aImportVideo);
    btnShowFiles = Make<TButton>(this, pnlMainToolbarInner, u"btnShowFiles", 104, 8, 90, 25);
    btnShowFiles->SetAction(aShowFilesPanel);
    btnShowTransitions = Make<TButton>(this, pnlMainToolbarInner, u"btnShowTransitions", 200, 8, 90, 25);
    btnShowTransitions->SetAction(aShowTransitionsPanel);
    // The Undo, Redo and Delete buttons get no action here because their commands belong to the
    // editor frame, which is created later in this method. SetUpWindow binds them.
    btnUndo = Make<TButton>(this, pnlMainToolbarInner, u"btnUndo", 300, 8, 60, 25);
    btnRedo = Make<TButton>(this, pnlMainToolbarInner, u"btnRedo", 366, 8, 60, 25);
    btnDeleteObject = Make<TButton>(this, pnlMainToolbarInner, u"btnDeleteObject", 436, 8, 90, 25);
    btnRecut = Make<TButton>(this, pnlMainToolbarInner, u"btnRecut", 540, 8, 110, 25);
    btnRecut->SetAction(aShowSaveMovieDialog);
    pnlChaptersActions =
        Make<TPanel>(this, pnlToolbarInner, u"pnlChaptersActions", 0, 0, 760, 40).Align(alClient);
    // The chapters toolbar has its own Undo and Redo buttons because it replaces the general one
    // in the slot. SetUpWindow gives both pairs the same editor commands, so they are enabled and
    // disabled together.
    btnUndo2 = Make<TButton>(this, pnlChaptersActions, u"btnUndo2", 8, 8, 60, 25);
    btnRedo2 = Make<TButton>(this, pnlChaptersActions, u"btnRedo2", 74, 8, 60, 25);
    btnAutoSetChapters = Make<TButton>(this, pnlChaptersActions, u"btnAutoSetChapters", 144, 8, 130, 25);
    btnAutoSetChapters->SetCaption(u"Auto Set Chapters");
    pnlVideoMenuActions =
        Make<TPanel>(this, pnlToolbarInner, u"pnlVideoMenuActions", 0, 0, 760, 40).Align(alClient);
    btnEnableVideoMenu = Make<TButton>(this, pnlVideoMenuActions, u"btnEnableVideoMenu", 8, 8, 150, 25);
    btnEnableVideoMenu->SetAction(aEnableVideoMenu);

    StatusBar = Make<TStatusBar>(this, this, u"StatusBar", 0, 640, 1000, 20).Align(alBottom);
    StatusBar->Panels()->Add();
    // The second status panel is where the progress bar goes. The bounds given to the bar here are
    // provisional; SetUpWindow computes them from the panel widths.
    StatusBar->Panels()->Add()->SetWidth(200);
    pbParsing = Make<TProgressBar>(this, StatusBar, u"pbParsing", 800, 3, 190, 15);
    pbParsing->SetVisible(false);

    // The timeline below, the file list or another panel at the top left, the player at the top
    // right.
    pnlBottom = Make<TPanel>(this, this, u"pnlBottom", 0, 384, 1000, 256).Align(alBottom);
    pnlTimeline = Make<TPanel>(this, pnlBottom, u"pnlTimeline", 0, 0, 1000, 256).Align(alClient);
    // The frame is owned by the form through the constructor argument, while SetParent decides
    // where it is shown. Both are needed: the owner frees it, the parent displays it.
    EditorFrame = new TFrameEditor(this);
    EditorFrame->SetName(u"EditorFrame");
    EditorFrame->SetParent(pnlTimeline);
    EditorFrame->SetAlign(alClient);
    // This binding has to wait until here, as the action is a member of the frame just created.
    btnZoomToFit->SetAction(EditorFrame->aZoomToFit);
    pnlVideoMenuWorkAreas =
        Make<TPanel>(this, pnlBottom, u"pnlVideoMenuWorkAreas", 0, 0, 1000, 256).Align(alClient);
    // Among controls aligned to the bottom, the position decides the stacking. With a top of 380
    // against 384 for pnlBottom, the splitter docks on that panel's upper edge, where dragging it
    // resizes the panel.
    splHorizontal = Make<TSplitter>(this, this, u"splHorizontal", 0, 380, 1000, 4).Align(alBottom);
    // A splitter turned to lie across takes its former width as its height.
    splHorizontal->SetHeight(4);
    splHorizontal->OnCanResize = [this](TObject* s, int& size, bool& accept) {
        splHorizontalCanResize(s, size, accept);
    };

    pnlWork = Make<TPanel>(this, this, u"pnlWork", 0, 40, 1000, 340).Align(alClient);
    pnlTopLeft = Make<TPanel>(this, pnlWork, u"pnlTopLeft", 0, 0, 340, 340).Align(alLeft);
    // Its left of 340 is the right edge of pnlTopLeft, so it docks just after that panel and
    // resizes it. The widths add up to 340 + 4 + 656 = 1000.
    splVertical = Make<TSplitter>(this, pnlWork, u"splVertical", 340, 0, 4, 340).Align(alLeft);
    splVertical->SetMinSize(300);
    pnlTopRight = Make<TPanel>(this, pnlWork, u"pnlTopRight", 344, 0, 656, 340).Align(alClient);

    pnlFiles = Make<TPanel>(this, pnlTopLeft, u"pnlFiles", 0, 0, 340, 340).Align(alClient);
    FileCollectionFrame = new TFileCollectionFrame(this);
    FileCollectionFrame->SetParent(pnlFiles);
    FileCollectionFrame->SetAlign(alClient);
    // Called by the file list frame. The menu entry and the toolbar button for the transitions
    // share this action, so switching it off disables both, and the other commands are refreshed
    // afterwards.
    FileCollectionFrame->OnHevcSource = [this] {
        aShowTransitionsPanel->SetEnabled(false);
        UpdateActions();
    };
    pnlTransitions = Make<TPanel>(this, pnlTopLeft, u"pnlTransitions", 0, 0, 340, 340).Align(alClient);
    pnlChapters = Make<TPanel>(this, pnlTopLeft, u"pnlChapters", 0, 0, 340, 340).Align(alClient);
    pnlVideoMenu = Make<TPanel>(this, pnlTopLeft, u"pnlVideoMenu", 0, 0, 340, 340).Align(alClient);
    BuildTransitions();

    pnlPlayer = Make<TPanel>(this, pnlTopRight, u"pnlPlayer", 0, 0, 656, 340).Align(alClient);
    PlayerFrame = new TFramePlayer(this);
    PlayerFrame->SetName(u"PlayerFrame");
    PlayerFrame->SetParent(pnlPlayer);
    PlayerFrame->SetAlign(alClient);
    pnlVideoMenuPreview =
        Make<TPanel>(this, pnlTopRight, u"pnlVideoMenuPreview", 0, 0, 656, 340).Align(alClient);
    // The player's panel is a temporary parent for the two keyframe buttons. SetUpPlayer moves
    // them into the player's control bar, and LayoutKeyframeButtons replaces the zero position.
    btnPrevKeyframe = Make<TspSkinButton>(this, pnlPlayer, u"btnPrevKeyframe", 0, 0, 25, 25);
    btnPrevKeyframe->SetAction(aGoToPrevKeyFrame);
    btnNextKeyframe = Make<TspSkinButton>(this, pnlPlayer, u"btnNextKeyframe", 0, 0, 25, 25);
    btnNextKeyframe->SetAction(aGoToNextKeyFrame);

    // The tip labels start on the files panel and are moved into the list view by SetUpWindow.
    // Clicking the large one runs the Add File command, so it goes the same way as the menu and
    // the toolbar button.
    lblTipBig = Make<TLabel>(this, pnlFiles, u"lblTipBig", 0, 0, 300, 24);
    lblTipBig->Font()->SetSize(12);
    lblTip = Make<TLabel>(this, pnlFiles, u"lblTip", 0, 0, 300, 16);
    lblTipBig->OnClick = [this](TObject*) { aImportVideo->Execute(); };
}

// Builds two lists of the same structure: a collection holds the entries, a view arranges them, an
// item view draws one entry, and a container on the panel brings the three together. The
// collections and views have no component owner and live in the form's unique_ptr members, while
// the containers work with plain pointers to them. TearDownTransitions must therefore detach them
// before they are destroyed.
void TMainForm::BuildTransitions()
{
    // The categories at the left of the panel, the transitions' grid beside them.
    conTransitionsCategories = new MubContainer(this);
    conTransitionsCategories->SetName(u"conTransitionsCategories");
    conTransitionsCategories->SetParent(pnlTransitions);
    conTransitionsCategories->SetBounds(0, 0, 130, 340);
    conTransitionsCategories->SetAlign(alLeft);
    conTransitions = new MubContainer(this);
    conTransitions->SetName(u"conTransitions");
    conTransitions->SetParent(pnlTransitions);
    conTransitions->SetBounds(130, 0, 210, 340);
    conTransitions->SetAlign(alClient);

    categories_ = std::make_unique<MubStandardListCollection>(nullptr);
    categories_->SetAllowItemsDestroying(true);
    categoriesView_ = std::make_unique<MubStackView>(nullptr);
    // A plain alias of the object that categoriesView_ owns, so it must never be deleted through
    // this name. TearDownTransitions clears it once the owner has been reset.
    svTransitionsCategories = categoriesView_.get();
    svTransitionsCategories->SetUseColumns(true);
    svTransitionsCategories->SetShowColumnHeader(false);
    svTransitionsCategories->SetItemHeight(22);
    svTransitionsCategories->GetColumns()->SetAllowColumnsDestroying(true);
    conTransitionsCategories->SetView(svTransitionsCategories);
    conTransitionsCategories->SetItemView(CategoryItemView(this));
    conTransitionsCategories->SetCollection(categories_.get());

    transitions_ = std::make_unique<VideoComposeCollection>(nullptr);
    transitions_->SetAllowItemsDestroying(true);
    // Picture A and the list icon share their colours, while picture B further down uses a
    // different pair. A preview that blends A into B thus shows clearly how far the transition has
    // gone.
    transitions_->SetLargeImage(TransitionPicture(145, 82, clSkyBlue, clGreen).get());
    transitions_->SetSmallImage(TransitionPicture(16, 16, clSkyBlue, clGreen).get());
    transitions_->SetComposeTypes(VideoComposeCollection::kAllComposeTypes);
    transitions_->SetLargeImageB(TransitionPicture(145, 82, static_cast<TColor>(0x2070E0), clMaroon).get());
    transitionsView_ = std::make_unique<MubWrappedLineView>(nullptr);
    transitionsView_->SetShowInGroups(false);
    // A cell is 104 wide and the thumbnail set below is 96, which leaves 8 pixels across. The two
    // values should be changed together.
    transitionsView_->SetItemWidth(104);
    transitionsView_->SetItemHeight(75);
    transitionsView_->SetItemSpacing(3);
    transitionsView_->SetLineSpacing(1);
    transitionsView_->SetAllowShowDragInfo(true);
    transitionsItemView_ = std::make_unique<BaseEffectItemView>(nullptr);
    transitionsItemView_->SetSkinPrefix(u"Default");
    transitionsItemView_->SetThumbnailWidth(96);
    conTransitions->SetView(transitionsView_.get());
    conTransitions->SetItemView(transitionsItemView_.get());
    conTransitions->SetCollection(transitions_.get());
}

// Needs the containers from BuildTransitions and has to run while they still exist, before the
// form frees its components. Detaching comes first because the containers hold plain pointers:
// resetting the unique_ptr members earlier would leave them pointing at destroyed objects.
void TMainForm::TearDownTransitions()
{
    // The containers are freed with the form; they let go of what they show first.
    for (MubContainer* container : {conTransitions, conTransitionsCategories}) {
        container->SetCollection(nullptr);
        container->SetView(nullptr);
        container->SetItemView(nullptr);
    }
    // The objects are destroyed in the reverse of the order in which they were built: what draws
    // and arranges the transitions goes before the collection it shows, and the category list
    // follows in the same way.
    transitionsItemView_.reset();
    transitionsView_.reset();
    transitions_.reset();
    categoriesView_.reset();
    categories_.reset();
    svTransitionsCategories = nullptr;
}

// Second stage after BuildControls, when the frames exist and can be configured. Several steps
// depend on earlier ones: captions are replaced after actions are assigned, tip colours are read
// from the file list, and the first view is shown once the commands' states are known.
void TMainForm::SetUpWindow()
{
    // 1. The hand cursor of links is the system's.
    Screen->SetCursors(crHandPoint, LoadCursor(nullptr, IDC_HAND));
    // 2. The message other programs send after they changed the menu presets.
    FPresetsUpdateMessage = RegisterWindowMessage(u"ORBELLEMENUPRESETSUPDATEMSG");
    // 3. The caption.
    FCaption = Application->Title();
    // The title is also kept in FCaption, so the plain program name remains available if the
    // window's caption changes later.
    SetCaption(FCaption);
    // 4. The frames, the transitions and the recent projects.
    SetUpMenuFrames();
    // The editor is configured before the file list, which is connected to the editor's timeline.
    // The transitions are filled in before their captions are refreshed and their categories
    // listed, as those two steps concern the entries of the collection.
    SetUpEditor();
    SetUpPlayer();
    SetUpFileList();
    transitions_->FillCollection();
    RefreshTransitionCaptions();
    FillTransitionCategories();
    FillReopenMenu();
    // 5. Icon buttons carry a picture and no caption.
    miUndo->SetAction(EditorFrame->aUndo);
    miRedo->SetAction(EditorFrame->aRedo);
    // One command drives the menu item and the buttons of both toolbars, so undoing from any of
    // them works on the same editor history.
    btnUndo->SetAction(EditorFrame->aUndo);
    btnRedo->SetAction(EditorFrame->aRedo);
    btnUndo2->SetAction(EditorFrame->aUndo);
    btnRedo2->SetAction(EditorFrame->aRedo);
    TImageList* iconPictures = IconButtonPictures(this);
    // The numbers are positions in the list made by IconButtonPictures: 0 for Undo, 1 for Redo and
    // 2 for Zoom to fit.
    const std::pair<TButton*, int> iconButtons[] = {
        {btnUndo, 0}, {btnRedo, 1}, {btnUndo2, 0}, {btnRedo2, 1}, {btnZoomToFit, 2}};
    for (const auto& [button, picture] : iconButtons) {
        // This has to come after the SetAction calls, since a button takes over its action's
        // caption. For the same reason a later SetAction on one of these buttons would bring the
        // text back beside the picture.
        button->SetCaption(u"");
        button->SetImages(iconPictures);
        button->SetImageIndex(picture);
    }
    // The keyframe buttons beside the player's own show arrows, not their commands' names.
    btnPrevKeyframe->SetCaption(u"\u00ab");
    btnNextKeyframe->SetCaption(u"\u00bb");
    // 6. The parsing gauge fills the second status panel.
    const int firstPanel = StatusBar->Panels()->Items(0)->Width();
    // Starts 2 pixels inside the second panel and is 4 narrower and lower than the space there,
    // leaving a margin of 2 on each side. For the panel width of 200 set in BuildPanels the bar is
    // 196 wide. It stays hidden until there is progress to show.
    pbParsing->SetBounds(firstPanel + 2, 2, StatusBar->Panels()->Items(1)->Width() - 4,
                         StatusBar->ClientHeight() - 4);
    pbParsing->SetVisible(false);
    // 7. The tip lives in the file list view.
    lblTipBig->SetParent(FileCollectionFrame->lvFiles);
    lblTip->SetParent(FileCollectionFrame->lvFiles);
    lblTipBig->SetCaption(siLang1->GetText(u"IDS_TipBig"));
    lblTip->SetCaption(siLang1->GetText(u"IDS_Tip"));
    // The tip is drawn in the list's text colour over the list's ground, whatever font it has.
    for (TControl* control : std::initializer_list<TControl*>{imgTip, lblTipBig, lblTip}) {
        control->Font()->SetColor(FileCollectionFrame->lvFiles->Font()->Color());
    }
    imgTip->SetColor(FileCollectionFrame->lvFiles->Color());
    // 8. Help.
    QivRegistry machine(HKEY_LOCAL_MACHINE, CutlaneRegistryKey);
    // Both values come from the machine-wide registry key, with defaults for when they are absent:
    // type 3, and a path in the program data folder made from the program's file name. A program
    // called Demo.exe would look for Demo.chm there.
    const int helpType = machine.ReadInteger(u"HelpType", 3);
    const UnicodeString helpPath =
        machine.ReadString(u"HelpPath", UnicodeString(Platform::ProgramDataFolder()) +
                                            ChangeFileExt(ExtractFileName(Application->ExeName()), u".chm"));
    // This hook takes arguments, so it cannot go through RunHook and needs its own test for being
    // set.
    if (GetMainFormHooks().InitializeHelp) {
        GetMainFormHooks().InitializeHelp(helpType, helpPath);
    }
    // 9. The delete button runs the editor's delete command under its own caption.
    btnDeleteObject->SetAction(EditorFrame->aDelete);
    // Set after the action, which would otherwise put its own caption on the button. The command
    // and its enabled state still come from the editor.
    btnDeleteObject->SetCaption(siLang1->GetText(u"IDS_Delete"));
    // 10. Japanese texts need other tip fonts.
    if (PCConfigData && PCConfigData->IsWindows10OrLater && siLang1->ActiveLanguage() == kJapanese) {
        lblTipBig->Font()->SetSize(15);
        lblTip->Font()->SetSize(8);
    }
    ApplyEditingMode();
    // 11. The commands' states; 12. the file list is the first view.
    UpdateActions();
    aShowFilesPanel->Execute();
    // 13. The open-file dialog.
    dlgOpenVideo->SetTitle(siLang1->GetText(u"IDS_OpenVideoTitle"));
    dlgOpenVideo->SetOptions(
        TOpenOptions{ofAllowMultiSelect, ofFileMustExist, ofHideReadOnly, ofEnableSizing});
    // The filter is built from translated texts, so it holds the language that was active when the
    // window was set up.
    dlgOpenVideo->SetFilter(
        VideoFilesFilter(siLang1->GetText(u"IDS_AllSupported"), siLang1->GetText(u"IDS_AllFiles")));
    // 14. The update check's menu item shows the stored setting.
    miCheckUpdatesOnStart->SetChecked(GetSettings().CheckUpdatesOnStart);
}

// Brings the editor frame to its starting state. It needs pmScaleSlider from BuildCommands and the
// frame from BuildPanels.
void TMainForm::SetUpEditor()
{
    // Bits 0, 9, 14 and 18, together 0x44201. They are combined with the options the frame already
    // has, so its other bits stay as they were. SetLineOptions, by contrast, is handed its value
    // alone, with no earlier options mixed in.
    constexpr uint32_t kFirstOptions = (1u << 0) | (1u << 9) | (1u << 14) | (1u << 18);
    EditorFrame->SetLineOptions(TFrameEditor::lineOptFixedLine1);
    EditorFrame->SetOptions(EditorFrame->GetOptions() | kFirstOptions);
    EditorFrame->SetOptions2(EditorFrame->GetOptions2() | TFrameEditor::opt2DropTransitions);
    EditorFrame->SetRulerMode(1);
    const UnicodeString folder = ExecutableFolder();
    EditorFrame->SetTransitionImageA(folder + u"Images/TransitionA.png");
    EditorFrame->SetTransitionImageZ(folder + u"Images/TransitionZ.png");
    EditorFrame->QivTimeLine->SetLineHeadWidth(0);
    EditorFrame->QivTimeLine->SetButtonCount(0);
    EditorFrame->QivScaleSlider->SetPopupMenu(pmScaleSlider);
    // The indent is a per-user value, read from the Settings subkey of the program's key, with 100
    // used when nothing is stored. The key's two parts are joined with no separator between them.
    QivRegistry settings(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\");
    EditorFrame->SetEndIndent(settings.ReadInteger(u"TimeLineEndIndent", 100));
    // Runs last, so the view is fitted after the options and the end indent have been set.
    EditorFrame->aZoomToFit->Execute();
}

// Prepares the player and moves the two keyframe buttons into its control bar. The buttons have to
// be children of that bar before they are laid out, because their positions are taken from the
// bar's own buttons.
void TMainForm::SetUpPlayer()
{
    PlayerFrame->UpdateState();
    PlayerFrame->SetScreenMode(0b011);
    PlayerFrame->SetButtonsLayout(1);
    btnPrevKeyframe->SetParent(PlayerFrame->pnlControls);
    btnNextKeyframe->SetParent(PlayerFrame->pnlControls);
    // Assigning OnResize replaces the handler the frame had there, so the frame's own
    // pnlControlsResize is called explicitly. It must run first: the keyframe buttons are placed
    // relative to buttons that it may have moved.
    PlayerFrame->pnlControls->OnResize = [this](TObject* s) {
        PlayerFrame->pnlControlsResize(s);
        LayoutKeyframeButtons();
    };
    // Places the buttons once now, without waiting for the first resize of the bar.
    LayoutKeyframeButtons();
}

// Puts the pair to the right of the player's next-scene button and takes top and height from the
// next-frame button. With the scene button at 100 and 25 wide, and keyframe buttons 25 wide, the
// previous one lands at 100 + 25 + 2 = 127 and the next one directly after it at 152.
void TMainForm::LayoutKeyframeButtons()
{
    TControl* scene = PlayerFrame->btnNextScene;
    TControl* frame = PlayerFrame->btnNextFrame;
    const int width = btnNextKeyframe->Width();
    btnPrevKeyframe->SetBounds(scene->Left() + scene->Width() + 2, frame->Top(), width, frame->Height());
    btnNextKeyframe->SetBounds(btnPrevKeyframe->Left() + width, frame->Top(), width, frame->Height());
    btnPrevKeyframe->SetVisible(true);
    btnNextKeyframe->SetVisible(true);
}

void TMainForm::SetUpFileList()
{
    // The file list works on the same timeline as the editor, so the editor frame must exist
    // before this call.
    FileCollectionFrame->SetTimeLine(TimeLine());
}

// Connects the disc-menu frames with the panels, the timeline and the drag-and-drop targets. Both
// SetUpWindow and SetDiscMenuFrames call it, so the frames are connected whichever happens last,
// and it does nothing while there are none.
void TMainForm::SetUpMenuFrames()
{
    if (!discMenu_) {
        return;
    }
    // The frames receive the editor's undo manager and not one of their own, so their steps can
    // share the history that the Undo and Redo buttons work on.
    discMenu_->SetUp(DiscMenuPanels{pnlVideoMenu, pnlVideoMenuPreview, pnlVideoMenuWorkAreas, pnlChapters},
                     TimeLine(), EditorFrame->GetUndoManager());
    // The position in this array is the index passed to DropTarget, so the order is part of the
    // agreement with the frames: the three work areas are 0 to 2 and the background music is 3.
    // Adding a target means changing the loop's limit as well.
    TJEXDragFiles* targets[] = {dragWorkArea1, dragWorkArea2, dragWorkArea3, dragMenuBgrndMusic};
    for (int i = 0; i < 4; ++i) {
        targets[i]->SetDADComponent(discMenu_->DropTarget(i));
    }
    ScanMenuPresets();
    // Selected after the scan, because the scan clears the preset list and a choice made earlier
    // would refer to the old one.
    discMenu_->SelectPreset(0);
}

// Rebuilds the preset list from disk. It tests the pointer itself, so it can also be called on its
// own when no disc-menu frames are set.
void TMainForm::ScanMenuPresets()
{
    if (!discMenu_) {
        return;
    }
    // Beside the program in the build tree, share/orbelle/ of an installation.
    const UnicodeString folder = UnicodeString(Platform::ProgramDataFolder());
    // Clearing first lets the scan be repeated without listing the same presets twice.
    discMenu_->ClearPresets();
    discMenu_->LoadPresetFolder(folder + u"MenuStyles/Main/");
    discMenu_->LoadPresetFolder(folder + u"MenuStyles/Addon/");
}

// Creates the name and number columns of the category list and fits them to the present width. It
// can be called again, for example after the number of rows or the panel's size has changed, since
// it starts by clearing the columns.
void TMainForm::SetUpTransitionCategories()
{
    MubColumns* columns = svTransitionsCategories->GetColumns();
    columns->SetMinColumnWidth(22);
    columns->Clear();
    // The columns are handed to the list, which BuildTransitions has set to allow destroying them,
    // so they are not deleted here. The order of the Add calls makes the name column 0 and the
    // number column 1, the indexes used below.
    auto* name = new MubColumn(u"");
    auto* count = new MubColumn(u"");
    count->SetAlignment(taRightJustify);
    columns->Add(name);
    columns->Add(count);
    TCanvas* canvas = conTransitionsCategories->Canvas();
    // Text can be measured only with a canvas. Without one the columns are still created, but they
    // keep their default widths.
    if (columns->GetCount() >= 2 && canvas) {
        // Room for four digits and 8 pixels of margin. With digits 6 pixels wide that is 24 + 8 =
        // 32.
        const int second = canvas->TextWidth(u"0000") + 8;
        columns->GetItem(1)->SetWidth(second);
        // The list's width is what its vertical scroll bar leaves, or a wider first column would
        // push the numbers out of sight. The bar may not be placed yet when the panel has just
        // been shown: rows that do not fit will bring it.
        TspSkinScrollBar* bar = conTransitionsCategories->VerticalScrollBar();
        // True if the bar is showing or the rows are taller than the list. With rows of 22 in a
        // height of 340, 15 rows take 330 and fit, while 16 take 352 and need the bar. The result
        // can be true only when bar is not null, which is what allows bar->Width() in the next
        // statement.
        const bool scrolls =
            bar && (bar->Visible() || categories_->GetCount() * svTransitionsCategories->GetItemHeight() >
                                          conTransitionsCategories->ClientHeight());
        const int list = conTransitionsCategories->ClientWidth() - (scrolls ? bar->Width() : 0);
        // The name column gets what the numbers leave over. A list 130 wide with a 17-pixel bar
        // leaves 113, and 113 - 32 = 81 for the names. The lower limit of 0 prevents a negative
        // width when the panel is very narrow.
        columns->GetItem(0)->SetWidth(std::max(0, list - second));
    }
}

// Rebuilds the Reopen Project submenu from the recent projects. Called from SetUpWindow and from
// SetProjectCommands, it works in either order, because a missing command object simply gives an
// empty, disabled submenu.
void TMainForm::FillReopenMenu()
{
    miReopenProject->Clear();
    if (projects_) {
        // The editor is attached before the list is read, so the project commands already know it
        // when an entry is chosen. This is repeated on every refill.
        projects_->AttachEditor(EditorFrame);
        const std::vector<UnicodeString> recent = projects_->RecentProjects();
        // Measured in the window's font.
        TBitmap measure;
        measure.Canvas()->SetFont(Font());
        for (size_t i = 0; i < recent.size(); ++i) {
            auto* it = new TMenuItem(this);
            // Shortens a long path to at most 450 pixels, so one deep folder does not stretch the
            // menu. The caption may therefore lack part of the path, and it must not be used to
            // find the project again.
            it->SetCaption(MinimizeName(recent[i], measure.Canvas(), 450));
            // The entry remembers its position in the list as it was when the menu was filled.
            // ReopenProject receives that number, so the menu has to be refilled whenever the
            // order of the recent projects changes.
            it->SetTag(static_cast<int>(i));
            // The handler reads projects_ at the moment of the click and takes the number from the
            // item that sent the event, so one form of handler serves all entries.
            it->OnClick = [this](TObject* sender) {
                if (projects_) {
                    projects_->ReopenProject(static_cast<TMenuItem*>(sender)->Tag());
                }
            };
            miReopenProject->Add(it);
        }
    }
    // With no recent projects the entry is greyed out and does not open an empty submenu.
    miReopenProject->SetEnabled(miReopenProject->Count() > 0);
}

// Like the two handlers after it, this is reached both by clicking the toolbar image and through
// the action behind the menu item and shortcut. The sender is ignored, so either way has the same
// effect.
void TMainForm::imgFacebookClick(TObject*)
{
    HelpCommands::OpenFacebook();
}

void TMainForm::imgTwitterClick(TObject*)
{
    HelpCommands::OpenTwitter();
}

void TMainForm::imgYoutubeClick(TObject*)
{
    HelpCommands::OpenYoutube();
}
