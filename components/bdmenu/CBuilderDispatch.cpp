#include "components/bdmenu/CBuilderDispatch.h"

namespace BluRayMenu {

void CBuilderDispatch::Begin(int result)
{
    if (IEventsMenuBuilder* receiver = openReceiver_.load()) {
        receiver->Begin(result);
    }
}

void CBuilderDispatch::Progress(int operation, int page, int percent)
{
    if (IEventsMenuBuilder* receiver = openReceiver_.load()) {
        receiver->Progress(operation, page, percent);
    }
}

void CBuilderDispatch::End(int result)
{
    if (IEventsMenuBuilder* receiver = openReceiver_.load()) {
        receiver->End(result);
    }
}

void CBuilderDispatch::BuildSide::Begin(int result)
{
    if (IEventsBuild* receiver = receiver_.load()) {
        receiver->Begin(result);
    }
}

void CBuilderDispatch::BuildSide::Progress(int operation, int page, int percent)
{
    if (IEventsBuild* receiver = receiver_.load()) {
        receiver->Progress(operation, page, percent);
    }
}

void CBuilderDispatch::BuildSide::End(int result)
{
    if (IEventsBuild* receiver = receiver_.load()) {
        receiver->End(result);
    }
}

} // namespace BluRayMenu
