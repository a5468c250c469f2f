#pragma once

// Files dropped from other programs onto a skinned edit box: the object hooks the edit's window
// procedure, reads each WM_DROPFILES into a list of paths in drop order and hands it to
// OnDropFiles. Destroy it before the edit; on the user-interface thread.

#include "platform/skin/TspSkinEdit.h"
#include "platform/vcl/Classes.h"

#include <functional>

namespace XU_Useful {

class TDropFilesOnEdit
{
public:
    // A null edit gives an object that serves nothing.
    explicit TDropFilesOnEdit(TspSkinCustomEdit* Edit);
    virtual ~TDropFilesOnEdit();
    TDropFilesOnEdit(const TDropFilesOnEdit&) = delete;
    TDropFilesOnEdit& operator=(const TDropFilesOnEdit&) = delete;

    // Called once per drop with the dropped paths; the list is freed after the call.
    std::function<void(TStrings* Files)> OnDropFiles;

private:
    void EditWindowProc(TMessage& Message);

    TspSkinCustomEdit* edit_ = nullptr;
    TWndMethod previous_;
};

} // namespace XU_Useful
