#pragma once

// The file drop target: turns a window control into a target for files dragged from the file
// manager or another program and reports the dropped paths, in drop order, once per drop. The
// control's window procedure is replaced while it is the target; every other message reaches
// the control's own handling unchanged. User-interface thread only.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/WinWindows.h"

#include <functional>

using TDragFinishEvent = std::function<void(TObject* Sender, TStrings* str)>;

class TJEXDragFiles : public TComponent
{
public:
    explicit TJEXDragFiles(TComponent* AOwner);
    ~TJEXDragFiles() override;

    TWinControl* DragDropComponent() const { return target_; }
    // The previous target stops accepting files and gets its window procedure back; the new one
    // (when not null) accepts them.
    void SetDADComponent(TWinControl* Value);
    void SetDragDropComponent(TWinControl* Value) { SetDADComponent(Value); }

    // The list lives for the call only.
    TDragFinishEvent OnDragFinish;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    static LRESULT DADControlProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
    void Release();

    TWinControl* target_ = nullptr;
    HWND targetWindow_ = nullptr;
    WNDPROC oldProc_ = nullptr;
};
