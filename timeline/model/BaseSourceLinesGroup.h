#pragma once

// A group of media lines: it adds the loudness of its lines in percent (100 leaves the sound
// unchanged).

#include "timeline/model/BaseGroup.h"

namespace TimeLineEditing {

class BaseSourceLinesGroup : public BaseGroup
{
public:
    explicit BaseSourceLinesGroup(TimeLine* timeLine) : BaseGroup(timeLine) {}

    // The group's XML and "volume".
    bool WriteXML(ElementWriter node) override;
    // "volume" is read after the lines, whose reading resets it.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    void ReadNative(const BaseGroup& other) override;
    ~BaseSourceLinesGroup() override = default;
    // Also puts the volume back to 100.
    void Clear() override;

    int GetVolume() const { return volume_; }
    // Stored unchanged.
    void SetVolume(int volume);

private:
    int volume_ = 100;
};

} // namespace TimeLineEditing
