#include "MenuDocumentFixture.h"

#include "discmenu/model/MenuCompiler.h"

#include <string>
#include <vector>

namespace {

using namespace MenuBase;
using namespace MenuModelTest;

// A compiler whose start succeeds as told, counting the requests it gets.
class FakeCompiler : public MenuCompiler
{
public:
    bool StartBuild(MenuProject* /*project*/, const UnicodeString& /*folder*/) override
    {
        ++starts;
        return startSucceeds;
    }
    void RequestStop() override { ++stops; }
    void RequestPause() override { ++pauses; }
    MenuSerializer* GetSerializer() override { return nullptr; }
    void SetSerializer(MenuSerializer* /*serializer*/) override {}

    bool startSucceeds = true;
    int starts = 0;
    int stops = 0;
    int pauses = 0;
};

class FakeSerializer : public MenuSerializer
{
public:
    UnicodeString Serialize(Menu* /*menu*/, int /*pageIndex*/) override { return UnicodeString(); }
};

// Writes what it hears into a shared log; may remove itself or another receiver when it
// hears of a start.
class Listener : public IEventsReceiver
{
public:
    Listener(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void OnBuildStarted(MenuCompiler* compiler) override
    {
        log->push_back(name + " started");
        if (removeOnStart) {
            compiler->GetEvents()->RemoveReceiver(removeOnStart);
        }
    }
    void OnBuildProgress(MenuCompiler* /*compiler*/, int percent) override
    {
        log->push_back(name + " " + std::to_string(percent) + "%");
    }
    void OnBuildStopped(MenuCompiler*) override { log->push_back(name + " stopped"); }
    void OnBuildFinished(MenuCompiler*) override { log->push_back(name + " finished"); }
    void OnBuildFailed(MenuCompiler*) override { log->push_back(name + " failed"); }

    std::string name;
    std::vector<std::string>* log;
    IEventsReceiver* removeOnStart = nullptr;
};

class MenuBasesTest : public MenuFixture
{
};

TEST_F(MenuBasesTest, CompilerBuildsOnceAndStopsOnlyWhileBuilding)
{
    FakeCompiler compiler;
    compiler.Stop();
    compiler.Pause();
    EXPECT_EQ(compiler.stops, 0);
    EXPECT_EQ(compiler.pauses, 0);

    EXPECT_TRUE(compiler.Build(project_, u"/out/first"));
    EXPECT_TRUE(compiler.IsRunning());
    EXPECT_FALSE(compiler.Build(project_, u"/out/second"));
    EXPECT_EQ(compiler.starts, 1);
    EXPECT_EQ(Utf8(compiler.GetOutputFolder()), "/out/first");
    compiler.Pause();
    EXPECT_EQ(compiler.pauses, 1);
    compiler.Stop();
    EXPECT_EQ(compiler.stops, 1);
    EXPECT_FALSE(compiler.IsRunning());
    EXPECT_TRUE(compiler.GetOutputFolder().IsEmpty());

    // A start that fails leaves the compiler idle with the folder it had.
    ASSERT_TRUE(compiler.Build(project_, u"/out/third"));
    compiler.Reset();
    EXPECT_TRUE(compiler.GetOutputFolder().IsEmpty());
    ASSERT_TRUE(compiler.Build(project_, u"/out/fourth"));
    compiler.startSucceeds = false;
    compiler.Reset();
    EXPECT_FALSE(compiler.Build(project_, u"/out/fifth"));
    EXPECT_FALSE(compiler.IsRunning());
}

TEST_F(MenuBasesTest, DispatcherOrderAndRemovalDuringDelivery)
{
    FakeCompiler compiler;
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log), c("c", &log), first("first", &log);
    EventsDispatcher* events = compiler.GetEvents();
    EXPECT_FALSE(events->AddReceiver(nullptr));
    // On an empty dispatcher the front is the end.
    EXPECT_TRUE(events->AddReceiver(&a, true));
    EXPECT_TRUE(events->AddReceiver(&b));
    EXPECT_FALSE(events->AddReceiver(&a));
    EXPECT_TRUE(events->AddReceiver(&c));
    EXPECT_TRUE(events->AddReceiver(&first, true));
    // b removes itself while it is told: it is not told again, c after it still is.
    b.removeOnStart = &b;
    events->OnBuildStarted(&compiler);
    events->OnBuildProgress(&compiler, 40);
    EXPECT_EQ(log, (std::vector<std::string>{"first started", "a started", "b started", "c started",
                                             "first 40%", "a 40%", "c 40%"}));
    // A receiver removed by an earlier one in the same delivery is not told.
    log.clear();
    a.removeOnStart = &c;
    events->OnBuildStarted(&compiler);
    EXPECT_EQ(log, (std::vector<std::string>{"first started", "a started"}));
}

TEST_F(MenuBasesTest, SerializerAnnouncesOnlyModeChanges)
{
    struct Watcher : IMenuSerializerEventsReceiver
    {
        void OnSerializerStateChanged(MenuSerializer* serializer) override
        {
            modes.push_back(serializer->GetMode());
        }
        std::vector<int> modes;
    } watcher;
    FakeSerializer serializer;
    EXPECT_EQ(serializer.GetMode(), 0);
    serializer.GetEvents()->AddReceiver(&watcher);
    serializer.SetMode(0);
    serializer.SetMode(MenuSerializer::kBuild);
    serializer.SetMode(MenuSerializer::kBuild);
    serializer.SetMode(MenuSerializer::kEditing);
    EXPECT_EQ(watcher.modes, (std::vector<int>{2, 0}));
}

TEST_F(MenuBasesTest, BuilderOwnsTheProjectAndCountsItsBatches)
{
    {
        Builder empty(nullptr);
        EXPECT_EQ(empty.GetProject(), nullptr);
        empty.BeginUpdate();
        empty.EndUpdate();
    }
    const int references = factory_->GetRefCount();
    {
        Builder builder(factory_);
        EXPECT_GT(factory_->GetRefCount(), references);
        MenuProject* project = builder.GetProject();
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(builder.GetFactory(), factory_);
        builder.BeginUpdate();
        builder.BeginUpdate();
        EXPECT_EQ(builder.GetLockCount(), 1);
        builder.EndUpdate();
        builder.EndUpdate();
        EXPECT_EQ(builder.GetLockCount(), 0);
        // More ends than begins never make the count negative.
        builder.OnEndChanges();
        builder.OnEndChanges();
        EXPECT_EQ(builder.GetLockCount(), 0);
        builder.OnBeginChanges();
        EXPECT_EQ(builder.GetLockCount(), 1);
        EXPECT_EQ(project->GetEventsDispatcher()->GetReceiver(0), &builder);
    }
    EXPECT_EQ(factory_->GetRefCount(), references);
}

TEST_F(MenuBasesTest, FactoryProjectHoldsMenuAndTitleSets)
{
    EditorBase::NodeFactory* factory = new MenuBase::Factory;
    for (int typeId :
         {0x801, 0x802, 0x803, 0x804, 0x806, 0x807, 0x808, 0x809, 0x80A, 0x80B, 0x80C, 0x80E, 0x200}) {
        EXPECT_NE(factory->FindPrototype(typeId), nullptr) << std::hex << typeId;
    }
    for (int typeId : {0x805, 0x80D, 0x80F}) {
        EXPECT_EQ(factory->FindPrototype(typeId), nullptr) << std::hex << typeId;
    }
    {
        Ref<MenuProject> project(static_cast<MenuProject*>(factory->Create(0x800)));
        ASSERT_NE(project.get(), nullptr);
        ASSERT_EQ(project->GetChildCount(), 2);
        ASSERT_NE(project->GetMenu(), nullptr);
        ASSERT_NE(project->GetTitleSets(), nullptr);
        EXPECT_TRUE(project->GetMenu()->HasFlags(EditorBase::Node::kInvariable));
        ASSERT_NE(project->GetMenu()->GetPages(), nullptr);
        // Two projects share no children.
        Ref<MenuProject> other(static_cast<MenuProject*>(factory->Create(0x800)));
        EXPECT_NE(other->GetMenu(), project->GetMenu());
        // The children made for a new page, a video and a button.
        Ref<Page> page(static_cast<Page*>(factory->Create(Page::kTypeId)));
        EXPECT_NE(page->GetObjects(), nullptr);
        EXPECT_NE(page->GetMediaParams(), nullptr);
        Ref<VideoContent> video(static_cast<VideoContent*>(factory->Create(VideoContent::kTypeId)));
        EXPECT_NE(video->GetMediaParams(), nullptr);
        Ref<UniversalButton> button(static_cast<UniversalButton*>(factory->Create(UniversalButton::kTypeId)));
        EXPECT_NE(button->GetRect(), nullptr);
        EXPECT_EQ(button->GetStates(), nullptr);
        EXPECT_EQ(button->GetContent(), nullptr);
    }
    EXPECT_EQ(factory->GetRefCount(), 1);
    factory->Release();
}

} // namespace
