/*
 * Turns a format object into XML text with a single root element, and back. Writing puts the class
 * name and properties into attributes of the root and each named option with a text form into a
 * child element, building a libxml2 tree in UTF-8 and handing the dump out as UTF-16. Reading
 * parses the text, looks the class up with FindFormatClass, creates the object and feeds
 * attributes and children to its core through IQivFormatState. ParamToText and ParamFromText must
 * agree on the type words, because an unknown word makes the whole load fail.
 */
#include "suite/QivEncodeProfiles3/FormatXml.h"

#include "suite/QivEncodeProfiles3/ByteArrays.h"
#include "suite/QivEncodeProfiles3/IQivFormatState.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/win/WinString.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace Qiv {

namespace {

// The root holds this next to the property attributes, and xmlSetProp replaces an attribute of the
// same name, so no property may be called FormatClass.
constexpr const char* kClassAttribute = "FormatClass";
constexpr const char* kParamElement = "AdditionalParam";
// Counts UTF-16 units. Even at three UTF-8 bytes a unit that is 201326592 bytes, so the size cast
// to int for xmlReadMemory cannot overflow.
constexpr size_t kMaxXmlChars = 64 * 1024 * 1024; // room for the largest ExtraData in hex
constexpr size_t kMaxParamBytes = 16 * 1024 * 1024;

// Lets DocPtr free the tree, with its nodes and attributes, on each early return.
struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The pointer borrows the string's storage. A temporary passed in a call lives to the end of that
// full expression, so the result must not be kept beyond it.
const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}
const xmlChar* X(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

std::u16string Text(const xmlChar* s)
{
    return s ? Platform::Utf8ToUtf16(reinterpret_cast<const char*>(s)) : std::u16string();
}

// present tells an absent attribute from an empty one, as both give empty text. xmlGetProp returns
// a copy, which is released here.
std::u16string AttributeText(xmlNode* node, const char* name, bool& present)
{
    xmlChar* value = xmlGetProp(node, X(name));
    present = value != nullptr;
    std::u16string text = Text(value);
    xmlFree(value);
    return text;
}

// The type word and text of a named option, or false for values that have no text form
// (objects, arrays of other elements).
bool ParamToText(const VARIANT& v, std::string& type, std::u16string& text)
{
    // Small integers are all written as I4 and both float sizes as R8, so an option put as VT_UI1
    // or VT_R4 loads as VT_I4 or VT_R8. UI4 has its own word because values above 2147483647 do
    // not fit I4.
    switch (v.vt) {
    case VT_I1:
        type = "I4";
        text = Platform::FormatInt(v.cVal);
        return true;
    case VT_UI1:
        type = "I4";
        text = Platform::FormatInt(v.bVal);
        return true;
    case VT_I2:
        type = "I4";
        text = Platform::FormatInt(v.iVal);
        return true;
    case VT_UI2:
        type = "I4";
        text = Platform::FormatInt(v.uiVal);
        return true;
    case VT_I4:
    case VT_INT:
        type = "I4";
        text = Platform::FormatInt(v.lVal);
        return true;
    case VT_UI4:
    case VT_UINT:
        type = "UI4";
        text = Platform::FormatUInt(v.ulVal);
        return true;
    case VT_R4:
        type = "R8";
        text = Platform::FormatDouble(v.fltVal);
        return true;
    case VT_R8:
        type = "R8";
        text = Platform::FormatDouble(v.dblVal);
        return true;
    case VT_BOOL:
        type = "BOOL";
        text = v.boolVal ? u"true" : u"false";
        return true;
    case VT_BSTR:
        type = "BSTR";
        text = BstrText(v.bstrVal);
        return true;
    case VT_ARRAY | VT_UI1: {
        std::vector<uint8_t> bytes;
        // A failed conversion makes FormatToXml leave this option out instead of failing the whole
        // text.
        if (FAILED(SafeArrayToBytes(v.parray, kMaxParamBytes, bytes))) {
            return false;
        }
        static const char16_t digits[] = u"0123456789ABCDEF";
        type = "BYTES";
        text.clear();
        // The high digit goes first: 0x2F becomes 2, then F.
        for (uint8_t b : bytes) {
            text.push_back(digits[b >> 4]);
            text.push_back(digits[b & 15]);
        }
        return true;
    }
    default:
        return false;
    }
}

// Sets v.vt only once the payload is valid, so on failure v stays VT_EMPTY with nothing to
// release. Type words are compared with case.
HRESULT ParamFromText(const std::u16string& type, const std::u16string& text, VARIANT& v)
{
    VariantInit(&v);
    if (type == u"I4") {
        auto n = Platform::ScanInt(text);
        // Out-of-range numbers are refused, not wrapped: 2147483648 fails as I4 but fits UI4.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) {
            return E_INVALIDARG;
        }
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(*n);
        return S_OK;
    }
    if (type == u"UI4") {
        auto n = Platform::ScanUInt(text);
        if (!n || *n > UINT32_MAX) {
            return E_INVALIDARG;
        }
        v.vt = VT_UI4;
        v.ulVal = static_cast<ULONG>(*n);
        return S_OK;
    }
    if (type == u"R8") {
        auto d = Platform::ScanDouble(text);
        if (!d) {
            return E_INVALIDARG;
        }
        v.vt = VT_R8;
        v.dblVal = *d;
        return S_OK;
    }
    if (type == u"BOOL") {
        // Case is ignored, so True and TRUE load as well as the lower-case words ParamToText
        // writes; 1 and 0 do not.
        std::u16string lower = Platform::ToLower(text);
        if (lower != u"true" && lower != u"false") {
            return E_INVALIDARG;
        }
        v.vt = VT_BOOL;
        v.boolVal = lower == u"true" ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    if (type == u"BSTR") {
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!v.bstrVal) {
            return E_OUTOFMEMORY;
        }
        v.vt = VT_BSTR;
        return S_OK;
    }
    if (type == u"BYTES") {
        if (text.size() % 2 != 0) {
            return E_INVALIDARG;
        }
        std::vector<uint8_t> bytes;
        bytes.reserve(text.size() / 2);
        for (size_t i = 0; i < text.size(); i += 2) {
            // Gives 0 to 15 for a hex digit of either case and -1 for any other character.
            auto digit = [](char16_t c) {
                return c >= u'0' && c <= u'9'   ? c - u'0'
                       : c >= u'A' && c <= u'F' ? c - u'A' + 10
                       : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                : -1;
            };
            int hi = digit(text[i]);
            int lo = digit(text[i + 1]);
            if (hi < 0 || lo < 0) {
                return E_INVALIDARG;
            }
            // The shift binds tighter than the or: digits 2 and F give 32 | 15, which is 47.
            bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
        }
        SAFEARRAY* array = nullptr;
        // Text without digits gets a zero-length array created here, so the option still has an
        // array behind its vt.
        if (bytes.empty()) {
            array = SafeArrayCreateVector(VT_UI1, 0, 0);
            if (!array) {
                return E_OUTOFMEMORY;
            }
        } else {
            HRESULT hr = BytesToSafeArray(bytes, &array);
            if (FAILED(hr)) {
                return hr;
            }
        }
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = array;
        return S_OK;
    }
    return E_INVALIDARG;
}

// The text without a leading XML declaration: the text is handed to the parser as UTF-8
// whatever encoding a declaration names (a caller's DOM may have written "UTF-16").
std::string ParserInput(const std::u16string& xml)
{
    // XML allows a declaration only at the very start, so leading blanks and a byte order mark are
    // passed over before looking for one.
    size_t start = 0;
    while (start < xml.size() && (xml[start] == u' ' || xml[start] == u'\t' || xml[start] == u'\r' ||
                                  xml[start] == u'\n' || xml[start] == 0xFEFF)) {
        ++start;
    }
    if (xml.compare(start, 5, u"<?xml") == 0) {
        // A declaration without its closing ?> stays in the text and is left to the parser.
        size_t end = xml.find(u"?>", start);
        if (end != std::u16string::npos) {
            start = end + 2;
        }
    }
    return Platform::Utf16ToUtf8(std::u16string_view(xml).substr(start));
}

} // namespace

// xml is cleared first and filled only at the end, so it is empty after any failure.
HRESULT FormatToXml(const FormatCore& format, const std::u16string& elementName, std::u16string& xml)
{
    xml.clear();
    std::string name = Platform::Utf16ToUtf8(elementName);
    // xmlValidateName returns 0 for a valid name. Node creation does not check names, so one like
    // "a b" would otherwise end up as malformed XML.
    if (name.empty() || xmlValidateName(X(name), 0) != 0) {
        return E_INVALIDARG;
    }
    xmlInitParser();
    DocPtr doc(xmlNewDoc(X("1.0")));
    if (!doc) {
        return E_OUTOFMEMORY;
    }
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, X(name), nullptr);
    if (!root) {
        return E_OUTOFMEMORY;
    }
    xmlDocSetRootElement(doc.get(), root);
    // ok gathers the result of each libxml2 call; once it is false the remaining calls are
    // skipped, and the check after the loops returns E_OUTOFMEMORY.
    bool ok = xmlSetProp(root, X(kClassAttribute), X(Platform::Utf16ToUtf8(format.Class().name))) != nullptr;
    const PropertySet& properties = format.Properties();
    for (const FormatProperty* p : properties.Properties()) {
        if (p->writtenWhenGiven && !properties.Given(*p)) {
            continue;
        }
        ok = ok && xmlSetProp(root, X(p->name), X(Platform::Utf16ToUtf8(properties.ToText(*p)))) != nullptr;
    }
    for (const AdditionalParams::Item& item : format.Params().Items()) {
        std::string type;
        std::u16string text;
        if (!ParamToText(item.second, type, text)) {
            continue; // objects and other values without a text form stay with the object only
        }
        xmlNode* child = xmlNewChild(root, nullptr, X(kParamElement), nullptr);
        ok = ok && child && xmlSetProp(child, X("Name"), X(Platform::Utf16ToUtf8(item.first))) &&
             xmlSetProp(child, X("Type"), X(type));
        if (ok) {
            // xmlNodeAddContent escapes the text, where xmlNewChild's content would not.
            xmlNodeAddContent(child, X(Platform::Utf16ToUtf8(text)));
        }
    }
    if (!ok) {
        return E_OUTOFMEMORY;
    }
    // Written as UTF-8 text rather than character references, and handed out as UTF-16.
    doc->encoding = xmlStrdup(X("UTF-8"));
    xmlBuffer* buffer = xmlBufferCreate();
    if (!buffer) {
        return E_OUTOFMEMORY;
    }
    // Dumps the root element alone, so the text has no XML declaration, and the final 0 adds no
    // indentation.
    int written = xmlNodeDump(buffer, doc.get(), root, 0, 0);
    if (written < 0) {
        xmlBufferFree(buffer);
        return E_OUTOFMEMORY;
    }
    // Copies the text out before the buffer that holds it is freed.
    xml = Platform::Utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return S_OK;
}

// The caller gets an object only when the whole text was accepted; on any error *format stays null
// and state releases the half-filled object.
HRESULT FormatFromXml(const std::u16string& xml, IUnknown** format)
{
    if (!format) {
        return E_POINTER;
    }
    *format = nullptr;
    if (xml.empty() || xml.size() > kMaxXmlChars) {
        return E_INVALIDARG;
    }
    xmlInitParser();
    std::string input = ParserInput(xml);
    // NONET keeps the parser from fetching anything over the network, and the other two flags stop
    // it printing messages; a malformed text shows up as a null document.
    DocPtr doc(xmlReadMemory(input.data(), static_cast<int>(input.size()), nullptr, "UTF-8",
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A DOCTYPE gives the document an internal subset, so any text with one is refused and values
    // cannot rely on entities it declares.
    if (!doc || doc->intSubset || doc->extSubset) {
        return E_INVALIDARG;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) {
        return E_INVALIDARG;
    }
    bool present = false;
    std::u16string className = AttributeText(root, kClassAttribute, present);
    // A missing FormatClass attribute needs no test of its own: it gives an empty name, which no
    // record has.
    const FormatClassInfo* info = FindFormatClass(className);
    if (!info) {
        return E_INVALIDARG;
    }
    Com::ComPtr<IQivFormatState> state;
    HRESULT hr = info->create(IID_IQivFormatState, state.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    FormatCore& core = state->State();
    // Attributes that match no property are skipped, FormatClass among them. Properties without an
    // attribute keep what the new object started with.
    for (xmlAttr* attr = root->properties; attr; attr = attr->next) {
        const FormatProperty* p = core.Properties().Find(reinterpret_cast<const char*>(attr->name));
        if (!p) {
            continue;
        }
        // An empty attribute has no child nodes and may give null here; Text turns that into empty
        // text, which FromText then judges for the property.
        xmlChar* value = xmlNodeListGetString(doc.get(), attr->children, 1);
        std::u16string text = Text(value);
        xmlFree(value);
        hr = core.Properties().FromText(*p, text);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Blank text, comments and other elements between the options are ignored.
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || xmlStrcmp(child->name, X(kParamElement)) != 0) {
            continue;
        }
        bool hasName = false;
        bool hasType = false;
        std::u16string name = AttributeText(child, "Name", hasName);
        std::u16string type = AttributeText(child, "Type", hasType);
        // An empty Type passes this test but is refused by ParamFromText, which knows no such
        // word.
        if (!hasName || !hasType || name.empty()) {
            return E_INVALIDARG;
        }
        xmlChar* content = xmlNodeGetContent(child);
        std::u16string text = Text(content);
        xmlFree(content);
        Com::Variant value;
        hr = ParamFromText(type, text, value);
        if (FAILED(hr)) {
            return hr;
        }
        hr = core.Params().Set(name, value);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Adds the caller's own reference before state drops its one on return.
    return state->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(format));
}

} // namespace Qiv
