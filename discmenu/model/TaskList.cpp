#include "discmenu/model/TaskList.h"

#include <algorithm>

namespace Tasks {

int Task::AddRef()
{
    return ++refCount;
}

int Task::Release()
{
    const int count = --refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

bool Task::Process()
{
    if (finished) {
        return true;
    }
    finished = Execute();
    return finished;
}

TaskList::TaskList(AddedCallback onAdded) : onAdded(std::move(onAdded))
{
    InitializeCriticalSection(&section);
}

TaskList::~TaskList()
{
    Clear();
    DeleteCriticalSection(&section);
}

int TaskList::Count()
{
    Lock();
    const int count = static_cast<int>(tasks.size());
    Unlock();
    return count;
}

int TaskList::Add(Task* task)
{
    if (!task) {
        return -1;
    }
    Lock();
    task->AddRef();
    tasks.push_back(task);
    const int index = static_cast<int>(tasks.size()) - 1;
    try {
        if (onAdded) {
            onAdded(this);
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
    return index;
}

int TaskList::Remove(Task* task)
{
    if (!task) {
        return -1;
    }
    Lock();
    auto it = std::find(tasks.begin(), tasks.end(), task);
    int index = -1;
    if (it != tasks.end()) {
        index = static_cast<int>(it - tasks.begin());
        tasks.erase(it);
        task->Release();
    }
    Unlock();
    return index;
}

void TaskList::Move(int from, int to)
{
    Lock();
    const int count = static_cast<int>(tasks.size());
    if (from >= 0 && from < count && to >= 0 && to < count && from != to) {
        Task* task = tasks[static_cast<size_t>(from)];
        tasks.erase(tasks.begin() + from);
        tasks.insert(tasks.begin() + to, task);
    }
    Unlock();
}

void TaskList::Clear()
{
    Lock();
    std::vector<Task*> released;
    released.swap(tasks);
    for (Task* task : released) {
        task->Release();
    }
    Unlock();
}

Task* TaskList::GetAt(int index)
{
    Lock();
    Task* task =
        index >= 0 && index < static_cast<int>(tasks.size()) ? tasks[static_cast<size_t>(index)] : nullptr;
    Unlock();
    return task;
}

void TaskList::Lock()
{
    EnterCriticalSection(&section);
}

void TaskList::Unlock()
{
    LeaveCriticalSection(&section);
}

} // namespace Tasks
