/*
 * Forwards the project commands to the video menu frame, to a hook, or to both, testing each
 * before use, so either side may be absent. Only the update batch and the menu switch keep state
 * here: depth counts nested batches, and frameInBatch remembers that the frame's own batch is
 * open, so that one close answers one open.
 */
#include "discmenu/editor/FramevideomenuProject.h"

#include <utility>

TVideoMenuProjectFrames::TVideoMenuProjectFrames(TFrameVideoMenu* frame, Hooks hooks)
    : frame(frame), hooks(std::move(hooks))
{
}

void TVideoMenuProjectFrames::BeginUpdate()
{
    // Begin, Begin, End, End takes depth through 1, 2, 1, 0, so the frame is opened once and
    // closed once.
    if (depth++ == 0 && frame && frame->IsInitialized()) {
        frame->BeginMenuChange();
        frameInBatch = true;
    }
    if (hooks.beginUpdate) {
        hooks.beginUpdate();
    }
}

void TVideoMenuProjectFrames::EndUpdate()
{
    if (depth == 0) {
        return;
    }
    if (hooks.endUpdate) {
        hooks.endUpdate();
    }
    // Tests frameInBatch, not IsInitialized: a frame initialised in mid-batch was never opened and
    // must not be closed.
    if (--depth == 0 && frameInBatch) {
        frameInBatch = false;
        frame->EndMenuChange();
    }
}

bool TVideoMenuProjectFrames::IsMenuEnabled()
{
    return hooks.isMenuEnabled ? hooks.isMenuEnabled() : menuEnabled;
}

void TVideoMenuProjectFrames::SetMenuEnabled(bool enabled)
{
    // Kept even with a hook, because IsMenuEnabled falls back on it.
    menuEnabled = enabled;
    if (hooks.setMenuEnabled) {
        hooks.setMenuEnabled(enabled);
    }
}

bool TVideoMenuProjectFrames::SaveToProject(XML::XMLNodeWrapper videoMenu)
{
    return frame && frame->SaveToProject(videoMenu);
}

void TVideoMenuProjectFrames::SetMenuStandard(TimeLineEditing::TimeLine* timeline)
{
    if (hooks.setMenuStandard) {
        hooks.setMenuStandard(timeline);
    }
}

void TVideoMenuProjectFrames::LoadFromProject(XML::XMLNodeWrapper videoMenu)
{
    if (frame) {
        frame->LoadFromProject(videoMenu);
    }
}

bool TVideoMenuProjectFrames::GetProjectState()
{
    return frame && frame->GetProjectState();
}

void TVideoMenuProjectFrames::ApplyDefaultPreset()
{
    if (frame && frame->IsInitialized()) {
        frame->ApplyDefaultPreset();
    }
}

void TVideoMenuProjectFrames::ShowFirstPage()
{
    if (frame && frame->IsInitialized()) {
        frame->GetMenuEditor()->GetMenuViewer()->SetCurrentPage(0);
    }
}

void TVideoMenuProjectFrames::UpdateChapterImages()
{
    if (hooks.updateChapterImages) {
        hooks.updateChapterImages();
    } else if (frame && frame->IsInitialized()) {
        frame->RefreshChapterImages();
    }
}
