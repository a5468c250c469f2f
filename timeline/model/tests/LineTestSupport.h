#pragma once

// Fixtures of the line tests: a timed source whose file length is fixed (no file is opened), a
// timeline whose event log names the lines and objects of a test, and short texts of what a
// line holds.

#include "ModelTestSupport.h"

#include "timeline/model/BaseLine.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/TimedSource.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

namespace ModelTest {

// A timed source of a file of a given length, without a file.
class FixedSource : public TimedSource
{
public:
    FixedSource(double begin, double end, double duration) : TimedSource(begin, end), duration_(duration) {}
    Source* Clone() override { return new FixedSource(GetSourceBegin(), GetSourceEnd(), duration_); }
    bool GetVideoFormat(IUnknown** out) override
    {
        if (out) {
            *out = nullptr;
        }
        return false;
    }
    bool GetAudioFormat(IUnknown** out) override { return GetVideoFormat(out); }
    double GetDuration() override { return duration_; }
    bool IsSeekEnabled() override { return true; }

private:
    double duration_;
};

inline std::string Ms(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "[0,100] [100,200]": the objects of a line in line order.
inline std::string Objects(BaseLine& line)
{
    std::string out;
    for (BaseLineObject* o = line.GetFirst(); o; o = line.GetNext(o)) {
        if (!out.empty()) {
            out += " ";
        }
        out += "[" + Ms(o->GetBegin()) + "," + Ms(o->GetEnd()) + "]";
    }
    return out;
}

// A detached object of the line's class at [begin, end].
inline BaseLineObject* NewAt(BaseLine& line, double begin, double end)
{
    BaseLineObject* o = line.NewObject();
    o->SetEndRaw(end, false);
    o->SetBeginRaw(begin, false);
    return o;
}

// Adds objects at the given stretches and names them A, B, C ... in the receiver.
inline std::vector<BaseLineObject*> Fill(BaseLine& line, RecordingReceiver& receiver,
                                         std::initializer_list<std::pair<double, double>> stretches)
{
    std::vector<BaseLineObject*> out;
    char name = 'A';
    for (auto [begin, end] : stretches) {
        BaseLineObject* o = NewAt(line, begin, end);
        EXPECT_TRUE(line.AddObject(o));
        receiver.Name(static_cast<TimeLineObject*>(o), std::string(1, name++));
        out.push_back(o);
    }
    return out;
}

} // namespace ModelTest
