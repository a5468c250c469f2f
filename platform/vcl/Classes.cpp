#include "platform/vcl/Classes.h"

#include "platform/vcl/AccessibleNames.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/WindowTable.h"
#include "platform/vcl/WindowTableInternal.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cxxabi.h>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

TObject::~TObject() = default;

UnicodeString TObject::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Drop namespaces: the class library's names are unqualified.
    size_t colon = name.rfind("::");
    if (colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return UnicodeString(name);
}

void TPersistent::Assign(TPersistent* Source)
{
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    throw EConvertError(u"Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest)
{
    throw EConvertError(u"Cannot assign a " + ClassName() + u" to a " + Dest->ClassName());
}

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner) {
        AOwner->InsertComponent(this);
    }
}

TComponent::~TComponent()
{
    Destroying();
    // Tell the ones that asked; each removes itself from our list as it hears of us.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        other->RemoveFromNotifications(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) {
        owner_->RemoveComponent(this);
    }
}

TComponent* TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount()) {
        throw EListError(u"List index out of bounds (" + UnicodeString(Platform::FormatInt(Index)) + u")");
    }
    return components_[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const
{
    if (!owner_) {
        return -1;
    }
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : static_cast<int>(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(const UnicodeString& AName) const
{
    if (AName.IsEmpty()) {
        return nullptr;
    }
    for (TComponent* c : components_) {
        if (Platform::EqualNoCase(c->name_.Std(), AName.Std())) {
            return c;
        }
    }
    return nullptr;
}

void TComponent::SetName(const UnicodeString& NewName)
{
    if (NewName == name_) {
        return;
    }
    if (owner_ && !NewName.IsEmpty()) {
        TComponent* other = owner_->FindComponent(NewName);
        if (other && other != this) {
            throw EComponentError(u"A component named " + NewName + u" already exists");
        }
    }
    name_ = NewName;
    // A control without a caption or hint is known to assistive technologies by its name.
    if (auto* control = dynamic_cast<TControl*>(this)) {
        Platform::UpdateAccessibleName(control);
    }
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->owner_ == this) {
        return;
    }
    if (AComponent->owner_) {
        AComponent->owner_->RemoveComponent(AComponent);
    }
    if (!AComponent->name_.IsEmpty() && FindComponent(AComponent->name_)) {
        throw EComponentError(u"A component named " + AComponent->name_ + u" already exists");
    }
    components_.push_back(AComponent);
    AComponent->owner_ = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    auto it = std::find(components_.begin(), components_.end(), AComponent);
    if (it == components_.end()) {
        return;
    }
    Notification(AComponent, opRemove);
    // Notification may have changed the list; look again.
    it = std::find(components_.begin(), components_.end(), AComponent);
    if (it != components_.end()) {
        components_.erase(it);
    }
    AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // The component's destructor removes it from our list through RemoveComponent.
        c->BeforeDestruction();
        delete c;
        if (!components_.empty() && components_.back() == c) {
            components_.pop_back();
        }
    }
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    if (!AComponent || AComponent == this) {
        return;
    }
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end()) {
        freeNotifies_.push_back(AComponent);
    }
    if (std::find(AComponent->freeNotifies_.begin(), AComponent->freeNotifies_.end(), this) ==
        AComponent->freeNotifies_.end()) {
        AComponent->freeNotifies_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent) {
        return;
    }
    RemoveFromNotifications(AComponent);
    AComponent->RemoveFromNotifications(this);
}

void TComponent::RemoveFromNotifications(TComponent* AComponent)
{
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent),
                        freeNotifies_.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::Destroying()
{
    state_ |= csDestroying;
}

// ---------------------------------------------------------------------------------------------
// Streams

void TStream::ReadBuffer(void* Buffer, int Count)
{
    if (Count > 0 && Read(Buffer, Count) != Count) {
        throw EReadError(u"Stream read error");
    }
}

void TStream::WriteBuffer(const void* Buffer, int Count)
{
    if (Count > 0 && Write(Buffer, Count) != Count) {
        throw EWriteError(u"Stream write error");
    }
}

int64_t TStream::Size()
{
    int64_t pos = Seek(0, soCurrent);
    int64_t end = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return end;
}

void TStream::SetSize(int64_t)
{
    throw EStreamError(u"Stream size cannot be changed");
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count)
{
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    int64_t done = 0;
    std::vector<uint8_t> buffer(64 * 1024);
    while (done < Count) {
        int chunk = static_cast<int>(std::min<int64_t>(Count - done, static_cast<int64_t>(buffer.size())));
        Source->ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        done += chunk;
    }
    return done;
}

int THandleStream::Read(void* Buffer, int Count)
{
    if (Count <= 0 || handle_ < 0) {
        return 0;
    }
    int total = 0;
    while (total < Count) {
        ssize_t n =
            ::read(handle_, static_cast<uint8_t*>(Buffer) + total, static_cast<size_t>(Count - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        total += static_cast<int>(n);
    }
    return total;
}

int THandleStream::Write(const void* Buffer, int Count)
{
    if (Count <= 0 || handle_ < 0) {
        return 0;
    }
    int total = 0;
    while (total < Count) {
        ssize_t n =
            ::write(handle_, static_cast<const uint8_t*>(Buffer) + total, static_cast<size_t>(Count - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        total += static_cast<int>(n);
    }
    return total;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(handle_, static_cast<off_t>(Offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

void THandleStream::SetSize(int64_t NewSize)
{
    if (::ftruncate(handle_, static_cast<off_t>(NewSize)) != 0) {
        throw EStreamError(u"Stream size cannot be changed");
    }
    if (Position() > NewSize) {
        SetPosition(NewSize);
    }
}

namespace {

UnicodeString ErrnoText(int error)
{
    return UnicodeString(std::string(std::strerror(error)));
}

} // namespace

TFileStream::TFileStream(const UnicodeString& AFileName, uint16_t Mode)
    : THandleStream(-1), fileName_(AFileName)
{
    std::string path = AFileName.ToUtf8();
    if ((Mode & 0xFF00) == fmCreate) {
        handle_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle_ < 0) {
            int e = errno;
            throw EFCreateError(u"Cannot create file \"" + AFileName + u"\". " + ErrnoText(e));
        }
        return;
    }
    int access = Mode & 0x0003;
    int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    handle_ = ::open(path.c_str(), flags | O_CLOEXEC);
    if (handle_ >= 0) {
        struct stat st
        {
        };
        if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(handle_);
            handle_ = -1;
            errno = EISDIR;
        }
    }
    if (handle_ < 0) {
        int e = errno;
        throw EFOpenError(u"Cannot open file \"" + AFileName + u"\". " + ErrnoText(e));
    }
}

TFileStream::~TFileStream()
{
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

int TCustomMemoryStream::Read(void* Buffer, int Count)
{
    if (Count <= 0 || position_ >= size_) {
        return 0;
    }
    int64_t n = std::min<int64_t>(Count, size_ - position_);
    std::memcpy(Buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<int>(n);
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : size_;
    int64_t pos = base + Offset;
    if (pos < 0) {
        return -1;
    }
    position_ = pos;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream)
{
    if (size_ > 0) {
        int64_t done = 0;
        while (done < size_) {
            int chunk = static_cast<int>(std::min<int64_t>(size_ - done, 1 << 30));
            Stream->WriteBuffer(data_.data() + done, chunk);
            done += chunk;
        }
    }
}

void TCustomMemoryStream::SaveToFile(const UnicodeString& FileName)
{
    TFileStream file(FileName, fmCreate);
    SaveToStream(&file);
}

int TMemoryStream::Write(const void* Buffer, int Count)
{
    if (Count <= 0) {
        return 0;
    }
    int64_t end = position_ + Count;
    if (end > size_) {
        SetSize(end);
    }
    std::memcpy(data_.data() + position_, Buffer, static_cast<size_t>(Count));
    position_ = end;
    return Count;
}

void TMemoryStream::SetSize(int64_t NewSize)
{
    if (NewSize < 0) {
        NewSize = 0;
    }
    try {
        data_.resize(static_cast<size_t>(NewSize));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(u"Out of memory while expanding memory stream");
    }
    size_ = NewSize;
    if (position_ > size_) {
        position_ = size_;
    }
}

void TMemoryStream::Clear()
{
    data_.clear();
    size_ = 0;
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream)
{
    Stream->SetPosition(0);
    int64_t n = Stream->Size();
    SetSize(n);
    if (n > 0) {
        int64_t done = 0;
        while (done < n) {
            int chunk = static_cast<int>(std::min<int64_t>(n - done, 1 << 30));
            Stream->ReadBuffer(data_.data() + done, chunk);
            done += chunk;
        }
    }
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const UnicodeString& FileName)
{
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

TStringStream::TStringStream(const UnicodeString& AString)
{
    std::string utf8 = AString.ToUtf8();
    Write(utf8.data(), static_cast<int>(utf8.size()));
    position_ = 0;
}

UnicodeString TStringStream::DataString()
{
    return UnicodeString(
        std::string(reinterpret_cast<const char*>(data_.data()), static_cast<size_t>(size_)));
}

// ---------------------------------------------------------------------------------------------
// String lists

namespace {

bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra = c < 0x80             ? 0
                       : (c & 0xE0) == 0xC0 ? 1
                       : (c & 0xF0) == 0xE0 ? 2
                       : (c & 0xF8) == 0xF0 ? 3
                                            : 9;
        if (extra == 9 || i + extra >= s.size()) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// Decodes the bytes of a text file: byte order marks of UTF-8 and UTF-16, else UTF-8, else
// Latin-1. bom tells whether a UTF-8 byte order mark was present.
std::u16string DecodeText(const std::string& bytes, bool& bom)
{
    bom = false;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bom = true;
        return Platform::Utf8ToUtf16(std::string_view(bytes).substr(3));
    }
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
        bool little = bytes[0] == '\xFF';
        std::u16string out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            auto a = static_cast<unsigned char>(bytes[i]);
            auto b = static_cast<unsigned char>(bytes[i + 1]);
            out += static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b));
        }
        return out;
    }
    if (IsValidUtf8(bytes)) {
        return Platform::Utf8ToUtf16(bytes);
    }
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return out;
}

} // namespace

int TStrings::Add(const UnicodeString& S)
{
    int index = Count();
    Insert(index, S);
    return index;
}

int TStrings::AddObject(const UnicodeString& S, TObject* AObject)
{
    int index = Add(S);
    SetObjects(index, AObject);
    return index;
}

void TStrings::InsertObject(int Index, const UnicodeString& S, TObject* AObject)
{
    Insert(Index, S);
    SetObjects(Index, AObject);
}

void TStrings::AddStrings(TStrings* Strings)
{
    BeginUpdate();
    for (int i = 0; i < Strings->Count(); ++i) {
        AddObject(Strings->Strings(i), Strings->Objects(i));
    }
    EndUpdate();
}

void TStrings::Exchange(int Index1, int Index2)
{
    UnicodeString s = Strings(Index1);
    TObject* o = Objects(Index1);
    SetStrings(Index1, Strings(Index2));
    SetObjects(Index1, Objects(Index2));
    SetStrings(Index2, s);
    SetObjects(Index2, o);
}

void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex) {
        return;
    }
    UnicodeString s = Strings(CurIndex);
    TObject* o = Objects(CurIndex);
    BeginUpdate();
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
    EndUpdate();
}

int TStrings::CompareStrings(const UnicodeString& S1, const UnicodeString& S2) const
{
    if (caseSensitive_) {
        auto r = S1.Std() <=> S2.Std();
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    return Platform::CompareNoCase(S1.Std(), S2.Std());
}

int TStrings::IndexOf(const UnicodeString& S) const
{
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(Strings(i), S) == 0) {
            return i;
        }
    }
    return -1;
}

int TStrings::IndexOfName(const UnicodeString& Name) const
{
    for (int i = 0; i < Count(); ++i) {
        UnicodeString s = Strings(i);
        int p = s.Pos(UnicodeString(nameValueSeparator_));
        if (p > 0 && CompareStrings(s.SubString(1, p - 1), Name) == 0) {
            return i;
        }
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Objects(i) == AObject) {
            return i;
        }
    }
    return -1;
}

bool TStrings::Equals(TStrings* Strings) const
{
    if (Strings->Count() != Count()) {
        return false;
    }
    for (int i = 0; i < Count(); ++i) {
        if (!(Strings->Strings(i) == this->Strings(i))) {
            return false;
        }
    }
    return true;
}

UnicodeString TStrings::Text() const
{
    std::u16string out;
    for (int i = 0; i < Count(); ++i) {
        out += Strings(i).Std();
        out += lineBreak_.Std();
    }
    return UnicodeString(std::move(out));
}

void TStrings::SetText(const UnicodeString& Value)
{
    BeginUpdate();
    Clear();
    const std::u16string& s = Value.Std();
    size_t start = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            Add(UnicodeString(s.substr(start, i - start)));
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') {
                ++i;
            }
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < s.size()) {
        Add(UnicodeString(s.substr(start)));
    }
    EndUpdate();
}

UnicodeString TStrings::DelimitedText() const
{
    if (Count() == 1 && Strings(0).IsEmpty()) {
        return UnicodeString(std::u16string(2, quoteChar_));
    }
    std::u16string out;
    for (int i = 0; i < Count(); ++i) {
        const UnicodeString item = Strings(i);
        const std::u16string& s = item.Std();
        bool quote = false;
        for (char16_t c : s) {
            if (c == quoteChar_ || c == delimiter_ || (!strictDelimiter_ && c <= u' ')) {
                quote = true;
                break;
            }
        }
        if (i > 0) {
            out += delimiter_;
        }
        if (quote) {
            out += quoteChar_;
            for (char16_t c : s) {
                if (c == quoteChar_) {
                    out += quoteChar_;
                }
                out += c;
            }
            out += quoteChar_;
        } else {
            out += s;
        }
    }
    return UnicodeString(std::move(out));
}

void TStrings::SetDelimitedText(const UnicodeString& Value)
{
    BeginUpdate();
    Clear();
    const std::u16string& s = Value.Std();
    size_t i = 0;
    auto skipBlanks = [&] {
        while (!strictDelimiter_ && i < s.size() && s[i] <= u' ') {
            ++i;
        }
    };
    skipBlanks();
    while (i < s.size()) {
        std::u16string item;
        if (s[i] == quoteChar_) {
            ++i;
            while (i < s.size()) {
                if (s[i] == quoteChar_) {
                    if (i + 1 < s.size() && s[i + 1] == quoteChar_) {
                        item += quoteChar_;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s[i++];
            }
        } else {
            while (i < s.size() && s[i] != delimiter_ && (strictDelimiter_ || s[i] > u' ')) {
                item += s[i++];
            }
        }
        Add(UnicodeString(std::move(item)));
        skipBlanks();
        if (i < s.size() && s[i] == delimiter_) {
            ++i;
            skipBlanks();
            if (i >= s.size()) {
                // A delimiter at the end stands for an empty last item.
                Add(UnicodeString());
            }
        }
    }
    EndUpdate();
}

UnicodeString TStrings::CommaText() const
{
    TStringList copy;
    copy.SetDelimiter(u',');
    copy.SetQuoteChar(u'"');
    copy.SetStrictDelimiter(false);
    for (int i = 0; i < Count(); ++i) {
        copy.Add(Strings(i));
    }
    return copy.DelimitedText();
}

void TStrings::SetCommaText(const UnicodeString& Value)
{
    char16_t d = delimiter_, q = quoteChar_;
    bool strict = strictDelimiter_;
    delimiter_ = u',';
    quoteChar_ = u'"';
    strictDelimiter_ = false;
    SetDelimitedText(Value);
    delimiter_ = d;
    quoteChar_ = q;
    strictDelimiter_ = strict;
}

UnicodeString TStrings::Names(int Index) const
{
    UnicodeString s = Strings(Index);
    int p = s.Pos(UnicodeString(nameValueSeparator_));
    return p > 0 ? s.SubString(1, p - 1) : UnicodeString();
}

UnicodeString TStrings::ValueFromIndex(int Index) const
{
    UnicodeString s = Strings(Index);
    int p = s.Pos(UnicodeString(nameValueSeparator_));
    return p > 0 ? s.SubString(p + 1, s.Length()) : UnicodeString();
}

UnicodeString TStrings::Values(const UnicodeString& Name) const
{
    int i = IndexOfName(Name);
    return i >= 0 ? ValueFromIndex(i) : UnicodeString();
}

void TStrings::SetValues(const UnicodeString& Name, const UnicodeString& Value)
{
    int i = IndexOfName(Name);
    if (Value.IsEmpty()) {
        if (i >= 0) {
            Delete(i);
        }
        return;
    }
    UnicodeString line = Name + UnicodeString(nameValueSeparator_) + Value;
    if (i >= 0) {
        SetStrings(i, line);
    } else {
        Add(line);
    }
}

void TStrings::LoadFromStream(TStream* Stream)
{
    int64_t size = Stream->Size() - Stream->Position();
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        bytes.resize(static_cast<size_t>(Stream->Read(bytes.data(), static_cast<int>(size))));
    }
    bool bom = false;
    std::u16string text = DecodeText(bytes, bom);
    writeBOM_ = bom;
    SetText(UnicodeString(std::move(text)));
}

void TStrings::LoadFromFile(const UnicodeString& FileName)
{
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TStrings::SaveToStream(TStream* Stream) const
{
    std::string bytes = writeBOM_ ? "\xEF\xBB\xBF" : "";
    bytes += Text().ToUtf8();
    Stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void TStrings::SaveToFile(const UnicodeString& FileName) const
{
    TFileStream file(FileName, fmCreate);
    SaveToStream(&file);
}

void TStrings::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0) {
        Changed();
    }
}

void TStrings::Assign(TPersistent* Source)
{
    if (auto* src = dynamic_cast<TStrings*>(Source)) {
        BeginUpdate();
        Clear();
        delimiter_ = src->delimiter_;
        quoteChar_ = src->quoteChar_;
        nameValueSeparator_ = src->nameValueSeparator_;
        strictDelimiter_ = src->strictDelimiter_;
        lineBreak_ = src->lineBreak_;
        AddStrings(src);
        EndUpdate();
        return;
    }
    TPersistent::Assign(Source);
}

TStringList::~TStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
    Clear();
}

void TStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        throw EStringListError(u"List index out of bounds (" + UnicodeString(Platform::FormatInt(Index)) +
                               u")");
    }
}

UnicodeString TStringList::Strings(int Index) const
{
    CheckIndex(Index);
    return items_[static_cast<size_t>(Index)].text;
}

void TStringList::SetStrings(int Index, const UnicodeString& S)
{
    if (sorted_) {
        throw EStringListError(u"Operation not allowed on sorted list");
    }
    CheckIndex(Index);
    if (OnChanging) {
        OnChanging(this);
    }
    items_[static_cast<size_t>(Index)].text = S;
    Changed();
}

TObject* TStringList::Objects(int Index) const
{
    CheckIndex(Index);
    return items_[static_cast<size_t>(Index)].object;
}

void TStringList::SetObjects(int Index, TObject* AObject)
{
    CheckIndex(Index);
    Item& item = items_[static_cast<size_t>(Index)];
    if (ownsObjects_ && item.object != AObject) {
        delete item.object;
    }
    item.object = AObject;
    Changed();
}

void TStringList::InsertItem(int Index, const UnicodeString& S, TObject* AObject)
{
    if (OnChanging) {
        OnChanging(this);
    }
    items_.insert(items_.begin() + Index, Item{S, AObject});
    Changed();
}

int TStringList::Add(const UnicodeString& S)
{
    if (!sorted_) {
        InsertItem(Count(), S, nullptr);
        return Count() - 1;
    }
    int index = 0;
    if (Find(S, index)) {
        if (duplicates_ == dupIgnore) {
            return index;
        }
        if (duplicates_ == dupError) {
            throw EStringListError(u"String list does not allow duplicates");
        }
    }
    InsertItem(index, S, nullptr);
    return index;
}

void TStringList::Insert(int Index, const UnicodeString& S)
{
    if (sorted_) {
        throw EStringListError(u"Operation not allowed on sorted list");
    }
    if (Index < 0 || Index > Count()) {
        throw EStringListError(u"List index out of bounds (" + UnicodeString(Platform::FormatInt(Index)) +
                               u")");
    }
    InsertItem(Index, S, nullptr);
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index);
    if (OnChanging) {
        OnChanging(this);
    }
    TObject* object = items_[static_cast<size_t>(Index)].object;
    items_.erase(items_.begin() + Index);
    if (ownsObjects_) {
        delete object;
    }
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty()) {
        return;
    }
    if (OnChanging) {
        OnChanging(this);
    }
    std::vector<Item> old;
    old.swap(items_);
    if (ownsObjects_) {
        for (Item& item : old) {
            delete item.object;
        }
    }
    Changed();
}

void TStringList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    if (OnChanging) {
        OnChanging(this);
    }
    std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
    Changed();
}

int TStringList::IndexOf(const UnicodeString& S) const
{
    if (!sorted_) {
        return TStrings::IndexOf(S);
    }
    int index = 0;
    return Find(S, index) ? index : -1;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (Value != CaseSensitive()) {
        TStrings::SetCaseSensitive(Value);
        if (sorted_) {
            Sort();
        }
    }
}

bool TStringList::Find(const UnicodeString& S, int& Index) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[static_cast<size_t>(mid)].text, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != dupAccept) {
                    lo = mid;
                }
            }
        }
    }
    Index = lo;
    return found;
}

void TStringList::Sort()
{
    if (OnChanging) {
        OnChanging(this);
    }
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare)
{
    if (OnChanging) {
        OnChanging(this);
    }
    // The comparison takes indexes into the list, so sort an index permutation against the
    // unchanged list and rearrange once.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) {
        sorted.push_back(items_[static_cast<size_t>(i)]);
    }
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value)
{
    if (Value != sorted_) {
        if (Value) {
            Sort();
        }
        sorted_ = Value;
    }
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange) {
        OnChange(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Threads

struct TThread::State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool started = false;
    bool finished = false;
    bool terminated = false;
    // Created not suspended: starts once the creator's event loop runs (or at WaitFor), so
    // Execute never runs before the derived constructors are done.
    bool autoStart = false;
};

namespace Platform {
// The application's handling of an exception nobody else catches (Forms.cpp).
void ReportException(const Exception& e);
} // namespace Platform

namespace {

struct SyncRequest
{
    TThread* thread = nullptr;
    TThreadMethod method;
    // The thread that asked and, for Synchronize, waits.
    std::thread::id sender;
    // Synchronize waits for done; Queue leaves waiter empty.
    struct Waiter
    {
        bool done = false;
        std::exception_ptr error;
    };
    std::shared_ptr<Waiter> waiter;
};

struct SyncQueue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<SyncRequest> requests;
};

SyncQueue& SyncRequests()
{
    static SyncQueue* queue = new SyncQueue; // never destroyed: threads may outlive statics
    return *queue;
}

std::thread::id& LoadingThread()
{
    static std::thread::id id;
    return id;
}

__attribute__((constructor)) void RecordLoadingThread()
{
    LoadingThread() = std::this_thread::get_id();
}

// Asks the user-interface thread's event loop to run the pending requests.
void WakeMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    }
}

// The senders of the requests the calling thread is running, innermost last.
std::vector<std::thread::id>& ServedSenders()
{
    thread_local std::vector<std::thread::id> senders;
    return senders;
}

void RunRequest(SyncRequest& request)
{
    std::exception_ptr error;
    // Only a waiting sender is blocked by this thread; a queued call holds nobody up.
    std::optional<Platform::WindowTableInternal::ServingScope> serving;
    if (request.waiter) {
        serving.emplace(request.sender);
    }
    try {
        request.method();
    } catch (const Exception& e) {
        if (!request.waiter) {
            // Nobody waits for a queued call: its failure goes to the application's handler.
            Platform::ReportException(e);
        }
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    if (request.waiter) {
        std::lock_guard lock(SyncRequests().mutex);
        request.waiter->done = true;
        request.waiter->error = error;
        SyncRequests().changed.notify_all();
    }
}

} // namespace

namespace Platform::WindowTableInternal {

ServingScope::ServingScope(std::thread::id sender)
{
    ServedSenders().push_back(sender);
}

ServingScope::~ServingScope()
{
    ServedSenders().pop_back();
}

} // namespace Platform::WindowTableInternal

bool ServingRequestOf(std::thread::id sender)
{
    const std::vector<std::thread::id>& senders = ServedSenders();
    return sender != std::thread::id() && std::find(senders.begin(), senders.end(), sender) != senders.end();
}

bool TThread::IsMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        return QThread::currentThread() == app->thread();
    }
    return std::this_thread::get_id() == LoadingThread();
}

bool CheckSynchronize(int Timeout)
{
    if (!TThread::IsMainThread()) {
        return false;
    }
    SyncQueue& q = SyncRequests();
    bool ran = false;
    std::unique_lock lock(q.mutex);
    if (q.requests.empty() && Timeout > 0) {
        q.changed.wait_for(lock, std::chrono::milliseconds(Timeout), [&] { return !q.requests.empty(); });
    }
    while (!q.requests.empty()) {
        SyncRequest request = std::move(q.requests.front());
        q.requests.pop_front();
        lock.unlock();
        RunRequest(request);
        ran = true;
        lock.lock();
    }
    return ran;
}

TThread::TThread(bool CreateSuspended) : state_(std::make_shared<State>())
{
    if (!CreateSuspended) {
        state_->autoStart = true;
        if (QCoreApplication::instance()) {
            std::weak_ptr<State> weak = state_;
            TThread* self = this;
            QTimer::singleShot(0, [weak, self] {
                std::shared_ptr<State> state = weak.lock();
                if (!state) {
                    return;
                }
                bool start = false;
                {
                    std::lock_guard lock(state->mutex);
                    start = state->autoStart && !state->started;
                }
                if (start) {
                    self->Start();
                }
            });
        }
    }
}

TThread::~TThread()
{
    OnTerminate = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        state_->autoStart = false;
    }
    if (state_->thread.joinable()) {
        if (state_->thread.get_id() == std::this_thread::get_id()) {
            state_->thread.detach();
        } else {
            Terminate();
            WaitFor();
            state_->thread.join();
        }
    }
    RemoveQueuedEvents(this);
}

void TThread::Start()
{
    std::lock_guard lock(state_->mutex);
    state_->autoStart = false;
    if (state_->started) {
        return;
    }
    state_->started = true;
    state_->thread = std::thread([this] { Run(); });
}

void TThread::Run()
{
    threadId_ = static_cast<DWORD>(::syscall(SYS_gettid));
    try {
        Execute();
    } catch (const Exception& e) {
        fatalException_ = std::make_unique<Exception>(e.Message());
    } catch (const std::exception& e) {
        fatalException_ = std::make_unique<Exception>(UnicodeString(e.what()));
    } catch (...) {
        fatalException_ = std::make_unique<Exception>(u"Unknown exception in thread");
    }
    try {
        DoTerminate();
    } catch (...) {
        // OnTerminate's failures stay in the thread, as Execute's do.
    }
    bool freeSelf = freeOnTerminate_;
    std::shared_ptr<State> state = state_;
    {
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->changed.notify_all();
    }
    {
        // Wake a WaitFor that runs the synchronisation loop.
        std::lock_guard lock(SyncRequests().mutex);
        SyncRequests().changed.notify_all();
    }
    if (freeSelf) {
        delete this;
    }
}

void TThread::DoTerminate()
{
    if (OnTerminate) {
        Synchronize([this] {
            if (OnTerminate) {
                OnTerminate(this);
            }
        });
    }
}

void TThread::Terminate()
{
    std::lock_guard lock(state_->mutex);
    state_->terminated = true;
}

bool TThread::Terminated() const
{
    std::lock_guard lock(state_->mutex);
    return state_->terminated;
}

bool TThread::Finished() const
{
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

bool TThread::Suspended() const
{
    std::lock_guard lock(state_->mutex);
    return !state_->started;
}

int TThread::WaitFor()
{
    std::shared_ptr<State> state = state_;
    if (state->thread.joinable() && state->thread.get_id() == std::this_thread::get_id()) {
        throw EThread(u"Thread cannot wait for itself");
    }
    bool startNow = false;
    {
        std::lock_guard lock(state->mutex);
        if (!state->started && !state->autoStart) {
            return returnValue_;
        }
        startNow = !state->started;
    }
    if (startNow) {
        Start();
    }
    if (IsMainThread()) {
        for (;;) {
            {
                std::lock_guard lock(state->mutex);
                if (state->finished) {
                    break;
                }
            }
            // A worker may be waiting for this thread: for a Synchronize or a SendMessage.
            Platform::DeliverSentMessages();
            CheckSynchronize(10);
        }
    } else {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->finished; });
    }
    return returnValue_;
}

void TThread::Synchronize(const TThreadMethod& Method)
{
    Synchronize(this, Method);
}

void TThread::Synchronize(TThread* AThread, const TThreadMethod& Method)
{
    if (IsMainThread()) {
        Method();
        return;
    }
    auto waiter = std::make_shared<SyncRequest::Waiter>();
    SyncQueue& q = SyncRequests();
    {
        std::lock_guard lock(q.mutex);
        q.requests.push_back(SyncRequest{AThread, Method, std::this_thread::get_id(), waiter});
        q.changed.notify_all();
    }
    WakeMainThread();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return waiter->done; });
    if (waiter->error) {
        std::rethrow_exception(waiter->error);
    }
}

void TThread::Queue(const TThreadMethod& Method)
{
    Queue(this, Method);
}

void TThread::Queue(TThread* AThread, const TThreadMethod& Method)
{
    if (IsMainThread()) {
        Method();
        return;
    }
    {
        SyncQueue& q = SyncRequests();
        std::lock_guard lock(q.mutex);
        q.requests.push_back(SyncRequest{AThread, Method, std::this_thread::get_id(), nullptr});
        q.changed.notify_all();
    }
    WakeMainThread();
}

void TThread::RemoveQueuedEvents(TThread* AThread)
{
    SyncQueue& q = SyncRequests();
    std::lock_guard lock(q.mutex);
    for (auto it = q.requests.begin(); it != q.requests.end();) {
        if (it->thread == AThread && !it->waiter) {
            it = q.requests.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Message-only windows

HWND AllocateHWnd(TWndMethod Method)
{
    return Platform::AllocateWindow(std::move(Method), Platform::WindowKind::TopLevel);
}

void DeallocateHWnd(HWND Wnd)
{
    Platform::ReleaseWindow(Wnd);
}
