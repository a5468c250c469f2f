// Built with AddressSanitizer (see the folder's CMakeLists): a reference the storage keeps too
// long or drops too early shows as a leak or a use after free, beside the counts checked here.

#include "discmenu/model/DrawingsFactory.h"
#include "discmenu/model/GlobalMemoryStorage.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/TypedText.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

using MemoryStorage::GlobalMemoryStorage;

// A COM object that only counts its references; the test owns the first one.
class CountedFrame : public IUnknown
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    ULONG Count() const { return refs; }

private:
    virtual ~CountedFrame() = default;
    std::atomic<ULONG> refs{1};
};

HRESULT Remove(IMemoryStorage* store, const UnicodeString& key)
{
    return store->RemoveObject(Com::Bstr(key.c_str()).Get());
}

// An image drawing object's frame as it keeps it in the storage: a new frame first removes
// the entry of the old one, so one holder never has two entries.
class FrameHolder
{
public:
    void SetImage(IUnknown* frame) { held_.Replace(frame); }
    const UnicodeString& Key() const { return held_.GetId(); }

private:
    Drawings::HeldFrame held_;
};

class MemoryStorageTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(MemoryStorageTest, KeysAreUniqueAndEntriesGoByKey)
{
    CountedFrame* frames[3] = {new CountedFrame, new CountedFrame, new CountedFrame};
    {
        GlobalMemoryStorage storage;
        EXPECT_EQ(GlobalMemoryStorage::Instance(), &storage);
        IMemoryStorage* store = storage.Lock();
        ASSERT_NE(store, nullptr);
        std::set<std::u16string> keys;
        std::vector<UnicodeString> added;
        // The same object twice is two entries under two keys.
        for (int i = 0; i < 40; ++i) {
            Com::Bstr key;
            ASSERT_EQ(store->AddObject(frames[i % 3], key.Out()), S_OK);
            added.push_back(EditorBase::BstrText(key.Get()));
            EXPECT_FALSE(added.back().IsEmpty());
            keys.insert(added.back().Std());
        }
        EXPECT_EQ(keys.size(), 40u);
        EXPECT_EQ(frames[0]->Count(), 1u + 14u);
        EXPECT_EQ(Remove(store, added[0]), S_OK);
        EXPECT_EQ(Remove(store, added[0]), S_FALSE);
        EXPECT_EQ(Remove(store, u"no such key"), S_FALSE);
        EXPECT_EQ(store->RemoveObject(nullptr), S_FALSE);
        EXPECT_EQ(frames[0]->Count(), 1u + 13u);
        Com::Bstr key;
        EXPECT_EQ(store->AddObject(nullptr, key.Out()), E_POINTER);
        EXPECT_EQ(store->AddObject(frames[0], nullptr), E_POINTER);
        // A key removed is never given out again.
        ASSERT_EQ(store->AddObject(frames[0], key.Out()), S_OK);
        EXPECT_EQ(keys.count(EditorBase::BstrText(key.Get()).Std()), 0u);
        storage.Unlock();
    }
    // The storage's entries went with it.
    EXPECT_EQ(GlobalMemoryStorage::Instance(), nullptr);
    for (CountedFrame* frame : frames) {
        EXPECT_EQ(frame->Count(), 1u);
        frame->Release();
    }
}

TEST_F(MemoryStorageTest, AReplacedFrameLeavesOneEntry)
{
    GlobalMemoryStorage storage;
    CountedFrame* first = new CountedFrame;
    CountedFrame* second = new CountedFrame;
    {
        FrameHolder holder;
        holder.SetImage(first);
        UnicodeString firstKey = holder.Key();
        EXPECT_FALSE(firstKey.IsEmpty());
        EXPECT_EQ(first->Count(), 3u); // the test, the holder, the storage
        holder.SetImage(second);
        EXPECT_EQ(first->Count(), 1u);
        EXPECT_EQ(second->Count(), 3u);
        EXPECT_FALSE(holder.Key() == firstKey);
        IMemoryStorage* store = storage.Lock();
        EXPECT_EQ(Remove(store, firstKey), S_FALSE);
        storage.Unlock();
        holder.SetImage(second); // the frame held: nothing
        EXPECT_EQ(second->Count(), 3u);
    }
    EXPECT_EQ(second->Count(), 1u);
    first->Release();
    second->Release();
}

TEST_F(MemoryStorageTest, WorkersShareTheStoreUnderTheLock)
{
    GlobalMemoryStorage storage;
    CountedFrame* frame = new CountedFrame;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&storage, frame] {
            for (int i = 0; i < 200; ++i) {
                FrameHolder holder;
                holder.SetImage(frame);
                holder.SetImage(nullptr);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(frame->Count(), 1u);
    frame->Release();
}

// Without the image-processing component Lock still locks and gives no store; images are then
// kept without keys.
TEST_F(MemoryStorageTest, WithoutTheComponentThereIsNoStore)
{
    if (std::getenv("MEMORY_STORAGE_CHILD")) {
        GlobalMemoryStorage storage;
        EXPECT_EQ(storage.Lock(), nullptr);
        storage.Unlock();
        CountedFrame* frame = new CountedFrame;
        {
            FrameHolder holder;
            holder.SetImage(frame);
            EXPECT_TRUE(holder.Key().IsEmpty());
            EXPECT_EQ(frame->Count(), 2u);
        }
        EXPECT_EQ(frame->Count(), 1u);
        frame->Release();
        return;
    }
    TestSupport::ScratchFolder emptyRegistry("registry");
    pid_t child = TestSupport::StartSelf(
        "MemoryStorageTest.WithoutTheComponentThereIsNoStore",
        {"MEMORY_STORAGE_CHILD=1", "ORBELLE_REGISTRY_DIR=" + emptyRegistry.Path().string()});
    EXPECT_EQ(TestSupport::WaitChild(child, 60), 0);
}

// The image drawings hold their frame through the storage: one reference and one entry each,
// a copy an entry of its own, and nothing left behind when they go.
TEST_F(MemoryStorageTest, ImageDrawingsKeepOneEntryEach)
{
    GlobalMemoryStorage storage;
    auto* factory = new Drawings::Factory;
    CountedFrame* first = new CountedFrame;
    CountedFrame* second = new CountedFrame;
    UnicodeString firstKey;
    UnicodeString copyKey;
    {
        auto* image =
            static_cast<Drawings::AdvancedImage*>(factory->Create(Drawings::AdvancedImage::kTypeId));
        ASSERT_NE(image, nullptr);
        image->SetImage(first);
        firstKey = image->GetStorageId();
        EXPECT_FALSE(firstKey.IsEmpty());
        image->SetImage(first);
        EXPECT_EQ(image->GetStorageId(), firstKey);
        EXPECT_EQ(first->Count(), 3u); // the test, the drawing, the storage
        EXPECT_EQ(image->GetImage(), first);

        auto* copy = static_cast<Drawings::AdvancedImage*>(image->Clone());
        copyKey = copy->GetStorageId();
        EXPECT_FALSE(copyKey.IsEmpty());
        EXPECT_FALSE(copyKey == firstKey);
        EXPECT_EQ(first->Count(), 5u);

        image->SetImage(second);
        IMemoryStorage* store = storage.Lock();
        EXPECT_EQ(Remove(store, firstKey), S_FALSE) << "the old entry goes first";
        storage.Unlock();
        EXPECT_EQ(first->Count(), 3u);
        EXPECT_EQ(second->Count(), 3u);

        auto* stored = static_cast<Drawings::StoredImage*>(factory->Create(Drawings::StoredImage::kTypeId));
        stored->SetImage(second);
        EXPECT_EQ(second->Count(), 5u);
        stored->Release();
        copy->Release();
        image->Release();
    }
    EXPECT_EQ(first->Count(), 1u);
    EXPECT_EQ(second->Count(), 1u);
    IMemoryStorage* store = storage.Lock();
    EXPECT_EQ(Remove(store, copyKey), S_FALSE);
    storage.Unlock();
    factory->Release();
    first->Release();
    second->Release();
}

} // namespace
