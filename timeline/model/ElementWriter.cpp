#include "timeline/model/ElementWriter.h"

#include "foundation/xml/XMLDocumentWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/win/WinKeptThread.h"

#include <atomic>
#include <charconv>
#include <future>
#include <memory>
#include <string_view>
#include <system_error>

namespace TimeLineEditing {

namespace {

std::u16string_view View(const WCHAR* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// A list at least this long is written half on the helper: below it, the hand-over and the copy
// cost more than the half saves.
constexpr size_t kHalvedListItems = 64;

} // namespace

ElementWriter::ElementWriter(MsXml::MarkupTree* tree, MsXml::MarkupTree::Element* element,
                             Platform::KeptThread* helper)
    : tree_(tree), element_(tree ? element : nullptr), helper_(tree ? helper : nullptr)
{
}

ElementWriter ElementWriter::AppendNode(const WCHAR* name)
{
    if (!tree_) {
        return ElementWriter(node_.AppendNode(name));
    }
    return ElementWriter(tree_, tree_->AppendElement(element_, name), helper_);
}

void ElementWriter::AppendEach(const WCHAR* name, size_t count,
                               const std::function<void(size_t, ElementWriter&)>& write)
{
    if (!tree_ || !helper_ || !element_ || count < kHalvedListItems) {
        for (size_t i = 0; i < count; ++i) {
            ElementWriter child = AppendNode(name);
            if (child.IsValid()) {
                write(i, child);
            }
        }
        return;
    }
    // The second half goes into a tree made and freed on the helper, whose next tree takes its
    // blocks again. Whichever thread claims that half first writes it: a helper that has not
    // begun by the time this half is done (a busy machine) leaves it to this thread, which then
    // waits for nothing.
    struct Second
    {
        enum Claim
        {
            Open,
            Helper,
            Caller
        };
        std::atomic<int> claim{Open};
        std::promise<void> done;
        MsXml::MarkupTree* tree = nullptr;
        MsXml::MarkupTree::Element* holder = nullptr;
    };
    const size_t half = count / 2;
    auto second = std::make_shared<Second>();
    std::future<void> secondDone = second->done.get_future();
    // The job reaches this frame (write, name) only once it has claimed the half, and this frame
    // then waits for it.
    helper_->Post([second, name, half, count, &write] {
        int open = Second::Open;
        if (!second->claim.compare_exchange_strong(open, Second::Helper)) {
            return;
        }
        try {
            auto made = std::make_unique<MsXml::MarkupTree>();
            second->holder = made->AppendRoot(u"Items");
            second->tree = made.release();
            for (size_t i = half; i < count; ++i) {
                ElementWriter child(second->tree, second->tree->AppendElement(second->holder, name));
                if (child.IsValid()) {
                    write(i, child);
                }
            }
            second->done.set_value();
        } catch (...) {
            second->done.set_exception(std::current_exception());
        }
    });
    auto claimHere = [&] {
        int open = Second::Open;
        return second->claim.compare_exchange_strong(open, Second::Caller);
    };
    // However this half ends, a helper that took the other half is waited for, and its tree goes
    // back to the helper.
    struct Join
    {
        Second& second;
        std::future<void>& done;
        Platform::KeptThread* helper;
        ~Join()
        {
            // A half left open is closed to the helper, which then never reaches this frame.
            int open = Second::Open;
            if (!second.claim.compare_exchange_strong(open, Second::Caller) && open == Second::Helper &&
                done.valid()) {
                done.wait();
            }
            if (MsXml::MarkupTree* tree = second.tree) {
                helper->Post([tree] { delete tree; });
            }
        }
    } join{*second, secondDone, helper_};
    for (size_t i = 0; i < half; ++i) {
        ElementWriter child(tree_, tree_->AppendElement(element_, name));
        if (child.IsValid()) {
            write(i, child);
        }
    }
    if (claimHere()) {
        for (size_t i = half; i < count; ++i) {
            ElementWriter child(tree_, tree_->AppendElement(element_, name));
            if (child.IsValid()) {
                write(i, child);
            }
        }
        return;
    }
    secondDone.get();
    tree_->AppendCopiesOfChildren(element_, *second->tree, second->holder);
}

ElementWriter ElementWriter::AppendNode(const XML::XMLNodeWrapper& node)
{
    if (!tree_) {
        return ElementWriter(node_.AppendNode(node));
    }
    if (!element_ || !node.IsValid()) {
        return {};
    }
    // The copy's markup as the DOM writes it once the copy is in a document of its own kind,
    // which is what the saved document would hold.
    XML::XMLDocumentWrapper scratch;
    XML::XMLNodeWrapper copy = scratch.AppendNode(u"copy").AppendNode(node);
    Com::Bstr xml;
    if (!copy.GetXML(xml.Out()) || !xml) {
        return {};
    }
    return ElementWriter(tree_, tree_->AppendMarkup(element_, xml.View()));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, VARIANT value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    if (value.vt == VT_R8) {
        return SetAttributeValue(name, value.dblVal);
    }
    std::u16string text;
    return element_ && XML::XMLNodeWrapper::StoredText(value, text) &&
           SUCCEEDED(tree_->SetAttributeText(element_, name, text));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, int value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    char buffer[16];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return r.ec == std::errc() &&
           SUCCEEDED(tree_->SetAttributeUtf8(element_, name,
                                             std::string_view(buffer, static_cast<size_t>(r.ptr - buffer))));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, double value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    char buffer[1100];
    std::string_view digits = XML::XMLNodeWrapper::RealDigits(value, buffer);
    if (!digits.empty()) {
        return SUCCEEDED(tree_->SetAttributeUtf8(element_, name, digits));
    }
    VARIANT typed;
    VariantInit(&typed);
    typed.vt = VT_R8;
    typed.dblVal = value;
    std::u16string text;
    return element_ && XML::XMLNodeWrapper::StoredText(typed, text) &&
           SUCCEEDED(tree_->SetAttributeText(element_, name, text));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, const WCHAR* value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    return SUCCEEDED(tree_->SetAttributeText(element_, name, View(value)));
}

} // namespace TimeLineEditing
