// Feeds the input, as drawing node XML reaches the model from a menu document and as an edited
// track comes back from the image view control, to the drawings: created through the drawings
// factory, saved, read again, copied and serialized into commands; and applied as a track to a
// drawing of every type, whose own track must then read back. Every input must end without a
// crash, a leak or a hang.

#include "discmenu/model/DrawingsFactory.h"
#include "discmenu/model/Shapes.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace EditorBase;

const int kDrawingTypes[] = {0x202, 0x400, 0x401, 0x402, 0x403, 0x404,
                             0x405, 0x406, 0x408, 0x40A, 0x40C, 0x40D};

void Serialize(Node* node)
{
    auto* drawing = dynamic_cast<DrawingBase::DrawObject*>(node);
    if (!drawing) {
        return;
    }
    XML::XMLDocumentWrapper document;
    DrawingBase::SerializeInfo info;
    info.target = document.AppendNode(u"transforms");
    drawing->Serialize(&info);
    DrawingBase::CoordinateFrame frame;
    frame.width = 720;
    frame.height = 576;
    DrawingBase::BoundRect bounds;
    drawing->AddBounds(&bounds, &frame);
    drawing->HitTest(360, 288, &frame);
    drawing->GetTrackXml(&frame);
}

void CheckNode(NodeFactory* factory, const UnicodeString& text)
{
    Node* node = CreateNodeFromXmlText(text, factory, nullptr);
    if (!node) {
        return;
    }
    Serialize(node);
    Node* copy = node->Clone();
    if (copy->GetTypeId() != node->GetTypeId()) {
        __builtin_trap();
    }
    UnicodeString saved = node->SaveToXmlText(nullptr);
    copy->Release();
    node->Release();
    if (saved.IsEmpty()) {
        __builtin_trap();
    }
    Node* reread = CreateNodeFromXmlText(saved, factory, nullptr);
    if (!reread) {
        __builtin_trap();
    }
    Serialize(reread);
    reread->Release();
}

void CheckTrack(NodeFactory* factory, const UnicodeString& text)
{
    DrawingBase::CoordinateFrame frame;
    frame.width = 720;
    frame.height = 576;
    for (int type : kDrawingTypes) {
        auto* drawing = dynamic_cast<DrawingBase::DrawObject*>(factory->Create(type));
        if (!drawing) {
            __builtin_trap();
        }
        if (auto* points = dynamic_cast<Drawings::PointSet*>(drawing)) {
            points->SetPointsText(u"0.1 0.1 0.5 0.2 0.3 0.6", nullptr, nullptr);
        }
        drawing->SetTrackXml(text, &frame);
        UnicodeString own = drawing->GetTrackXml(&frame);
        // A track the drawing wrote itself reads back (a group without items writes none).
        if (!own.IsEmpty() && !drawing->SetTrackXml(own, &frame)) {
            __builtin_trap();
        }
        Serialize(drawing);
        drawing->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    UnicodeString text(Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    NodeFactory* factory = new Drawings::Factory;
    CheckNode(factory, text);
    CheckTrack(factory, text);
    if (factory->GetRefCount() != 1) {
        __builtin_trap();
    }
    factory->Release();
    return 0;
}
