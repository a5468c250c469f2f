/*
 * Holds two renderer pointers and a build stop flag for the whole menu pipeline in atomics, so
 * threads can set and read them without a lock; a getter returns null until its setter has run,
 * and nothing here deletes a renderer.
 */
#include "components/bdmenu/BluRayMenuInterfaces.h"

namespace BluRayMenu {

namespace {

std::atomic<IElementPictureRenderer*>& PictureRendererSlot()
{
    static std::atomic<IElementPictureRenderer*> renderer{nullptr};
    return renderer;
}

std::atomic<IEffectRenderer*>& EffectRendererSlot()
{
    static std::atomic<IEffectRenderer*> renderer{nullptr};
    return renderer;
}

} // namespace

void SetElementPictureRenderer(IElementPictureRenderer* renderer)
{
    PictureRendererSlot().store(renderer);
}

IElementPictureRenderer* GetElementPictureRenderer()
{
    return PictureRendererSlot().load();
}

void SetEffectRenderer(IEffectRenderer* renderer)
{
    EffectRendererSlot().store(renderer);
}

IEffectRenderer* GetEffectRenderer()
{
    return EffectRendererSlot().load();
}

std::atomic<int32_t>& BuildStopFlag()
{
    static std::atomic<int32_t> flag{0};
    return flag;
}

} // namespace BluRayMenu
