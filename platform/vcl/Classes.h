#pragma once

// The class library's base classes: objects, persistent objects, components with their owner
// model, string lists, pointer lists, collections, streams and threads.
//
// Conventions of the whole class library stand-in:
// - A property of the class library is a getter named after the property and a setter named
//   Set<Property>: `Width()` / `SetWidth(int)`, `Caption()` / `SetCaption(...)`. Object-valued
//   properties return the object (`Font()` returns the control's TFont*).
// - Events are public std::function members with the class library's names (`OnClick`).
// - Components are owned by their owner (the owner frees them); raw pointers elsewhere never own.

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/System.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TObject;
class TComponent;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Modifier keys and mouse buttons held during an input event.
enum TShiftStateItem : uint8_t
{
    ssShift,
    ssAlt,
    ssCtrl,
    ssLeft,
    ssRight,
    ssMiddle,
    ssDouble
};
using TShiftState = TSet<TShiftStateItem>;

class PLATFORM_API TObject
{
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    // The class's name as written in the source ("TForm", "TMyForm").
    UnicodeString ClassName() const;
};

class PLATFORM_API TPersistent : public TObject
{
public:
    // Copies the state of source; the base raises EConvertError when the classes do not match,
    // as the class library does when no class knows how to assign the other.
    virtual void Assign(TPersistent* Source);

protected:
    // Asked by Assign of the source's class when the destination does not know the source.
    virtual void AssignTo(TPersistent* Dest);
};

enum TOperation
{
    opInsert,
    opRemove
};

enum TComponentStateFlag : uint8_t
{
    csLoading = 0x01,
    csDestroying = 0x02,
    csDesigning = 0x04,
};

class PLATFORM_API TComponent : public TPersistent
{
public:
    explicit TComponent(TComponent* AOwner);
    // Frees the owned components (last inserted first) and tells the components that asked for
    // free notification.
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // Index 0..ComponentCount()-1; out of range raises EListError.
    TComponent* Components(int Index) const;
    int ComponentIndex() const;
    // Owned component by name (case-insensitive), null when none.
    TComponent* FindComponent(const UnicodeString& AName) const;

    const UnicodeString& Name() const { return name_; }
    // Raises EComponentError when another component of the same owner has the name.
    void SetName(const UnicodeString& NewName);
    NativeInt Tag() const { return tag_; }
    void SetTag(NativeInt Value) { tag_ = Value; }
    uint8_t ComponentState() const { return state_; }

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component (each hears BeforeDestruction first).
    void DestroyComponents();
    // Runs while the object is still whole, right before it is freed by its owner or by Free
    // (forms and data modules run OnDestroy here). A plain delete skips it.
    virtual void BeforeDestruction() {}

    // AComponent's Notification(this, opRemove) runs when this component is freed (and the other
    // way round); RemoveFreeNotification undoes it.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

protected:
    // Told about components inserted into and removed from the owner, and about freed
    // components that asked for free notification.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Marks the component as being destroyed; derived destructors may call it early.
    void Destroying();

private:
    void RemoveFromNotifications(TComponent* AComponent);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    UnicodeString name_;
    NativeInt tag_ = 0;
    uint8_t state_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Streams

enum TSeekOrigin
{
    soBeginning = 0,
    soCurrent = 1,
    soEnd = 2
};
// The older names of the origins.
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

class PLATFORM_API TStream : public TObject
{
public:
    // Each returns the bytes moved; fewer than asked means the end was reached (read) or the
    // medium is full (write). Negative counts move nothing.
    virtual int Read(void* Buffer, int Count) = 0;
    virtual int Write(const void* Buffer, int Count) = 0;
    // The new position from the start; a position beyond the end is allowed (writing there
    // extends the stream).
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    // Raise EReadError / EWriteError when fewer bytes than asked could be moved.
    void ReadBuffer(void* Buffer, int Count);
    void WriteBuffer(const void* Buffer, int Count);

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t NewSize);

    // Copies Count bytes from Source's position; Count 0 copies the whole of Source from its
    // start. Returns the bytes copied; raises EReadError when Source ends early.
    int64_t CopyFrom(TStream* Source, int64_t Count);
};

// File open modes: one access mode, optionally with a sharing mode (sharing is not enforced on
// this platform).
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class PLATFORM_API THandleStream : public TStream
{
public:
    explicit THandleStream(int Handle) : handle_(Handle) {}
    int Read(void* Buffer, int Count) override;
    int Write(const void* Buffer, int Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    // The file descriptor.
    int Handle() const { return handle_; }

protected:
    int handle_ = -1;
};

class PLATFORM_API TFileStream : public THandleStream
{
public:
    // fmCreate creates or truncates the file (EFCreateError on failure); the open modes open an
    // existing file (EFOpenError when it is missing or not accessible).
    TFileStream(const UnicodeString& AFileName, uint16_t Mode);
    ~TFileStream() override;
    const UnicodeString& FileName() const { return fileName_; }

private:
    UnicodeString fileName_;
};

class PLATFORM_API TCustomMemoryStream : public TStream
{
public:
    int Read(void* Buffer, int Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return size_; }
    void* Memory() { return data_.data(); }
    void SaveToStream(TStream* Stream);
    void SaveToFile(const UnicodeString& FileName);

protected:
    std::vector<uint8_t> data_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

class PLATFORM_API TMemoryStream : public TCustomMemoryStream
{
public:
    int Write(const void* Buffer, int Count) override;
    void SetSize(int64_t NewSize) override;
    void Clear();
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const UnicodeString& FileName);
};

// A memory stream over a text: DataString is its bytes read as UTF-8.
class PLATFORM_API TStringStream : public TMemoryStream
{
public:
    TStringStream() = default;
    explicit TStringStream(const UnicodeString& AString);
    UnicodeString DataString();
};

// ---------------------------------------------------------------------------------------------
// String lists

enum TDuplicates
{
    dupIgnore,
    dupAccept,
    dupError
};

class PLATFORM_API TStrings : public TPersistent
{
public:
    virtual int Count() const = 0;
    virtual UnicodeString Strings(int Index) const = 0;
    virtual void SetStrings(int Index, const UnicodeString& S) = 0;
    virtual TObject* Objects(int Index) const = 0;
    virtual void SetObjects(int Index, TObject* AObject) = 0;
    virtual void Insert(int Index, const UnicodeString& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    UnicodeString operator[](int Index) const { return Strings(Index); }

    virtual int Add(const UnicodeString& S);
    int AddObject(const UnicodeString& S, TObject* AObject);
    void InsertObject(int Index, const UnicodeString& S, TObject* AObject);
    void AddStrings(TStrings* Strings);
    void Append(const UnicodeString& S) { Add(S); }
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);
    // -1 when absent. Comparison follows CaseSensitive (off by default).
    virtual int IndexOf(const UnicodeString& S) const;
    int IndexOfName(const UnicodeString& Name) const;
    int IndexOfObject(TObject* AObject) const;
    bool Equals(TStrings* Strings) const;

    // Lines joined, each followed by LineBreak (CR LF, as the files of the design have it).
    // Setting splits at CR LF, LF or CR.
    UnicodeString Text() const;
    virtual void SetText(const UnicodeString& Value);
    // The items separated by Delimiter; items holding a space, a control character, the
    // delimiter or QuoteChar are quoted with QuoteChar (inner quotes doubled).
    UnicodeString DelimitedText() const;
    void SetDelimitedText(const UnicodeString& Value);
    // DelimitedText with ',' and '"', whatever Delimiter and QuoteChar are.
    UnicodeString CommaText() const;
    void SetCommaText(const UnicodeString& Value);

    // Name=value lines: Names is empty for lines without the separator. Setting an empty value
    // deletes the line.
    UnicodeString Names(int Index) const;
    UnicodeString ValueFromIndex(int Index) const;
    UnicodeString Values(const UnicodeString& Name) const;
    void SetValues(const UnicodeString& Name, const UnicodeString& Value);

    char16_t Delimiter() const { return delimiter_; }
    void SetDelimiter(char16_t Value) { delimiter_ = Value; }
    char16_t QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char16_t Value) { quoteChar_ = Value; }
    char16_t NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char16_t Value) { nameValueSeparator_ = Value; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool Value) { strictDelimiter_ = Value; }
    const UnicodeString& LineBreak() const { return lineBreak_; }
    void SetLineBreak(const UnicodeString& Value) { lineBreak_ = Value; }
    bool CaseSensitive() const { return caseSensitive_; }
    virtual void SetCaseSensitive(bool Value) { caseSensitive_ = Value; }
    // Whether SaveToFile/SaveToStream start with the UTF-8 byte order mark. LoadFromFile sets it
    // to whether the loaded text had a byte order mark, so a loaded file is saved as it came.
    bool WriteBOM() const { return writeBOM_; }
    void SetWriteBOM(bool Value) { writeBOM_ = Value; }

    // Texts are read as UTF-8 (a UTF-8 byte order mark is skipped; UTF-16 texts with their byte
    // order mark are read too; bytes that are not UTF-8 are read as Latin-1) and written as
    // UTF-8. EFOpenError / EFCreateError when the file cannot be opened.
    void LoadFromFile(const UnicodeString& FileName);
    void SaveToFile(const UnicodeString& FileName) const;
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream) const;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void Assign(TPersistent* Source) override;

protected:
    int CompareStrings(const UnicodeString& S1, const UnicodeString& S2) const;
    // Called after a change when no update is pending.
    virtual void Changed() {}

private:
    char16_t delimiter_ = u',';
    char16_t quoteChar_ = u'"';
    char16_t nameValueSeparator_ = u'=';
    bool strictDelimiter_ = false;
    bool caseSensitive_ = false;
    bool writeBOM_ = false;
    UnicodeString lineBreak_ = u"\r\n";
    int updateCount_ = 0;
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class PLATFORM_API TStringList : public TStrings
{
public:
    TStringList() = default;
    explicit TStringList(bool OwnsObjects) : ownsObjects_(OwnsObjects) {}
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    UnicodeString Strings(int Index) const override;
    void SetStrings(int Index, const UnicodeString& S) override;
    TObject* Objects(int Index) const override;
    void SetObjects(int Index, TObject* AObject) override;
    // Sorted lists add in order and apply Duplicates; EStringListError on a duplicate with
    // dupError. Insert into a sorted list raises EStringListError.
    int Add(const UnicodeString& S) override;
    void Insert(int Index, const UnicodeString& S) override;
    void Delete(int Index) override;
    void Clear() override;
    void Exchange(int Index1, int Index2) override;
    int IndexOf(const UnicodeString& S) const override;
    void SetCaseSensitive(bool Value) override;

    // Binary search of a sorted list: true when found; Index gets the place of S either way.
    bool Find(const UnicodeString& S, int& Index) const;
    virtual void Sort();
    void CustomSort(const TStringListSortCompare& Compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool Value) { ownsObjects_ = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void Changed() override;

private:
    struct Item
    {
        UnicodeString text;
        TObject* object = nullptr;
    };
    void CheckIndex(int Index) const;
    void InsertItem(int Index, const UnicodeString& S, TObject* AObject);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool ownsObjects_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

// ---------------------------------------------------------------------------------------------
// Pointer lists

// Below, at or above zero as Item1 sorts before, with or after Item2.
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

enum TListNotification
{
    lnAdded,
    lnExtracted,
    lnDeleted
};

// A list of untyped pointers. Indexes outside 0..Count()-1 raise EListError ("List index out of
// bounds (n)"). Notify hears every non-null pointer that enters or leaves the list; Move and
// Exchange only reorder and tell nothing. The destructor tells nothing (the overrides of a
// derived list are gone by then): a derived list that frees its items does so in its own
// destructor.
class PLATFORM_API TList : public TObject
{
public:
    TList() = default;
    ~TList() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // Growing appends null pointers; shrinking deletes from the end (each one told lnDeleted).
    void SetCount(int NewCount);
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    // EListError below Count.
    void SetCapacity(int NewCapacity);
    void* Items(int Index) const;
    void SetItems(int Index, void* Item);
    void* operator[](int Index) const { return Items(Index); }
    // EListError when the list is empty.
    void* First() const;
    void* Last() const;

    int Add(void* Item);
    // Index may be Count (append).
    void Insert(int Index, void* Item);
    void Delete(int Index);
    // Deletes the first occurrence; its former index, -1 when absent.
    int Remove(void* Item);
    // Takes the first occurrence out without deleting it (lnExtracted); the item, or null when
    // absent.
    void* Extract(void* Item);
    int IndexOf(void* Item) const;
    // The item at CurIndex ends up at NewIndex; the items between shift by one.
    void Move(int CurIndex, int NewIndex);
    void Exchange(int Index1, int Index2);
    // Removes the null pointers.
    void Pack();
    void Clear();
    TList* Expand() { return this; }
    // The class library's quick sort (middle element as pivot, not stable). A comparison that
    // contradicts itself leaves the order undefined but never reaches outside the list.
    void Sort(const TListSortCompare& Compare);

protected:
    virtual void Notify(void* Ptr, TListNotification Action);

private:
    void CheckIndex(int Index) const;

    std::vector<void*> items_;
};

// A list guarded by a recursive lock: LockList hands out the list and holds the lock until the
// matching UnlockList; Add, Remove and Clear take it themselves.
class PLATFORM_API TThreadList : public TObject
{
public:
    TThreadList() = default;
    ~TThreadList() override;

    // dupIgnore (the default) skips an item already in the list, dupError raises EListError
    // ("List does not allow duplicates"), dupAccept adds it again.
    void Add(void* Item);
    void Remove(void* Item);
    void Clear();
    TList* LockList();
    void UnlockList();
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }

private:
    std::recursive_mutex lock_;
    TList list_;
    TDuplicates duplicates_ = dupIgnore;
};

// ---------------------------------------------------------------------------------------------
// Collections

class TCollection;
class TCollectionItem;

enum TCollectionNotification
{
    cnAdded,
    cnExtracting,
    cnDeleting
};

// The class of a collection's items: how to make one (not yet in any collection) and how to
// tell one. `TCollectionItemClass::Of<TMyItem>()` for an item class constructible from a null
// collection.
struct TCollectionItemClass
{
    TCollectionItem* (*Create)() = nullptr;
    bool (*IsInstance)(const TCollectionItem* Item) = nullptr;

    template <class T> static TCollectionItemClass Of()
    {
        return TCollectionItemClass{
            []() -> TCollectionItem* { return new T(nullptr); },
            [](const TCollectionItem* Item) { return dynamic_cast<const T*>(Item) != nullptr; }};
    }
};

// One item of a collection. Constructing it with a collection makes it join that collection at
// once, while only its TCollectionItem part exists: the collection's Notify(cnAdded) then sees
// the base part only. TCollection::Add and Insert make the item whole first and let it join
// afterwards, so derived classes are seen whole there. Freeing an item makes it leave its
// collection.
class PLATFORM_API TCollectionItem : public TPersistent
{
public:
    explicit TCollectionItem(TCollection* Collection);
    TCollectionItem() : TCollectionItem(nullptr) {}
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    // Leaves the old collection (cnExtracting) and joins the new one at its end (cnAdded).
    // EListError ("Invalid property value") when the item is not of the new collection's item
    // class.
    void SetCollection(TCollection* Value);
    // Unique within the collection for its life, counted from 0 in joining order; never reused.
    int ID() const { return id_; }
    // Position in the collection, -1 outside one.
    int Index() const;
    // Moves the item within its collection and reports the change of all items; EListError for
    // an index outside the collection.
    void SetIndex(int Value);
    // The class name unless a derived class names its item.
    virtual UnicodeString DisplayName() const;
    virtual void SetDisplayName(const UnicodeString& Value);

protected:
    // Unless the collection is inside BeginUpdate/EndUpdate, its Update runs with this item, or
    // with null (all items) when AllItems.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

// An ordered list of items of one item class that it owns. Joining and leaving items are told to
// Notify; changes reach Update (with the item, or null for all items), held back while
// BeginUpdate/EndUpdate brackets are open and reported once, as Update(null), when the last one
// closes.
//
// Order of the calls: an item that joins is added, gets its ID, then Notify(item, cnAdded)
// (which calls Added) and Changed. An item that leaves gets Notify(item, cnExtracting), is
// removed, then Changed. Delete first tells Notify(item, cnDeleting) (which calls Deleting),
// then the item leaves as above and is freed. Clear frees the items from the last to the first
// inside one BeginUpdate/EndUpdate, each leaving as above.
//
// The destructor frees the items without telling anyone (a destructor cannot reach the
// overrides of a derived class): a derived collection that must hear its items go calls Clear
// in its own destructor.
class PLATFORM_API TCollection : public TPersistent
{
public:
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // EListError for an index outside the collection.
    TCollectionItem* Items(int Index) const;
    // Items(Index)->Assign(Value).
    void SetItems(int Index, TCollectionItem* Value);
    TCollectionItem* operator[](int Index) const { return Items(Index); }
    const TCollectionItemClass& ItemClass() const { return itemClass_; }
    // The object that owns the collection; none for a plain collection.
    virtual TPersistent* Owner() const { return nullptr; }

    // A new item of the item class at the end (or at Index, 0..Count).
    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    TCollectionItem* FindItemID(int ID) const;

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // From another collection: inside one BeginUpdate/EndUpdate, Clear, then for each source item
    // a new item that is Assign-ed from it. Other sources: the inherited rule.
    void Assign(TPersistent* Source) override;

protected:
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
    virtual void Added(TCollectionItem* Item);
    virtual void Deleting(TCollectionItem* Item);
    // Runs for every change unless updates are held back; Item is null when all items changed.
    virtual void Update(TCollectionItem* Item);
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);

    TCollectionItemClass itemClass_;
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

// A collection that names its owner (a component, usually the control that shows the items).
class PLATFORM_API TOwnedCollection : public TCollection
{
public:
    TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
        : TCollection(ItemClass), owner_(AOwner)
    {
    }
    TPersistent* Owner() const override { return owner_; }

private:
    TPersistent* owner_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Threads

using TThreadMethod = std::function<void()>;

enum TThreadPriority
{
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

// A worker thread: derive, override Execute and check Terminated in its loop. Execute's
// exceptions are kept in FatalException, never escape the thread. After Execute, OnTerminate
// runs on the user-interface thread; with FreeOnTerminate the object then frees itself.
// A thread created not suspended starts once the creating thread's event loop runs next (or at
// Start or WaitFor, whichever comes first), never before the derived class is fully
// constructed; without an application object only Start or WaitFor start it.
class PLATFORM_API TThread : public TObject
{
public:
    explicit TThread(bool CreateSuspended);
    // Terminates and waits for a running thread.
    ~TThread() override;

    void Start();
    void Resume() { Start(); }
    void Terminate();
    bool Terminated() const;
    bool Finished() const;
    bool Suspended() const;
    // Waits until Execute has returned; returns ReturnValue. On the user-interface thread it
    // keeps running Synchronize and Queue requests meanwhile, so a waiting form does not lock
    // up a worker that synchronises. Raises EThread when called from the thread itself.
    int WaitFor();

    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool Value) { freeOnTerminate_ = Value; }
    TThreadPriority Priority() const { return priority_; }
    // Kept for the callers that read it back; thread scheduling stays the system's.
    void SetPriority(TThreadPriority Value) { priority_ = Value; }
    int ReturnValue() const { return returnValue_; }
    DWORD ThreadID() const { return threadId_; }
    // The exception that ended Execute, if any (owned by the thread object).
    Exception* FatalException() const { return fatalException_.get(); }

    TNotifyEvent OnTerminate;

    // Runs Method on the user-interface thread and waits for it (directly when called there).
    // An exception of Method is raised again in the caller.
    void Synchronize(const TThreadMethod& Method);
    static void Synchronize(TThread* AThread, const TThreadMethod& Method);
    // Runs Method on the user-interface thread later, without waiting (directly when called
    // there). Requests of a thread that is freed before they ran are dropped; an exception of
    // Method goes to the application's exception handler.
    void Queue(const TThreadMethod& Method);
    static void Queue(TThread* AThread, const TThreadMethod& Method);
    static void RemoveQueuedEvents(TThread* AThread);
    // Whether the caller runs on the user-interface thread (the thread of the application
    // object, else the thread that loaded the library).
    static bool IsMainThread();

protected:
    virtual void Execute() = 0;
    void SetReturnValue(int Value) { returnValue_ = Value; }
    virtual void DoTerminate();

private:
    struct State;
    void Run();

    std::shared_ptr<State> state_;
    bool freeOnTerminate_ = false;
    TThreadPriority priority_ = tpNormal;
    int returnValue_ = 0;
    DWORD threadId_ = 0;
    std::unique_ptr<Exception> fatalException_;
};

// Runs the pending Synchronize and Queue requests; the user-interface thread calls it (the
// application does so from its event loop). Returns whether any ran. Other threads: false.
PLATFORM_API bool CheckSynchronize(int Timeout = 0);

// Whether the calling thread is running, at any depth, a request that the given thread waits
// for meanwhile: its Synchronize request or a message it sent. Waiting for that thread from
// inside such a request would never end.
PLATFORM_API bool ServingRequestOf(std::thread::id sender);

// ---------------------------------------------------------------------------------------------
// Message-only windows

#include "platform/vcl/Messages.h"

using TWndMethod = std::function<void(TMessage& Message)>;
// A window that hands every message posted or sent to it to Method, on the calling thread's
// event loop; it also receives messages broadcast to every window (HWND_BROADCAST).
PLATFORM_API HWND AllocateHWnd(TWndMethod Method);
PLATFORM_API void DeallocateHWnd(HWND Wnd);
