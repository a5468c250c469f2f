#pragma once

// Units of background work and the locked lists that hold them. A task is reference-counted:
// each list entry holds one reference, and whoever takes a task out of a list for a while adds
// a reference of its own first. Process runs a task once; a task that reports itself finished
// is not run again.

#include "platform/win/WinKernel.h"

#include <atomic>
#include <functional>
#include <vector>

namespace Tasks {

class Task
{
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Does the work; true when the task is finished.
    virtual bool Execute() = 0;
    virtual int AddRef();
    // Destroys the task when the count reaches 0.
    virtual int Release();
    // True at once when already finished; otherwise Execute, whose result is kept.
    bool Process();
    bool IsFinished() const { return finished; }

protected:
    // Only Release destroys a task.
    virtual ~Task() = default;

    bool finished = false;

private:
    std::atomic<int> refCount{1};
};

// Every operation holds the list's critical section while it works; Lock and Unlock hold it
// across several (the section is recursive).
class TaskList
{
public:
    // Called with the list, while it is still locked, after each addition.
    using AddedCallback = std::function<void(TaskList*)>;

    explicit TaskList(AddedCallback onAdded = nullptr);
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    virtual int Count();
    // Releases every entry.
    virtual ~TaskList();
    // -1 for a null task; otherwise takes a reference, appends, calls the callback and returns
    // the new index.
    virtual int Add(Task* task);
    // -1, touching nothing, for a null task or one not in the list; otherwise drops the list's
    // reference and returns the index it had.
    virtual int Remove(Task* task);
    // Nothing unless both indexes lie in 0 .. count - 1.
    virtual void Move(int from, int to);
    virtual void Clear();
    // No reference is added; null outside 0 .. count - 1.
    Task* GetAt(int index);
    void Lock();
    void Unlock();

private:
    std::vector<Task*> tasks;
    CRITICAL_SECTION section{};
    AddedCallback onAdded;
};

} // namespace Tasks
