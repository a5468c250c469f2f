/*
 * Turns pushed pictures and sound into a growing SWF file. Pictures are coded if needed, numbered
 * and queued in pendingFrames_, while the sound blocks wait in the audio encoder; Flush pairs the
 * two by index and makes movie frames of them. CreateVideoFile writes the definitions with a frame
 * count of 0, and CloseFile gives them again once the count is known. Pushes outside that span are
 * ignored, since open_ is set at the end of a successful creation and cleared at the close.
 */
#include "components/swf/StreamWriter.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/swf/FSAction.h"
#include "platform/swf/FSDefineButton2.h"
#include "platform/swf/FSDefineShape3.h"
#include "platform/swf/FSDefineVideo.h"
#include "platform/swf/FSDoAction.h"
#include "platform/swf/FSException.h"
#include "platform/swf/FSPlaceObject2.h"
#include "platform/swf/FSPush.h"
#include "platform/swf/FSSetBackgroundColor.h"
#include "platform/swf/FSShowFrame.h"
#include "platform/swf/FSSoundStreamBlock.h"
#include "platform/swf/FSSoundStreamHead2.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <new>

using namespace transform;

namespace Core::Reelmint {

namespace {
constexpr char kVideoName[] = "__video_00001__";
}

StreamWriter::~StreamWriter()
{
    CloseFile();
}

// Turns an FSException or a failed allocation inside the step into a text in lastError_ and closes
// the movie's file. The movie object and open_ stay as they are, so CloseFile still does its full
// clean-up and then answers false.
template <class F> void StreamWriter::Guarded(F step)
{
    try {
        step();
    } catch (const FSException& e) {
        lastError_ = e.what();
        if (movie_) {
            movie_->CloseFile();
        }
    } catch (const std::bad_alloc&) {
        lastError_ = "Out of memory";
        if (movie_) {
            movie_->CloseFile();
        }
    }
}

// Takes effect at the next CreateVideoFile. The open file works from its own copies of size and
// rate, so a call in between does not change its header.
void StreamWriter::SetVideoFormat(int width, int height, int bitrate, double frameRate)
{
    width_ = width;
    height_ = height;
    videoBitrate_ = bitrate;
    frameRate_ = frameRate;
}

void StreamWriter::SetAudioFormat(int bitrate, int sampleRate, int channels)
{
    audioBitrate_ = bitrate;
    sampleRate_ = sampleRate;
    channels_ = channels;
}

// Runs twice per finished file: at creation with 0 frames and at the close with the final count.
// The id and the size must be the same both times, so that the second set takes the same room as
// the first.
void StreamWriter::AddDefinitions(int frames)
{
    movie_->addTag(std::make_unique<FSSetBackgroundColor>(FSColor(0, 0, 0)));
    movie_->addTag(std::make_unique<FSDefineVideo>(videoId_, frames, fileWidth_, fileHeight_, 0, false, 2));
}

bool StreamWriter::CreateVideoFile(const std::u16string& fileName)
{
    CloseFile();
    firstFrameWritten_ = false;
    frameCounter_ = 0;
    fileName_ = fileName;
    nextVideoFrameNumber_ = 0;
    // Cleared after CloseFile, which may have recorded an error of the previous file; from here on
    // the text belongs to the new one.
    lastError_.clear();
    fileWidth_ = width_;
    fileHeight_ = height_;
    fileFrameRate_ = frameRate_;

    bool made = false;
    Guarded([&] {
        // SWF measures in twips, 20 to a pixel: a 320 x 240 picture gives bounds of 6400 x 4800.
        movie_ = std::make_unique<FSMovie2>(FSBounds(0, 0, fileWidth_ * 20, fileHeight_ * 20),
                                            static_cast<float>(fileFrameRate_));
        videoId_ = movie_->nextId();
        AddDefinitions(0);
        made = movie_->OpenFile(Platform::Utf16ToUtf8(fileName_));
    });
    // made is still false when the step threw, and then lastError_ already has its text. The
    // general text covers an OpenFile that answers false without throwing.
    if (!made) {
        if (lastError_.empty()) {
            lastError_ = "Cannot open file";
        }
        movie_.reset();
        return false;
    }

    // SoundStreamHead2 has rate codes for four sample rates only; other rates get no sound.
    if (audioBitrate_ > 0 && sampleRate_ > 0 && channels_ > 0 &&
        FSSoundStreamHead2::RateCode(sampleRate_) >= 0 && frameRate_ > 0.0 &&
        audioEncoder_.SetUp(audioBitrate_, sampleRate_, channels_, frameRate_)) {
        // The fraction is cut off: 44100 Hz at 25 frames a second gives 1764 samples, at 29.97 it
        // gives 1471. A failed sound set-up does not fail the file, which then goes on with
        // pictures alone.
        audioEncoder_.samplesPerFrame = static_cast<int32_t>(sampleRate_ / frameRate_);
    }

    // Without a video encoder there is no movie, so both encoders are shut down and open_ stays
    // false. No text is put into lastError_ on this path.
    if (!videoEncoder_.SetUp(width_, height_, frameRate_, videoBitrate_)) {
        videoEncoder_.Stop();
        audioEncoder_.Close();
        movie_.reset(); // closes the file with what has been written
        return false;
    }
    open_ = true;
    return true;
}

// Numbers run without gaps from 0, because an object that yields no tag does not use one up. The
// flush starts with tag 5001, and Flush takes at most 5000 of them, so at least one stays queued.
void StreamWriter::QueueCoded(IUnknown* coded)
{
    std::unique_ptr<FSVideoFrame> tag = StreamVideoEncoder::MakeTag(coded, videoId_, nextVideoFrameNumber_);
    if (!tag) {
        return;
    }
    pendingFrames_.push_back(std::move(tag));
    ++nextVideoFrameNumber_;
    if (pendingFrames_.size() > kFlushFrames) {
        Guarded([&] { Flush(false, false); });
    }
}

void StreamWriter::WriteVideo(IUnknown* video)
{
    if (!open_ || !video) {
        return;
    }
    Com::ComPtr<IQivMediaData> media;
    LONG type = 0;
    if (FAILED(video->QueryInterface(__uuidof(IQivMediaData), media.PutVoid())) ||
        FAILED(media->get_MediaType(&type))) {
        return;
    }
    // Pictures that arrive compressed skip the encoder and go into the queue as they are.
    if (type == QivMediaDataCompressedVideo) {
        QueueCoded(video);
        return;
    }
    Com::ComPtr<IUnknown> coded = videoEncoder_.Code(video);
    // Null is normal here: the codec may be holding the picture back.
    if (coded) {
        QueueCoded(coded.Get());
    }
}

void StreamWriter::WriteAudio(IUnknown* audio)
{
    if (open_) {
        audioEncoder_.Take(audio);
    }
}

// Lays an invisible button over the whole picture; pressing it sends the movie to frame 1 and
// plays it. The shape is added before the button, and the button before its placement, because SWF
// needs a character defined before it is used.
void StreamWriter::AddButton()
{
    int w = fileWidth_ * 20;
    int h = fileHeight_ * 20;
    int shapeId = movie_->nextId();
    auto shape = std::make_unique<FSDefineShape3>(shapeId, FSBounds(0, 0, w, h));
    shape->fillStyles.push_back(FSFillStyle::Solid(FSColor(0, 0, 0, 0)));
    shape->lineStyles.emplace_back(100, FSColor(0, 0, 0, 0));
    shape->records.push_back(FSShapeRecord::StyleChange(std::make_pair(0, 0), 1, 0, 1));
    // The lines are relative steps that add up to zero, so the rectangle closes at its starting
    // corner.
    shape->records.push_back(FSShapeRecord::Line(w, 0));
    shape->records.push_back(FSShapeRecord::Line(0, h));
    shape->records.push_back(FSShapeRecord::Line(-w, 0));
    shape->records.push_back(FSShapeRecord::Line(0, -h));
    movie_->addTag(std::move(shape));

    int buttonId = movie_->nextId();
    auto button = std::make_unique<FSDefineButton2>(buttonId, false);
    // The same shape serves all four states, so the area that reacts to the mouse is the full
    // picture.
    for (int state : {int(FSButton::Active), int(FSButton::Up), int(FSButton::Down), int(FSButton::Over)}) {
        button->buttons.emplace_back(state, shapeId, 5);
    }
    FSButtonEvent press(FSButtonEvent::Press);
    // The action stack is filled backwards: the argument, then the argument count 1, then the
    // function name. CallFunction takes all three and leaves a result, which Pop discards.
    press.add(std::make_unique<FSPush>(FSPush::Value(std::string("1"))));
    press.add(std::make_unique<FSPush>(FSPush::Value(int32_t(1))));
    press.add(std::make_unique<FSPush>(FSPush::Value(std::string("gotoAndPlay"))));
    press.add(std::make_unique<FSAction>(FSAction::CallFunction));
    press.add(std::make_unique<FSAction>(FSAction::Pop));
    button->events.push_back(std::move(press));
    movie_->addTag(std::move(button));

    // Depth 5 lies above the video, which is placed at depth 1, so the button gets the press.
    auto place = std::make_unique<FSPlaceObject2>(FSPlaceObject2::New, 5);
    place->identifier = buttonId;
    place->matrix = FSCoordTransform(0, 0);
    movie_->addTag(std::move(place));
}

void StreamWriter::AddStopAction()
{
    auto action = std::make_unique<FSDoAction>();
    action->add(std::make_unique<FSAction>(FSAction::NextFrame));
    action->add(std::make_unique<FSAction>(FSAction::CallMethod));
    action->add(std::make_unique<FSPush>(FSPush::Value(std::string("_root"))));
    action->add(std::make_unique<FSPush>(FSPush::Value(std::string("pause"))));
    action->add(std::make_unique<FSPush>(FSPush::Value(true)));
    action->add(std::make_unique<FSAction>(FSAction::CallFunction));
    action->add(std::make_unique<FSAction>(FSAction::Pop));
    movie_->addTag(std::move(action));
}

// Goes into the last frame when the movie shall not stop there: it calls gotoAndPlay with "1",
// pushed in the same order as in AddButton, and playback starts over.
void StreamWriter::AddLoopAction()
{
    auto action = std::make_unique<FSDoAction>();
    action->add(std::make_unique<FSPush>(FSPush::Value(std::string("1"))));
    action->add(std::make_unique<FSPush>(FSPush::Value(int32_t(1))));
    action->add(std::make_unique<FSPush>(FSPush::Value(std::string("gotoAndPlay"))));
    action->add(std::make_unique<FSAction>(FSAction::CallFunction));
    action->add(std::make_unique<FSAction>(FSAction::Pop));
    movie_->addTag(std::move(action));
}

// Writes the first n queued pictures, with block i going to picture i. Only the first picture of
// the file places the video object; later ones modify it.
void StreamWriter::Flush(bool final, bool end)
{
    size_t n = std::min(pendingFrames_.size(), kFlushFrames);
    bool sound = audioEncoder_.Active();
    if (sound) {
        size_t blocks = audioEncoder_.BlockCount();
        if (final) {
            // At the close the shorter queue decides: 120 pictures with 118 blocks give 118
            // frames, and CloseFile discards the rest.
            n = std::min(pendingFrames_.size(), blocks);
        } else if (blocks > 0 && n >= blocks) {
            // While the file is running, pictures without a block wait for their sound: of 5001
            // pictures with 4200 blocks, 4200 are written and 801 stay. With no block at all the
            // pictures go out without sound.
            n = blocks;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const BYTE* data = nullptr;
        LONG size = 0;
        bool hasBlock = sound && audioEncoder_.Block(i, data, size);
        if (i == 0 && !firstFrameWritten_) {
            auto place = std::make_unique<FSPlaceObject2>(FSPlaceObject2::New, 1);
            place->identifier = videoId_;
            place->setName(kVideoName);
            place->matrix = FSCoordTransform();
            movie_->addTag(std::move(place));
            movie_->addTag(std::move(pendingFrames_[0]));
            if (hasBlock) {
                auto head = std::make_unique<FSSoundStreamHead2>();
                int rate = FSSoundStreamHead2::RateCode(sampleRate_);
                head->playbackRate = rate;
                head->playbackSampleSize = 1;
                head->playbackChannels = 1;
                head->format = 2;
                head->streamRate = rate;
                head->streamSampleSize = 1;
                head->streamChannels = channels_ == 2 ? 1 : 0;
                head->streamSampleCount = static_cast<int>(sampleRate_ / fileFrameRate_);
                head->latency = 0;
                movie_->addTag(std::move(head));
                movie_->addTag(std::make_unique<FSSoundStreamBlock>(audioEncoder_.BlockData(data, size)));
            }
            if (stopAtBegin_) {
                AddButton();
                AddStopAction();
            }
            firstFrameWritten_ = true;
            frameCounter_ = 0;
        } else {
            ++frameCounter_;
            // ShowFrame ends the previous movie frame, so it precedes the tags of the new one.
            // Three pictures give two ShowFrames here and the third in the end branch.
            movie_->addTag(std::make_unique<FSShowFrame>());
            auto place = std::make_unique<FSPlaceObject2>(FSPlaceObject2::Modify, 1);
            // The ratio tells the player which video frame to show. It matches the number in the
            // picture's tag, as both count from 0 in writing order.
            place->ratio = frameCounter_;
            place->matrix = FSCoordTransform();
            place->colorTransform = FSColorTransform();
            movie_->addTag(std::move(place));
            movie_->addTag(std::move(pendingFrames_[i]));
            if (hasBlock) {
                movie_->addTag(std::make_unique<FSSoundStreamBlock>(audioEncoder_.BlockData(data, size)));
            }
        }
    }
    if (end) {
        if (stopAtEnd_) {
            AddButton();
            AddStopAction();
        } else {
            AddLoopAction();
        }
        movie_->addTag(std::make_unique<FSShowFrame>());
        // Up to here the counter was the index of the last frame; this step makes it the frame
        // count. After three pictures it goes from 2 to 3.
        ++frameCounter_;
    }
    // Blocks and pictures are removed by the same n, which keeps block 0 with the next picture to
    // be written.
    audioEncoder_.Drop(n);
    pendingFrames_.erase(pendingFrames_.begin(), pendingFrames_.begin() + static_cast<long>(n));
    movie_->WritePendingTags();
}

// Answers true at once when no file is open, so the destructor and CreateVideoFile can call it
// without checking.
bool StreamWriter::CloseFile()
{
    if (!open_) {
        return true;
    }
    // The remaining sound and the held pictures must be in their queues before the final Flush,
    // since it pairs off what is there and ends the movie.
    audioEncoder_.Drain();
    Com::ComPtr<IUnknown> coded;
    while (videoEncoder_.TakeHeld(coded)) {
        QueueCoded(coded.Get());
        coded.Reset();
    }
    Guarded([&] {
        Flush(true, true);
        movie_->frameSize = FSBounds(0, 0, fileWidth_ * 20, fileHeight_ * 20);
        movie_->frameRate = static_cast<float>(fileFrameRate_);
        movie_->signature = "FWS";
        // Comes after the Flush because frameCounter_ has its final value only then.
        AddDefinitions(frameCounter_);
        movie_->Finish(frameCounter_);
    });
    videoEncoder_.Stop();
    pendingFrames_.clear();
    audioEncoder_.Close();
    movie_.reset();
    open_ = false;
    return lastError_.empty();
}

} // namespace Core::Reelmint
