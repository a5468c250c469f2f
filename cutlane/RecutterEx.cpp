#include "cutlane/RecutterEx.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/Chapter.h"
#include "timeline/model/ChapterList.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/Recutter.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cmath>

using TimeLineEditing::BaseLineObject;
using TimeLineEditing::Recutter;
using TimeLineEditing::TimeLine;

namespace {

bool IsDiscType(int fileType)
{
    return fileType == 11 || fileType == 27;
}

// The file a main-line clip plays; empty for clips without a file.
UnicodeString ClipFileName(BaseLineObject* object)
{
    auto* clip = dynamic_cast<TimeLineEditing::BaseSourceLineObject*>(object);
    TimeLineEditing::Source* source = clip ? clip->GetSource() : nullptr;
    if (auto* audio = dynamic_cast<TimeLineEditing::AudioSource*>(source)) {
        return audio->FileName();
    }
    if (auto* image = dynamic_cast<TimeLineEditing::ImageSource*>(source)) {
        return image->FileName();
    }
    return UnicodeString();
}

} // namespace

RecutterEx::RecutterEx()
    : dispatcher_(std::make_unique<RecutterExEventsDispatcher>()),
      outputFiles_(std::make_unique<TStringList>())
{
    window_ = AllocateHWnd([this](TMessage& message) { WindowProc(message); });
}

RecutterEx::~RecutterEx()
{
    Reset();
    DeallocateHWnd(window_);
    if (format_) {
        format_->Release();
    }
}

void RecutterEx::SetFormat(IUnknown* format)
{
    if (format_) {
        format_->Release();
        format_ = nullptr;
    }
    Com::ComPtr<IQivMediaFormat> media;
    if (format && SUCCEEDED(format->QueryInterface(__uuidof(IQivMediaFormat), media.PutVoid())) && media) {
        media->CreateDuplicate(&format_);
    }
}

bool RecutterEx::Start(TimeLine* timeline)
{
    Reset();
    ended_ = false;
    SetTimeLine(timeline);
    UpdateFinished();
    if (EachClip && KeepNames) {
        CollectSourceNames();
        lastSourceName_ = UnicodeString();
        runCounter_ = 0;
    }
    return StartNextPart();
}

bool RecutterEx::Stop()
{
    finished_ = true;
    if (!current_.job || FAILED(current_.job->Stop())) {
        return false;
    }
    PostMessage(window_, WM_RECUT_STOPPED, 0, 0);
    return true;
}

bool RecutterEx::Pause()
{
    return current_.job && SUCCEEDED(current_.job->Suspend());
}

bool RecutterEx::Resume()
{
    return current_.job && SUCCEEDED(current_.job->Resume());
}

bool RecutterEx::IsRunning()
{
    return current_.job && current_.job->IsRunning();
}

bool RecutterEx::IsPaused() const
{
    return current_.job && current_.job->IsSuspended();
}

void RecutterEx::Reset()
{
    outputFiles_->Clear();
    sourceNames_.reset();
    inputFiles_.clear();
    RetireJob(current_);
    RetireJob(previous_);
    jobTimeline_.reset();
    totalDuration_ = 0.0;
    doneDuration_ = 0.0;
    position_ = -1.0;
}

void RecutterEx::SetTimeLine(TimeLine* timeline)
{
    jobTimeline_.reset(timeline ? timeline->Clone() : nullptr);
    if (!jobTimeline_ || !jobTimeline_->GetSourceLine()) {
        return;
    }
    TimeLineEditing::SourceLine* line = jobTimeline_->GetSourceLine();
    for (BaseLineObject* clip = line->GetFirst(); clip; clip = line->GetNext(clip)) {
        const UnicodeString name = ClipFileName(clip);
        if (!name.IsEmpty()) {
            inputFiles_.push_back(ExpandFileName(name));
        }
    }
}

void RecutterEx::UpdateFinished()
{
    finished_ = !jobTimeline_ || !jobTimeline_->GetSourceLine() || jobTimeline_->GetSourceLine()->IsEmpty();
    totalDuration_ = ComputeTotalDuration();
}

double RecutterEx::ComputeTotalDuration()
{
    if (!jobTimeline_) {
        return 0.0;
    }
    if (!EachClip) {
        return TimeLine::GetOutputDuration(jobTimeline_.get());
    }
    double total = 0.0;
    TimeLineEditing::SourceLine* line = jobTimeline_->GetSourceLine();
    for (BaseLineObject* clip = line ? line->GetFirst() : nullptr; clip; clip = line->GetNext(clip)) {
        total += clip->GetEnd() - clip->GetBegin();
    }
    return total;
}

void RecutterEx::CollectSourceNames()
{
    // One entry for each clip, in line order, so that the list is indexed by part number; a clip
    // that is not of a video file has an empty entry and its part is numbered instead.
    sourceNames_ = std::make_unique<TStringList>();
    TimeLineEditing::SourceLine* line = jobTimeline_ ? jobTimeline_->GetSourceLine() : nullptr;
    for (BaseLineObject* clip = line ? line->GetFirst() : nullptr; clip; clip = line->GetNext(clip)) {
        auto* object = dynamic_cast<TimeLineEditing::BaseSourceLineObject*>(clip);
        auto* video = object ? dynamic_cast<TimeLineEditing::VideoSource*>(object->GetSource()) : nullptr;
        sourceNames_->Add(video ? video->FileName() : UnicodeString());
    }
}

bool RecutterEx::StartNextPart()
{
    std::unique_ptr<TimeLine> partTimeline(NextPartTimeLine());
    if (!partTimeline) {
        return false;
    }
    Part part;
    part.job = CreateJob(partTimeline.get());
    part.timeline = std::move(partTimeline);
    SetJob(std::move(part));
    return StartJob();
}

TimeLine* RecutterEx::NextPartTimeLine()
{
    if (finished_ || !jobTimeline_) {
        return nullptr;
    }
    std::unique_ptr<TimeLine> copy(jobTimeline_->Clone());
    if (copy && EachClip) {
        TimeLineEditing::SourceLine* line = jobTimeline_->GetSourceLine();
        BaseLineObject* last = nullptr;
        for (BaseLineObject* clip = line->GetFirst(); clip && clip->GetBegin() <= position_;
             clip = line->GetNext(clip)) {
            last = clip;
        }
        BaseLineObject* clip = last ? line->GetNext(last) : line->GetFirst();
        if (clip) {
            const double begin = clip->GetBegin();
            const double end = clip->GetEnd();
            TimeLineEditing::SourceLine* partLine = copy->GetSourceLine();
            const double duration = copy->GetDuration();
            if (end < duration) {
                partLine->RemoveSpace(end, duration);
            }
            if (begin > 0) {
                partLine->RemoveSpace(0, begin);
            }
            position_ = begin;
            return copy.release();
        }
        copy.reset();
    }
    finished_ = true;
    return copy.release();
}

std::unique_ptr<Recutter> RecutterEx::CreateJob(TimeLine* partTimeline)
{
    auto job = std::make_unique<Recutter>(partTimeline);
    job->SetFileType(FileType);
    job->SetFormat(format_);
    const UnicodeString destination = MakeOutputPath();
    job->SetDestination(destination.c_str());
    job->SetSuppressReencoding(SuppressReencoding);
    CopyChapters(job.get(), partTimeline);
    return job;
}

void RecutterEx::SetJob(Part part)
{
    RetireJob(previous_);
    if (current_.job) {
        current_.job->GetEventsDispatcher()->RemoveReceiver(this);
    }
    previous_ = std::move(current_);
    current_ = std::move(part);
    current_.job->GetEventsDispatcher()->AddReceiver(this);
}

void RecutterEx::RetireJob(Part& part)
{
    if (part.job) {
        part.job->GetEventsDispatcher()->RemoveReceiver(this);
    }
    part.job.reset();
    part.timeline.reset();
}

bool RecutterEx::StartJob()
{
    if (!current_.job) {
        return false;
    }
    Com::Bstr text;
    current_.job->GetDestination(text.Out());
    const UnicodeString destination(text.View());
    ForceDirectories(ExtractFilePath(destination));
    if (FAILED(current_.job->Start())) {
        return false;
    }
    outputFiles_->Add(destination);
    return true;
}

UnicodeString RecutterEx::MakeOutputPath()
{
    const int n = outputFiles_->Count() + 1;
    if (IsDiscType(FileType)) {
        return IncludeTrailingPathDelimiter(OutputPath) + u"Disc" + IntToStr(n) + PathDelim;
    }
    if (!EachClip) {
        return MakeUnique(ExcludeTrailingPathDelimiter(OutputPath));
    }
    const UnicodeString extension = ExtractFileExt(OutputPath);
    const bool named =
        KeepNames && sourceNames_ && n - 1 < sourceNames_->Count() && !sourceNames_->Strings(n - 1).IsEmpty();
    if (!named) {
        return MakeUnique(ChangeFileExt(OutputPath, u"_" + IntToStr(n) + extension));
    }
    const UnicodeString s = sourceNames_->Strings(n - 1);
    int k = 0;
    if (s != lastSourceName_) {
        lastSourceName_ = s;
        k = n < sourceNames_->Count() && sourceNames_->Strings(n) == s ? 1 : 0;
    } else {
        k = runCounter_ + 1;
    }
    runCounter_ = k;
    const UnicodeString suffix = k != 0 ? u"_" + IntToStr(k) + extension : extension;
    return MakeUnique(ExtractFilePath(OutputPath) + ChangeFileExt(ExtractFileName(s), suffix));
}

bool RecutterEx::IsTaken(const UnicodeString& path) const
{
    const UnicodeString full = ExpandFileName(path);
    for (int i = 0; i < outputFiles_->Count(); ++i) {
        if (ExpandFileName(outputFiles_->Strings(i)) == full) {
            return true;
        }
    }
    return std::find(inputFiles_.begin(), inputFiles_.end(), full) != inputFiles_.end();
}

UnicodeString RecutterEx::MakeUnique(const UnicodeString& path) const
{
    // Two parts of one source that are not next to each other, same-named sources of different
    // folders, or an output named like an input would otherwise overwrite a file of the recut.
    if (!IsTaken(path)) {
        return path;
    }
    const UnicodeString extension = ExtractFileExt(path);
    const UnicodeString stem = ChangeFileExt(path, u"");
    for (int m = 1;; ++m) {
        const UnicodeString candidate = stem + u"_" + IntToStr(m) + extension;
        if (!IsTaken(candidate)) {
            return candidate;
        }
    }
}

void RecutterEx::CopyChapters(Recutter* job, TimeLine* partTimeline)
{
    TimeLineEditing::ChapterList* chapters = job->GetChapters();
    chapters->Clear();
    TimeLineEditing::MarkerList* markers = partTimeline->GetMarkers();
    for (int i = 0; markers && i < markers->GetCount(); ++i) {
        chapters->Add()->SetTime(markers->GetAt(i)->GetTime());
    }
}

void RecutterEx::OnProgress(Recutter*, int percent)
{
    PostMessage(window_, WM_RECUT_PROGRESS, static_cast<WPARAM>(percent), 0);
}

void RecutterEx::OnNotify(Recutter*, int, int) {}

void RecutterEx::OnError(Recutter*, int code)
{
    PostMessage(window_, WM_RECUT_ERROR, static_cast<WPARAM>(static_cast<unsigned>(code)), 0);
}

void RecutterEx::OnFinished(Recutter*)
{
    PostMessage(window_, WM_RECUT_FINISHED, 0, 0);
}

void RecutterEx::WindowProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_RECUT_PROGRESS:
        HandleProgressMessage(static_cast<int>(message.WParam));
        message.Result = 0;
        break;
    case WM_RECUT_ERROR:
        HandleErrorMessage(static_cast<int>(static_cast<unsigned>(message.WParam)));
        message.Result = 0;
        break;
    case WM_RECUT_FINISHED:
        HandleFinishedMessage();
        message.Result = 0;
        break;
    case WM_RECUT_STOPPED:
        HandleStoppedMessage();
        message.Result = 0;
        break;
    default:
        message.Result = DefWindowProc(window_, message.Msg, message.WParam, message.LParam);
    }
}

int RecutterEx::OverallPercent(double partDuration, int percent, double doneDuration, double totalDuration)
{
    if (totalDuration <= 0) {
        return -1;
    }
    const double overall = (partDuration * percent * 0.01 + doneDuration) / totalDuration * 100.0;
    return static_cast<int>(std::clamp(overall, 0.0, 100.0));
}

void RecutterEx::HandleProgressMessage(int percent)
{
    if (!current_.job || ended_) {
        return;
    }
    const double part = TimeLine::GetOutputDuration(current_.job->GetTimeLine());
    const int overall = OverallPercent(part, percent, doneDuration_, totalDuration_);
    if (overall >= 0) {
        dispatcher_->OnProgress(this, overall);
    }
}

void RecutterEx::HandleErrorMessage(int code)
{
    dispatcher_->OnError(this, code);
}

void RecutterEx::HandleFinishedMessage()
{
    if (!current_.job || ended_) {
        return;
    }
    Com::Bstr text;
    current_.job->GetDestination(text.Out());
    const UnicodeString destination(text.View());
    const double part = TimeLine::GetOutputDuration(current_.job->GetTimeLine());
    doneDuration_ += part;
    dispatcher_->OnFileDone(this, destination, position_, part);
    if (!StartNextPart()) {
        RaiseAllDone();
    }
}

void RecutterEx::HandleStoppedMessage()
{
    if (!ended_) {
        RaiseAllDone();
    }
}

void RecutterEx::RaiseAllDone()
{
    ended_ = true;
    dispatcher_->OnAllDone(this);
}
