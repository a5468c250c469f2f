#pragma once

// Effects (on the text line: text effects) that apply to the whole output during the object's
// stretch of time.

#include "timeline/model/BaseLineObject.h"
#include "timeline/model/EffectList.h"

namespace TimeLineEditing {

class EffectLineObject : public BaseLineObject
{
public:
    EffectLineObject() = default;

    // The base XML and a child "Effects".
    bool WriteXML(ElementWriter node) override;
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    bool ReadNative(const BaseLineObject& other) override;
    ~EffectLineObject() override = default;

    EffectList& GetEffects() { return effects_; }

protected:
    BaseLineObject* NewEmpty() override { return new EffectLineObject(); }

private:
    EffectList effects_{this};
};

} // namespace TimeLineEditing
