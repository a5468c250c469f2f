#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A component that records what it hears.
class Listener : public TComponent
{
public:
    explicit Listener(TComponent* owner) : TComponent(owner) {}
    std::vector<std::pair<TComponent*, TOperation>> heard;

protected:
    void Notification(TComponent* c, TOperation op) override { heard.emplace_back(c, op); }
};

class Counted : public TComponent
{
public:
    Counted(TComponent* owner, int& alive) : TComponent(owner), alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }

private:
    int& alive_;
};

} // namespace

TEST(ComponentTest, OwnerFreesItsComponentsAndHearsInsertAndRemove)
{
    int alive = 0;
    auto* owner = new Listener(nullptr);
    auto* a = new Counted(owner, alive);
    auto* b = new Counted(owner, alive);
    a->SetName(u"First");
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(owner->FindComponent(u"first"), a);
    EXPECT_THROW(b->SetName(u"FIRST"), EComponentError);
    auto bAddress = reinterpret_cast<uintptr_t>(b);
    delete b; // leaves the owner's list by itself
    EXPECT_EQ(owner->ComponentCount(), 1);
    ASSERT_EQ(owner->heard.size(), 3u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(owner->heard[2].first), bAddress);
    EXPECT_EQ(owner->heard[2].second, opRemove);
    delete owner;
    EXPECT_EQ(alive, 0);
    EXPECT_THROW(TComponent(nullptr).Components(0), EListError);
}

TEST(ComponentTest, FreeNotificationTellsTheOtherSideOnce)
{
    auto* watcher = new Listener(nullptr);
    auto* watched = new TComponent(nullptr);
    watched->FreeNotification(watcher);
    delete watched;
    ASSERT_EQ(watcher->heard.size(), 1u);
    EXPECT_EQ(watcher->heard[0].second, opRemove);
    // The watcher going first must not leave a dangling entry behind.
    auto* other = new TComponent(nullptr);
    other->FreeNotification(watcher);
    delete watcher;
    delete other;
    EXPECT_EQ(TComponent(nullptr).ClassName(), UnicodeString(u"TComponent"));
}

TEST(StringListTest, DelimitedAndCommaTextTable)
{
    struct Case
    {
        const char16_t* commaText;
        std::vector<std::u16string> items;
        const char16_t* roundTrip;
    };
    const Case cases[] = {
        {u"a,b,c", {u"a", u"b", u"c"}, u"a,b,c"},
        {u"a b,c", {u"a", u"b", u"c"}, u"a,b,c"},
        {u"\"a b\",c", {u"a b", u"c"}, u"\"a b\",c"},
        {u"\"say \"\"hi\"\"\",x", {u"say \"hi\"", u"x"}, u"\"say \"\"hi\"\"\",x"},
        {u"a,,b", {u"a", u"", u"b"}, u"a,,b"},
        {u"a,", {u"a", u""}, u"a,"},
        {u"  a , b ", {u"a", u"b"}, u"a,b"},
        {u"", {}, u""},
        {u"\"\"", {u""}, u"\"\""},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.commaText);
        ASSERT_EQ(list.Count(), static_cast<int>(c.items.size())) << UnicodeString(c.commaText).ToUtf8();
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(list.Strings(static_cast<int>(i)).Std(), c.items[i])
                << UnicodeString(c.commaText).ToUtf8();
        }
        EXPECT_EQ(list.CommaText(), UnicodeString(c.roundTrip)) << UnicodeString(c.commaText).ToUtf8();
    }
    TStringList strict;
    strict.SetDelimiter(u';');
    strict.SetStrictDelimiter(true);
    strict.SetDelimitedText(u"a b;c");
    ASSERT_EQ(strict.Count(), 2);
    EXPECT_EQ(strict[0], UnicodeString(u"a b"));
    EXPECT_EQ(strict.DelimitedText(), UnicodeString(u"a b;c"));
}

TEST(StringListTest, TextNamesValuesAndSortedDuplicates)
{
    TStringList list;
    list.SetText(u"one=1\r\ntwo=2\nthree\rfour=");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Text(), UnicodeString(u"one=1\r\ntwo=2\r\nthree\r\nfour=\r\n"));
    EXPECT_EQ(list.Names(0), UnicodeString(u"one"));
    EXPECT_EQ(list.Names(2), UnicodeString());
    EXPECT_EQ(list.Values(u"TWO"), UnicodeString(u"2"));
    list.SetValues(u"five", u"5");
    EXPECT_EQ(list.Strings(4), UnicodeString(u"five=5"));
    list.SetValues(u"one", u"");
    EXPECT_EQ(list.IndexOfName(u"one"), -1);
    EXPECT_EQ(list.IndexOf(u"THREE"), 1);

    TStringList sorted;
    sorted.SetSorted(true);
    for (const char16_t* s : {u"pear", u"Apple", u"fig", u"apple"}) {
        sorted.Add(s);
    }
    EXPECT_EQ(sorted.CommaText(), UnicodeString(u"Apple,fig,pear")); // dupIgnore, case-insensitive
    EXPECT_EQ(sorted.IndexOf(u"PEAR"), 2);
    EXPECT_THROW(sorted.Insert(0, u"x"), EStringListError);
    sorted.SetDuplicates(dupError);
    EXPECT_THROW(sorted.Add(u"FIG"), EStringListError);
    sorted.SetDuplicates(dupAccept);
    sorted.Add(u"fig");
    EXPECT_EQ(sorted.Count(), 4);
    EXPECT_THROW(sorted.Strings(9), EStringListError);
}

TEST(StringListTest, OwnedObjectsAreFreedAndOnChangeFollowsUpdates)
{
    int alive = 0;
    {
        TStringList list(true);
        list.AddObject(u"a", new Counted(nullptr, alive));
        list.AddObject(u"b", new Counted(nullptr, alive));
        list.Delete(0);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.BeginUpdate();
    list.Add(u"x");
    list.Add(u"y");
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(StringListTest, FilesKeepTheirByteOrderMarkAndReadOtherEncodings)
{
    struct Case
    {
        std::string bytes;
        std::u16string first;
        bool bom;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F\r\nx\r\n", u"gr\u00FC\u00DF", true},
        {"plain\nx", u"plain", false},
        {std::string("\xFF\xFEh\0i\0\r\0\n\0x\0", 12), u"hi", false},
        {"caf\xE9\nx", u"caf\u00E9", false}, // not UTF-8: read as Latin-1
    };
    std::string path = TempPath("vcl-strings.txt");
    for (const Case& c : cases) {
        {
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        TStringList list;
        list.LoadFromFile(UnicodeString(path));
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Strings(0).Std(), c.first);
        EXPECT_EQ(list.WriteBOM(), c.bom);
        list.SaveToFile(UnicodeString(path));
        std::string saved = ReadBytes(path);
        EXPECT_EQ(saved.rfind("\xEF\xBB\xBF", 0) == 0, c.bom);
    }
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(UnicodeString(TempPath("no-such-dir/none.txt"))), EFOpenError);
    std::remove(path.c_str());
}

TEST(StreamTest, MemoryAndFileStreamsReadWriteSeekAndCopy)
{
    TMemoryStream memory;
    memory.WriteBuffer("hello world", 11);
    EXPECT_EQ(memory.Size(), 11);
    EXPECT_EQ(memory.Position(), 11);
    memory.SetPosition(6);
    char buffer[16] = {};
    EXPECT_EQ(memory.Read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(memory.Read(buffer, 4), 0);
    EXPECT_THROW(memory.ReadBuffer(buffer, 1), EReadError);
    // Writing past the end fills the gap with zeros.
    memory.Seek(2, soEnd);
    memory.WriteBuffer("!", 1);
    EXPECT_EQ(memory.Size(), 14);
    EXPECT_EQ(static_cast<char*>(memory.Memory())[11], '\0');
    EXPECT_EQ(memory.Seek(-1, soBeginning), -1);

    std::string path = TempPath("vcl-stream.bin");
    {
        TFileStream file(UnicodeString(path), fmCreate);
        EXPECT_EQ(file.CopyFrom(&memory, 0), 14);
        memory.SetPosition(0);
        EXPECT_EQ(file.CopyFrom(&memory, 5), 5);
        EXPECT_EQ(file.Size(), 19);
    }
    EXPECT_EQ(ReadBytes(path).substr(14), "hello");
    TMemoryStream loaded;
    loaded.LoadFromFile(UnicodeString(path));
    EXPECT_EQ(loaded.Size(), 19);
    {
        TFileStream file(UnicodeString(path), fmOpenRead);
        file.Seek(-5, soEnd);
        EXPECT_EQ(file.Read(buffer, 10), 5);
        EXPECT_THROW(file.SetSize(1), EStreamError);
    }
    EXPECT_THROW(TFileStream(UnicodeString(TempPath("missing.bin")), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(UnicodeString(TempPath("no/such/dir.bin")), fmCreate), EFCreateError);
    std::remove(path.c_str());
    TStringStream text(u"gr\u00FC\u00DF");
    EXPECT_EQ(text.Size(), 6);
    EXPECT_EQ(text.DataString(), UnicodeString(u"gr\u00FC\u00DF"));
}

namespace {

class SyncThread : public TThread
{
public:
    SyncThread() : TThread(true) {}
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> waitedForIt{false};
    std::atomic<int> loops{0};
    std::vector<int> order;

protected:
    void Execute() override
    {
        bool done = false;
        Synchronize([&] {
            ranOnMain = TThread::IsMainThread();
            // The worker is blocked right now; give it a moment to prove it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            order.push_back(1);
            done = true;
        });
        waitedForIt = done;
        order.push_back(2);
        Queue([this] { order.push_back(3); });
        while (!Terminated()) {
            ++loops;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SetReturnValue(7);
    }
};

class FailingThread : public TThread
{
public:
    FailingThread() : TThread(false)
    {
        // A slow derived constructor: Execute must not run before it is done.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        message = u"bad";
    }
    UnicodeString message;

protected:
    void Execute() override { throw EConvertError(message); }
};

bool PumpUntilFinished(TThread& thread)
{
    return TestSupport::PumpUntil([&] { return thread.Finished(); }, 30000);
}

class SelfFreeing : public TThread
{
public:
    explicit SelfFreeing(std::atomic<bool>& gone) : TThread(true), gone_(gone) { SetFreeOnTerminate(true); }
    ~SelfFreeing() override { gone_ = true; }

protected:
    void Execute() override {}

private:
    std::atomic<bool>& gone_;
};

} // namespace

TEST(ThreadTest, SynchronizeRunsOnTheUserInterfaceThreadWhileTheWorkerWaits)
{
    SyncThread thread;
    bool terminated = false;
    thread.OnTerminate = [&](TObject*) { terminated = TThread::IsMainThread(); };
    EXPECT_TRUE(thread.Suspended());
    thread.Start();
    // Pump the event loop as the application does, until the queued call ran.
    TestSupport::PumpUntil([&] { return thread.order.size() >= 3; }, 30000);
    thread.Terminate();
    EXPECT_EQ(thread.WaitFor(), 7);
    EXPECT_TRUE(thread.ranOnMain);
    EXPECT_TRUE(thread.waitedForIt);
    EXPECT_EQ(thread.order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(thread.Finished());
}

TEST(ThreadTest, ExceptionsStayInTheThreadAndFreeOnTerminateFreesIt)
{
    FailingThread failing;
    EXPECT_TRUE(PumpUntilFinished(failing));
    ASSERT_NE(failing.FatalException(), nullptr);
    EXPECT_EQ(failing.FatalException()->Message(), UnicodeString(u"bad"));

    std::atomic<bool> gone{false};
    (new SelfFreeing(gone))->Start();
    TestSupport::PumpUntil([&] { return gone.load(); }, 30000);
    EXPECT_TRUE(gone);
}

// Inside a Synchronize request the user-interface thread serves the worker that waits for it,
// and only that worker, and only while the request runs; a queued call holds nobody up.
TEST(ThreadTest, TheUserInterfaceThreadKnowsWhoseWaitingRequestItRuns)
{
    std::atomic<bool> inSynchronize{false}, otherThread{true}, inQueue{true}, done{false};
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        const std::thread::id self = std::this_thread::get_id();
        TThread::Synchronize(nullptr, [&, self] {
            inSynchronize = ServingRequestOf(self);
            otherThread = ServingRequestOf(std::thread::id());
        });
        TThread::Queue(nullptr, [&, self] {
            inQueue = ServingRequestOf(self);
            done = true;
        });
    });
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] {
            CheckSynchronize(10);
            return done.load();
        },
        30000));
    worker.join();
    EXPECT_TRUE(inSynchronize);
    EXPECT_FALSE(otherThread);
    EXPECT_FALSE(inQueue);
    EXPECT_FALSE(ServingRequestOf(workerId)) << "after the request";
}

TEST(ThreadTest, SynchronizeRaisesTheMethodsExceptionInTheWorker)
{
    class Raising : public TThread
    {
    public:
        Raising() : TThread(false) {}
        bool caught = false;

    protected:
        void Execute() override
        {
            try {
                Synchronize([] { throw EAbort(u"stop"); });
            } catch (const EAbort&) {
                caught = true;
            }
        }
    } thread;
    thread.WaitFor(); // runs the request on this (the user-interface) thread meanwhile
    EXPECT_TRUE(thread.caught);
}
