#include "cutlane/ProjectInfo.h"

#include "cutlane/ProjectManager.h"
#include "cutlane/Settings.h"
#include "editor/TFrameEditor.h"
#include "editor/TimeLineFrames.h"
#include "editor/XMLSourcePlayer.h"
#include "foundation/Base64.h"
#include "foundation/ImageHelpers.h"
#include "foundation/MediaFrameHelpers.h"
#include "foundation/TimeHelpers.h"
#include "foundation/xml/XMLWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/msxml/MarkupTree.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinKeptThread.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ElementWriter.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"
#include "timeline/model/XMLReading.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

using namespace TimeLineEditing;
using XML::XMLNodeWrapper;

namespace {

constexpr char16_t kUnknown[] = u"Unknown";
constexpr char16_t kDateFormat[] = u"dd/mm/yyyy hh:mm:ss";
// The height of the project picture in pixels.
constexpr int kPictureHeight = 128;
// zlib's fastest level: a project holds a picture of every clip, and saving them at the default
// level takes most of a save's time for a few per cent of the file's size.
constexpr int kPictureCompression = 1;
// How many pictures the threads decode ahead of the frames made of them on opening.
constexpr size_t kDecodeLead = 1024;

// The thread that writes the timeline's part of the project files (and frees their trees), one
// job after another: the part is written there while the saving thread takes the project picture,
// which reads the same model. A thread kept rather than made for each save keeps what it grew
// (the markup tree's kept blocks, its allocator arena, COM's set-up): on a new thread the same
// work faulted its memory in again. Null when no thread can be started.
Platform::KeptThread* SaveThread()
{
    static Platform::KeptThread* const thread =
        Platform::KeptThread::Start([] { CoInitializeEx(nullptr, COINIT_MULTITHREADED); });
    return thread;
}
// The save thread's helper, which writes the second half of each long line of clips. Null when
// no thread can be started.
Platform::KeptThread* SaveHelperThread()
{
    static Platform::KeptThread* const thread =
        Platform::KeptThread::Start([] { CoInitializeEx(nullptr, COINIT_MULTITHREADED); });
    return thread;
}
// Pictures are coded and decoded on at most this many threads, each given at least this many.
constexpr size_t kMostWorkers = 8;
constexpr size_t kItemsPerWorker = 16;
// Date values of the years 1 to 9999; a stored date outside them is not shown.
constexpr double kFirstDate = -693593.0;
constexpr double kLastDate = 2958466.0;

// The kind a project file stores of a clip's source: 0 image, 1 colour, 2 video; -1 for sources
// without a picture.
int PictureKind(Source* source)
{
    if (dynamic_cast<ImageSource*>(source)) {
        return 0;
    }
    if (dynamic_cast<ColorSource*>(source)) {
        return 1;
    }
    if (dynamic_cast<VideoSource*>(source)) {
        return 2;
    }
    return -1;
}

std::u16string ElementText(const XMLNodeWrapper& node)
{
    Com::Bstr text;
    if (!node.GetText(text.Out())) {
        return {};
    }
    return std::u16string(text ? text.Get() : u"");
}

// The element children of node named name, in document order.
std::vector<XMLNodeWrapper> Children(const XMLNodeWrapper& node, const char16_t* name)
{
    std::vector<XMLNodeWrapper> out;
    for (XMLNodeWrapper& child : XMLReading::ElementChildren(node)) {
        if (child.HasNodeName(name)) {
            out.push_back(child);
        }
    }
    return out;
}

// The picture as PNG bytes, with its size; false when it cannot be converted.
bool FrameToPng(IUnknown* frame, std::string& png, int& width, int& height)
{
    long w = 0;
    long h = 0;
    if (!frame || !PX3::VideoDataToPng(frame, kPictureCompression, png, w, h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Items handed to a few threads as they are found: Add hands one over, Close says that no more
// come, WaitFor returns once one item is done (working on waiting items meanwhile), Finish works
// on what is left with the other threads and returns when every item is done. A thread is started
// for every so many items handed over, up to as many as the expected number of items pays for
// (none for a few).
template <class Item> class WorkQueue
{
public:
    WorkQueue(size_t expected, std::function<void(Item&)> work) : work_(std::move(work))
    {
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        wanted_ = std::min({cores, kMostWorkers, (expected + kItemsPerWorker - 1) / kItemsPerWorker});
    }
    // An owner that ends without Finish (a load or save that failed part way) does not read
    // the results: what has not started is left undone.
    ~WorkQueue() { Cancel(); }
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // The threads start an item at most lead items past the one last waited for (WaitFor), so
    // that their results do not pile up while the owner is busy elsewhere; Finish lifts the
    // limit. Without it the threads take every item as it comes.
    void SetLead(size_t lead)
    {
        std::lock_guard guard(mutex_);
        lead_ = lead;
    }

    // The item stays where it is, untouched by the caller, until WaitFor(its number) or Finish
    // has returned. Gives the item's number.
    size_t Add(Item& item)
    {
        size_t added = 0;
        {
            std::lock_guard guard(mutex_);
            // Both lists grow together, or neither does: a worker reads done_ at each item's number.
            done_.push_back(false);
            try {
                items_.push_back(&item);
            } catch (...) {
                done_.pop_back();
                throw;
            }
            added = items_.size();
        }
        ready_.notify_one();
        if (threads_.size() + 1 < wanted_ && added >= (threads_.size() + 1) * kItemsPerWorker) {
            try {
                threads_.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                // No more threads: the ones there (and the caller of Finish) take the rest.
                wanted_ = threads_.size() + 1;
            }
        }
        return added - 1;
    }
    void Close()
    {
        {
            std::lock_guard guard(mutex_);
            finished_ = true;
        }
        ready_.notify_all();
    }
    // After Close: returns once the item numbered index is done.
    void WaitFor(size_t index)
    {
        std::unique_lock lock(mutex_);
        if (index > waited_) {
            waited_ = index;
            ready_.notify_all();
        }
        while (index < done_.size() && !done_[index]) {
            if (next_ < items_.size()) {
                RunOne(lock);
            } else {
                finishedOne_.wait(lock);
            }
        }
    }
    void Finish()
    {
        {
            std::lock_guard guard(mutex_);
            lead_ = std::numeric_limits<size_t>::max();
        }
        Close();
        Run();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

private:
    void Cancel()
    {
        {
            std::lock_guard guard(mutex_);
            next_ = items_.size();
            finished_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }
    void Run()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            ready_.wait(lock, [this] { return Startable() || (finished_ && next_ == items_.size()); });
            if (next_ == items_.size()) {
                return;
            }
            RunOne(lock);
        }
    }
    // Whether a thread may start the next item (the lock held).
    bool Startable() const { return next_ < items_.size() && (next_ < waited_ || next_ - waited_ < lead_); }
    // Works on the next item, with the lock released meanwhile.
    void RunOne(std::unique_lock<std::mutex>& lock)
    {
        const size_t index = next_++;
        Item* item = items_[index];
        lock.unlock();
        // Nothing may leave a worker thread (it would end the program): an item whose work
        // fails, as when a picture from a file finds no memory, stays undone, which its
        // owner reads as a picture that could not be coded.
        try {
            work_(*item);
        } catch (...) {
        }
        lock.lock();
        done_[index] = true;
        finishedOne_.notify_all();
    }

    std::function<void(Item&)> work_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable finishedOne_;
    std::vector<Item*> items_;
    std::vector<bool> done_;
    size_t next_ = 0;
    // The item last waited for, and how far past it the threads may start items.
    size_t waited_ = 0;
    size_t lead_ = std::numeric_limits<size_t>::max();
    bool finished_ = false;
    // Touched only by the thread that adds and finishes.
    std::vector<std::thread> threads_;
    size_t wanted_ = 1;
};

// The PNG bytes of a Base64 text; empty when there are none.
std::string PngOfText(const std::string& text)
{
    DWORD length = 0;
    std::unique_ptr<BYTE[]> bytes(Base64ToBytes(text, length));
    if (!bytes || length == 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

// What each byte of a picture text is in its markup: 1 the byte itself, 2 "&#13;", 0 no plain
// text.
struct MarkupKinds
{
    unsigned char of[256];
    constexpr MarkupKinds() : of()
    {
        for (int c = 0; c < 256; ++c) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                               c == '+' || c == '/' || c == '=' || c == '\n';
            of[c] = plain ? 1 : (c == '\r' ? 2 : 0);
        }
    }
};
constexpr MarkupKinds kMarkupKinds;

// Appends plain ASCII characters to markup.
template <class Char> void AppendPlain(std::string& markup, std::basic_string_view<Char> run)
{
    if constexpr (sizeof(Char) == 1) {
        markup.append(run.data(), run.size());
    } else {
        for (Char c : run) {
            markup.push_back(static_cast<char>(c));
        }
    }
}

// The markup of a plain picture text (see ProjectInfo::PictureText); empty for any other. A
// UTF-8 text gives the markup of its UTF-16 form: both are plain only in ASCII.
template <class Char> std::string PictureMarkup(std::basic_string_view<Char> text)
{
    std::string markup;
    markup.reserve(text.size() + text.size() / 12);
    // Runs of plain characters are appended whole.
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        const unsigned kind = c < 256 ? kMarkupKinds.of[c] : 0;
        if (kind == 1) {
            continue;
        }
        if (kind == 0) {
            return {};
        }
        AppendPlain(markup, text.substr(from, i - from));
        markup.append("&#13;");
        from = i + 1;
    }
    AppendPlain(markup, text.substr(from));
    return markup;
}

KE::ProjectInfo::PictureText PictureTextOf(const std::string& png)
{
    const std::string text =
        BytesToBase64(reinterpret_cast<const BYTE*>(png.data()), static_cast<int32_t>(png.size()));
    KE::ProjectInfo::PictureText picture{{}, PictureMarkup(std::string_view(text))};
    if (picture.markup.empty()) {
        // Base64 is ASCII: each character widens as it stands.
        picture.text.assign(text.begin(), text.end());
    }
    return picture;
}

// A clip picture of a project file that the store keeps as the file holds it, so a large
// project does not hold every picture's pixels besides its text: a save writes the text again,
// and the frame is decoded from it, as a load decodes it, when the store is asked for it.
class FilePicture : public TimeLineFrames::StoredPicture
{
public:
    FilePicture(KE::ProjectInfo::PictureText text, int width, int height)
        : text_(std::move(text)), width_(width), height_(height)
    {
    }
    const KE::ProjectInfo::PictureText& Text() const { return text_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Com::ComPtr<IUnknown> Decode() const override
    {
        std::string utf8;
        if (!text_.markup.empty()) {
            // The markup's character references stand for carriage returns (PictureMarkup).
            const std::string_view markup(text_.markup);
            utf8.reserve(markup.size());
            size_t from = 0;
            for (size_t at = markup.find("&#13;"); at != std::string_view::npos;
                 at = markup.find("&#13;", from)) {
                utf8.append(markup.substr(from, at - from));
                utf8.push_back('\r');
                from = at + 5;
            }
            utf8.append(markup.substr(from));
        } else {
            utf8 = Platform::Utf16ToUtf8(text_.text);
        }
        const std::string png = PngOfText(utf8);
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        Com::ComPtr<IUnknown> frame;
        if (png.empty() ||
            !DecodeOpaquePng(reinterpret_cast<const unsigned char*>(png.data()), png.size(), true, pixels,
                             width, height) ||
            !PX3::ByteArrayToVideoData(pixels.data(), width, height, frame.Put(), false)) {
            return nullptr;
        }
        return frame;
    }

private:
    KE::ProjectInfo::PictureText text_;
    int width_;
    int height_;
};

// An element of the save's DOM, for the writers of the project part. Picture texts are set
// after the removal of empty elements (SetTexts): an element with attributes and a text that is
// not empty outlast the removal, so the document is the same, and the removal need not read
// the texts.
class DomElement
{
public:
    using Texts = std::vector<std::pair<XMLNodeWrapper, std::u16string>>;
    DomElement(XMLNodeWrapper node, Texts* texts) : node_(std::move(node)), texts_(texts) {}
    bool IsValid() const { return node_.IsValid(); }
    const XMLNodeWrapper& Node() const { return node_; }
    DomElement Append(const WCHAR* name) { return DomElement(node_.AppendNode(name), texts_); }
    bool Set(const WCHAR* name, int value) { return node_.SetAttributeValue(name, value); }
    bool Set(const WCHAR* name, double value) { return node_.SetAttributeValue(name, value); }
    bool Set(const WCHAR* name, const WCHAR* value) { return node_.SetAttributeValue(name, value); }
    bool SetTextLater(const KE::ProjectInfo::PictureText& picture)
    {
        std::u16string text = picture.Utf16();
        if (text.empty()) {
            return node_.SetText(u"");
        }
        texts_->emplace_back(node_, std::move(text));
        return true;
    }
    static bool SetTexts(Texts& texts)
    {
        for (auto& [element, text] : texts) {
            if (!element.SetText(text.c_str())) {
                return false;
            }
            // Each text goes once the DOM holds its copy.
            std::u16string().swap(text);
        }
        return true;
    }

private:
    XMLNodeWrapper node_;
    Texts* texts_;
};

// An element of a save written as a markup tree: the same attribute texts as the DOM's, the
// picture texts appended after the removal of empty elements (the tree removes none around
// fragments) as the DOM writes them: only for texts that have their markup (PictureText).
class TreeElement
{
public:
    using Texts = std::vector<std::pair<MsXml::MarkupTree::Element*, const std::string*>>;
    TreeElement(MsXml::MarkupTree* tree, MsXml::MarkupTree::Element* element, Texts* texts)
        : tree_(tree), element_(element), texts_(texts)
    {
    }
    bool IsValid() const { return element_ != nullptr; }
    MsXml::MarkupTree::Element* Node() const { return element_; }
    TreeElement Append(const WCHAR* name) const
    {
        return TreeElement(tree_, element_ ? tree_->AppendElement(element_, name) : nullptr, texts_);
    }
    bool Set(const WCHAR* name, int value) const
    {
        char buffer[16];
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
        return element_ && r.ec == std::errc() &&
               SUCCEEDED(tree_->SetAttributeUtf8(
                   element_, name, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer))));
    }
    bool Set(const WCHAR* name, double value) const
    {
        char buffer[1100];
        const std::string_view digits = XMLNodeWrapper::RealDigits(value, buffer);
        if (!digits.empty()) {
            return element_ && SUCCEEDED(tree_->SetAttributeUtf8(element_, name, digits));
        }
        VARIANT typed;
        VariantInit(&typed);
        typed.vt = VT_R8;
        typed.dblVal = value;
        std::u16string text;
        return element_ && XMLNodeWrapper::StoredText(typed, text) &&
               SUCCEEDED(tree_->SetAttributeText(element_, name, text));
    }
    bool Set(const WCHAR* name, const WCHAR* value) const
    {
        return element_ && SUCCEEDED(tree_->SetAttributeText(element_, name, value ? value : u""));
    }
    bool SetTextLater(const KE::ProjectInfo::PictureText& picture) const
    {
        if (!element_ || picture.markup.empty()) {
            return false;
        }
        texts_->emplace_back(element_, &picture.markup);
        return true;
    }
    static bool SetTexts(MsXml::MarkupTree& tree, const Texts& texts)
    {
        for (const auto& [element, markup] : texts) {
            // The texts stay where they are until the file is written.
            if (!tree.AppendMarkupView(element, *markup)) {
                return false;
            }
        }
        return true;
    }

private:
    MsXml::MarkupTree* tree_;
    MsXml::MarkupTree::Element* element_;
    Texts* texts_;
};

// Appends a copy of the DOM element to the tree's parent as the save's clean-up leaves it: its
// empty elements removed, nothing when it is empty itself. False when it cannot be copied.
bool AppendCleanCopy(MsXml::MarkupTree& tree, MsXml::MarkupTree::Element* parent, const XMLNodeWrapper& node)
{
    XML::XMLDocumentWrapper scratch;
    XMLNodeWrapper copy = scratch.AppendNode(u"copy").AppendNode(node);
    if (!copy.IsValid()) {
        return false;
    }
    XML::RemoveEmptyNodes(copy);
    if (XML::IsEmptyNode(copy)) {
        return true;
    }
    Com::Bstr xml;
    if (!copy.GetXML(xml.Out()) || !xml) {
        return false;
    }
    return tree.AppendMarkup(parent, xml.View()) != nullptr;
}

// Writes the picture's size and its text (set later) into the element.
template <class Element>
bool WritePicture(Element element, const KE::ProjectInfo::PictureText& text, int width, int height)
{
    return element.Set(u"width", width) && element.Set(u"height", height) && element.SetTextLater(text);
}

LONG WholeMilliseconds(double ms)
{
    if (!(ms > 0)) {
        return 0;
    }
    return ms >= static_cast<double>(std::numeric_limits<LONG>::max()) ? std::numeric_limits<LONG>::max()
                                                                       : static_cast<LONG>(ms);
}

UnicodeString NewGuidText()
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) {
        return kUnknown;
    }
    WCHAR text[64] = {};
    if (StringFromGUID2(guid, text, 64) == 0) {
        return kUnknown;
    }
    return UnicodeString(text);
}

// The markup of a project file read block by block, without a tree: it counts the elements and
// the clips (elements "Object") and finds the byte ranges of the root's first "Project" child
// and of that element's first "Thumbnails" child. Markup is told apart as the parser tells it
// (comments, CDATA sections, processing instructions, the document type, quoted attribute
// values), so every element the parser would build is counted; files in UTF-16 or UTF-32 are
// read unit by unit. The markup inside a document type's entities is counted too, though the
// timeline reader never sees it: the counts are upper bounds.
class ProjectFileScan
{
public:
    // Scans the file up to its end, or until a count passes its limit, or (stopAfterProject)
    // until the project element ends. False when the file cannot be opened or read.
    bool Run(const UnicodeString& file, bool stopAfterProject)
    {
        stopAfterProject_ = stopAfterProject;
        HANDLE handle =
            CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        LARGE_INTEGER size{};
        bool ok = GetFileSizeEx(handle, &size) != FALSE;
        const uint64_t bytes = ok ? static_cast<uint64_t>(size.QuadPart) : 0;
        tooLarge = bytes > KE::ProjectInfo::kMostProjectBytes;
        std::vector<char> block(ok && !tooLarge ? kBlockSize : 0);
        while (ok && !tooLarge && !Stopped()) {
            DWORD read = 0;
            if (!ReadFile(handle, block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) {
                ok = false;
                break;
            }
            if (read == 0) {
                break;
            }
            Feed(block.data(), read);
        }
        CloseHandle(handle);
        return ok;
    }

    bool Stopped() const
    {
        return clips > KE::ProjectInfo::kMostProjectClips ||
               elements > KE::ProjectInfo::kMostProjectElements || (stopAfterProject_ && projectEnd >= 0);
    }
    // Why the file is not opened: the limit it passes, empty when it passes none.
    UnicodeString Refusal() const
    {
        if (tooLarge) {
            return u"The project file is larger than 1 GiB (1,073,741,824 bytes), the most a project may "
                   u"have.";
        }
        if (clips > KE::ProjectInfo::kMostProjectClips) {
            return u"The project has more than 100,000 clips, the most a project may have.";
        }
        if (elements > KE::ProjectInfo::kMostProjectElements) {
            return u"The project file has more than 5,000,000 elements, the most a project may have.";
        }
        return UnicodeString();
    }

    bool tooLarge = false;
    size_t elements = 0;
    size_t clips = 0;
    // Whether the ranges below can be cut out and parsed alone: UTF-8 (or ASCII) without a
    // document type, whose entities the parts could name.
    bool plain = true;
    int64_t projectBegin = -1;
    int64_t projectEnd = -1;
    int64_t thumbnailsBegin = -1;
    int64_t thumbnailsEnd = -1;

private:
    // Blocks small enough to stay in a core's own cache between the read that fills them and
    // the scan: with 1 MiB blocks, the scan of a 126 MiB file took two to three times as long.
    static constexpr size_t kBlockSize = 1 << 18;
    enum class State
    {
        Text,
        Open,
        Bang,
        Comment,
        CData,
        Instruction,
        Declaration,
        StartName,
        InTag,
        EndTag,
    };

    void Feed(const char* data, size_t size)
    {
        if (unitSize_ == 0) {
            DetectUnits(data, size);
        }
        for (size_t i = 0; i < size && !Stopped(); ++i, ++offset_) {
            if (unitSize_ == 1) {
                // What changes nothing but where the scan stands is passed whole: text between
                // markup (the bulk of a file, the pictures' Base64), quoted values, names and
                // spaces in a tag, the rest of an end tag.
                const size_t skip = Skip(data + i, size - i);
                i += skip;
                offset_ += static_cast<int64_t>(skip);
                if (i == size) {
                    break;
                }
                Step(static_cast<unsigned char>(data[i]));
                continue;
            }
            // Units of several bytes: markup is ASCII, every other character stands as 'x'.
            const uint32_t byte = static_cast<unsigned char>(data[i]);
            unit_ = bigEndian_ ? (unit_ << 8) | byte : unit_ | (byte << (8 * unitBytes_));
            if (++unitBytes_ < unitSize_) {
                continue;
            }
            const uint32_t unit = unit_;
            unit_ = 0;
            unitBytes_ = 0;
            Step(unit < 0x80 ? unit : 'x');
        }
    }

    // The count of bytes from data on that Step would pass without a change but to the last
    // character of the tag (previous_): up to the next byte that matters in the current state.
    size_t Skip(const char* data, size_t size)
    {
        auto upTo = [&](char c) {
            const void* next = std::memchr(data, c, size);
            return next ? static_cast<size_t>(static_cast<const char*>(next) - data) : size;
        };
        switch (state_) {
        case State::Text:
            return upTo('<');
        case State::EndTag:
            return upTo('>');
        case State::InTag: {
            if (quote_) {
                // A quoted value ends at its quote, which Step then takes as the last character.
                return upTo(static_cast<char>(quote_));
            }
            size_t n = 0;
            for (; n < size; ++n) {
                const char c = data[n];
                if (c == '"' || c == '\'' || c == '>') {
                    break;
                }
                if (!IsSpace(static_cast<unsigned char>(c))) {
                    previous_ = static_cast<unsigned char>(c);
                }
            }
            return n;
        }
        default:
            return 0;
        }
    }

    // The width of the file's code units from its first bytes (a byte order mark or the "<" of
    // the first markup).
    void DetectUnits(const char* data, size_t size)
    {
        unitSize_ = 1;
        auto at = [&](size_t i) {
            return i < size ? static_cast<unsigned>(static_cast<unsigned char>(data[i])) : 0x100u;
        };
        if ((at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) ||
            (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == '<')) {
            unitSize_ = 4;
            bigEndian_ = true;
        } else if ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) ||
                   (at(0) == '<' && at(1) == 0 && at(2) == 0 && at(3) == 0)) {
            unitSize_ = 4;
        } else if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0 && at(1) == '<')) {
            unitSize_ = 2;
            bigEndian_ = true;
        } else if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == '<' && at(1) == 0)) {
            unitSize_ = 2;
        }
        if (unitSize_ != 1) {
            plain = false;
        }
    }

    static bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void Step(uint32_t c)
    {
        switch (state_) {
        case State::Text:
            if (c == '<') {
                tagBegin_ = offset_;
                state_ = State::Open;
            }
            return;
        case State::Open:
            if (c == '/') {
                state_ = State::EndTag;
            } else if (c == '!') {
                bang_.clear();
                state_ = State::Bang;
            } else if (c == '?') {
                // The XML declaration stands at the very beginning (after a byte order mark).
                declaration_ = tagBegin_ == 0 || (tagBegin_ == 3 && unitSize_ == 1);
                text_.clear();
                marks_ = 0;
                state_ = State::Instruction;
            } else {
                name_.clear();
                name_.push_back(static_cast<char>(c));
                state_ = State::StartName;
            }
            return;
        case State::Bang:
            bang_.push_back(static_cast<char>(c));
            if (bang_ == "--") {
                marks_ = 0;
                state_ = State::Comment;
            } else if (bang_ == "[CDATA[") {
                marks_ = 0;
                state_ = State::CData;
            } else if (bang_ != "-" && std::string_view("[CDATA[").substr(0, bang_.size()) != bang_) {
                // A declaration: the document type with what its internal subset declares.
                plain = false;
                quote_ = 0;
                brackets_ = 0;
                state_ = State::Declaration;
                Step(c);
            }
            return;
        case State::Comment:
            if (c == '>' && marks_ >= 2) {
                state_ = State::Text;
            }
            marks_ = c == '-' ? marks_ + 1 : 0;
            return;
        case State::CData:
            if (c == '>' && marks_ >= 2) {
                state_ = State::Text;
            }
            marks_ = c == ']' ? marks_ + 1 : 0;
            return;
        case State::Instruction:
            if (c == '>' && marks_ == 1) {
                if (declaration_) {
                    CheckDeclaration();
                }
                state_ = State::Text;
                return;
            }
            marks_ = c == '?' ? 1 : 0;
            if (declaration_ && text_.size() < 256) {
                text_.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                                     : static_cast<char>(c));
            }
            return;
        case State::Declaration:
            if (quote_) {
                if (c == quote_) {
                    quote_ = 0;
                } else if (c == '<') {
                    // Markup in an entity's value: counted as the elements it would make.
                    CountQuoted();
                }
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '[') {
                ++brackets_;
            } else if (c == ']') {
                --brackets_;
            } else if (c == '>' && brackets_ <= 0) {
                state_ = State::Text;
            }
            return;
        case State::StartName:
            if (IsSpace(c) || c == '/' || c == '>') {
                StartElement();
                state_ = State::InTag;
                quote_ = 0;
                previous_ = 0;
                Step(c);
            } else if (name_.size() < 64) {
                name_.push_back(static_cast<char>(c));
            }
            return;
        case State::InTag:
            if (quote_) {
                if (c == quote_) {
                    quote_ = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                EndStartTag(previous_ == '/');
                state_ = State::Text;
                return;
            }
            if (!IsSpace(c)) {
                previous_ = c;
            }
            return;
        case State::EndTag:
            if (c == '>') {
                EndElement();
                state_ = State::Text;
            }
            return;
        }
    }

    // A "<" in a quoted value of the document type: every one counts as an element, and as a
    // clip, which is more than any entity can make of it.
    void CountQuoted()
    {
        ++elements;
        ++clips;
    }
    void StartElement()
    {
        ++elements;
        if (name_ == "Object") {
            ++clips;
        }
        level_ = depth_;
        if (level_ == 1 && projectBegin < 0 && name_ == "Project") {
            projectBegin = tagBegin_;
            inProject_ = true;
        } else if (level_ == 2 && inProject_ && thumbnailsBegin < 0 && name_ == "Thumbnails") {
            thumbnailsBegin = tagBegin_;
            inThumbnails_ = true;
        }
    }
    void EndStartTag(bool empty)
    {
        if (!empty) {
            ++depth_;
            return;
        }
        EndAt(level_);
    }
    void EndElement()
    {
        if (depth_ > 0) {
            --depth_;
        }
        EndAt(depth_);
    }
    // An element of that level ends with the current unit.
    void EndAt(int level)
    {
        if (level == 2 && inThumbnails_) {
            thumbnailsEnd = offset_ + 1;
            inThumbnails_ = false;
        } else if (level == 1 && inProject_) {
            projectEnd = offset_ + 1;
            inProject_ = false;
            inThumbnails_ = false;
        }
    }
    // A declared encoding other than UTF-8 means the bytes of the parts are not UTF-8 text.
    void CheckDeclaration()
    {
        const size_t at = text_.find("encoding");
        if (at == std::string::npos) {
            return;
        }
        const size_t open = text_.find_first_of("\"'", at);
        if (open == std::string::npos) {
            plain = false;
            return;
        }
        const size_t close = text_.find(text_[open], open + 1);
        const std::string name =
            close == std::string::npos ? std::string() : text_.substr(open + 1, close - open - 1);
        if (name != "utf-8" && name != "utf8") {
            plain = false;
        }
    }

    bool stopAfterProject_ = false;
    State state_ = State::Text;
    int64_t offset_ = 0;
    int64_t tagBegin_ = 0;
    size_t unitSize_ = 0;
    bool bigEndian_ = false;
    uint32_t unit_ = 0;
    size_t unitBytes_ = 0;
    std::string bang_;
    std::string name_;
    std::string text_;
    bool declaration_ = false;
    int marks_ = 0;
    uint32_t quote_ = 0;
    int brackets_ = 0;
    uint32_t previous_ = 0;
    int depth_ = 0;
    int level_ = 0;
    bool inProject_ = false;
    bool inThumbnails_ = false;
};

// Appends the bytes of the file from begin to end to out; false when they cannot be read.
bool ReadRange(const UnicodeString& file, int64_t begin, int64_t end, std::string& out)
{
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER at{};
    at.QuadPart = begin;
    const size_t start = out.size();
    const size_t wanted = static_cast<size_t>(end - begin);
    out.resize(start + wanted);
    bool ok = SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) != FALSE;
    size_t done = 0;
    while (ok && done < wanted) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wanted - done, size_t{1} << 30));
        ok = ReadFile(handle, out.data() + start + done, chunk, &read, nullptr) && read > 0;
        done += read;
    }
    CloseHandle(handle);
    return ok;
}

} // namespace

namespace KE {

std::u16string ProjectInfo::PictureText::Utf16() const
{
    if (markup.empty()) {
        return text;
    }
    // Plain markup: ASCII, with "&#13;" for each CR.
    std::u16string out;
    out.reserve(markup.size());
    for (size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == '&') {
            out.push_back(u'\r');
            i += 4;
        } else {
            out.push_back(static_cast<char16_t>(markup[i]));
        }
    }
    return out;
}

ProjectInfo::ProjectInfo()
    : durationText_(kUnknown), dateText_(kUnknown), guidText_(NewGuidText()),
      videoMenu_(std::make_unique<VideoMenuInfo>())
{
    projectNode_ = projectDocument_.AppendNode(u"Project");
    SetPath(UnicodeString());
}

ProjectInfo::~ProjectInfo()
{
    Clear();
}

UnicodeString ProjectInfo::AutosavePathFor(const UnicodeString& folder, const UnicodeString& path)
{
    if (path.IsEmpty()) {
        return folder + u"Untitled.autosave";
    }
    // Same-named projects of different folders would otherwise share one autosave file.
    const std::string whole = ProjectManager::FoldPath(path).ToUtf8();
    const uLong digest = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(whole.data()),
                               static_cast<uInt>(whole.size()));
    char hex[16] = {};
    std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(digest & 0xffffffffUL));
    return folder + ChangeFileExt(ExtractFileName(path), u"") + u"-" + UnicodeString(hex) + u".autosave";
}

void ProjectInfo::SetPath(const UnicodeString& path)
{
    path_ = path;
    name_ = ChangeFileExt(ExtractFileName(path), u"");
    untitled_ = path.IsEmpty();
    const UnicodeString next = AutosavePathFor(GetAutosaveFolder(), path);
    const UnicodeString previous = autosavePath_;
    if (!previous.IsEmpty() && FileExists(previous) &&
        ProjectManager::FoldPath(previous) != ProjectManager::FoldPath(next)) {
        // Failures are not reported: the autosave file is only an offer when the project opens.
        if (CopyFileW(previous.c_str(), next.c_str(), FALSE)) {
            DeleteFileW(previous.c_str());
        }
    }
    autosavePath_ = next;
}

void ProjectInfo::Clear()
{
    SetPath(UnicodeString());
    picture_.reset();
    encoded_.clear();
    projectDocument_.Clear();
    projectNode_ = XMLNodeWrapper();
    untitled_ = true;
}

bool ProjectInfo::Save(TFrameEditor* editor)
{
    return SaveTo(editor, path_);
}

// The file's markup tree with the timeline's part: root "TimeLine" and the timeline document,
// written on the save thread (or at Start when there is none) while the saving thread goes on;
// the tree is freed on the thread that made it, whose next tree takes its blocks again.
class ProjectInfo::TimelinePart
{
public:
    TimelinePart() = default;
    TimelinePart(const TimelinePart&) = delete;
    TimelinePart& operator=(const TimelinePart&) = delete;
    ~TimelinePart()
    {
        // The writing must be over before the model or the tree goes; its failure was told by
        // the save's own Wait, or does not matter once the save has ended another way.
        try {
            Wait();
        } catch (...) {
        }
        if (Platform::KeptThread* thread = tree_ ? SaveThread() : nullptr) {
            thread->Post([tree = tree_.release()] { delete tree; });
        }
    }

    // The timeline's part is also written to the file beside path already, cleaned of its
    // empty elements as the whole document's clean-up would leave it: only the project part is
    // left to write at Finish.
    void Start(TimeLine* timeline, const UnicodeString& path)
    {
        auto write = [this, timeline, path] {
            tree_ = std::make_unique<MsXml::MarkupTree>();
            root_ = tree_->AppendRoot(u"TimeLine");
            written_ = root_ &&
                       timeline->WriteVersion(ElementWriter(tree_.get(), root_, SaveHelperThread())) &&
                       !tree_->HasFragments();
            if (written_) {
                tree_->RemoveEmptyChildren(root_);
                file_ = std::make_unique<MsXml::MarkupTree::StagedSave>();
                file_->Begin(*tree_, path.c_str());
            }
        };
        if (Platform::KeptThread* thread = SaveThread()) {
            done_ = thread->Run(write);
        } else {
            write();
        }
    }

    // Waits for the part; true when it was written as a tree without a copied fragment, so that
    // the file can be finished from it. An exception of the writing comes out here, once.
    bool Wait()
    {
        if (done_.valid()) {
            done_.get();
        }
        return written_;
    }

    // Writes the rest of the tree, then the element of the other tree as the document element's
    // last child, and replaces the file; after Wait answered true.
    HRESULT Finish(const MsXml::MarkupTree& other, const MsXml::MarkupTree::Element* last)
    {
        return file_ ? file_->Finish(*tree_, &other, last) : E_UNEXPECTED;
    }
    // Gives the file up: the file is left as it was.
    void Abandon()
    {
        Wait();
        file_.reset();
    }

private:
    std::unique_ptr<MsXml::MarkupTree> tree_;
    MsXml::MarkupTree::Element* root_ = nullptr;
    bool written_ = false;
    std::unique_ptr<MsXml::MarkupTree::StagedSave> file_;
    std::future<void> done_;
};

bool ProjectInfo::SaveTo(TFrameEditor* editor, const UnicodeString& path)
{
    if (!editor) {
        return false;
    }
    return SaveTo(editor->GetTimeLine(), editor->GetTimeLineFrames(), path);
}

bool ProjectInfo::SaveTo(TimeLine* timeline, TimeLineFrames* frames, const UnicodeString& path)
{
    if (!timeline || path.IsEmpty()) {
        return false;
    }
    encoding_.clear();
    madePicture_ = {};
    // The file's timeline part is written on the save thread, and the clip pictures the last save
    // or load did not code are coded on a few threads, while this thread takes the project
    // picture; all of them only read the model, which nothing changes during the save. The
    // timeline part, the longest, is started first.
    TimelinePart part;
    part.Start(timeline, path);
    const std::unique_ptr<PictureCoding> coding = StartCodingPictures(timeline, frames);
    MakeProjectPicture(timeline);
    FinishCodingPictures(coding.get());
    // The whole file is built in memory and written once: the file on disc is replaced only
    // when both the timeline and the project part are in it.
    bool handled = false;
    bool written = SaveAsMarkup(timeline, frames, part, handled);
    if (!handled) {
        part.Abandon();
        written = SaveThroughDom(timeline, frames, path);
    }
    pictureText_ = {};
    madePicture_ = {};
    writing_.clear();
    if (!written) {
        encoding_.clear();
        return false;
    }
    // Only the pictures of this save are kept for the next.
    std::erase_if(encoding_, [](const auto& picture) { return !picture.second.written; });
    encoded_ = std::move(encoding_);
    encoding_.clear();
    SendSaveProgress(100.0);
    return true;
}

bool ProjectInfo::SaveThroughDom(TimeLine* timeline, TimeLineFrames* frames, const UnicodeString& path)
{
    XML::XMLDocumentWrapper document;
    XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    if (!root.IsValid() || !timeline->WriteVersion(root)) {
        return false;
    }
    DomElement::Texts texts;
    DomElement project(root.AppendNode(u"Project"), &texts);
    if (!project.IsValid() || !WriteThumbnails(timeline, frames, project) || !WriteInfo(timeline, project) ||
        !WriteVideoMenu(project.Node()) || !WriteMediaLibrary(project.Node())) {
        return false;
    }
    XML::RemoveEmptyNodes(document);
    return DomElement::SetTexts(texts) && document.Save(path.c_str());
}

bool ProjectInfo::SaveAsMarkup(TimeLine* timeline, TimeLineFrames* frames, TimelinePart& part, bool& handled)
{
    // Written as a markup tree, whose text is the DOM's for the same calls, when everything can
    // be: every picture text plain and no copied fragment in the timeline's part, whose inside
    // the tree's clean-up cannot reach; otherwise the DOM writes the file.
    handled = false;
    for (const auto* pictures : {&encoded_, &encoding_}) {
        for (const auto& [frame, picture] : *pictures) {
            if (picture.text.markup.empty()) {
                return false;
            }
        }
    }
    if (frames) {
        // The pictures the store keeps as their file held them are written from their texts.
        for (BaseLine* line : PictureLines(timeline)) {
            for (BaseLineObject* object = line->GetFirst(); object; object = line->GetNext(object)) {
                auto kept = std::dynamic_pointer_cast<const FilePicture>(frames->TakeStored(object));
                if (kept && kept->Text().markup.empty()) {
                    return false;
                }
            }
        }
    }
    // "Project" is built in a tree of its own while the save thread writes the timeline's part,
    // and written after that part as the document element's last child. Should the timeline's
    // part turn out not to fit the tree, the DOM writes the whole file, "Project" again.
    MsXml::MarkupTree tree;
    TreeElement::Texts texts;
    TreeElement project(&tree, tree.AppendRoot(u"Project"), &texts);
    bool built =
        project.IsValid() && WriteThumbnails(timeline, frames, project) && WriteInfo(timeline, project);
    if (built) {
        XMLNodeWrapper menu = videoMenu_->GetNode();
        // The clean-up of the whole document: the timeline's part was cleaned where it was
        // written, and "Project" keeps its "Info", which has attributes, so the document element
        // and "Project" stay and only what is below "Project" is left to clean. The disc-menu and
        // media-library parts follow it as the clean-up leaves them.
        MsXml::MarkupTree::Element* projectElement = project.Node();
        tree.RemoveEmptyChildren(projectElement);
        built = menu.IsValid() && TreeElement::SetTexts(tree, texts) &&
                AppendCleanCopy(tree, projectElement, menu) &&
                AppendCleanCopy(tree, projectElement, GetMediaLibrary());
    }
    if (!part.Wait()) {
        return false;
    }
    handled = true;
    return built && SUCCEEDED(part.Finish(tree, project.Node()));
}

template <class Element>
bool ProjectInfo::WriteThumbnails(TimeLine* timeline, TimeLineFrames* frames, Element project)
{
    SourceLine* mainLine = timeline->GetSourceLine();
    PipLinesGroup* pip = timeline->GetPipGroup();
    int total = mainLine ? mainLine->GetCount() : 0;
    const int pipLines = pip ? pip->GetCount() : 0;
    for (int i = 0; i < pipLines; ++i) {
        if (BaseLine* line = pip->GetLine(i)) {
            total += line->GetCount();
        }
    }
    int count = 0;
    Element thumbnails = project.Append(u"Thumbnails");
    Element mainGroup = thumbnails.Append(u"Group");
    if (!mainGroup.Set(u"id", 0)) {
        return false;
    }
    Element mainLineNode = mainGroup.Append(u"Line");
    if (!mainLineNode.Set(u"id", 0) ||
        (mainLine && !WriteLineThumbnails(mainLine, frames, mainLineNode, count, total))) {
        return false;
    }
    Element pipGroup = thumbnails.Append(u"Group");
    if (!pipGroup.Set(u"id", 3)) {
        return false;
    }
    for (int i = 0; i < pipLines; ++i) {
        Element lineNode = pipGroup.Append(u"Line");
        if (!lineNode.Set(u"id", i)) {
            return false;
        }
        if (BaseLine* line = pip->GetLine(i);
            line && !WriteLineThumbnails(line, frames, lineNode, count, total)) {
            return false;
        }
    }
    return true;
}

template <class Element>
bool ProjectInfo::WriteLineThumbnails(BaseLine* line, TimeLineFrames* frames, Element parent, int& count,
                                      int total)
{
    for (BaseLineObject* object = line->GetFirst(); object; object = line->GetNext(object)) {
        auto* clip = dynamic_cast<BaseSourceLineObject*>(object);
        if (!clip) {
            break;
        }
        Element thumbnail = parent.Append(u"Thumbnail");
        if (!thumbnail.IsValid()) {
            return false;
        }
        const int kind = PictureKind(clip->GetSource());
        if (kind < 0) {
            continue;
        }
        if (!thumbnail.Set(u"type", kind) || !thumbnail.Set(u"time", clip->GetBegin())) {
            return false;
        }
        if (frames) {
            // A picture still as the file held it is written as it was, without decoding.
            if (auto kept = std::dynamic_pointer_cast<const FilePicture>(frames->TakeStored(clip))) {
                // The save's markup refers to the text until the file is written.
                writing_.push_back(kept);
                if (!WritePicture(thumbnail, kept->Text(), kept->Width(), kept->Height())) {
                    return false;
                }
                ++count;
                SendSaveProgress(total > 0 ? static_cast<double>(count) / total * 98.0 : 98.0);
                continue;
            }
            Com::ComPtr<IUnknown> frame;
            *frame.Put() = frames->TakeResult(clip);
            // A picture that cannot be converted leaves the clip with its type and time only.
            const EncodedPicture* picture = frame ? Encode(frame) : nullptr;
            if (picture && !WritePicture(thumbnail, picture->text, picture->width, picture->height)) {
                return false;
            }
        }
        ++count;
        SendSaveProgress(total > 0 ? static_cast<double>(count) / total * 98.0 : 98.0);
    }
    return true;
}

const ProjectInfo::EncodedPicture* ProjectInfo::Encode(const Com::ComPtr<IUnknown>& frame)
{
    auto found = encoding_.find(frame.Get());
    if (found != encoding_.end()) {
        found->second.written = true;
        return &found->second;
    }
    EncodedPicture entry;
    if (auto earlier = encoded_.find(frame.Get()); earlier != encoded_.end()) {
        entry = earlier->second;
    } else {
        std::string png;
        if (!FrameToPng(frame.Get(), png, entry.width, entry.height)) {
            return nullptr;
        }
        entry.frame = frame;
        entry.text = PictureTextOf(png);
    }
    entry.written = true;
    return &(encoding_[frame.Get()] = std::move(entry));
}

// The clip pictures of a save being coded on a few threads.
struct ProjectInfo::PictureCoding
{
    // The clips WriteLineThumbnails writes pictures of, in its order.
    struct Job
    {
        Com::ComPtr<IUnknown> frame;
        // The frame's pixels, held by pixels.
        Com::ComPtr<IUnknown> pixels;
        unsigned char* bytes = nullptr;
        long width = 0;
        long height = 0;
        bool bottomUp = true;
        PictureText text;
        bool coded = false;
    };
    static void Code(Job& job)
    {
        std::string png;
        if (EncodeOpaquePng(job.bytes, static_cast<int>(job.width), static_cast<int>(job.height),
                            job.bottomUp, kPictureCompression, png)) {
            job.text = PictureTextOf(png);
            job.coded = true;
        }
    }
    explicit PictureCoding(std::vector<Job> all) : jobs(std::move(all)), queue(jobs.size(), Code) {}

    // Declared before the queue, whose end waits for its threads.
    std::vector<Job> jobs;
    WorkQueue<Job> queue;
};

std::unique_ptr<ProjectInfo::PictureCoding> ProjectInfo::StartCodingPictures(TimeLine* timeline,
                                                                             TimeLineFrames* frames) const
{
    if (!frames) {
        return nullptr;
    }
    std::vector<PictureCoding::Job> jobs;
    std::set<IUnknown*> seen;
    for (BaseLine* line : PictureLines(timeline)) {
        for (BaseLineObject* object = line->GetFirst(); object; object = line->GetNext(object)) {
            auto* clip = dynamic_cast<BaseSourceLineObject*>(object);
            if (!clip) {
                break;
            }
            if (PictureKind(clip->GetSource()) < 0) {
                continue;
            }
            if (std::dynamic_pointer_cast<const FilePicture>(frames->TakeStored(clip))) {
                // Written from its text (WriteLineThumbnails).
                continue;
            }
            PictureCoding::Job job;
            *job.frame.Put() = frames->TakeResult(clip);
            if (!job.frame || encoded_.count(job.frame.Get()) || !seen.insert(job.frame.Get()).second) {
                continue;
            }
            // The frames are read here, on the thread that owns them; the threads code only the
            // bytes.
            if (PX3::VideoDataPixels(job.frame.Get(), job.pixels.Put(), &job.bytes, job.width, job.height,
                                     job.bottomUp)) {
                jobs.push_back(std::move(job));
            }
        }
    }
    auto coding = std::make_unique<PictureCoding>(std::move(jobs));
    for (PictureCoding::Job& job : coding->jobs) {
        coding->queue.Add(job);
    }
    coding->queue.Close();
    return coding;
}

void ProjectInfo::FinishCodingPictures(PictureCoding* coding)
{
    if (!coding) {
        return;
    }
    coding->queue.Finish();
    for (PictureCoding::Job& job : coding->jobs) {
        if (job.coded) {
            encoding_[job.frame.Get()] = EncodedPicture{
                job.frame, std::move(job.text), static_cast<int>(job.width), static_cast<int>(job.height)};
        }
    }
}

std::vector<BaseLine*> ProjectInfo::PictureLines(TimeLine* timeline)
{
    std::vector<BaseLine*> lines;
    if (SourceLine* mainLine = timeline->GetSourceLine()) {
        lines.push_back(mainLine);
    }
    if (PipLinesGroup* pip = timeline->GetPipGroup()) {
        for (int i = 0; i < pip->GetCount(); ++i) {
            if (BaseLine* line = pip->GetLine(i)) {
                lines.push_back(line);
            }
        }
    }
    return lines;
}

template <class Element> bool ProjectInfo::WriteInfo(TimeLine* timeline, Element project)
{
    Element info = project.Append(u"Info");
    const double duration = timeline->GetDuration();
    const TDateTime date = Now();
    if (!info.Set(u"guid", guidText_.c_str()) || !info.Set(u"duration", duration) ||
        !info.Set(u"date", static_cast<double>(date))) {
        return false;
    }
    durationText_ = REZOVUZI::TimeToStr(WholeMilliseconds(duration), 0);
    dateText_ = FormatDateTime(kDateFormat, date);
    // Without a picture the summary goes on; the old picture stays.
    if (madePicture_.made) {
        pictureText_ = PictureTextOf(madePicture_.png);
        if (!WritePicture(info.Append(u"Thumbnail"), pictureText_, madePicture_.width, madePicture_.height)) {
            return false;
        }
        SetPicture(madePicture_.png);
    }
    return true;
}

void ProjectInfo::MakeProjectPicture(TimeLine* timeline)
{
    // The text goes to the source as it is (a long timeline's text is megabytes), with the tree
    // it was written from, which the source reads instead of parsing the text.
    Com::Bstr text;
    MsXml::MarkupTree* made = nullptr;
    if (FAILED(timeline->ExportXmlAndTree(text.Out(), &made))) {
        return;
    }
    const std::unique_ptr<MsXml::MarkupTree, void (*)(MsXml::MarkupTree*)> tree(
        made, [](MsXml::MarkupTree* t) { t->Release(); });
    if (text.View().empty()) {
        return;
    }
    const double position = timeline->GetDuration() / 2 / 1000.0;
    madePicture_.made = RenderProjectPicture(text.Get(), tree.get(), position, madePicture_.png,
                                             madePicture_.width, madePicture_.height);
}

bool ProjectInfo::RenderProjectPicture(BSTR xml, MsXml::MarkupTree* tree, double position, std::string& png,
                                       int& width, int& height)
{
    // The timeline's description builder has just asked the files cache for its files.
    Com::ComPtr<IQivXMLVideoSource> source;
    if (FAILED(PX3::XMLSourcePlayer::CreateSourceOfAskedFiles(xml, tree, source.Put())) ||
        FAILED(source->SetPosition(position))) {
        return false;
    }
    Com::ComPtr<IUnknown> frame;
    if (source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
        return false;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> video;
    if (FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid())) || !video) {
        return false;
    }
    LONG aspectX = 0;
    LONG aspectY = 0;
    LONG frameWidth = 0;
    LONG frameHeight = 0;
    video->get_AspectRatioX(&aspectX);
    video->get_AspectRatioY(&aspectY);
    video->get_Width(&frameWidth);
    video->get_Height(&frameHeight);
    double proportion = 0;
    if (static_cast<double>(aspectX) * aspectY < 1) {
        proportion = frameHeight > 0 ? static_cast<double>(frameWidth) / frameHeight : 0;
    } else {
        proportion = static_cast<double>(aspectX) / aspectY;
    }
    const int scaledWidth = static_cast<int>(proportion * kPictureHeight);
    if (!(proportion > 0) || scaledWidth < 1 || scaledWidth > 16 * kPictureHeight) {
        return false;
    }
    Com::ComPtr<IImageTransform3> warp;
    Com::ComPtr<IUnknown> scaled;
    if (FAILED(CoCreateInstance(CLSID_ImageTransform3, nullptr, CLSCTX_ALL, __uuidof(IImageTransform3),
                                warp.PutVoid())) ||
        !PX3::TransformVideoData(scaledWidth, kPictureHeight, warp.Get(), frame.Get(), scaled.Put())) {
        return false;
    }
    return FrameToPng(scaled.Get(), png, width, height);
}

bool ProjectInfo::WriteVideoMenu(XMLNodeWrapper project)
{
    XMLNodeWrapper menu = videoMenu_->GetNode();
    if (!menu.IsValid()) {
        return false;
    }
    return project.AppendNode(menu).IsValid();
}

bool ProjectInfo::WriteMediaLibrary(XMLNodeWrapper project)
{
    // An empty one is removed again with the other empty elements.
    return project.AppendNode(GetMediaLibrary()).IsValid();
}

XMLNodeWrapper ProjectInfo::GetMediaLibrary()
{
    if (!projectNode_.IsValid()) {
        projectDocument_.Clear();
        projectNode_ = projectDocument_.AppendNode(u"Project");
    }
    XMLNodeWrapper library = projectNode_.GetNode(u"MediaLibrary");
    if (!library.IsValid()) {
        library = projectNode_.AppendNode(u"MediaLibrary");
    }
    return library;
}

bool ProjectInfo::Load(TFrameEditor* editor, bool infoOnly)
{
    return LoadFrom(editor, path_, infoOnly);
}

bool ProjectInfo::LoadFrom(TFrameEditor* editor, const UnicodeString& file, bool infoOnly)
{
    if (!editor) {
        return false;
    }
    return LoadFrom(editor->GetTimeLine(), editor->GetTimeLineFrames(), file, infoOnly);
}

bool ProjectInfo::LoadFrom(TimeLine* timeline, TimeLineFrames* frames, const UnicodeString& file,
                           bool infoOnly)
{
    loadError_ = UnicodeString();
    if (!timeline || path_.IsEmpty()) {
        return false;
    }
    // The file's markup is counted before any of it is parsed: a file beyond the limits is
    // refused at once, whatever it holds.
    ProjectFileScan scan;
    if (!scan.Run(file, infoOnly)) {
        return false;
    }
    loadError_ = scan.Refusal();
    if (!loadError_.IsEmpty()) {
        return false;
    }
    if (infoOnly && scan.plain && scan.projectBegin >= 0 && scan.projectEnd > scan.projectBegin) {
        // The summary needs the project element alone: it is parsed without the timeline before
        // it and without the clip pictures in it.
        std::string markup;
        const bool cut = scan.thumbnailsBegin >= 0 && scan.thumbnailsEnd > scan.thumbnailsBegin;
        if (!ReadRange(file, scan.projectBegin, cut ? scan.thumbnailsBegin : scan.projectEnd, markup) ||
            (cut && !ReadRange(file, scan.thumbnailsEnd, scan.projectEnd, markup))) {
            return false;
        }
        XML::XMLDocumentWrapper part;
        if (!part.LoadXML(Platform::Utf8ToUtf16(markup).c_str())) {
            return false;
        }
        projectDocument_ = part;
        projectNode_ = part.GetRootNode();
        return ReadInfo();
    }
    XML::XMLDocumentWrapper document;
    if (!document.Load(file.c_str())) {
        return false;
    }
    XMLNodeWrapper root = document.GetRootNode();
    if (infoOnly) {
        projectDocument_ = document;
        projectNode_ = root.GetNode(u"Project");
        return ReadInfo();
    }
    // The file is parsed once for both parts; the timeline takes only a root named exactly
    // "TimeLine", and stays as it was otherwise.
    if (!root.IsValid() || !root.HasNodeName(u"TimeLine")) {
        return false;
    }
    ForgetPictures(timeline, frames);
    encoded_.clear();
    // The pictures are decoded on a few threads while the timeline reads its part.
    const std::unique_ptr<ThumbnailReading> pictures = StartThumbnails(root.GetNode(u"Project"), frames);
    if (!timeline->ReadXML(root)) {
        return false;
    }
    projectDocument_ = document;
    projectNode_ = root.GetNode(u"Project");
    ReadThumbnails(timeline, frames, pictures.get());
    ReadInfo();
    ReadVideoMenu();
    ReadMediaLibrary();
    SendLoadProgress(100.0);
    return true;
}

void ProjectInfo::ForgetPictures(TimeLine* timeline, TimeLineFrames* frames)
{
    if (!timeline || !frames) {
        return;
    }
    std::vector<BaseLine*> lines{timeline->GetSourceLine()};
    if (PipLinesGroup* pip = timeline->GetPipGroup()) {
        for (int i = 0; i < pip->GetCount(); ++i) {
            lines.push_back(pip->GetLine(i));
        }
    }
    for (BaseLine* line : lines) {
        for (BaseLineObject* object = line ? line->GetFirst() : nullptr; object;
             object = line->GetNext(object)) {
            frames->RemoveRequests(object);
        }
    }
}

// The picture elements of a file's "Thumbnails" part, taken before the timeline reads its part
// so that the threads decode the pictures meanwhile.
struct ProjectInfo::ThumbnailReading
{
    // Every element of a known kind in the groups of the main line and the picture-in-picture
    // lines, in file order; ReadThumbnails keeps those that count.
    struct Entry
    {
        int group = -1;
        int position = 0;
        double time = -1.0;
        int type = -1;
        // The element's text in UTF-8 as the DOM holds it.
        std::string utf8;
        PictureText text;
        // Decoded on the threads: the picture's pixels (bottom row first, as a bitmap's are
        // read), or the PNG bytes when they are left to the bitmap path.
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        std::string png;
        // An opaque picture that decoded: kept compressed in the store.
        bool opaque = false;
        // The entry's number in the queue; -1 when it needs no decoding.
        long job = -1;
    };
    static void Decode(Entry& entry)
    {
        entry.text.markup = PictureMarkup(std::string_view(entry.utf8));
        if (entry.text.markup.empty()) {
            // The text the DOM's get_text gives: the same characters in UTF-16.
            entry.text.text = Platform::Utf8ToUtf16(entry.utf8);
        }
        std::string png = PngOfText(entry.utf8);
        entry.utf8 = std::string();
        if (!png.empty() && !DecodeOpaquePng(reinterpret_cast<const unsigned char*>(png.data()), png.size(),
                                             true, entry.pixels, entry.width, entry.height)) {
            entry.pixels.clear();
            entry.png = std::move(png);
        } else if (!entry.pixels.empty()) {
            // Decoded once to know it can be: the store keeps the text and decodes it again when
            // the picture is asked for.
            std::vector<unsigned char>().swap(entry.pixels);
            entry.opaque = true;
        }
    }
    explicit ThumbnailReading(int count)
        : total(count), queue(static_cast<size_t>(std::max(count, 0)), Decode)
    {
    }

    // The number of elements in the lines, for the progress events.
    int total = 0;
    // Declared before the queue, whose end waits for its threads.
    std::deque<Entry> entries;
    WorkQueue<Entry> queue;
};

std::unique_ptr<ProjectInfo::ThumbnailReading> ProjectInfo::StartThumbnails(const XMLNodeWrapper& project,
                                                                            TimeLineFrames* frames)
{
    XMLNodeWrapper thumbnails = project.GetNode(u"Thumbnails");
    if (!thumbnails.IsValid()) {
        return nullptr;
    }
    const std::vector<XMLNodeWrapper> groups = Children(thumbnails, u"Group");
    int total = 0;
    for (const XMLNodeWrapper& group : groups) {
        for (const XMLNodeWrapper& line : Children(group, u"Line")) {
            total += line.GetNodesCount();
        }
    }
    auto reading = std::make_unique<ThumbnailReading>(total);
    // The decoded pixels wait for their frames, which are made after the timeline has read its
    // part: the threads keep only a few pictures ahead, so a large project does not hold every
    // picture's pixels besides its frame.
    reading->queue.SetLead(kDecodeLead);
    // The pictures are independent: their Base64 and PNG decoding is spread over a few threads
    // while the texts are still being taken from the DOM here.
    for (const XMLNodeWrapper& group : groups) {
        int id = -1;
        XMLReading::ReadInt(group, u"id", id);
        if (id != 0 && id != 3) {
            continue;
        }
        int position = 0;
        for (const XMLNodeWrapper& lineNode : Children(group, u"Line")) {
            for (const XMLNodeWrapper& element : Children(lineNode, u"Thumbnail")) {
                ThumbnailReading::Entry entry;
                entry.group = id;
                entry.position = position;
                XMLReading::ReadDouble(element, u"time", entry.time);
                XMLReading::ReadInt(element, u"type", entry.type);
                if (entry.type < 0 || entry.type > 2) {
                    continue;
                }
                if (frames) {
                    element.GetTextUtf8(entry.utf8);
                    // The document is kept for the project's summary, never for its pictures:
                    // the text goes from it as soon as it is taken, so a large project does not
                    // hold every picture's text twice while the threads decode.
                    XMLNodeWrapper(element).SetText(u"");
                }
                reading->entries.push_back(std::move(entry));
                // Elements without text (clips saved without a picture) need no decoding.
                if (!reading->entries.back().utf8.empty()) {
                    reading->entries.back().job =
                        static_cast<long>(reading->queue.Add(reading->entries.back()));
                }
            }
            ++position;
        }
    }
    reading->queue.Close();
    return reading;
}

void ProjectInfo::ReadThumbnails(TimeLine* timeline, TimeLineFrames* frames, ThumbnailReading* reading)
{
    if (!reading) {
        return;
    }
    const int total = reading->total;
    int count = 0;
    // The entries that count, in file order: those of a line the timeline has, whose clip at
    // their time (if any) is of their kind; those with a clip carry its picture. Each is handed
    // to the store as soon as its picture is decoded, while the threads decode the next.
    for (ThumbnailReading::Entry& entry : reading->entries) {
        BaseLine* line =
            entry.group == 0
                ? static_cast<BaseLine*>(timeline->GetSourceLine())
                : (timeline->GetPipGroup() ? timeline->GetPipGroup()->GetLine(entry.position) : nullptr);
        if (!line) {
            continue;
        }
        auto* clip = std::isfinite(entry.time) && std::fabs(entry.time) < 1e15
                         ? dynamic_cast<BaseSourceLineObject*>(
                               line->GetObjectAt(std::floor(entry.time), BaseLine::LastBeginningAt))
                         : nullptr;
        if (clip && PictureKind(clip->GetSource()) != entry.type) {
            continue;
        }
        if (clip && frames) {
            if (entry.job >= 0) {
                reading->queue.WaitFor(static_cast<size_t>(entry.job));
            }
            Com::ComPtr<IUnknown> frame;
            bool made = false;
            if (entry.opaque) {
                frames->SetStoredSource(clip, std::make_shared<const FilePicture>(std::move(entry.text),
                                                                                  entry.width, entry.height));
            } else if (!entry.png.empty()) {
                // Transparent and other pictures take the bitmap's conversions.
                std::unique_ptr<TBitmap> bitmap(REZOVUZI::PNGToBitmap(
                    reinterpret_cast<unsigned char*>(entry.png.data()), static_cast<long>(entry.png.size())));
                if (bitmap && PX3::BitmapToVideoData(bitmap.get(), frame.Put(), false, false)) {
                    made = true;
                    entry.width = bitmap->Width();
                    entry.height = bitmap->Height();
                }
            }
            // The pixels are in the frame now: a large project holds each picture once.
            std::vector<unsigned char>().swap(entry.pixels);
            std::string().swap(entry.png);
            if (made && frames->SetSource(clip, frame.Get())) {
                encoded_[frame.Get()] =
                    EncodedPicture{frame, std::move(entry.text), entry.width, entry.height};
            }
        }
        ++count;
        SendLoadProgress(total > 0 ? static_cast<double>(count) / total * 98.0 : 98.0);
    }
    reading->queue.Finish();
}

bool ProjectInfo::ReadInfo()
{
    if (untitled_) {
        return false;
    }
    XMLNodeWrapper node = projectNode_;
    if (!node.IsValid()) {
        XML::XMLDocumentWrapper own;
        if (!own.Load(path_.c_str())) {
            return true;
        }
        node = own.GetRootNode();
    }
    XMLNodeWrapper info = node.GetNode(u"Info");
    if (!info.IsValid()) {
        return true;
    }
    UnicodeString guid;
    if (XMLReading::ReadText(info, u"guid", guid)) {
        guidText_ = guid;
    }
    int duration = 0;
    if (XMLReading::ReadInt(info, u"duration", duration)) {
        durationText_ = REZOVUZI::TimeToStr(duration, 0);
    }
    double date = 0;
    if (XMLReading::ReadDouble(info, u"date", date) && date >= kFirstDate && date < kLastDate) {
        dateText_ = FormatDateTime(kDateFormat, date);
    }
    XMLNodeWrapper thumbnail = info.GetNode(u"Thumbnail");
    if (thumbnail.IsValid()) {
        SetPicture(PngOfText(UnicodeString(ElementText(thumbnail)).ToUtf8()));
    }
    return true;
}

bool ProjectInfo::ReadVideoMenu()
{
    videoMenu_->Reset(false);
    XMLNodeWrapper menu = projectNode_.GetNode(u"VideoMenu");
    if (!menu.IsValid()) {
        return false;
    }
    videoMenu_->SetNode(menu);
    UnicodeString enable;
    if (XMLReading::ReadText(menu, u"enable", enable)) {
        int value = 0;
        if (!XMLReading::ScanInt(enable.c_str(), value)) {
            value = 0;
        }
        videoMenu_->SetEnabled(value != 0);
    }
    return true;
}

bool ProjectInfo::ReadMediaLibrary()
{
    XMLNodeWrapper library = projectNode_.GetNode(u"MediaLibrary");
    if (!library.IsValid()) {
        return false;
    }
    // At the end, where GetMediaLibrary finds it for the next save.
    projectNode_.AppendChild(library);
    return true;
}

void ProjectInfo::SetPicture(const std::string& png)
{
    if (png.empty()) {
        return;
    }
    TMemoryStream stream;
    stream.Write(png.data(), static_cast<int>(png.size()));
    stream.Seek(0, soBeginning);
    auto picture = std::make_unique<TPngImage>();
    try {
        picture->LoadFromStream(&stream);
    } catch (const Exception&) {
        // A damaged picture keeps the old one.
        return;
    }
    picture_ = std::move(picture);
}

void ProjectInfo::SendSaveProgress(double percent)
{
    ProjectManager* manager = GetProjectManager();
    manager->GetEventsDispatcher()->OnProjectSaveProgress(manager, this, percent);
}

void ProjectInfo::SendLoadProgress(double percent)
{
    ProjectManager* manager = GetProjectManager();
    manager->GetEventsDispatcher()->OnProjectLoadProgress(manager, this, percent);
}

} // namespace KE
