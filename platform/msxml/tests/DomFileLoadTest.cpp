// A file is parsed as it is read, block by block: what it gives (the tree, or the parse error
// with its place) is what parsing the same text at once gives, also when the text spans many
// of the blocks and the error lies far into it.

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Com::ComPtr;

struct Outcome
{
    bool loaded = false;
    std::u16string xml;
    LONG code = 0;
    LONG line = 0;
    LONG linepos = 0;
    std::u16string reason;
};

bool operator==(const Outcome& a, const Outcome& b)
{
    return a.loaded == b.loaded && a.xml == b.xml && a.code == b.code && a.line == b.line &&
           a.linepos == b.linepos && a.reason == b.reason;
}

class DomFileLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static std::string Path(const char* name)
    {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    }

    // Loads from a file (text null) or from the text.
    static Outcome Run(const std::string* path, const std::string* text)
    {
        ComPtr<IXMLDOMDocument> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                                   doc.PutVoid()),
                  S_OK);
        Outcome outcome;
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (path) {
            doc->load(Com::Variant::FromText(Platform::Utf8ToUtf16(*path)), &ok);
        } else {
            doc->loadXML(Com::Bstr(Platform::Utf8ToUtf16(*text)).Get(), &ok);
        }
        outcome.loaded = ok == VARIANT_TRUE;
        Com::Bstr xml;
        doc->get_xml(xml.Out());
        outcome.xml = xml.Str();
        ComPtr<IXMLDOMParseError> error;
        EXPECT_EQ(doc->get_parseError(error.Put()), S_OK);
        error->get_errorCode(&outcome.code);
        error->get_line(&outcome.line);
        error->get_linepos(&outcome.linepos);
        Com::Bstr reason;
        error->get_reason(reason.Out());
        outcome.reason = reason.Str();
        return outcome;
    }
};

TEST_F(DomFileLoadTest, AFileGivesWhatItsTextGives)
{
    // Declared UTF-8: a text given as a string is always read as UTF-8, a file only so declared.
    std::string big =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ENTITY e \"caf\xC3\xA9\">]>\n<r>\n";
    for (int i = 0; i < 20000; ++i) {
        big += "  <item n=\"" + std::to_string(i) + "\" t=\"&e; \xF0\x9F\x8E\xAC &amp;\">text " +
               std::to_string(i) + "</item>\n";
    }
    // Exactly two of the blocks the file is read in (64 KiB), and one byte past them.
    auto sized = [](size_t bytes) {
        std::string text = "<r><![CDATA[";
        text.append(bytes - text.size() - 7, 'x');
        return text + "]]></r>";
    };
    const std::string cases[] = {
        big + "</r>\n", // well-formed, about a megabyte
        sized(2 * 65536),
        sized(2 * 65536 + 1),
        big + "<item></r>\n",       // malformed near the end
        big.substr(0, 500000),      // cut off in the middle
        "<r><a></b></r>",           // malformed at once
        "",                         // empty
        "\xEF\xBB\xBF<r a=\"1\"/>", // with a byte order mark
    };
    int index = 0;
    for (const std::string& text : cases) {
        SCOPED_TRACE(index);
        const std::string path = Path(("load-" + std::to_string(index++) + ".xml").c_str());
        {
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        Outcome fromFile = Run(&path, nullptr);
        Outcome fromText = Run(nullptr, &text);
        EXPECT_TRUE(fromFile == fromText)
            << "file line " << fromFile.line << " pos " << fromFile.linepos << " code " << fromFile.code
            << "; text line " << fromText.line << " pos " << fromText.linepos << " code " << fromText.code;
    }
}

TEST_F(DomFileLoadTest, WhatIsNoReadableFileIsNotFound)
{
    const std::string missing = Path("no-such-file.xml");
    const std::string folder = Path("");
    for (const std::string* path : {&missing, &folder}) {
        Outcome outcome = Run(path, nullptr);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_EQ(outcome.reason, u"The system cannot locate the object specified.");
    }
}

} // namespace
