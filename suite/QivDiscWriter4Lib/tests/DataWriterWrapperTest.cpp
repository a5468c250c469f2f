// The program's writer component: attaching to the running writer, and the writer's media
// change reaching the user-interface thread.

#include "suite/QivDiscWriter4Lib/TDataWriter4.h"
#include "suite/QivDiscWriter4Lib/tests/WriterFixture.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/testing/EventPump.h"
#include "platform/vcl/Forms.h"

#include <cstdio>

using namespace WriterTest;

namespace {

bool Idle(TDataWriter4& writer)
{
    return writer.get_operation() == 0;
}

} // namespace

class DataWriterWrapperTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void SetUp() override { (void)Application; }
    TestSupport::ScratchFolder scratch_{"discwrapper"};
};

TEST_F(DataWriterWrapperTest, ConnectKindsAttachToTheRunningWriterOrMakeTheirOwn)
{
    TDataWriter4 first(nullptr);
    TDataWriter4 second(nullptr);
    TDataWriter4 own(nullptr);
    own.SetConnectKind(TConnectKind::ckNewInstance);
    EXPECT_FALSE(first.Connected());
    IDataWriter4* running = first.DefaultInterface();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(second.DefaultInterface(), running);
    EXPECT_NE(own.DefaultInterface(), running);

    // Once the component that made it lets it go, it is no longer the running writer.
    first.Disconnect();
    second.Disconnect();
    TDataWriter4 attachOnly(nullptr);
    attachOnly.SetConnectKind(TConnectKind::ckRunningInstance);
    auto previous = Com::SetCheckReporter([](const std::u16string&) {});
    EXPECT_THROW(attachOnly.Connect(), Com::ComError);
    Com::SetCheckReporter(previous);
}

TEST_F(DataWriterWrapperTest, MediaChangeArrivesOnTheUserInterfaceThread)
{
    std::string image = scratch_.File("disc.iso");
    TDataWriter4 writer(nullptr);
    int changes = 0;
    bool onMainThread = true;
    writer.OnMediaChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &writer);
        onMainThread = onMainThread && TThread::IsMainThread();
        ++changes;
    };
    ASSERT_EQ(writer.SetAdditionalParam(u"Image File", Com::Variant::FromText(Wide(image))), S_OK);
    ASSERT_EQ(writer.DetectDrives(), S_OK);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Idle(writer); }, 30000));
    writer.set_driveNum(static_cast<SHORT>(writer.get_driveCount() - 1));
    ASSERT_EQ(writer.Refresh(), S_OK);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Idle(writer); }, 30000));
    ASSERT_EQ(writer.get_cdState(), QivDiscStateEmpty);
    ASSERT_EQ(writer.StartReciveMediaChange(), S_OK);

    // A disc arrives: the image gets content; then it goes.
    MakeFile(image, 4096, 9);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return changes == 1; }, 30000));
    std::remove(image.c_str());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return changes == 2; }, 30000));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(writer.get_cdState(), QivDiscStateEmpty);
}
