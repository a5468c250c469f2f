#include "timeline/model/BaseLineObject.h"

#include "timeline/model/BaseLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include "foundation/xml/XMLDocumentWrapper.h"

#include <cmath>
#include <memory>

namespace TimeLineEditing {

using namespace XMLReading;

double WholeMs(double time, bool wholeMs)
{
    return wholeMs ? std::floor(time) : time;
}

namespace {

// A time that is not a finite number ("nan", "inf" scan as numbers) would break the order of a
// line: it is read as absent.
void ReadTime(const XML::XMLAttributes& attributes, const WCHAR* name, double& time)
{
    double value = time;
    if (ReadDouble(attributes, name, value) && std::isfinite(value)) {
        time = value;
    }
}

} // namespace

BaseLineObject::~BaseLineObject()
{
    if (line_) {
        line_->ForgetObject(this);
        line_ = nullptr;
    }
}

TimeLineObject* BaseLineObject::GetParent()
{
    return line_;
}

bool BaseLineObject::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"begin", begin_);
    node.SetAttributeValue(u"end", end_);
    node.SetAttributeValue(u"caption", caption_.c_str());
    return true;
}

bool BaseLineObject::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectChange(this, true);
    }
    const XML::XMLAttributes attributes(node);
    ReadDataXML(attributes);
    ReadTime(attributes, u"begin", begin_);
    ForgetLineOrder();
    ReadTime(attributes, u"end", end_);
    UnicodeString caption;
    ReadText(attributes, u"caption", caption);
    caption_ = caption;
    if (events) {
        events->OnObjectChange(this, false);
    }
    return true;
}

BaseLineObject* BaseLineObject::NewEmpty()
{
    return new BaseLineObject();
}

BaseLineObject* BaseLineObject::Clone()
{
    std::unique_ptr<BaseLineObject> copy(NewEmpty());
    copy->ReadNative(*this);
    return copy.release();
}

bool BaseLineObject::ReadNative(const BaseLineObject& other)
{
    ReadDataNative(other);
    double time = 0;
    if (StoredReal(other.begin_, time) && std::isfinite(time)) {
        begin_ = time;
        ForgetLineOrder();
    }
    if (StoredReal(other.end_, time) && std::isfinite(time)) {
        end_ = time;
    }
    caption_ = StoredText(other.caption_);
    return true;
}

void BaseLineObject::Delete()
{
    RemoveFromLine();
    if (line_) {
        // A locked line refused to let the object go: destroying it now would leave the line
        // holding a destroyed object.
        return;
    }
    delete this;
}

void BaseLineObject::LimitBegin(double& time)
{
    if (!(end_ >= time)) {
        time = end_;
    }
}

void BaseLineObject::LimitEnd(double& time)
{
    if (begin_ > time) {
        time = begin_;
    }
}

void BaseLineObject::SetBeginRaw(double time, bool wholeMs)
{
    StoreBegin(time, wholeMs);
}

void BaseLineObject::SetEndRaw(double time, bool wholeMs)
{
    StoreEnd(time, wholeMs);
}

void BaseLineObject::StoreBegin(double time, bool wholeMs)
{
    begin_ = WholeMs(time, wholeMs);
    ForgetLineOrder();
}

void BaseLineObject::StoreEnd(double time, bool wholeMs)
{
    end_ = WholeMs(time, wholeMs);
}

void BaseLineObject::Shift(double delta, bool wholeMs)
{
    double d = WholeMs(delta, wholeMs);
    begin_ += d;
    end_ += d;
    ForgetLineOrder();
}

void BaseLineObject::ForgetLineOrder()
{
    if (line_) {
        line_->beginOrdered_ = false;
    }
}

void BaseLineObject::SetBegin(double time, bool wholeMs)
{
    if (line_) {
        line_->SetObjectBegin(this, time);
        return;
    }
    LimitBegin(time);
    SetBeginRaw(time, wholeMs);
}

void BaseLineObject::SetEnd(double time, bool wholeMs)
{
    if (line_) {
        line_->SetObjectEnd(this, time);
        return;
    }
    LimitEnd(time);
    SetEndRaw(time, wholeMs);
}

void BaseLineObject::Move(double delta, bool wholeMs)
{
    if (line_) {
        line_->MoveObjectBy(this, delta);
        return;
    }
    Shift(delta, wholeMs);
}

void BaseLineObject::KeepFragments(const std::vector<Structures::BOUNDS>& intervals)
{
    if (line_) {
        line_->KeepObjectFragments(this, intervals);
    }
}

void BaseLineObject::RemoveFromLine()
{
    if (line_) {
        line_->DetachObject(this);
    }
}

double BaseLineObject::GetMaxTransitionDuration()
{
    if (!line_) {
        return 0;
    }
    BaseLineObject* next = line_->GetNext(this);
    if (!next) {
        return 0;
    }
    BaseLineObject* prev = line_->GetPrev(this);
    double a = prev ? prev->GetEnd() - begin_ : 0;
    BaseLineObject* afterNext = line_->GetNext(next);
    double b = afterNext ? next->GetEnd() - afterNext->GetBegin() : 0;
    double own = end_ - begin_ - a;
    double shared = next->GetEnd() - next->GetBegin() - b;
    return own < shared ? own : shared;
}

} // namespace TimeLineEditing
