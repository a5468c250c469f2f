/*
 * Holds one skin and tells the bound controls when it is loaded or cleared. LoadFromFiles drops
 * the old content, fills pictures, colours, pop-up data and entries from the INI text, and only
 * then calls SkinChanged, which makes the clients read again. Entries are created through type
 * words, the registered ones ahead of the pack's, and the same order decides which word an entry
 * is written under. Pointers and indexes handed out refer into objects_ and pictures_, so they
 * hold only until those lists are cleared. Clients and the two linked components are not owned;
 * Notification drops them when they are freed.
 */
#include "platform/skin/TspSkinData.h"

#include "platform/skin/SkinProperties.h"
#include "platform/skin/SkinValues.h"
#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspResourceStrData.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/win/WinString.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdio>

// One place in the picture list. The image is decoded at load, while the bitmap is made on the
// first call of Picture, which is const and therefore needs the mutable field. An item whose image
// is null stands for a picture that could not be loaded.
struct TspSkinData::PictureItem
{
    UnicodeString name;
    QImage image;
    mutable std::unique_ptr<TBitmap> bitmap;
};

namespace {

std::vector<TspSkinControlWord>& RegisteredWords()
{
    // A local static is built on first use, so words can be registered from static initialisers of
    // other units, whatever their order.
    static std::vector<TspSkinControlWord> words;
    return words;
}

// The pack's own words, each class ahead of the classes it derives from.
const std::vector<TspSkinControlWord>& PackWords()
{
    // The order matters because ControlWordOf takes the first word whose instance test passes. A
    // base class placed earlier would claim the entries of its derived classes, and they would be
    // read back as the base.
    static const std::vector<TspSkinControlWord> words = {
        spMakeSkinControlWord<TspDataSkinForm>(u"form"),
        spMakeSkinControlWord<TspDataSkinMenuItem>(u"menuitem"),
        spMakeSkinControlWord<TspDataSkinButtonControl>(u"button"),
        spMakeSkinControlWord<TspDataSkinCheckRadioControl>(u"checkbox"),
        spMakeSkinControlWord<TspDataSkinGaugeControl>(u"gauge"),
        spMakeSkinControlWord<TspDataSkinEditControl>(u"edit"),
        spMakeSkinControlWord<TspDataSkinTrackBarControl>(u"trackbar"),
        spMakeSkinControlWord<TspDataSkinTreeView>(u"treeview"),
        spMakeSkinControlWord<TspDataSkinListBox>(u"listbox"),
        spMakeSkinControlWord<TspDataSkinPanelControl>(u"panel"),
        spMakeSkinControlWord<TspDataSkinBevel>(u"bevel"),
        spMakeSkinControlWord<TspDataSkinCustomControl>(u"customcontrol"),
    };
    return words;
}

UnicodeString Number(int value)
{
    return UnicodeString(Platform::FormatInt(value));
}

} // namespace

// ---- Colours --------------------------------------------------------------------------------------

namespace {

// Ties a key of the colour section to its field. Loading, saving and ByName all walk the same
// table, so a new colour needs a field and one row here.
struct ColorKey
{
    const char16_t* name;
    TColor TspSkinColors::*field;
};

const ColorKey kColorKeys[] = {
    {u"cBtnFace", &TspSkinColors::cBtnFace},
    {u"cBtnText", &TspSkinColors::cBtnText},
    {u"cWindow", &TspSkinColors::cWindow},
    {u"cWindowText", &TspSkinColors::cWindowText},
    {u"cHighLight", &TspSkinColors::cHighLight},
    {u"cHighLightText", &TspSkinColors::cHighLightText},
    {u"cBtnHighLight", &TspSkinColors::cBtnHighLight},
    {u"cBtnShadow", &TspSkinColors::cBtnShadow},
    {u"cBtnDkShadow", &TspSkinColors::cBtnDkShadow},
    {u"cGrayText", &TspSkinColors::cGrayText},
};

} // namespace

void TspSkinColors::LoadFromFile(TCustomIniFile* IniFile)
{
    // Fallbacks come from a fresh object, not from the current values, so a key the skin leaves
    // out does not inherit the colour of the skin before it.
    const TspSkinColors defaults;
    for (const ColorKey& key : kColorKeys) {
        this->*key.field = spReadInteger(IniFile, u"SKINCOLORS", key.name, defaults.*key.field);
    }
}

void TspSkinColors::SaveToFile(TCustomIniFile* IniFile) const
{
    for (const ColorKey& key : kColorKeys) {
        spWriteInteger(IniFile, u"SKINCOLORS", key.name, this->*key.field);
    }
}

TColor TspSkinColors::ByName(const UnicodeString& Name) const
{
    for (const ColorKey& key : kColorKeys) {
        if (Name == key.name) {
            return this->*key.field;
        }
    }
    return clNone;
}

// ---- Type words -----------------------------------------------------------------------------------

void TspSkinData::RegisterControlWord(const TspSkinControlWord& Word)
{
    auto& words = RegisteredWords();
    for (auto& w : words) {
        // Only registered words are compared. A word that the pack also has is added here, and
        // since registered words come first in ControlWords, ReadCtrls then creates the registered
        // class for it.
        if (w.Word == Word.Word) {
            w = Word;
            return;
        }
    }
    words.push_back(Word);
}

void TspSkinData::SetControlWords(const std::vector<TspSkinControlWord>& Words)
{
    // The list is taken as it stands, without merging equal words; ReadCtrls uses the earlier of
    // two.
    RegisteredWords() = Words;
}

std::vector<TspSkinControlWord> TspSkinData::RegisteredControlWords()
{
    return RegisteredWords();
}

std::vector<TspSkinControlWord> TspSkinData::ControlWords()
{
    std::vector<TspSkinControlWord> all = RegisteredWords();
    all.insert(all.end(), PackWords().begin(), PackWords().end());
    return all;
}

UnicodeString TspSkinData::ControlWordOf(const TspDataSkinControl* Entry)
{
    const std::vector<TspSkinControlWord>* lists[] = {&RegisteredWords(), &PackWords()};
    for (const std::vector<TspSkinControlWord>* list : lists) {
        for (const auto& w : *list) {
            // The first match wins. An entry of a class derived from TspDataSkinButtonControl that
            // has no word of its own passes the "button" test and is written as "button".
            if (w.IsInstance(Entry)) {
                return w.Word;
            }
        }
    }
    return {};
}

// Appends to the entries already present; LoadFromFiles clears them beforehand.
void TspSkinData::ReadCtrls(TCustomIniFile* IniFile)
{
    const int count = spReadInteger(IniFile, u"SKINCONTROLS", u"count", 0);
    const std::vector<TspSkinControlWord> words = ControlWords();
    for (int i = 0; i < count; ++i) {
        UnicodeString value = IniFile->ReadString(u"SKINCONTROLS", Number(i), UnicodeString());
        const int colon = value.Pos(u":");
        // Positions count from 1 and 0 means no colon. Such a value is skipped, and only an empty
        // one whose key is absent ends the loop: with a count of 2000000000 and keys 0 to 2, it
        // stops at 3.
        if (colon == 0) {
            if (value.IsEmpty()) {
                // A count larger than the list is damage, not a reason to scan billions of keys.
                if (!IniFile->ValueExists(u"SKINCONTROLS", Number(i))) {
                    break;
                }
            }
            continue;
        }
        // The first colon splits the value. For "ok:button" it is at 3, so the name is the 2
        // characters from 1 and the word the 9 - 3 = 6 characters from 4.
        const UnicodeString name = value.SubString(1, colon - 1);
        const UnicodeString word = value.SubString(colon + 1, value.Length() - colon);
        for (const auto& w : words) {
            if (w.Word == word) {
                TspDataSkinControl* entry = w.Create(name);
                // The container owns the entry before it reads its section, so an exception while
                // reading does not leak it. Declarations with an unknown word add nothing, so the
                // index here can be lower than the number in the list.
                objects_.emplace_back(entry);
                entry->LoadFromFile(IniFile);
                break;
            }
        }
    }
}

void TspSkinData::WriteCtrls(TCustomIniFile* IniFile)
{
    // Clearing the section first removes leftover numbers: going from five entries to three would
    // otherwise keep keys 3 and 4.
    IniFile->EraseSection(u"SKINCONTROLS");
    spWriteInteger(IniFile, u"SKINCONTROLS", u"count", ObjectCount());
    for (int i = 0; i < ObjectCount(); ++i) {
        TspDataSkinControl* entry = objects_[static_cast<size_t>(i)].get();
        IniFile->WriteString(u"SKINCONTROLS", Number(i), entry->IDName + u":" + ControlWordOf(entry));
        entry->SaveToFile(IniFile);
    }
}

// ---- The container --------------------------------------------------------------------------------

TspSkinData::TspSkinData(TComponent* AOwner) : TComponent(AOwner)
{
    Platform::PublishSkinProperties();
}

TspSkinData::~TspSkinData()
{
    // TComponent's destructor tells the clients, which forget this container.
    clients_.clear();
}

void TspSkinData::ClearAll()
{
    ClearEntries();
    // The bound controls held entries and pictures that are gone: they read theirs again (and
    // find none), so none paints from freed data.
    SkinChanged();
}

// Frees what Objects, Picture and PictureImage have handed out, so the caller must finish with
// SkinChanged before any control paints. The stored skin, the text source, the options and the
// client list stay.
void TspSkinData::ClearEntries()
{
    objects_.clear();
    pictures_.clear();
    colors_ = TspSkinColors();
    popupWindow_ = TspPopupWindowData();
}

TspDataSkinControl* TspSkinData::Objects(int Index) const
{
    // Any index outside the list gives null, which lets GetControlByName pass on the -1 of a
    // failed search.
    return Index >= 0 && Index < ObjectCount() ? objects_[static_cast<size_t>(Index)].get() : nullptr;
}

void TspSkinData::AddObject(TspDataSkinControl* Entry)
{
    // The entry must not be null, because name searches dereference every element. Clients are not
    // told, and a name already present is not replaced.
    objects_.emplace_back(Entry);
}

int TspSkinData::GetIndex(const UnicodeString& IDName) const
{
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The search ignores case and runs from the front, so the earlier of two entries with the
        // same name is the one found.
        if (objects_[i]->IDName.CompareIC(IDName) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TspDataSkinControl* TspSkinData::GetControlByName(const UnicodeString& IDName) const
{
    return Objects(GetIndex(IDName));
}

const QImage* TspSkinData::PictureImage(int Index) const
{
    // A picture that failed to load is treated like a bad index, so callers need only one null
    // check.
    if (Index < 0 || Index >= PictureCount() || pictures_[static_cast<size_t>(Index)]->image.isNull()) {
        return nullptr;
    }
    return &pictures_[static_cast<size_t>(Index)]->image;
}

TBitmap* TspSkinData::Picture(int Index) const
{
    const QImage* image = PictureImage(Index);
    if (!image) {
        return nullptr;
    }
    auto& picture = *pictures_[static_cast<size_t>(Index)];
    // The conversion happens once per picture. Later calls return the same bitmap, which belongs
    // to the item and lives until the pictures are cleared.
    if (!picture.bitmap) {
        picture.bitmap = std::make_unique<TBitmap>();
        AssignQImage(picture.bitmap.get(), *image);
    }
    return picture.bitmap.get();
}

UnicodeString TspSkinData::PictureName(int Index) const
{
    return Index >= 0 && Index < PictureCount() ? pictures_[static_cast<size_t>(Index)]->name
                                                : UnicodeString();
}

int TspSkinData::PictureIndexOf(const UnicodeString& Name) const
{
    for (size_t i = 0; i < pictures_.size(); ++i) {
        if (pictures_[i]->name.CompareIC(Name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TspSkinData::LoadPictures(TCustomIniFile* IniFile,
                               const std::vector<std::pair<std::string, std::string>>& Files)
{
    // The count is limited to 0 ... 4096 because every number adds an item, even one without a
    // usable file.
    const int count = std::clamp(spReadInteger(IniFile, u"PICTURES", u"count", 0), 0, 4096);
    for (int i = 0; i < count; ++i) {
        auto picture = std::make_unique<PictureItem>();
        picture->name = IniFile->ReadString(u"PICTURES", Number(i), UnicodeString());
        const std::string name = picture->name.ToUtf8();
        // The name must equal the file name exactly, as UTF-8, unlike PictureIndexOf, which
        // ignores case.
        auto it = std::find_if(Files.begin(), Files.end(), [&](const auto& f) { return f.first == name; });
        if (it != Files.end()) {
            picture->image.loadFromData(reinterpret_cast<const uchar*>(it->second.data()),
                                        static_cast<int>(it->second.size()));
            // Gives all pictures one pixel format. A failed decode stays a null image through the
            // conversion, so the test below still catches it.
            picture->image = picture->image.convertToFormat(QImage::Format_ARGB32);
        }
        if (picture->image.isNull()) {
            std::fprintf(stderr, "skin: the picture \"%s\" of the skin is missing or cannot be decoded\n",
                         name.c_str());
        }
        // The item is added even when its image is null, because entries refer to pictures by
        // position. If the second of three pictures is missing, the third must still be number 2.
        pictures_.push_back(std::move(picture));
    }
}

bool TspSkinData::LoadFromFiles(const std::string& IniText,
                                const std::vector<std::pair<std::string, std::string>>& Pictures)
{
    TMemIniFile ini(IniText);
    ClearEntries();
    LoadPictures(&ini, Pictures);
    colors_.LoadFromFile(&ini);
    popupWindow_.WindowPictureIndex = spReadInteger(&ini, u"POPUPWINDOW", u"windowpictureindex", -1);
    popupWindow_.MaskPictureIndex = spReadInteger(&ini, u"POPUPWINDOW", u"maskpictureindex", -1);
    popupWindow_.SkinRect = spReadRect(&ini, u"POPUPWINDOW", u"skinrect");
    ReadCtrls(&ini);
    // Called once, after everything is in place: the clients look up their entries and pictures at
    // once and would find only part of the skin any earlier.
    SkinChanged();
    return true;
}

bool TspSkinData::SetCompressedStoredSkin(TspCompressedStoredSkin* Value)
{
    if (!Value) {
        // Null only drops the link; the entries and pictures already loaded stay in use.
        storedSkin_ = nullptr;
        return true;
    }
    TspCompressedStoredSkin::Files files;
    UnicodeString error;
    // Unpacking goes into local variables before any member changes, which is what keeps the
    // present skin whole on failure.
    if (!Value->Unpack(files, error)) {
        std::fprintf(stderr, "skin: the stored skin \"%s\" cannot be used (%s); the skin in force stays\n",
                     Value->Description().ToUtf8().c_str(), error.ToUtf8().c_str());
        return false;
    }
    if (storedSkin_ && storedSkin_ != Value) {
        storedSkin_->RemoveFreeNotification(this);
    }
    // Set before loading, so that clients and OnChangeSkin handlers called during the load already
    // see the new stored skin. The free notification lets Notification clear the pointer if the
    // component is freed first.
    storedSkin_ = Value;
    Value->FreeNotification(this);
    std::vector<std::pair<std::string, std::string>> pictures;
    std::string ini;
    for (auto& [name, data] : files) {
        // The file named by FileName is the INI text and all others count as pictures. The data is
        // moved out, since files is not used again.
        if (name == Value->FileName().ToUtf8()) {
            ini = std::move(data);
        } else {
            pictures.emplace_back(name, std::move(data));
        }
    }
    return LoadFromFiles(ini, pictures);
}

void TspSkinData::SetResourceStrData(TspResourceStrData* Value)
{
    // The old source is released before the new one is registered, so setting the same source
    // again ends with its notification in place.
    if (resourceStrData_) {
        resourceStrData_->RemoveFreeNotification(this);
    }
    resourceStrData_ = Value;
    if (Value) {
        Value->FreeNotification(this);
    }
}

UnicodeString TspSkinData::GetResourceStr(const UnicodeString& Key) const
{
    // A source answers alone: its result is returned as it is, and the built-in texts are
    // consulted only when no source is set.
    if (resourceStrData_) {
        return resourceStrData_->GetResStr(Key);
    }
    const TStringList& defaults = TspResourceStrData::DefaultStrings();
    const int index = defaults.IndexOfName(Key);
    return index < 0 ? UnicodeString() : defaults.ValueFromIndex(index);
}

void TspSkinData::SetSkinnableForm(bool Value)
{
    if (skinnableForm_ != Value) {
        skinnableForm_ = Value;
        // Bound controls and the OnChangeSkin handler are told just as for a new skin, and only
        // when the value really changes.
        SkinChanged();
    }
}

void TspSkinData::AddClient(TControl* Control)
{
    // Null and repeated controls are ignored, so each client is told once per change. The free
    // notification makes Notification remove a control that is freed while still bound.
    if (Control && std::find(clients_.begin(), clients_.end(), Control) == clients_.end()) {
        clients_.push_back(Control);
        FreeNotification(Control);
    }
}

void TspSkinData::RemoveClient(TControl* Control)
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), Control), clients_.end());
}

void TspSkinData::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // These are separate tests, not alternatives, so every reference to the departing component is
    // dropped.
    if (AComponent == storedSkin_) {
        storedSkin_ = nullptr;
    }
    if (AComponent == resourceStrData_) {
        resourceStrData_ = nullptr;
    }
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [&](TControl* c) { return static_cast<TComponent*>(c) == AComponent; }),
                   clients_.end());
}

void TspSkinData::SkinChanged()
{
    // A control may leave the list while an earlier one re-reads its skin (freed, or bound to
    // another container), so each is looked up again before it is told.
    const std::vector<TControl*> clients = clients_;
    // The loop runs over a copy because ChangeSkinData may alter clients_. A control added during
    // the loop is not told in this round.
    for (TControl* c : clients) {
        if (std::find(clients_.begin(), clients_.end(), c) == clients_.end()) {
            continue;
        }
        // TspSkinDataClient is not related to TControl, so only a dynamic cast can find it in the
        // actual object.
        if (auto* client = dynamic_cast<TspSkinDataClient*>(c)) {
            client->ChangeSkinData();
        } else {
            c->Invalidate();
        }
    }
    // Runs after the clients, so a handler finds the remaining controls already reading from the
    // changed skin.
    if (OnChangeSkin) {
        OnChangeSkin(this);
    }
}
