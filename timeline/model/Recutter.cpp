/*
 * Runs a recut job on a COM component and passes its events on to listeners. The constructor
 * creates the component and attaches an event sink; if creation fails, component_ stays null and
 * the control calls return E_FAIL. Start describes the job as XML, offers the shared video files
 * cache and starts the component, whose events reach the OnComponent methods and then the
 * dispatcher. Two helpers at the end work out a timeline's output duration and a clip's index in
 * its line.
 */
#include "timeline/model/Recutter.h"

#include "timeline/model/BaseLine.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/ChapterList.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/RecutterEvents.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/XMLBuilder.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"

namespace TimeLineEditing {

Recutter::Recutter(TimeLine* timeline, REFCLSID componentClass)
    : timeline_(timeline), chapters_(std::make_unique<ChapterList>()),
      dispatcher_(std::make_unique<RecutterEventsDispatcher>())
{
    if (FAILED(CoCreateInstance(componentClass, nullptr, CLSCTX_ALL, __uuidof(IQivCutlane),
                                reinterpret_cast<void**>(&component_)))) {
        component_ = nullptr;
    }
    ConnectEvents();
}

Recutter::~Recutter()
{
    // Must come first, since an event arriving later would use the dispatcher destroyed on the
    // next line.
    DisconnectEvents();
    dispatcher_.reset();
    chapters_.reset();
    if (component_) {
        component_->Release();
        component_ = nullptr;
    }
    SetFormat(nullptr);
}

void Recutter::ConnectEvents()
{
    cookie_ = 0;
    sink_ = nullptr;
    if (!component_) {
        return;
    }
    Com::ComPtr<IConnectionPointContainer> container;
    if (FAILED(component_->QueryInterface(__uuidof(IConnectionPointContainer), container.PutVoid()))) {
        return;
    }
    Com::ComPtr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(DIID__IQivCutlaneEvents, point.Put())) || !point) {
        return;
    }
    sink_ = new RecutterEvents(this);
    sink_->AddRef();
    if (FAILED(point->Advise(sink_, &cookie_))) {
        // A zero cookie marks a sink that was never connected; DisconnectEvents then skips
        // Unadvise but still detaches and releases it.
        cookie_ = 0;
    }
}

void Recutter::DisconnectEvents()
{
    if (!sink_) {
        return;
    }
    // First cut the sink off from this job (waiting for an event under way): the component may
    // fire from its thread until Unadvise has returned, and later for a call already started.
    sink_->Detach();
    if (component_ && cookie_ != 0) {
        Com::ComPtr<IConnectionPointContainer> container;
        if (SUCCEEDED(component_->QueryInterface(__uuidof(IConnectionPointContainer), container.PutVoid()))) {
            Com::ComPtr<IConnectionPoint> point;
            if (SUCCEEDED(container->FindConnectionPoint(DIID__IQivCutlaneEvents, point.Put())) && point) {
                point->Unadvise(cookie_);
            }
        }
    }
    cookie_ = 0;
    sink_->Release();
    sink_ = nullptr;
}

void Recutter::SetFormat(IUnknown* format)
{
    // The new format gains its reference before the old one loses its own, so setting the same
    // object again cannot destroy it.
    if (format) {
        format->AddRef();
    }
    if (format_) {
        format_->Release();
    }
    format_ = format;
}

bool Recutter::GetFormat(IUnknown** out) const
{
    if (!out || !format_) {
        return false;
    }
    // The caller receives its own reference and has to release it.
    format_->AddRef();
    *out = format_;
    return true;
}

void Recutter::SetDestination(const WCHAR* path)
{
    destination_ = path ? path : u"";
}

void Recutter::GetDestination(BSTR* out) const
{
    if (!out) {
        return;
    }
    // Takes over the string already in the caller's variable and frees it on return, so that
    // variable must hold null or a valid BSTR.
    Com::Bstr old = Com::Bstr::Attach(*out);
    *out = Com::Bstr(destination_).Detach();
}

LONG Recutter::GetStatus()
{
    // Needs component_ to be set, which the callers here test first. A failed query gives -1,
    // which is neither the 0 that Start requires nor the 1 that Suspend requires, so both refuse.
    LONG status = -1;
    if (FAILED(OLE_CHECK_REPORT(component_->get_Status(&status)))) {
        return -1;
    }
    return status;
}

bool Recutter::IsRunning()
{
    return component_ && GetStatus() == 1;
}

HRESULT Recutter::Start()
{
    if (!component_) {
        return E_FAIL;
    }
    progress_ = 0.0;
    if (GetStatus() != 0) {
        return E_FAIL;
    }
    Com::Bstr xml;
    {
        // The inner block destroys the builder before the component starts; only the finished
        // string lives on.
        XMLBuilder builder;
        if (!builder.BuildRecutJobXML(this, xml.Out())) {
            return E_FAIL;
        }
    }
    // The cache is optional: when there is none, or Lock returns null, the job starts without it.
    if (gVideoFilesCache) {
        if (IQivVideoFilesCache* cache = gVideoFilesCache->Lock()) {
            component_->set_VideoFilesCache(cache);
            gVideoFilesCache->Unlock();
        }
    }
    suspended_ = false;
    return component_->Start(xml.Get());
}

HRESULT Recutter::Stop()
{
    if (!component_) {
        return E_FAIL;
    }
    suspended_ = false;
    return component_->Stop();
}

HRESULT Recutter::Suspend()
{
    if (!component_ || GetStatus() != 1) {
        return E_FAIL;
    }
    suspended_ = true;
    return component_->Suspend();
}

HRESULT Recutter::Resume()
{
    if (!component_) {
        return E_FAIL;
    }
    suspended_ = false;
    return component_->Resume();
}

void Recutter::OnComponentProgress(int percent)
{
    // No lower bound: the component's value is passed on as it came.
    progress_ = percent > 100 ? 100.0 : static_cast<double>(percent);
    // Listeners get the capped value, so 130 arrives as 100 and 42 as 42.
    dispatcher_->OnProgress(this, static_cast<int>(progress_.load()));
}

void Recutter::OnComponentNotify(int a, int b)
{
    dispatcher_->OnNotify(this, a, b);
}

void Recutter::OnComponentError(int code)
{
    // Reset before the event goes out, so a handler that looks at the progress finds 0.
    progress_ = 0.0;
    dispatcher_->OnError(this, code);
}

void Recutter::OnComponentFinished()
{
    progress_ = 0.0;
    dispatcher_->OnFinished(this);
}

double TimeLine::GetOutputDuration(TimeLine* timeline)
{
    if (!timeline) {
        return 0;
    }
    double duration = timeline->GetDuration();
    DeletionLine* deletions = timeline->GetDeletionLine();
    // Deletions count only while their line is enabled. A timeline of 10000 with deletions 1000 to
    // 3000 and 5000 to 5500 gives 7500, and a result below zero is returned as 0.
    if (deletions && deletions->GetEnabled()) {
        for (BaseLineObject* o = deletions->GetFirst(); o; o = deletions->GetNext(o)) {
            duration -= o->GetEnd() - o->GetBegin();
        }
    }
    return duration > 0 ? duration : 0;
}

int BaseLineObject::GetIndexInLine(BaseLineObject* obj)
{
    BaseLine* line = obj ? obj->GetLine() : nullptr;
    if (!line) {
        return -1;
    }
    int index = 0;
    // Counts the steps back to the start of the line, so the first clip gets 0 and the third gets
    // 2. The cost grows with the position, which matters when calling this for every clip.
    for (BaseLineObject* o = line->GetPrev(obj); o; o = line->GetPrev(o)) {
        ++index;
    }
    return index;
}

} // namespace TimeLineEditing
