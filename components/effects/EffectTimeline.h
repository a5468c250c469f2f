#pragma once

// The image-processing model's serialised effect objects: objects that read and write themselves
// as XML or into a byte stream, and the effect timeline (intervals with fade-in, fade-out and
// strength) from which an effect's strength, phase and local time at a moment are computed.

#include <cstdint>
#include <string>
#include <vector>

namespace PictureLab::Serialize {

// The byte stream of the stream form: 32-bit integers and doubles, little-endian.
class ByteStream
{
public:
    void WriteInt(int32_t value);
    void WriteDouble(double value);
    bool ReadInt(int32_t& value);
    bool ReadDouble(double& value);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void Assign(std::vector<uint8_t> bytes)
    {
        bytes_ = std::move(bytes);
        readPosition_ = 0;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t readPosition_ = 0;
};

class SerializedObject
{
public:
    SerializedObject() = default;
    SerializedObject(const SerializedObject&) = delete;
    SerializedObject& operator=(const SerializedObject&) = delete;

    // Hooks of a derived class for its own fields; the base has none.
    virtual size_t OwnStreamSize() const { return 0; }
    virtual void OwnWrite(ByteStream&) const {}
    virtual bool OwnRead(ByteStream&) { return true; }
    virtual std::u16string OwnXmlAttributes() const { return {}; }
    virtual std::u16string OwnXmlContent() const { return {}; }
    virtual bool OwnFromXmlNode(const std::u16string& /*elementXml*/) { return true; }
    virtual void OwnReset() {}

    // "N|name|name...": the type and the names, when N reads before the first "|".
    virtual void SetDescriptor(const std::u16string& text);
    virtual void SetTypeAndNames(int32_t type, const std::u16string& text);
    virtual ~SerializedObject() = default;
    virtual size_t StreamSize() const;
    virtual bool Write(ByteStream* stream) const;
    virtual bool Read(ByteStream* stream);
    virtual std::u16string ToXml() const;
    // Reads from an element given as its outer XML.
    virtual bool FromXmlNode(const std::u16string& elementXml);
    virtual bool FromXmlString(const std::u16string& text);
    virtual void Reset();
    std::u16string GetName() const;
    bool IsName(const std::u16string& name) const;

    int32_t TypeId() const { return typeId_; }

protected:
    int32_t typeId_ = 100000000;
    std::vector<std::u16string> names_;
};

namespace Core {

struct TimelineEntry
{
    int32_t type = 1;
    double begin = -1;
    double end = -1;
    double fadein = 0;
    double fadeout = 0;
    double completeness = 1;
};

class EffectTimeline
{
public:
    virtual ~EffectTimeline() = default;
    size_t StreamSize() const { return 48 * entries_.size(); }
    void Write(ByteStream& stream) const;
    bool Read(ByteStream& stream);
    std::u16string ToXml() const;
    // Reads the element's `timeline` children (the element given as its outer XML).
    bool FromXmlNode(const std::u16string& elementXml);
    bool FromXmlString(const std::u16string& text);
    void Clear() { entries_.clear(); }
    // True when a one-shot trigger changed state; false when nothing did.
    bool Completeness(double t, double& out);
    bool Phase(double t, double& out) const;
    bool TimeFromBegin(double t, double& out) const;
    bool Duration(double t, double& out) const;

    const std::vector<TimelineEntry>& Entries() const { return entries_; }
    void Append(const TimelineEntry& entry) { entries_.push_back(entry); }

private:
    std::vector<TimelineEntry> entries_;
};

class Effect : public SerializedObject
{
public:
    Effect() { Reset(); }
    size_t StreamSize() const override;
    bool Write(ByteStream* stream) const override;
    bool Read(ByteStream* stream) override;
    std::u16string ToXml() const override;
    bool FromXmlNode(const std::u16string& elementXml) override;
    bool FromXmlString(const std::u16string& text) override;
    void Reset() override;

    double Completeness(double t);
    double Phase(double t) const;
    double TimeFromBegin(double t) const;
    double Duration(double t) const;

    EffectTimeline& Timeline() { return timeline_; }
    int32_t SourceId() const { return sourceId_; }
    int32_t RandomNumber() const { return randomNumber_; }

protected:
    EffectTimeline timeline_;
    int32_t sourceId_ = 0;
    int32_t randomNumber_ = -1;
};

} // namespace Core

// The standard leading-number conversions of values read from XML.
int32_t LeadingInt(const std::u16string& text);
double LeadingDouble(const std::u16string& text);

} // namespace PictureLab::Serialize
