/*
 * Supplies the reference count and a default ApplyAction that does nothing.
 */
#include "discmenu/model/HistoryObject.h"

namespace EditorBase {

bool HistoryObject::ApplyAction(Action* /*action*/, bool /*undo*/)
{
    return false;
}

int HistoryObject::AddRef()
{
    return ++refCount_;
}

int HistoryObject::Release()
{
    // Kept in a local because the member is gone after the delete.
    int count = --refCount_;
    if (count == 0) {
        delete this;
    }
    return count;
}

} // namespace EditorBase
