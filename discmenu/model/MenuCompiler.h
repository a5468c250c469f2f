#pragma once

// The bases between a menu document and the programs that build a disc from it: the
// serializer (turns a menu into the text a menu builder component reads; it carries a mode,
// announced to its listeners when it changes) and the compiler (starts a build into a folder
// once, and announces start, progress, stop, failure and completion to its receivers).

#include "platform/vcl/UnicodeString.h"
#include "timeline/model/EventsDispatcher.h"

#include <memory>

namespace MenuBase {

class Menu;
class MenuCompiler;
class MenuProject;
class MenuSerializer;

class IEventsReceiver
{
public:
    virtual void OnBuildStarted(MenuCompiler* compiler) = 0;
    // The build's progress in percent.
    virtual void OnBuildProgress(MenuCompiler* compiler, int percent) = 0;
    // Stopped on request.
    virtual void OnBuildStopped(MenuCompiler* compiler) = 0;
    virtual void OnBuildFinished(MenuCompiler* compiler) = 0;
    virtual void OnBuildFailed(MenuCompiler* compiler) = 0;

protected:
    ~IEventsReceiver() = default;
};

// Delivers each call to every registered receiver, on the calling thread.
class EventsDispatcher : public TimeLineEditing::EventsDispatcher<IEventsReceiver>, public IEventsReceiver
{
public:
    void OnBuildStarted(MenuCompiler* compiler) override
    {
        Deliver(&IEventsReceiver::OnBuildStarted, compiler);
    }
    void OnBuildProgress(MenuCompiler* compiler, int percent) override
    {
        Deliver(&IEventsReceiver::OnBuildProgress, compiler, percent);
    }
    void OnBuildStopped(MenuCompiler* compiler) override
    {
        Deliver(&IEventsReceiver::OnBuildStopped, compiler);
    }
    void OnBuildFinished(MenuCompiler* compiler) override
    {
        Deliver(&IEventsReceiver::OnBuildFinished, compiler);
    }
    void OnBuildFailed(MenuCompiler* compiler) override
    {
        Deliver(&IEventsReceiver::OnBuildFailed, compiler);
    }
};

class IMenuSerializerEventsReceiver
{
public:
    // The serializer's mode changed.
    virtual void OnSerializerStateChanged(MenuSerializer* serializer) = 0;

protected:
    ~IMenuSerializerEventsReceiver() = default;
};

class MenuSerializerEventsDispatcher : public TimeLineEditing::EventsDispatcher<IMenuSerializerEventsReceiver>
{
public:
    void OnSerializerStateChanged(MenuSerializer* serializer)
    {
        Deliver(&IMenuSerializerEventsReceiver::OnSerializerStateChanged, serializer);
    }
};

class MenuSerializer
{
public:
    // The modes the owners set: 0 editing view, 1 playing preview, 2 build.
    static constexpr int kEditing = 0;
    static constexpr int kPreview = 1;
    static constexpr int kBuild = 2;

    MenuSerializer();
    MenuSerializer(const MenuSerializer&) = delete;
    MenuSerializer& operator=(const MenuSerializer&) = delete;
    virtual ~MenuSerializer();
    // The builder text of the menu: every visible page for a negative index, else that page
    // alone; empty when nothing can be written.
    virtual UnicodeString Serialize(Menu* menu, int pageIndex) = 0;

    // Announced to the receivers when it differs from the current mode.
    void SetMode(int value);
    int GetMode() const { return mode; }
    MenuSerializerEventsDispatcher* GetEvents() const { return events.get(); }

private:
    int mode = kEditing;
    std::unique_ptr<MenuSerializerEventsDispatcher> events;
};

class MenuCompiler
{
public:
    MenuCompiler();
    MenuCompiler(const MenuCompiler&) = delete;
    MenuCompiler& operator=(const MenuCompiler&) = delete;

    // Begins the build of the document into the folder; true when it was started.
    virtual bool StartBuild(MenuProject* project, const UnicodeString& folder) = 0;
    virtual void RequestStop() = 0;
    virtual void RequestPause() = 0;
    // Back to idle, without an output folder; a derived compiler calls it when its build ended.
    virtual void Reset();
    virtual MenuSerializer* GetSerializer() = 0;
    virtual void SetSerializer(MenuSerializer* serializer) = 0;
    virtual ~MenuCompiler();
    // False while a build runs or when StartBuild fails; otherwise remembers the folder.
    virtual bool Build(MenuProject* project, const UnicodeString& folder);
    // RequestStop and back to idle; nothing while idle.
    virtual void Stop();
    // RequestPause while building.
    virtual void Pause();

    EventsDispatcher* GetEvents() const { return events.get(); }
    const UnicodeString& GetOutputFolder() const { return outputFolder; }
    bool IsRunning() const { return running; }

private:
    std::unique_ptr<EventsDispatcher> events;
    UnicodeString outputFolder;
    bool running = false;
};

} // namespace MenuBase
