// The movie-description class, created by class identifier and driven as an outside component
// drives it: connect to the events, CreateFromXml, wait for the end event; the file is read back
// with the kit's tag reader and opened with ffprobe.

#include "components/swf/MovieDescriptionReader.h"
#include "components/swf/ReelmintInterfaces.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchSink.h"
#include "platform/swf/FSTagReader.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

using Com::ComPtr;
using transform::FSTagReader;

namespace {

struct Event
{
    DISPID id;
    std::vector<LONG> args; // in call order
    std::thread::id thread;
};

class EventLog
{
public:
    ComPtr<Com::DispatchSink> Sink()
    {
        return Com::DispatchSink::Create(DIID__IReelmintEvents, [this](DISPID id, const DISPPARAMS& p) {
            Event e{id, {}, std::this_thread::get_id()};
            for (UINT i = p.cArgs; i > 0; --i) {
                e.args.push_back(p.rgvarg[i - 1].vt == VT_I4 ? p.rgvarg[i - 1].lVal : -1);
            }
            std::lock_guard<std::mutex> guard(mutex_);
            events_.push_back(e);
            changed_.notify_all();
            return S_OK;
        });
    }
    bool WaitFor(DISPID id, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, limit, [&] {
            for (const Event& e : events_) {
                if (e.id == id) {
                    return true;
                }
            }
            return false;
        });
    }
    // Waits until the final progress event after CreationCompleted has arrived.
    bool WaitForEnd()
    {
        if (!WaitFor(DISPID_RM_CreationCompleted)) {
            return false;
        }
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] {
            return !events_.empty() && events_.back().id == DISPID_RM_ProgressEvent && events_.size() >= 2 &&
                   events_[events_.size() - 2].id == DISPID_RM_CreationCompleted;
        });
    }
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return events_.size();
    }
    // Waits until more than `count` events have arrived.
    bool WaitForMoreThan(size_t count, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, limit, [&] { return events_.size() > count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Processor time this process (all its threads) has used so far, in seconds: it grows with the
// work done, not while a busy machine leaves the process waiting for a core.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::vector<int> Types(const FSTagReader& reader)
{
    std::vector<int> types;
    for (const auto& tag : reader.tags) {
        types.push_back(tag.type);
    }
    return types;
}

// A file in this process's scratch folder.
std::string Scratch(const std::string& name)
{
    static const TestSupport::ScratchFolder folder("reelmint-test");
    return folder.File(name);
}

class ReelmintTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CReelmint, nullptr, CLSCTX_ALL, IID_IReelmint, reelmint.PutVoid()),
                  S_OK);
        sink = log.Sink();
        ASSERT_EQ(Com::Advise(reelmint.Get(), DIID__IReelmintEvents, sink.Get(), &cookie), S_OK);
    }
    void TearDown() override
    {
        if (reelmint) {
            Com::Unadvise(reelmint.Get(), DIID__IReelmintEvents, cookie);
        }
    }

    VARIANT_BOOL Build(const std::string& file, const std::u16string& xml)
    {
        const Com::Bstr name(Platform::Utf8ToUtf16(file));
        const Com::Bstr text(xml);
        VARIANT_BOOL success = VARIANT_FALSE;
        EXPECT_EQ(reelmint->CreateFromXml(name.Get(), text.Get(), &success), S_OK);
        return success;
    }

    ComPtr<IReelmint> reelmint;
    EventLog log;
    ComPtr<Com::DispatchSink> sink;
    DWORD cookie = 0;
};

} // namespace

TEST(MovieDescriptionValuesTest, NumbersAndColours)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    using R = Core::Reelmint::MovieDescriptionReader;
    EXPECT_EQ(R::ToInt(u"  -12px"), -12);
    EXPECT_EQ(R::ToInt(u"x1"), 0);
    EXPECT_EQ(R::ToInt(u"+7"), 7);
    EXPECT_DOUBLE_EQ(R::ToReal(u" 1.5e1z"), 15.0);
    EXPECT_DOUBLE_EQ(R::ToReal(u"abc"), 0.0);

    struct Case
    {
        const char16_t* xml;
        bool present;
        int r, g, b, a;
    };
    const Case cases[] = {
        {u"<c color='FF00FF00'/>", true, 0, 255, 0, 255},
        {u"<c color=' 0x80FF0000 '/>", true, 255, 0, 0, 128},
        {u"<c r='10' g='20' b='30'/>", true, 10, 20, 30, 0},
        {u"<c r='10' a='7'/>", true, 10, 0, 0, 7},
        {u"<c a='7'/>", false, 0, 0, 0, 0},
        // A short text is padded to six digits and read as AARRGGBB with the missing digits 0.
        {u"<c><color>#1</color></c>", true, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        XmlUtils::CXmlNode node;
        ASSERT_TRUE(node.FromXmlString(c.xml)) << Platform::Utf16ToUtf8(c.xml);
        auto color = R::ReadColor(node, 0);
        ASSERT_EQ(color.has_value(), c.present) << Platform::Utf16ToUtf8(c.xml);
        if (color) {
            EXPECT_EQ(color->red, c.r);
            EXPECT_EQ(color->green, c.g);
            EXPECT_EQ(color->blue, c.b);
            EXPECT_EQ(color->alpha, c.a) << Platform::Utf16ToUtf8(c.xml);
        }
    }
}

TEST_F(ReelmintTest, MovieWithShapesImagesButtonAndActions)
{
    std::string png = Scratch("reelmint-corner.png");
    std::string jpg = Scratch("reelmint-plain.JPG");
    ASSERT_TRUE(
        TestSupport::MakeMedia({"-f", "lavfi", "-i",
                                "testsrc=s=160x120,format=rgba,geq=r='r(X\\,Y)':g='g(X\\,Y)':b='b(X\\,Y)':"
                                "a='if(lt(X\\,2)*lt(Y\\,2)\\,0\\,255)'",
                                "-frames:v", "1"},
                               png));
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "color=c=blue:s=16x8", "-frames:v", "1"}, jpg));
    std::u16string xml =
        u"<movie width='200' height='100' framerate='12'><frames>5</frames>"
        u"<library>"
        u"<image id='pic' path='" +
        Platform::Utf8ToUtf16(png) +
        u"'/>"
        u"<image id='photo' path='" +
        Platform::Utf8ToUtf16(jpg) +
        u"'/>"
        u"<image id='gif' path='/nowhere/x.gif'/>"
        u"</library>"
        u"<shapes>"
        u"<shape id='box'><brush image='pic' type='stretch'/><pen size='2' color='FF000000'/>"
        u"<rectangle width='40' height='20'/></shape>"
        u"<shape id='tri'><brush r='0' g='255' b='0' a='255'/>"
        u"<moveto x='0' y='0'/><lineto x='10' y='0'/><lineto x='10' y='0'/><lineto x='0' y='10'/></shape>"
        u"</shapes>"
        u"<background color='FFFFFFFF'/>"
        u"<buttons><button id='go' layer='3'><state><active shape='box'/><up shape='tri'/>"
        u"</state></button>"
        u"<button id='bad'><state><over shape='missing'/></state></button></buttons>"
        u"<places>"
        u"<place id='box' layer='1'><timeline begin='2' end='3'/><transform x='10' y='5'/></place>"
        u"<place id='go' layer='2'><timeline begin='0' end='4'/></place>"
        u"<place id='halt'><timeline begin='4' end='4'/></place>"
        u"</places>"
        u"<actions><action id='halt'><stop/></action></actions>"
        u"</movie>";
    std::string out = Scratch("reelmint-movie.swf");
    std::filesystem::remove(out);
    EXPECT_EQ(Build(out, xml), VARIANT_TRUE);
    ASSERT_TRUE(log.WaitForEnd());

    FSTagReader reader = FSTagReader::FromFile(out);
    EXPECT_EQ(reader.signature, "CWS");
    EXPECT_EQ(reader.version, 7);
    EXPECT_EQ(reader.frameCount, 5);
    EXPECT_EQ(reader.fileLength, reader.actualLength);
    EXPECT_EQ(reader.frameRateFixed, 12 << 8);
    EXPECT_EQ(reader.frameSize.maxX, 4000);
    // Identifiers: pic 1, photo 2, gif 3 (dropped), box 4, tri 5, go 6, bad 7 (dropped).
    std::vector<int> expected = {35, 35, 32, 32, 9, 34, 45};
    for (int frame = 0; frame < 5; ++frame) {
        expected.push_back(frame == 2 || frame == 3 ? 4 : 5); // box
        expected.push_back(4);                                // go
        if (frame == 4) {
            expected.push_back(12); // halt
        }
        expected.push_back(1);
    }
    expected.push_back(0);
    EXPECT_EQ(Types(reader), expected);

    // The PNG's alpha plane keeps its transparent corner; the JPEG file is taken as it is.
    const auto& image = reader.tags[0].body;
    size_t jpegLength = image[2] | (image[3] << 8) | (image[4] << 16) | (static_cast<size_t>(image[5]) << 24);
    std::vector<uint8_t> plane(160 * 120);
    uLongf planeSize = plane.size();
    ASSERT_EQ(uncompress(plane.data(), &planeSize, image.data() + 6 + jpegLength,
                         static_cast<uLong>(image.size() - 6 - jpegLength)),
              Z_OK);
    EXPECT_EQ(planeSize, 160u * 120u);
    EXPECT_EQ(plane[0], 0);
    EXPECT_EQ(plane[161], 0);
    EXPECT_EQ(plane[2], 255);
    EXPECT_EQ(plane[160 * 120 - 1], 255);
    EXPECT_EQ(reader.tags[1].body[6], 0xFF);
    EXPECT_EQ(reader.tags[1].body[7], 0xD8);
    EXPECT_EQ(reader.tags[1].body.size(), 6 + std::filesystem::file_size(jpg));
    // The button: id 6; absent states are character 0xFFFF at depth 0.
    const auto& button = reader.tags[5].body;
    EXPECT_EQ(button[0] | (button[1] << 8), 6);
    EXPECT_EQ(button[5], 0x08);                 // hit test record
    EXPECT_EQ(button[6] | (button[7] << 8), 4); // box
    EXPECT_EQ(button[8] | (button[9] << 8), 3); // layer

    // ffprobe reports "End of file" as an error when it reaches the end of a compressed movie
    // while probing, which it does for any movie without sound or video packets; so it opens
    // the same movie inflated to the uncompressed form, byte for byte the same tags.
    std::vector<uint8_t> compressed;
    {
        FILE* f = std::fopen(out.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            compressed.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(f);
    }
    std::vector<uint8_t> plain(reader.fileLength);
    std::copy(compressed.begin(), compressed.begin() + 8, plain.begin());
    plain[0] = 'F';
    uLongf plainSize = plain.size() - 8;
    ASSERT_EQ(uncompress(plain.data() + 8, &plainSize, compressed.data() + 8, compressed.size() - 8), Z_OK);
    std::string inflated = Scratch("reelmint-movie-inflated.swf");
    {
        FILE* f = std::fopen(inflated.c_str(), "wb");
        std::fwrite(plain.data(), 1, plain.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(TestSupport::RunTool({"ffprobe", "-v", "error", inflated}).exitCode, 0);
}

TEST_F(ReelmintTest, EventsComeFromTheWorkerInTheirOrder)
{
    std::string out = Scratch("reelmint-events.swf");
    EXPECT_EQ(Build(out, u"<m frames='4'/>"), VARIANT_TRUE);
    ASSERT_TRUE(log.WaitForEnd());
    std::vector<Event> events = log.Events();
    std::vector<std::pair<DISPID, LONG>> seen;
    for (const Event& e : events) {
        EXPECT_NE(e.thread, std::this_thread::get_id());
        seen.emplace_back(e.id, e.id == DISPID_RM_ProgressEvent ? e.args.at(0) : -1);
        if (e.id == DISPID_RM_ProgressEvent) {
            EXPECT_EQ(e.args.at(1), 0);
        }
    }
    using P = std::pair<DISPID, LONG>;
    EXPECT_EQ(seen, (std::vector<P>{{10, 0},
                                    {30, -1},
                                    {10, 0},
                                    {10, 100},
                                    {10, 0},
                                    {10, 25},
                                    {10, 50},
                                    {10, 75},
                                    {10, 100},
                                    {10, 100},
                                    {40, -1},
                                    {10, 0}}));
    FSTagReader reader = FSTagReader::FromFile(out);
    EXPECT_EQ(Types(reader), (std::vector<int>{45, 1, 1, 1, 1, 0}));
    // SoundStreamHead2: 44100 / 25 samples.
    EXPECT_EQ(reader.tags[0].body[2] | (reader.tags[0].body[3] << 8), 1764);
}

// A client that lets go of the object in its CreationCompleted handler: the build holds the object
// until the worker is done, and the object is then destroyed on the worker without ending the process.
TEST_F(ReelmintTest, ClientReleasingTheObjectInCreationCompletedIsSafe)
{
    using namespace std::chrono_literals;
    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = false;
    bool released = false;
    DWORD worker = 0;
    IReelmint* held = reelmint.Get();
    held->AddRef(); // the handler's reference, dropped in CreationCompleted
    ComPtr<Com::DispatchSink> releaser =
        Com::DispatchSink::Create(DIID__IReelmintEvents, [&](DISPID id, const DISPPARAMS&) {
            std::unique_lock<std::mutex> guard(mutex);
            if (id == DISPID_RM_CreationStarted) {
                worker = GetCurrentThreadId();
                changed.wait_for(guard, 10s, [&] { return gateOpen; }); // until the test let go
            } else if (id == DISPID_RM_CreationCompleted) {
                guard.unlock();
                held->Release();
                guard.lock();
                released = true;
                changed.notify_all();
            }
            return S_OK;
        });
    DWORD releaserCookie = 0;
    ASSERT_EQ(Com::Advise(reelmint.Get(), DIID__IReelmintEvents, releaser.Get(), &releaserCookie), S_OK);
    ASSERT_EQ(Com::Unadvise(reelmint.Get(), DIID__IReelmintEvents, cookie), S_OK);
    std::string out = Scratch("reelmint-released.swf");
    EXPECT_EQ(Build(out, u"<m frames='2'/>"), VARIANT_TRUE);
    reelmint = nullptr;
    releaser = nullptr; // the connection point keeps it
    {
        std::lock_guard<std::mutex> guard(mutex);
        gateOpen = true;
    }
    changed.notify_all();
    {
        std::unique_lock<std::mutex> guard(mutex);
        ASSERT_TRUE(changed.wait_for(guard, 30s, [&] { return released; }));
    }
    // The worker finishes the build, destroys the object and ends.
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(worker);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::filesystem::exists(task) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(std::filesystem::exists(task));
    EXPECT_TRUE(std::filesystem::exists(out));
}

TEST_F(ReelmintTest, FailedBuildsAreReportedAsFailures)
{
    struct Case
    {
        std::u16string xml;
        std::string file;
    };
    const Case cases[] = {
        {u"<m width='10'/>", Scratch("reelmint-noframes.swf")},
        {u"<m frames='2'", Scratch("reelmint-broken.swf")},
        {u"<m frames='2'/>", Scratch("no-such-folder/reelmint.swf")},
        // Values the file cannot hold: the header's 16-bit frame count and 8.8 frame rate, and
        // positions and sizes whose twips overflow its 31-bit fields.
        {u"<m frames='2000000000'/>", Scratch("reelmint-frames.swf")},
        {u"<m frames='2' framerate='1000'/>", Scratch("reelmint-rate.swf")},
        {u"<m frames='2' width='2147483647' height='2147483647'/>", Scratch("reelmint-size.swf")},
        {u"<m frames='2'><shapes><shape id='s'><rectangle left='0' top='0' right='200000000' bottom='5'/>"
         u"</shape></shapes></m>",
         Scratch("reelmint-rect.swf")},
        {u"<m frames='2'><shapes><shape id='s'><moveto x='-100000000' y='0'/><lineto x='1' y='1'/>"
         u"</shape></shapes></m>",
         Scratch("reelmint-point.swf")},
        {u"<m frames='2'><places><place id='a'><timeline begin='0' end='1'/><transform x='99999999' y='0'/>"
         u"</place></places></m>",
         Scratch("reelmint-place.swf")},
    };
    for (const Case& c : cases) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long peakBefore = usage.ru_maxrss;
        // A build that wrote what the file cannot hold before it failed would take seconds of
        // work; the work is measured in processor time, which waiting for a core does not add to.
        const double start = CpuSeconds();
        EventLog local;
        auto localSink = local.Sink();
        DWORD localCookie = 0;
        ASSERT_EQ(Com::Advise(reelmint.Get(), DIID__IReelmintEvents, localSink.Get(), &localCookie), S_OK);
        EXPECT_EQ(Build(c.file, c.xml), VARIANT_TRUE);
        ASSERT_TRUE(local.WaitForEnd());
        EXPECT_LT(CpuSeconds() - start, 1.0) << c.file;
        getrusage(RUSAGE_SELF, &usage);
        EXPECT_LT(usage.ru_maxrss - peakBefore, 64 * 1024) << c.file;
        Com::Unadvise(reelmint.Get(), DIID__IReelmintEvents, localCookie);
        std::vector<Event> events = local.Events();
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(events[events.size() - 3].id, DISPID_RM_CreationFailed) << c.file;
        EXPECT_FALSE(std::filesystem::exists(c.file));
        // The object waits for the worker to let go before the next build.
        for (int i = 0; i < 100; ++i) {
            VARIANT_BOOL ok;
            reelmint->Pause(&ok);
            reelmint->Pause(&ok);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

TEST_F(ReelmintTest, PauseHoldsTheBuildAndStopEndsItWithoutAFile)
{
    std::string out = Scratch("reelmint-stopped.swf");
    std::filesystem::remove(out);
    // The longest movie the file holds, with thirty actions a frame, builds for long enough.
    std::u16string places;
    for (int i = 0; i < 30; ++i) {
        places += u"<place id='a'><timeline begin='0' end='65535'/></place>";
    }
    EXPECT_EQ(Build(out, u"<m frames='65535'><places>" + places +
                             u"</places><actions><action id='a'><play/></action></actions></m>"),
              VARIANT_TRUE);
    ASSERT_TRUE(log.WaitFor(DISPID_RM_CreationStarted));
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(reelmint->Pause(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // The build holds at its next checkpoint. Between two checkpoints it sends at most two events
    // (the end of the conversion step sends 100 and 0, a frame sends one), so whatever the step
    // under way when the pause came, and however late it ends on a busy machine, no more than two
    // events follow the pause; a build that went on sends one a frame, thousands of them.
    const size_t atPause = log.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t held = log.Count();
    EXPECT_LE(held, atPause + 2) << "the paused build went on";
    // A second build is refused while this one runs.
    EXPECT_EQ(Build(Scratch("reelmint-second.swf"), u"<m frames='1'/>"), VARIANT_FALSE);
    // Pause again resumes.
    reelmint->Pause(&ok);
    EXPECT_TRUE(log.WaitForMoreThan(atPause + 2)) << "the build did not resume";
    // Stop on a paused build resumes it and ends it.
    reelmint->Pause(&ok);
    EXPECT_EQ(reelmint->Stop(&ok), S_OK);
    ASSERT_TRUE(log.WaitForEnd());
    EXPECT_FALSE(std::filesystem::exists(out));
    for (const Event& e : log.Events()) {
        EXPECT_NE(e.id, DISPID_RM_CreationFailed);
    }
    // Without a build, Stop and Pause just answer true.
    EXPECT_EQ(reelmint->Stop(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
}

TEST_F(ReelmintTest, DispatchRules)
{
    ComPtr<IDispatch> dispatch = reelmint.As<IDispatch>();
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"createfromxml")};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 300000);
    LPOLESTR file[] = {const_cast<LPOLESTR>(u"FileName")};
    EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, file, 1, 0, &id), DISP_E_UNKNOWNNAME);

    VARIANT args[4];
    for (VARIANT& v : args) {
        VariantInit(&v);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(300001, GUID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_BADVARTYPE);
    EXPECT_EQ(dispatch->Invoke(300009, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    DISPPARAMS four{args, nullptr, 4, 0};
    EXPECT_EQ(dispatch->Invoke(300000, GUID_NULL, 0, DISPATCH_METHOD, &four, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    DISPID named[] = {0};
    DISPPARAMS withName{args, named, 1, 1};
    EXPECT_EQ(dispatch->Invoke(300001, GUID_NULL, 0, DISPATCH_METHOD, &withName, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    VARIANT_BOOL ok = VARIANT_FALSE;
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &ok;
    DISPPARAMS one{args, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(300001, GUID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    args[0].vt = VT_I4;
    UINT argError = 9;
    EXPECT_EQ(dispatch->Invoke(300002, GUID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, &argError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);
    // SetAdditionalParam takes any name.
    const Com::Bstr anything(u"Anything");
    args[1].vt = VT_BSTR;
    args[1].bstrVal = anything.Get(); // borrowed for the call
    args[0].vt = VT_I4;
    DISPPARAMS two{args, nullptr, 2, 0};
    EXPECT_EQ(dispatch->Invoke(300005, GUID_NULL, 0, DISPATCH_METHOD, &two, nullptr, nullptr, nullptr), S_OK);

    ComPtr<IProvideClassInfo2> info = reelmint.As<IProvideClassInfo2>();
    GUID guid{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), S_OK);
    EXPECT_EQ(guid, DIID__IReelmintEvents);
}

TEST(ReelmintRegistrationTest, ProgIdsFindTheClasses)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct Case
    {
        const char16_t* progId;
        CLSID clsid;
    };
    for (const Case& c :
         {Case{u"Reelmint.FlashBuilder.1", CLSID_CReelmint}, Case{u"Reelmint.FlashBuilder", CLSID_CReelmint},
          Case{u"Reelmint.FlashFileBuilder.1", CLSID_CFlashFileBuilder},
          Case{u"Reelmint.FlashFileBuilder", CLSID_CFlashFileBuilder}}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << Platform::Utf16ToUtf8(c.progId);
        EXPECT_EQ(clsid, c.clsid);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Reelmint.FlashBuilder\\CurVer", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char16_t text[64] = {};
    DWORD size = sizeof(text);
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"Reelmint.FlashBuilder.1");
    RegCloseKey(key);
}

TEST(ReelmintConcurrencyTest, ConcurrentBuildsKeepTheirOwnFiles)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string png = Scratch("reelmint-concurrent.png");
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=s=96x64", "-frames:v", "1"}, png));
    constexpr int kBuilds = 4;
    std::vector<ComPtr<IReelmint>> objects(kBuilds);
    std::vector<std::unique_ptr<EventLog>> logs;
    std::vector<ComPtr<Com::DispatchSink>> sinks;
    for (int i = 0; i < kBuilds; ++i) {
        ASSERT_EQ(CoCreateInstance(CLSID_CReelmint, nullptr, CLSCTX_ALL, IID_IReelmint, objects[i].PutVoid()),
                  S_OK);
        logs.push_back(std::make_unique<EventLog>());
        sinks.push_back(logs.back()->Sink());
        DWORD cookie = 0;
        ASSERT_EQ(Com::Advise(objects[i].Get(), DIID__IReelmintEvents, sinks.back().Get(), &cookie), S_OK);
    }
    for (int i = 0; i < kBuilds; ++i) {
        // Each build has its own frame count, so each file shows whose it is.
        std::u16string xml = u"<m frames='" + Platform::Utf8ToUtf16(std::to_string(10 + i)) +
                             u"'><library><image id='p' path='" + Platform::Utf8ToUtf16(png) +
                             u"'/></library></m>";
        const Com::Bstr name(
            Platform::Utf8ToUtf16(Scratch("reelmint-concurrent-" + std::to_string(i) + ".swf")));
        const Com::Bstr text(xml);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(objects[i]->CreateFromXml(name.Get(), text.Get(), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
    }
    for (int i = 0; i < kBuilds; ++i) {
        ASSERT_TRUE(logs[i]->WaitForEnd());
        FSTagReader reader =
            FSTagReader::FromFile(Scratch("reelmint-concurrent-" + std::to_string(i) + ".swf"));
        EXPECT_EQ(reader.frameCount, 10 + i);
        EXPECT_EQ(reader.tags.front().type, 35);
    }
    // No scratch file of the builds is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("reelmint-image-", 0), std::string::npos);
    }
}
