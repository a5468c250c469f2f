/*
 * Saves and restores effect objects as XML or as a byte stream and evaluates their timelines.
 * SerializedObject's read methods reset the object and then call the Own... hooks, so a derived
 * class supplies just its own fields; Effect overrides them to add its timeline around those
 * hooks. The timeline queries scan the entries in stored order and answer from the first that
 * qualifies for time t, so that order decides between overlapping ones. Completeness is the one
 * query that alters entries, keeping the state of one-shot triggers in their type.
 */
#include "components/effects/EffectTimeline.h"

#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"
#include "components/shared/TextSplit.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace PictureLab::Serialize {

namespace {

// Strengths below this count as zero, and it is the smallest divisor used for a fade, so a fade of
// length 0 does not divide by zero.
constexpr double kEpsilon = 0.0001;

std::u16string Trim(const std::u16string& text)
{
    size_t first = text.find_first_not_of(u" \t\r\n");
    if (first == std::u16string::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(u" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        // A character outside ASCII becomes '?', which ends a number for strtol and strtod instead
        // of being truncated into some other digit.
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::u16string Number(double value)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.17g", value);
    return Widen(buffer);
}

} // namespace

// Converts the number at the front and ignores what follows, so "12px" gives 12; text with no
// leading number gives 0.
int32_t LeadingInt(const std::u16string& text)
{
    std::string narrow = Narrow(text);
    return static_cast<int32_t>(strtol(narrow.c_str(), nullptr, 10));
}

double LeadingDouble(const std::u16string& text)
{
    std::string narrow = Narrow(text);
    return strtod(narrow.c_str(), nullptr);
}

void ByteStream::WriteInt(int32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    bytes_.insert(bytes_.end(), bytes, bytes + 4);
}

void ByteStream::WriteDouble(double value)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    bytes_.insert(bytes_.end(), bytes, bytes + 8);
}

bool ByteStream::ReadInt(int32_t& value)
{
    // readPosition_ never passes the end, since only a successful read advances it, so this
    // unsigned subtraction cannot wrap. On a short stream the value and the position stay as they
    // were.
    if (bytes_.size() - readPosition_ < 4) {
        return false;
    }
    std::memcpy(&value, bytes_.data() + readPosition_, 4);
    readPosition_ += 4;
    return true;
}

bool ByteStream::ReadDouble(double& value)
{
    if (bytes_.size() - readPosition_ < 8) {
        return false;
    }
    std::memcpy(&value, bytes_.data() + readPosition_, 8);
    readPosition_ += 8;
    return true;
}

void SerializedObject::SetDescriptor(const std::u16string& text)
{
    size_t bar = text.find(u'|');
    // Without a bar, substr takes the whole text as the head, giving a type and no names.
    // "5|Blur|Soft" gives type 5 and the names Blur and Soft; a head that does not start with a
    // digit or a minus leaves the object unchanged.
    std::u16string head = Trim(text.substr(0, bar));
    if (head.empty() || (head[0] != u'-' && (head[0] < u'0' || head[0] > u'9'))) {
        return;
    }
    SetTypeAndNames(LeadingInt(head), bar == std::u16string::npos ? std::u16string() : text.substr(bar + 1));
}

void SerializedObject::SetTypeAndNames(int32_t type, const std::u16string& text)
{
    typeId_ = type;
    for (const std::u16string& piece : XmlUtils::Split(text, u"|")) {
        std::u16string name = Trim(piece);
        if (!name.empty()) {
            // Names are added to those already held. The first is what GetName returns and ToXml
            // writes; the others are accepted as aliases by IsName.
            names_.push_back(name);
        }
    }
}

size_t SerializedObject::StreamSize() const
{
    return OwnStreamSize() + GetName().size() + 5;
}

bool SerializedObject::Write(ByteStream* stream) const
{
    if (!stream) {
        return false;
    }
    OwnWrite(*stream);
    return true;
}

bool SerializedObject::Read(ByteStream* stream)
{
    Reset();
    if (!stream) {
        return false;
    }
    return OwnRead(*stream);
}

std::u16string SerializedObject::ToXml() const
{
    const std::u16string name = GetName();
    return u"<" + name + OwnXmlAttributes() + u">" + OwnXmlContent() + u"</" + name + u">";
}

// Takes the element whatever its name is; FromXmlString is the variant that insists on one of the
// object's names.
bool SerializedObject::FromXmlNode(const std::u16string& elementXml)
{
    Reset();
    return OwnFromXmlNode(elementXml);
}

bool SerializedObject::FromXmlString(const std::u16string& text)
{
    Reset();
    XmlUtils::CXmlNode node;
    if (!node.FromXmlString(text) || !IsName(node.GetName())) {
        return false;
    }
    return OwnFromXmlNode(text);
}

void SerializedObject::Reset()
{
    OwnReset();
}

std::u16string SerializedObject::GetName() const
{
    return names_.empty() ? std::u16string() : names_.front();
}

bool SerializedObject::IsName(const std::u16string& name) const
{
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

namespace Core {

void EffectTimeline::Write(ByteStream& stream) const
{
    // The count goes first because Read has no other way to know where the entries end. The field
    // order here and in Read must match.
    stream.WriteInt(static_cast<int32_t>(entries_.size()));
    for (const TimelineEntry& e : entries_) {
        stream.WriteInt(e.type);
        stream.WriteDouble(e.begin);
        stream.WriteDouble(e.end);
        stream.WriteDouble(e.fadein);
        stream.WriteDouble(e.fadeout);
        stream.WriteDouble(e.completeness);
    }
}

bool EffectTimeline::Read(ByteStream& stream)
{
    Clear();
    int32_t count = 0;
    if (!stream.ReadInt(count) || count < 0) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        TimelineEntry e;
        if (!stream.ReadInt(e.type) || !stream.ReadDouble(e.begin) || !stream.ReadDouble(e.end) ||
            !stream.ReadDouble(e.fadein) || !stream.ReadDouble(e.fadeout) ||
            !stream.ReadDouble(e.completeness)) {
            return false;
        }
        entries_.push_back(e);
    }
    return true;
}

std::u16string EffectTimeline::ToXml() const
{
    std::u16string xml;
    for (const TimelineEntry& e : entries_) {
        xml += u"<timeline type=\"" + Widen(std::to_string(e.type)) + u"\" begin=\"" + Number(e.begin) +
               u"\" end=\"" + Number(e.end) + u"\" fadein=\"" + Number(e.fadein) + u"\" fadeout=\"" +
               Number(e.fadeout) + u"\" completeness=\"" + Number(e.completeness) + u"\"/>";
    }
    return xml;
}

bool EffectTimeline::FromXmlNode(const std::u16string& elementXml)
{
    Clear();
    XmlUtils::CXmlNode node;
    XmlUtils::CXmlNodes entries;
    if (!node.FromXmlString(elementXml) || !node.GetNodes(u"timeline", entries)) {
        return false;
    }
    for (int i = 0; i < entries.GetCount(); ++i) {
        XmlUtils::CXmlNode item;
        if (!entries.GetAt(i, item)) {
            continue;
        }
        TimelineEntry e;
        e.type = LeadingInt(item.GetAttributeOrValue(u"type", u"1"));
        // With both times absent the entry covers only t = -1, so it stays out of play for times
        // from 0 on.
        e.begin = LeadingDouble(item.GetAttributeOrValue(u"begin", u"-1"));
        e.end = LeadingDouble(item.GetAttributeOrValue(u"end", u"-1"));
        e.fadein = LeadingDouble(item.GetAttributeOrValue(u"fadein", u"0"));
        e.fadeout = LeadingDouble(item.GetAttributeOrValue(u"fadeout", u"0"));
        e.completeness = LeadingDouble(item.GetAttributeOrValue(u"completeness", u"1"));
        entries_.push_back(e);
    }
    return true;
}

bool EffectTimeline::FromXmlString(const std::u16string& text)
{
    Clear();
    if (text.empty()) {
        return true;
    }
    return FromXmlNode(text);
}

// Takes the strength at t from the first entry covering it, or 0 when none does. With begin 0, end
// 1000, fadein 200, fadeout 400 and completeness 0.5, the hold runs from a = 200 to b = 600: t =
// 100 gives 100 / 200 * 0.5 = 0.25, t = 400 gives 0.5 and t = 800 gives 200 / 400 * 0.5 = 0.25.
bool EffectTimeline::Completeness(double t, double& out)
{
    if (entries_.empty()) {
        out = 1;
        return true;
    }
    bool changed = false;
    for (TimelineEntry& e : entries_) {
        if (!(e.begin <= t && t <= e.end)) {
            // Finding t outside the interval rearms a fired trigger, so that it can fire again
            // when t next enters.
            if (e.type == 1002) {
                e.type = 1001;
                changed = true;
            }
            continue;
        }
        if (e.completeness < kEpsilon) {
            out = 0;
            return changed;
        }
        const double a = e.begin + e.fadein;
        const double b = e.end - e.fadeout;
        double g = 0;
        if (a <= t && t <= b) {
            g = 1;
        } else if (e.begin <= t && t <= a) {
            g = (t - e.begin) / std::max(a - e.begin, kEpsilon);
        } else if (b < t && t <= e.end) {
            g = (e.end - t) / std::max(e.end - b, kEpsilon);
        }
        g *= e.completeness;
        out = g;
        if (g < kEpsilon) {
            return changed;
        }
        // Type 1001 is an armed trigger: the first query with a strength above the threshold
        // answers 1, whatever the fade gives, and turns the entry into 1002. As 1002 it answers 0
        // for the rest of the interval.
        if (e.type == 1001) {
            e.type = 1002;
            out = 1;
            return true;
        }
        if (e.type == 1002) {
            out = 0;
            return changed;
        }
        return changed;
    }
    out = 0;
    return changed;
}

// Maps t to 0..1 during the fade-in, 1..2 during the hold and 2..3 during the fade-out, then
// scales by the completeness. With fades of 200 and 400 in an interval from 0 to 1000 and
// completeness 1, t = 100 gives 0.5, t = 400 gives 1.5 and t = 800 gives 2.5.
bool EffectTimeline::Phase(double t, double& out) const
{
    if (entries_.empty()) {
        // No entries means permanently active, placed at the middle of the hold.
        out = 1.5;
        return true;
    }
    for (const TimelineEntry& e : entries_) {
        // An entry without strength is passed over here and a later one may answer, whereas
        // Completeness stops at it with 0.
        if (!(e.begin <= t && t <= e.end) || e.completeness < kEpsilon) {
            continue;
        }
        const double a = e.begin + e.fadein;
        const double b = e.end - e.fadeout;
        double p = 0;
        if (e.begin <= t && t < a) {
            p = (t - e.begin) / std::max(e.fadein, kEpsilon);
        } else if (a <= t && t < b) {
            p = 1 + (t - a) / std::max(b - a, kEpsilon);
        } else if (b <= t && t <= e.end) {
            p = 2 + (t - b) / std::max(e.end - b, kEpsilon);
        }
        out = p * e.completeness;
        return true;
    }
    out = 0;
    return true;
}

bool EffectTimeline::TimeFromBegin(double t, double& out) const
{
    out = 0;
    for (const TimelineEntry& e : entries_) {
        if (e.begin <= t && t <= e.end && e.completeness > 0) {
            out = std::clamp(t - e.begin, 0.0, std::max(e.end - e.begin, 0.0));
            break;
        }
    }
    return true;
}

bool EffectTimeline::Duration(double t, double& out) const
{
    out = 0;
    for (const TimelineEntry& e : entries_) {
        if (e.begin <= t && t <= e.end && e.completeness > 0) {
            out = e.end - e.begin;
            break;
        }
    }
    return true;
}

size_t Effect::StreamSize() const
{
    return SerializedObject::StreamSize() + timeline_.StreamSize();
}

bool Effect::Write(ByteStream* stream) const
{
    if (!stream) {
        return false;
    }
    // The timeline precedes the own fields, and Read takes them in the same order. sourceId_ and
    // randomNumber_ are not part of the stream, so Read leaves them at their defaults.
    timeline_.Write(*stream);
    OwnWrite(*stream);
    return true;
}

bool Effect::Read(ByteStream* stream)
{
    Reset();
    if (!stream) {
        return false;
    }
    return timeline_.Read(*stream) && OwnRead(*stream);
}

std::u16string Effect::ToXml() const
{
    const std::u16string name = GetName();
    return u"<" + name + u" sourceid=\"" + Widen(std::to_string(sourceId_)) + u"\" random=\"" +
           Widen(std::to_string(randomNumber_)) + u"\"" + OwnXmlAttributes() + u">" + OwnXmlContent() +
           timeline_.ToXml() + u"</" + name + u">";
}

bool Effect::FromXmlNode(const std::u16string& elementXml)
{
    Reset();
    if (!timeline_.FromXmlNode(elementXml)) {
        return false;
    }
    XmlUtils::CXmlNode node;
    // The result needs no check, because the timeline has just parsed the same text successfully.
    node.FromXmlString(elementXml);
    sourceId_ = LeadingInt(node.GetAttribute(u"sourceid", u"0"));
    randomNumber_ = LeadingInt(node.GetAttribute(u"randomnumber", u"-1"));
    return OwnFromXmlNode(elementXml);
}

bool Effect::FromXmlString(const std::u16string& text)
{
    Reset();
    XmlUtils::CXmlNode node;
    if (!node.FromXmlString(text) || !IsName(node.GetName())) {
        return false;
    }
    return FromXmlNode(text);
}

void Effect::Reset()
{
    timeline_.Clear();
    sourceId_ = 0;
    randomNumber_ = -1;
    OwnReset();
}

// Not const like its neighbours: a query can fire a trigger, so two calls at the same t may give 1
// and then 0.
double Effect::Completeness(double t)
{
    double out = 0;
    timeline_.Completeness(t, out);
    return out;
}

double Effect::Phase(double t) const
{
    double out = 0;
    timeline_.Phase(t, out);
    return out;
}

double Effect::TimeFromBegin(double t) const
{
    double out = 0;
    timeline_.TimeFromBegin(t, out);
    return out;
}

double Effect::Duration(double t) const
{
    double out = 0;
    timeline_.Duration(t, out);
    return out;
}

} // namespace Core

} // namespace PictureLab::Serialize
