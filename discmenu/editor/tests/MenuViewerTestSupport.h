#pragma once

// What the menu viewer tests share: a viewer whose live control is a small double (it counts the
// pages of the builder XML it is given, keeps a page and a button, and draws a page picture from
// the document: grey, each visible object filled with a colour of its index), a menu document of
// three pages with the second invisible, and the image view drawn into a bitmap as the window
// shows it.

#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/BRMenuSerializer.h"
#include "discmenu/editor/Menuviewerbase.h"

#include "foundation/MediaFrameHelpers.h"

#include "suite/QivPictureCanvas5/TImageView5.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngImage.h"

#include <memory>
#include <string>
#include <vector>

namespace MenuViewerTest {

using SimpleMenuTest::Held;

// The colour an object of that index is drawn with in the page pictures.
inline COLORREF ObjectColor(int index)
{
    static const COLORREF colors[] = {RGB(40, 60, 160),  RGB(200, 60, 40),  RGB(40, 170, 60),
                                      RGB(210, 200, 40), RGB(150, 40, 170), RGB(40, 180, 190)};
    return colors[static_cast<size_t>(index) % 6];
}
constexpr COLORREF kPageGrey = RGB(128, 128, 128);

class TestViewer : public TMenuViewer
{
public:
    explicit TestViewer(TComponent* owner) : TMenuViewer(owner) {}

    int GetActivePage() override { return activePage; }
    int GetActiveButton() override { return activeButton; }
    void ShowPage(int position) override
    {
        shownPages.push_back(position);
        if (position >= 0 && position < loadedPages) {
            activePage = position;
        }
    }
    void SelectButton(int button) override
    {
        if (button >= 0) {
            activeButton = button;
        }
    }
    void BeginViewUpdate() override { ++viewUpdates; }
    void EndViewUpdate() override { --viewUpdates; }
    void LoadMenuXml(const UnicodeString& text) override
    {
        ++loads;
        const std::string xml = SimpleMenuTest::Utf8(text);
        loadedPages = 0;
        for (size_t at = xml.find("<page "); at != std::string::npos; at = xml.find("<page ", at + 1)) {
            ++loadedPages;
        }
        if (activePage >= loadedPages) {
            activePage = 0;
        }
    }
    IUnknown* GetPageImage(int page) override;
    MenuBase::MenuSerializer* GetSerializer() override { return &serializer; }
    double GetMenuSize() override { return 0; }
    void Refresh() override
    {
        ++refreshes;
        TMenuViewer::Refresh();
    }

    MenuSerializers::BRMenuSerializer serializer;
    int activePage = 0;
    int activeButton = 0;
    int loadedPages = 0;
    int loads = 0;
    int refreshes = 0;
    int viewUpdates = 0;
    std::vector<int> shownPages;
};

// The picture of the edited page at the menu's size (a wide DVD page: its whole 4:3 frame with the
// content between the bands).
inline IUnknown* TestViewer::GetPageImage(int page)
{
    MenuBase::Menu* m = GetMenu();
    MenuBase::Page* shown = m && page == 0 ? m->GetPages()->GetAt(GetCurrentPage()) : nullptr;
    if (!shown) {
        return nullptr;
    }
    const int standard = m->GetStandard();
    const int width = m->GetWidth();
    const int band = standard == 2 ? 72 : standard == 3 ? 60 : 0;
    const int height = m->GetHeight() + 2 * band;
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    auto fill = [&](int l, int t, int r, int b, COLORREF c) {
        for (int y = std::max(0, t); y < std::min(height, b); ++y) {
            for (int x = std::max(0, l); x < std::min(width, r); ++x) {
                unsigned char* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
                p[3] = 255;
            }
        }
    };
    fill(0, 0, width, height, kPageGrey);
    MenuBase::PageObjectList* objects = shown->GetObjects();
    for (int i = 0; objects && i < objects->Count(); ++i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        DrawingBase::Rect* rect = object && object->IsVisible() ? object->GetRect() : nullptr;
        if (rect && !(rect->GetWidth() >= width && rect->GetHeight() >= m->GetHeight())) {
            fill(int(rect->GetLeft()), int(rect->GetTop()) + band, int(rect->GetRight()),
                 int(rect->GetBottom()) + band, ObjectColor(i));
        }
    }
    IUnknown* frame = nullptr;
    if (!PX3::ByteArrayToVideoData(bytes.data(), width, height, &frame, false)) {
        return nullptr;
    }
    return frame;
}

// Three pages: "Main" (a background, "Go" to the third page, a hidden button, "Play" of title 1
// chapter 2, "Bare" without action, "Late": a hidden play button of title 3 chapter 4), an
// invisible "Hidden" page and "Chapters" (one button back to the first page).
inline std::string MenuXml(int standard, int width, int height)
{
    const std::string square =
        "<DrawObject typeid=\"#400\" metric=\"3\"><Rect typeid=\"#200\" x1=\"0\" y1=\"0\" "
        "x2=\"1\" y2=\"1\"/></DrawObject>";
    const std::string states = "<States typeid=\"#804\"><Default typeid=\"#80b\">" + square +
                               "</Default><Over typeid=\"#80b\">" + square + "</Over></States>";
    auto button = [&](const std::string& name, bool visible, const std::string& id, int l, int t, int r,
                      int b, const std::string& action, const std::string& links = "") {
        return "<" + name + " typeid=\"#806\" visible=\"" + (visible ? "1" : "0") +
               "\" autolinking=\"0\" key=\"-1\" globalid=\"" + id + "\"><Rect typeid=\"#200\" x1=\"" +
               std::to_string(l) + "\" y1=\"" + std::to_string(t) + "\" x2=\"" + std::to_string(r) +
               "\" y2=\"" + std::to_string(b) + "\"/>" + states + action + links + "</" + name + ">";
    };
    std::string xml =
        "<MenuProject typeid=\"#800\"><Menu typeid=\"#802\" menuwidth=\"" + std::to_string(width) +
        "\" menuheight=\"" + std::to_string(height) + "\" standard=\"" + std::to_string(standard) +
        "\"><Pages typeid=\"#809\"><Main typeid=\"#803\" visible=\"1\"><Objects typeid=\"#80a\">";
    xml += "<Back typeid=\"#807\" visible=\"1\"><Content typeid=\"#80b\">" + square +
           "</Content><Rect typeid=\"#200\" x1=\"0\" y1=\"0\" x2=\"" + std::to_string(width) + "\" y2=\"" +
           std::to_string(height) + "\"/></Back>";
    xml += button("Go", true, "#101", 100, 100, 300, 200,
                  "<Action typeid=\"#c02\" pagesearchdirection=\"0\" targetname=\"Chapters\" cyclic=\"1\"/>",
                  "<RightButtonLink nodeid=\"#102\"/>");
    xml += button("Hidden", false, "#104", 0, 0, 10, 10, "");
    xml += button("Play", true, "#102", 200, 150, 400, 260,
                  "<Action typeid=\"#c03\" titlesetindex=\"1\" chapterindex=\"2\"/>",
                  "<LeftButtonLink nodeid=\"#101\"/>");
    xml += button("Bare", true, "#103", 500, 300, 600, 360, "");
    xml += button("Late", false, "#105", 10, 10, 20, 20,
                  "<Action typeid=\"#c03\" titlesetindex=\"3\" chapterindex=\"4\"/>");
    xml += "</Objects></Main><Hidden typeid=\"#803\" visible=\"0\"><Objects typeid=\"#80a\"/></Hidden>";
    xml += "<Chapters typeid=\"#803\" visible=\"1\"><Objects typeid=\"#80a\">";
    xml += button("Return", true, "#106", 10, 10, 100, 60,
                  "<Action typeid=\"#c02\" pagesearchdirection=\"0\" targetname=\"Main\" cyclic=\"1\"/>");
    xml += "</Objects></Chapters></Pages></Menu><TitleSets typeid=\"#808\"/></MenuProject>";
    return xml;
}

inline MenuBase::MenuProject* LoadProject(EditorBase::NodeFactory* factory, int standard, int width,
                                          int height)
{
    EditorBase::Node* node = EditorBase::CreateNodeFromXmlText(
        UnicodeString(Platform::Utf8ToUtf16(MenuXml(standard, width, height)).c_str()), factory, nullptr);
    auto* project = dynamic_cast<MenuBase::MenuProject*>(node);
    if (!project) {
        EditorBase::ReleaseObject(node);
    }
    return project;
}

// The image view drawn as its window shows it (the viewer's overlays included), as a 32-bit bitmap.
inline std::unique_ptr<TBitmap> DrawImageView(TImageView5* view)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(view->Width(), view->Height());
    const RECTL bounds{0, 0, view->Width(), view->Height()};
    auto viewObject = view->TOleControl::ControlInterface<IViewObjectEx>();
    if (viewObject) {
        viewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, bitmap->Canvas()->Handle(), &bounds,
                         nullptr, nullptr, 0);
    }
    return bitmap;
}

inline COLORREF PixelOf(TBitmap* bitmap, int x, int y)
{
    return COLORREF(bitmap->Canvas()->Pixels(x, y)) & 0xFFFFFFu;
}

} // namespace MenuViewerTest

namespace MenuViewerTest {

// A page as the simple menu lays one out, for the page editors: "SimpleMenu.Background" over the
// whole page, a large "SimpleMenu.WorkArea" (not editable), "SimpleMenu.PlayButton" at
// (120, 120)-(320, 220), "SimpleMenu.ChaptersButton" at (250, 180)-(450, 290) overlapping it and
// drawn after it, "SimpleMenu.PageTitle" at (100, 440)-(600, 500) and a hidden
// "SimpleMenu.NextButton"; a second page holds "SimpleMenu.MainButton".
inline std::string EditorMenuXml()
{
    const std::string square =
        "<DrawObject typeid=\"#400\" metric=\"3\"><Rect typeid=\"#200\" x1=\"0\" y1=\"0\" "
        "x2=\"1\" y2=\"1\"/></DrawObject>";
    auto object = [&](const std::string& name, const char* type, bool visible, int l, int t, int r, int b) {
        return "<" + name + " typeid=\"" + type + "\" visible=\"" + (visible ? "1" : "0") +
               "\"><Content typeid=\"#80b\">" + square + "</Content><Rect typeid=\"#200\" x1=\"" +
               std::to_string(l) + "\" y1=\"" + std::to_string(t) + "\" x2=\"" + std::to_string(r) +
               "\" y2=\"" + std::to_string(b) + "\"/></" + name + ">";
    };
    std::string xml =
        "<MenuProject typeid=\"#800\"><Menu typeid=\"#802\" menuwidth=\"720\" menuheight=\"576\" "
        "standard=\"0\"><Pages typeid=\"#809\"><Main typeid=\"#803\" visible=\"1\">"
        "<Objects typeid=\"#80a\">";
    xml += object("SimpleMenu.Background", "#807", true, 0, 0, 720, 576);
    xml += object("SimpleMenu.WorkArea", "#807", true, 40, 40, 680, 420);
    xml += object("SimpleMenu.PlayButton", "#806", true, 120, 120, 320, 220);
    xml += object("SimpleMenu.ChaptersButton", "#806", true, 250, 180, 450, 290);
    xml += object("SimpleMenu.PageTitle", "#807", true, 100, 440, 600, 500);
    xml += object("SimpleMenu.NextButton", "#806", false, 500, 320, 620, 380);
    xml += "</Objects></Main><Second typeid=\"#803\" visible=\"1\"><Objects typeid=\"#80a\">";
    xml += object("SimpleMenu.MainButton", "#806", true, 20, 20, 200, 80);
    xml += "</Objects></Second></Pages></Menu><TitleSets typeid=\"#808\"/></MenuProject>";
    return xml;
}

inline MenuBase::MenuProject* LoadEditorProject(EditorBase::NodeFactory* factory)
{
    EditorBase::Node* node = EditorBase::CreateNodeFromXmlText(
        UnicodeString(Platform::Utf8ToUtf16(EditorMenuXml()).c_str()), factory, nullptr);
    auto* project = dynamic_cast<MenuBase::MenuProject*>(node);
    if (!project) {
        EditorBase::ReleaseObject(node);
    }
    return project;
}

struct EditorRecorder : MenuViewerBase::IPageEditorEventsReceiver
{
    void OnPageChanged(int page) override { events.push_back("page " + std::to_string(page)); }
    void OnSelectionChanged(int index) override { events.push_back("select " + std::to_string(index)); }
    void OnObjectChanged(int page, int index) override
    {
        events.push_back("changed " + std::to_string(page) + " " + std::to_string(index));
    }
    std::vector<std::string> events;
};

} // namespace MenuViewerTest
