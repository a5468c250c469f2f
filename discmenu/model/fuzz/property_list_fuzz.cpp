// Feeds the input to the typed-text codec and, when it is XML, to the property-list reader, as
// texts of project and preset files reach them. Every input must end without a crash, a leak or
// a hang, and what the codec and the list write must read back: a typed text that was read is
// written again in a form that reads back to the same text, and a list that was read saves into
// an element that reads back to the same names and types.

#include "discmenu/model/PropertyList.h"
#include "discmenu/model/TypedText.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace EditorBase;

void CheckCodec(const UnicodeString& text)
{
    VariantValue value;
    if (!TypedTextToVariant(text, value.Out())) {
        return;
    }
    UnicodeString written = VariantToTypedText(value.Get());
    VariantValue again;
    if (!TypedTextToVariant(written, again.Out()) || again.Type() != value.Type() ||
        !(VariantToTypedText(again.Get()) == written)) {
        __builtin_trap();
    }
    // The plain form of the same value, as presets carry it.
    UnicodeString plain = written.SubString(5, written.Length() - 4);
    VariantValue typed;
    TextToVariantOfType(plain, value.Type(), typed.Out());
    int number = 0;
    TextToInt(text, number);
    double real = 0;
    TextToDouble(text, real);
    UnicodeString path = text;
    StripPathPrefix(path);
    UnicodeString name = text;
    StripListAttributePrefix(name);
}

void CheckPropertyList(const std::u16string& text)
{
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return;
    }
    PropertyList* list = new PropertyList;
    if (list->LoadFromXml(document.GetRootNode(), nullptr)) {
        XML::XMLDocumentWrapper saved;
        XML::XMLNodeWrapper element = saved.AppendNode(u"Properties");
        list->SaveToXml(element, nullptr);
        PropertyList* reread = new PropertyList;
        if (!reread->LoadFromXml(element, nullptr) || reread->GetCount() != list->GetCount()) {
            __builtin_trap();
        }
        for (int i = 0; i < list->GetCount(); ++i) {
            if (!(reread->GetNameAt(i) == list->GetNameAt(i)) ||
                reread->GetValueAt(i).Type() != list->GetValueAt(i).Type()) {
                __builtin_trap();
            }
        }
        Node* copy = list->Clone();
        copy->Release();
        reread->Release();
    }
    list->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    std::u16string text = Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckCodec(UnicodeString(text));
    CheckPropertyList(text);
    return 0;
}
