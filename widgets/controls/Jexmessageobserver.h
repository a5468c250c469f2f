#pragma once

// The message observer: reports every message sent to a target window control, before and
// after its window procedure handles it, without subclassing the window. Two thread hooks
// (WH_CALLWNDPROC and WH_CALLWNDPROCRET of the thread that hooked the first observer) serve
// all observers of the process; a window that is observed carries the window property
// "PROP_OBSERVER_PTR" naming its first observer, which passes each message on to the further
// observers of the same window. A target whose window does not exist yet, or was destroyed, is
// waited for: the observer registers on the window's next successful creation. User-interface
// thread only.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/WinWindows.h"

#include <functional>
#include <vector>

using TWndProcEnterEvent = std::function<void(const CWPSTRUCT& pMsgInfo)>;
using TWndProcExitEvent = std::function<void(const CWPRETSTRUCT& pMsgInfo)>;

class TJEXMessageObserver : public TComponent
{
public:
    explicit TJEXMessageObserver(TComponent* AOwner);
    ~TJEXMessageObserver() override;

    // False at design time, when not Enabled, without Target, or when the hooks cannot be set.
    virtual bool Initialize();
    virtual void Deinitialize();
    // Registers on the target's window when it exists: as its first observer, or in the list of
    // the observer that already holds the window.
    virtual void HandleForm();
    // Leaves the window (a first observer hands it and its list to the next one) and waits for
    // the target's window to be made again.
    virtual void UnhandleForm();
    // The message as the hooks see it, for the target's window only; true when it was one.
    virtual bool ProcessFormMessage(const CWPSTRUCT& pMsgInfo);
    virtual bool ProcessFormRetMessage(const CWPRETSTRUCT& pMsgInfo);
    virtual void SetEnabled(bool Value);
    virtual void SetTarget(TWinControl* Value);

    bool Enabled() const { return enabled_; }
    TWinControl* Target() const { return target_; }
    // Whether the observer counts among the hooked ones, and whether it sits on its window.
    bool Hooked() const { return hooked_; }
    bool Registered() const { return registered_; }
    // Whether the two shared hooks are set (while at least one observer is hooked).
    static bool HooksInstalled();

    TWndProcEnterEvent OnWndProcEnter;
    TWndProcExitEvent OnWndProcExit;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CallWndRetProc(int code, WPARAM wParam, LPARAM lParam);
    bool IsTargetWindow(HWND hwnd) const;
    void JoinWaiting();
    void LeaveWaiting();

    bool enabled_ = true;
    TWinControl* target_ = nullptr;
    bool hooked_ = false;
    bool registered_ = false;
    HWND window_ = nullptr;
    std::vector<TJEXMessageObserver*> observers_;
};
