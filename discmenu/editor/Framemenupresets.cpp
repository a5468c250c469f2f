// The gallery of disc-menu style presets.

#include "discmenu/editor/Framemenupresets.h"

#include "discmenu/editor/SimpleMenuFactory.h"

#include "widgets/itemview/Extendedlistitem.h"
#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubgraphiccontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "foundation/xml/XMLDocumentWrapper.h"

#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/skin/TspPngImage.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShell.h"

#include <cstdint>

namespace {

constexpr int kOverlaySize = 36;

// The "preview only" overlay: a round blue badge with a white arrow pointing down.
std::unique_ptr<TBitmap> OverlayPicture()
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(kOverlaySize, kOverlaySize);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(clFuchsia);
    canvas->FillRect(TRect(0, 0, kOverlaySize, kOverlaySize));
    canvas->Pen()->SetColor(clWhite);
    canvas->Pen()->SetWidth(2);
    canvas->Brush()->SetColor(static_cast<TColor>(0xC06020));
    canvas->Ellipse(3, 3, kOverlaySize - 3, kOverlaySize - 3);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(16, 9, 20, 20));
    const TPoint arrow[] = {TPoint(11, 19), TPoint(25, 19), TPoint(18, 27)};
    canvas->Polygon(arrow, 2);
    return bitmap;
}

bool IsPreviewItem(MubItem* item)
{
    auto* extended = dynamic_cast<ExtendedListItem*>(item);
    return extended && extended->GetData() != nullptr;
}

} // namespace

TFrameMenuPresets::TFrameMenuPresets(TComponent* AOwner) : TFrame(AOwner)
{
    SetBounds(0, 0, 360, 260);
    Font()->SetName(u"Tahoma");
    Font()->SetSize(8);

    VideoPresetsMenu = Make<TPopupMenu>(this, u"VideoPresetsMenu");
    Apply1 = new TMenuItem(this);
    Apply1->SetName(u"Apply1");
    Apply1->SetCaption(u"Apply Menu Style");
    Apply1->SetEnabled(false);
    Apply1->OnClick = [this](TObject* sender) { Apply1Click(sender); };
    VideoPresetsMenu->Items()->Add(Apply1);

    ilOverlay = Make<TImageList>(this, u"ilOverlay");
    ilOverlay->SetSize(kOverlaySize, kOverlaySize);
    std::unique_ptr<TBitmap> overlay = OverlayPicture();
    ilOverlay->AddMasked(overlay.get(), clFuchsia);

    colPresets = std::make_unique<MubStandardListCollection>(nullptr);
    colPresets->SetAllowItemsDestroying(true);
    wlvPresets = std::make_unique<MubWrappedLineView>(nullptr);
    wlvPresets->SetShowInGroups(false);
    wlvPresets->SetItemWidth(162);
    wlvPresets->SetItemHeight(114);
    wlvPresets->SetItemSpacing(3);
    wlvPresets->SetLineSpacing(1);
    MubItemsOffsets* offsets = wlvPresets->GetItemsOffsets();
    offsets->Left = offsets->Top = offsets->Right = offsets->Bottom = 5;
    wlvPresets->SetAllowDragDrop(false);
    wlvPresets->OnSelectionChange = [this](TObject* sender, MubEventDescription* description) {
        wlvPresetsSelectionChange(sender, description);
    };
    wlvPresets->OnDblClick = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        wlvPresetsDblClick(sender, button, shift, x, y);
    };
    ivPresets = std::make_unique<ExtendedListItemView>(nullptr);
    ivPresets->SetLayout(lThumbText);
    ivPresets->SetThumbAlignment(taThumbTop);
    ivPresets->SetThumbnailWidth(160);
    ivPresets->SetThumbnailHeight(90);
    ivPresets->CropThumbnails = true;
    ivPresets->OnDrawOverlayIcon = [this](TObject* sender, MubItem* item, MubDrawDescriptor* descriptor) {
        ivPresetsDrawOverlayIcon(sender, item, descriptor);
    };

    conPresets = Make<MubContainer>(this, this, u"conPresets", 0, 0, 360, 260).Align(alClient);
    conPresets->SetPopupMenu(VideoPresetsMenu);
    conPresets->SetView(wlvPresets.get());
    conPresets->SetItemView(ivPresets.get());
    conPresets->SetCollection(colPresets.get());
    // The program's skin paints the tiles; without one the plain list look stands.
    if (TspSkinData* skin = GlobalSkin()) {
        conPresets->SetSkinData(skin);
        wlvPresets->SetSkinData(skin);
        ivPresets->SetSkinData(skin);
    }

    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"FrameMenuPresets.siLang");
}

TFrameMenuPresets::~TFrameMenuPresets()
{
    Finalize();
    // The container is freed with the frame; it lets go of what it shows first.
    if (conPresets) {
        conPresets->SetCollection(nullptr);
        conPresets->SetView(nullptr);
        conPresets->SetItemView(nullptr);
    }
    ivPresets.reset();
    wlvPresets.reset();
    colPresets.reset();
}

UnicodeString TFrameMenuPresets::LanguageCode(int languageNumber)
{
    static const char16_t* const codes[] = {u"ru", u"de", u"fr", u"es", u"it", u"ja",
                                            u"nl", u"ko", u"pt", u"pl", u"da", u"cn"};
    if (languageNumber >= 2 && languageNumber <= 13) {
        return codes[languageNumber - 2];
    }
    return u"en";
}

bool TFrameMenuPresets::Initialize()
{
    if (initialised) {
        return true;
    }
    collection = std::make_unique<SimpleMenu::MenuPresetCollection>();
    collection->GetEventsDispatcher()->AddReceiver(this);
    int language = 1;
    if (LanguageData && LanguageData->LangDispatcher) {
        language = LanguageData->LangDispatcher->ActiveLanguage();
    }
    collection->SetLanguage(LanguageCode(language));
    initialised = true;
    return true;
}

bool TFrameMenuPresets::Finalize()
{
    if (initialised) {
        collection->GetEventsDispatcher()->RemoveReceiver(this);
        collection.reset();
        initialised = false;
    }
    return true;
}

bool TFrameMenuPresets::IsPreviewOnly(Presets::Preset* preset)
{
    if (!preset) {
        return false;
    }
    XML::XMLDocumentWrapper document;
    const UnicodeString file = IncludeTrailingPathDelimiter(preset->GetPath()) + u"Preset.xml";
    if (!document.Load(file.c_str())) {
        return false;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    return root.IsValid() && root.HasNodeName(u"Style") && root.GetNodesCount() == 0;
}

void TFrameMenuPresets::OnVisiblePresetsChanged(Presets::PresetCollection*)
{
    RebuildGallery();
}

void TFrameMenuPresets::OnPresetsChanged(Presets::PresetCollection*) {}

void TFrameMenuPresets::RebuildGallery()
{
    if (!initialised) {
        return;
    }
    wlvPresets->BeginUpdate();
    colPresets->CollectionBeginUpdate();
    colPresets->Clear();
    for (int i = 0; i < collection->GetCount(); ++i) {
        Presets::Preset* preset = collection->GetPreset(i);
        if (!preset) {
            continue;
        }
        Presets::PresetMetadata* metadata = preset->GetMetadata();
        auto* item = new ExtendedListItem(metadata ? metadata->GetDisplayName() : UnicodeString());
        // The item's data is its "preview only" flag.
        item->SetData(IsPreviewOnly(preset) ? reinterpret_cast<void*>(std::intptr_t(1)) : nullptr);
        TBitmap* thumbnail = preset->GetThumbnail();
        if (thumbnail && thumbnail->HandleAllocated()) {
            auto* png = new MubPngContainer;
            png->GetPng()->Assign(thumbnail);
            item->SetGraphicContainer(png);
            png->Release();
        }
        colPresets->Add(item);
    }
    colPresets->CollectionEndUpdate();
    wlvPresets->EndUpdate();
    conPresets->Invalidate();
}

void TFrameMenuPresets::SelectPreset(int index)
{
    if (index < 0 || index >= colPresets->GetCount()) {
        return;
    }
    MubSelectedItems* selection = wlvPresets->GetSelectedItems();
    selection->Clear();
    selection->Select(index);
    Presets::Preset* preset = collection ? collection->GetPreset(index) : nullptr;
    if (OnPresetSelected && preset) {
        OnPresetSelected(this, preset->GetPath());
    }
}

void TFrameMenuPresets::HighlightPreset(const UnicodeString& path)
{
    if (!collection) {
        return;
    }
    const auto folderOf = [](const UnicodeString& value) {
        UnicodeString folder = ExcludeTrailingPathDelimiter(value);
        if (ExtractFileName(folder) == u"Preset.xml") {
            folder = ExcludeTrailingPathDelimiter(ExtractFilePath(folder));
        }
        return folder;
    };
    const UnicodeString wanted = folderOf(path);
    MubSelectedItems* selection = wlvPresets->GetSelectedItems();
    for (int index = 0; index < colPresets->GetCount(); ++index) {
        Presets::Preset* preset = collection->GetPreset(index);
        if (preset && !wanted.IsEmpty() && folderOf(preset->GetPath()) == wanted) {
            if (!selection->IsSelected(index)) {
                selection->Clear();
                selection->Select(index);
            }
            return;
        }
    }
    selection->Clear();
}

void TFrameMenuPresets::wlvPresetsSelectionChange(TObject*, MubEventDescription* Description)
{
    auto* change = dynamic_cast<MubSelectionChangeEventDesc*>(Description);
    if (!change) {
        return;
    }
    Apply1->SetEnabled(change->Kind == sckSelect && wlvPresets->GetSelectedItems() != nullptr);
}

void TFrameMenuPresets::wlvPresetsDblClick(TObject*, TMouseButton, TShiftState, int, int)
{
    MubItem* item = wlvPresets->GetSelectedItems()->GetFirstSelectedItem();
    if (!item) {
        return;
    }
    if (IsPreviewItem(item)) {
        OfferDownload();
        return;
    }
    const int index = colPresets->IndexOf(item);
    Presets::Preset* preset = collection ? collection->GetPreset(index) : nullptr;
    if (OnPresetSelected && preset) {
        OnPresetSelected(this, preset->GetPath());
    }
}

void TFrameMenuPresets::Apply1Click(TObject* Sender)
{
    wlvPresetsDblClick(Sender, mbLeft, TShiftState(), -1, -1);
}

UnicodeString TFrameMenuPresets::DownloadAddress()
{
    try {
        return QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey)
            .ReadString(u"IPresetPack", MenuPresetPackLink);
    } catch (const Exception&) {
        return MenuPresetPackLink;
    }
}

bool TFrameMenuPresets::IsWebAddress(const UnicodeString& address)
{
    const std::u16string text(address.c_str(), static_cast<size_t>(address.Length()));
    size_t hostStart = 0;
    for (const char16_t* scheme : {u"http://", u"https://"}) {
        const std::u16string prefix(scheme);
        if (text.size() > prefix.size()) {
            bool same = true;
            for (size_t i = 0; i < prefix.size() && same; ++i) {
                char16_t c = text[i];
                c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
                same = c == prefix[i];
            }
            if (same) {
                hostStart = prefix.size();
            }
        }
    }
    if (hostStart == 0) {
        return false;
    }
    // A host must follow, and the address holds no blanks or control characters.
    if (text[hostStart] == u'/' || text[hostStart] == u'?' || text[hostStart] == u'#') {
        return false;
    }
    for (char16_t c : text) {
        if (c <= u' ' || c == 0x7F) {
            return false;
        }
    }
    return true;
}

void TFrameMenuPresets::OfferDownload()
{
    UnicodeString question = siLang->GetText(u"IDS_12");
    if (question.IsEmpty()) {
        question = u"This is a preview only. Would you like to download the full pack of disc menu styles?";
    }
    if (ShowMessageDlg(question, 3, MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo)) != mrYes) {
        return;
    }
    const UnicodeString address = DownloadAddress();
    if (!IsWebAddress(address)) {
        // The address comes from the installer's values: anything but a web address (a program,
        // a document, another scheme) is not handed to the shell.
        UnicodeString refused = siLang->GetText(u"IDS_13");
        if (refused.IsEmpty()) {
            refused = u"The download address \"%1\" is not a web address and cannot be opened.";
        }
        ShowMessageDlg(StringReplace(refused, u"%1", address, TReplaceFlags() << rfReplaceAll), 1,
                       MsgDlgBit(qmbOK));
        return;
    }
    // The result of opening the address is not examined.
    ShellExecuteW(Handle(), u"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

void TFrameMenuPresets::ivPresetsDrawOverlayIcon(TObject*, MubItem* Item, MubDrawDescriptor* Descriptor)
{
    if (!Item || !Descriptor || !Descriptor->FBitmap || !IsPreviewItem(Item)) {
        return;
    }
    if (ivPresets->GetLayout() != lThumbText ||
        (ivPresets->GetThumbAlignment() != taThumbTop && ivPresets->GetThumbAlignment() != taThumbLeft)) {
        return;
    }
    const TRect& rect = Descriptor->GetDrawRect();
    ilOverlay->Draw(Descriptor->FBitmap->Canvas(), rect.right - ilOverlay->Width(), rect.top, 0);
}
