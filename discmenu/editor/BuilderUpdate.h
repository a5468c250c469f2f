#pragma once

// A bracket of one of the builder's own updates: the deferred work runs when the outermost one
// closes.

#include "discmenu/model/MenuBuilder.h"

namespace SimpleMenu {

class BuilderUpdate
{
public:
    explicit BuilderUpdate(MenuBase::Builder* builder) : builder_(builder) { builder_->BeginUpdate(); }
    ~BuilderUpdate() { builder_->EndUpdate(); }
    BuilderUpdate(const BuilderUpdate&) = delete;
    BuilderUpdate& operator=(const BuilderUpdate&) = delete;

private:
    MenuBase::Builder* builder_;
};

} // namespace SimpleMenu
