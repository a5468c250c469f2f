#pragma once

// The node factory that knows every node type a drawing can consist of: property lists and
// translations, the drawing rectangle, effects, the typed lists, the group, and the eleven
// concrete drawings. Each prototype is initialised, so nodes made from it already hold their
// "Rect" child and property lists before their own XML is read.

#include "discmenu/model/NodeFactory.h"

namespace Drawings {

class Factory : public EditorBase::NodeFactory
{
public:
    Factory();

protected:
    ~Factory() override = default;
};

} // namespace Drawings
