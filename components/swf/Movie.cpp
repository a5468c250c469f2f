#include "components/swf/Movie.h"

#include "components/swf/FSVideoFrameFile.h"

#include "platform/swf/FSAction.h"
#include "platform/swf/FSDoAction.h"
#include "platform/swf/FSException.h"
#include "platform/swf/FSPlaceObject.h"
#include "platform/swf/FSPlaceObject2.h"
#include "platform/swf/FSPush.h"
#include "platform/swf/FSRemoveObject.h"
#include "platform/swf/FSShowFrame.h"
#include "platform/swf/FSSoundStreamBlock.h"
#include "platform/swf/FSSoundStreamHead2.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

using namespace transform;

namespace Core::Reelmint {

bool Movie::Setup(int width, int height, int frameRate, int frames, EventsMessenger* messenger)
{
    Clear();
    if (width <= 0 || height <= 0 || frameRate <= 0 || frames <= 0) {
        return false;
    }
    // The file's header holds the frame count in 16 bits and the rate as 8.8 fixed point, and the
    // stage's size in twips must fit its 31-bit signed fields: a movie beyond them cannot be
    // written, so it is refused before anything is built for it.
    if (width > kMaxPixels || height > kMaxPixels || frameRate > kMaxFrameRate || frames > kMaxFrames) {
        return false;
    }
    this->width = width;
    this->height = height;
    this->frameRate = frameRate;
    this->frames = frames;
    messenger_ = messenger;
    videos.Setup(static_cast<double>(frameRate), messenger);
    kit_ = std::make_unique<FSMovie>(FSBounds(0, 0, width * 20, height * 20), static_cast<float>(frameRate));
    kit_->signature = "CWS";
    kit_->version = 7;
    return true;
}

void Movie::Clear()
{
    // The kit's VideoFrame tags point at the videos' frame readers: the tags go first.
    kit_.reset();
    videos.Clear();
    objects.Clear();
    places.clear();
    actions.clear();
    messenger_ = nullptr;
}

const FSMovieObject* Movie::AddDefinition(std::unique_ptr<FSMovieObject> definition)
{
    if (!kit_ || !definition) {
        return nullptr;
    }
    const FSMovieObject* kept = definition.get();
    kit_->add(std::move(definition));
    return kept;
}

void Movie::Progress(int percent)
{
    if (messenger_) {
        messenger_->SendProgress(percent);
    }
}

void Movie::Stage(const std::u16string& name)
{
    if (messenger_) {
        messenger_->SetStage(name);
    }
}

void Movie::AppendSequence(FSActionList& list, Sequence sequence)
{
    list.push_back(std::make_unique<FSAction>(FSAction::NextFrame));
    list.push_back(std::make_unique<FSAction>(FSAction::CallMethod));
    list.push_back(std::make_unique<FSPush>(FSPush::Value(std::string("_root"))));
    list.push_back(
        std::make_unique<FSPush>(FSPush::Value(std::string(sequence == StopSequence ? "stop" : "play"))));
    list.push_back(std::make_unique<FSAction>(FSAction::CallFunction));
    list.push_back(std::make_unique<FSAction>(FSAction::Pop));
}

void Movie::AddVideoFrame(const PlaceObject& place, int i)
{
    const VideoStore::Item* video = videos.Find(place.name);
    // The last converted frame is never shown.
    if (!video || i + 1 >= video->frames) {
        return;
    }
    const VideoConvert& converter = *video->converter;
    std::vector<uint8_t> block;
    if (converter.SoundBlock(static_cast<size_t>(i), block)) {
        kit_->add(std::make_unique<FSSoundStreamBlock>(std::move(block)));
    }
    // The video is placed anew on the first frame the place shows (frame 0 for a place from the
    // start), and moved on the others, with the movie frame as its ratio.
    bool first = i == std::max(place.begin, 0);
    auto placement =
        std::make_unique<FSPlaceObject2>(first ? FSPlaceObject2::New : FSPlaceObject2::Modify, place.layer);
    const FSCoordTransform& m = place.matrix;
    bool identity = m.scaleX == 1.0 && m.scaleY == 1.0 && m.rotate0 == 0.0 && m.rotate1 == 0.0 &&
                    m.translateX == 0 && m.translateY == 0;
    if (!identity) {
        placement->matrix = m;
    }
    if (first) {
        placement->identifier = video->identifier;
        placement->setName(Platform::Utf16ToUtf8(video->name));
    } else {
        placement->ratio = i;
    }
    kit_->add(std::move(placement));
    // A frame the file does not hold writes no tag at all.
    uint32_t length = 0;
    if (converter.Reader().Length(i, length)) {
        kit_->add(std::make_unique<FSVideoFrameFile>(video->identifier, i, &converter.Reader()));
    }
}

bool Movie::Write(const std::u16string& fileName)
{
    lastError_.clear();
    if (!kit_) {
        lastError_ = "No movie to write";
        return false;
    }
    auto step = [&] {
        if (messenger_) {
            messenger_->Checkpoint();
        }
        return !IsStopped();
    };
    if (!step()) {
        return false;
    }
    Progress(0);
    videos.ConvertAll();
    if (!step()) {
        return false;
    }
    Progress(100);
    Progress(0);
    if (!step()) {
        return false;
    }
    auto head = std::make_unique<FSSoundStreamHead2>();
    head->streamChannels = 1;
    head->streamSampleCount = 44100 / frameRate;
    kit_->add(std::move(head));

    for (int i = 0; i < frames; ++i) {
        if (!step()) {
            return false;
        }
        for (const PlaceObject& place : places) {
            bool inRange = i >= place.begin && i <= place.end;
            if (place.kind == PlaceObject::CharacterPlace && place.entry) {
                if (inRange) {
                    kit_->add(
                        std::make_unique<FSPlaceObject>(place.entry->identifier, place.layer, place.matrix));
                } else {
                    kit_->add(std::make_unique<FSRemoveObject>(place.entry->identifier, place.layer));
                }
            } else if (place.kind == PlaceObject::VideoPlace && place.entry) {
                if (inRange) {
                    AddVideoFrame(place, i);
                } else {
                    kit_->add(std::make_unique<FSRemoveObject>(place.entry->identifier, place.layer));
                }
            } else if (place.kind == PlaceObject::ActionPlace && inRange) {
                auto it = actions.find(place.name);
                if (it != actions.end()) {
                    auto action = std::make_unique<FSDoAction>();
                    for (const auto& record : it->second) {
                        action->add(record->Clone());
                    }
                    kit_->add(std::move(action));
                }
            }
        }
        kit_->add(std::make_unique<FSShowFrame>());
        Progress(static_cast<int>((i + 1) * 100.0 / frames));
    }
    Progress(100);
    Stage(u"Create Compete");
    if (!step()) {
        return false;
    }

    // The file is encoded into a scratch file of this build beside the target that replaces
    // the target only when complete, so a failed write leaves no partial movie and concurrent
    // builds share nothing.
    Platform::AtomicFile output;
    if (!output.Open(Platform::Utf16ToUtf8(fileName))) {
        lastError_ = "Cannot open file";
        return false;
    }
    try {
        kit_->encodeToFile(output.ScratchPath());
    } catch (const FSException&) {
        lastError_ = "Cannot write to file";
        return false;
    } catch (const std::bad_alloc&) {
        lastError_ = "Could not allocate memory to encode a movie.";
        return false;
    }
    if (!output.Commit()) {
        lastError_ = "Cannot write to file";
        return false;
    }
    return true;
}

} // namespace Core::Reelmint
