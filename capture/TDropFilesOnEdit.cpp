#include "capture/TDropFilesOnEdit.h"

#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Messages.h"

#include <memory>
#include <string>

namespace XU_Useful {

TDropFilesOnEdit::TDropFilesOnEdit(TspSkinCustomEdit* Edit) : edit_(Edit)
{
    if (!edit_) {
        return;
    }
    previous_ = edit_->WindowProc;
    edit_->WindowProc = [this](TMessage& Message) { EditWindowProc(Message); };
    DragAcceptFiles(edit_->Handle(), TRUE);
}

TDropFilesOnEdit::~TDropFilesOnEdit()
{
    if (edit_) {
        DragAcceptFiles(edit_->Handle(), FALSE);
        edit_->WindowProc = previous_;
    }
}

void TDropFilesOnEdit::EditWindowProc(TMessage& Message)
{
    if (Message.Msg != WM_DROPFILES) {
        previous_(Message);
        return;
    }
    auto drop = reinterpret_cast<HDROP>(Message.WParam);
    auto files = std::make_unique<TStringList>();
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Each name read whole: paths here may be longer than the 260 characters of a Windows
        // path, and a cut name would name another file.
        std::u16string name(DragQueryFileW(drop, i, nullptr, 0), u'\0');
        DragQueryFileW(drop, i, name.data(), UINT(name.size() + 1));
        files->Add(UnicodeString(name));
    }
    DragFinish(drop);
    if (OnDropFiles) {
        OnDropFiles(files.get());
    }
    Message.Result = 0;
}

} // namespace XU_Useful
