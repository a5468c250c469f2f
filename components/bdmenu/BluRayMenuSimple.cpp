#include "components/bdmenu/BluRayMenuSimple.h"

#include "components/bdmenu/CXmlWriter.h"
#include "components/bdmenu/MenuElementStates.h"
#include "components/bdmenu/XmlNumbers.h"

#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BluRayMenu {

namespace {

using XmlUtils::CXmlNode;
using XmlUtils::CXmlNodes;

int ToInt(const std::u16string& text)
{
    const int64_t value = XmlNumbers::ToInteger(text);
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A present but empty attribute converts to 0; only a missing one takes the default.
int IntAttribute(const CXmlNode& node, const std::u16string& name, const std::u16string& defaultValue)
{
    return ToInt(node.GetAttribute(name, defaultValue));
}

double RealAttribute(const CXmlNode& node, const std::u16string& name, const std::u16string& defaultValue)
{
    return XmlNumbers::ToReal(node.GetAttribute(name, defaultValue));
}

bool HasChild(const CXmlNode& node, const std::u16string& name)
{
    CXmlNode child;
    return node.GetNode(name, child);
}

// Calls each child named name, in document order.
template <class F> void ForEachChild(const CXmlNode& node, const std::u16string& name, F f)
{
    CXmlNodes nodes;
    if (!node.GetNodes(name, nodes)) {
        return;
    }
    const int count = nodes.GetCount();
    for (int i = 0; i < count; ++i) {
        CXmlNode child;
        if (nodes.GetAt(i, child)) {
            f(child);
        }
    }
}

// The exact windows of the standard frame rates.
struct RateWindow
{
    double low, high, rate;
};
constexpr RateWindow kRates[] = {
    {23.971, 23.981, 23.976}, {23.995, 24.005, 24.0}, {24.995, 25.005, 25.0},
    {29.965, 29.975, 29.97},  {49.995, 50.005, 50.0}, {59.935, 59.945, 59.94},
};

} // namespace

// ---- Factory ----

std::unique_ptr<IBluRayMenuElement> CBluRayMenuSimpleFactory::CreateElement(const std::u16string&)
{
    return nullptr;
}

std::unique_ptr<IBluRayMenuButton> CBluRayMenuSimpleFactory::CreateButton(const std::u16string&)
{
    return std::make_unique<CBluRayButtonSimple>();
}

std::unique_ptr<IBluRayMenuPage> CBluRayMenuSimpleFactory::CreatePage()
{
    return std::make_unique<CBluRayMenuPageSimple>();
}

std::unique_ptr<IBluRayMenuImp> CBluRayMenuSimpleFactory::CreateMenu()
{
    return std::make_unique<CBluRayMenuSimple>();
}

std::unique_ptr<IVisualDisplayImp> CBluRayMenuSimpleFactory::CreateDisplay()
{
    return std::make_unique<CVisualDisplay>();
}

// ---- Menu ----

CBluRayMenuSimple::CBluRayMenuSimple() : factory_(std::make_unique<CBluRayMenuSimpleFactory>()) {}

CBluRayMenuSimple::~CBluRayMenuSimple() = default;

std::unique_ptr<IBluRayMenuElement> CBluRayMenuSimple::Clone() const
{
    auto menu = std::make_unique<CBluRayMenuSimple>();
    menu->xmlText_ = xmlText_;
    for (const auto& page : pages_) {
        std::unique_ptr<IBluRayMenuElement> copy = page->Clone();
        auto* asPage = dynamic_cast<IBluRayMenuPage*>(copy.get());
        if (asPage) {
            copy.release();
            asPage->SetMenu(menu.get());
            menu->AddPage(std::unique_ptr<IBluRayMenuPage>(asPage));
        }
    }
    return menu;
}

bool CBluRayMenuSimple::InsertPage(int index, std::unique_ptr<IBluRayMenuPage> page)
{
    if (!page || index < 0 || index > pageCount_) {
        return false;
    }
    pages_.insert(pages_.begin() + index, std::move(page));
    pageCount_ = static_cast<int>(pages_.size());
    if (pageCount_ == 1) {
        activePage_.exchange(0);
    }
    return true;
}

bool CBluRayMenuSimple::AddPage(std::unique_ptr<IBluRayMenuPage> page)
{
    if (!page) {
        return false;
    }
    pages_.push_back(std::move(page));
    pageCount_ = static_cast<int>(pages_.size());
    if (pageCount_ == 1) {
        activePage_.exchange(0);
    }
    return true;
}

bool CBluRayMenuSimple::DeletePage(int index)
{
    if (index < 0 || index >= pageCount_) {
        return false;
    }
    pages_.erase(pages_.begin() + index);
    pageCount_ = static_cast<int>(pages_.size());
    int active = activePage_.load();
    // An earlier page gone moves the active one down with it, so the same page stays active.
    if (index < active) {
        --active;
    }
    if (pageCount_ == 0) {
        active = -1;
    } else if (active >= pageCount_) {
        active = pageCount_ - 1;
    }
    activePage_.exchange(active);
    return true;
}

void CBluRayMenuSimple::RemoveAllPages()
{
    pages_.clear();
    pageCount_ = 0;
    activePage_.exchange(-1);
}

void CBluRayMenuSimple::SetActivePage(int index)
{
    if (index >= 0 && index < pageCount_) {
        activePage_.exchange(index);
    }
}

IBluRayMenuPage* CBluRayMenuSimple::GetPage(int index) const
{
    return index >= 0 && index < pageCount_ ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

void CBluRayMenuSimple::SetSize(int width, int height)
{
    const bool accepted = (width == 720 && (height == 480 || height == 576)) ||
                          (width == 1280 && height == 720) || (width == 1920 && height == 1080);
    if (!accepted) {
        return;
    }
    width_ = width;
    height_ = height;
    if (display_) {
        display_->Resize(width, height);
    }
}

void CBluRayMenuSimple::SetFrameRate(double rate)
{
    for (const RateWindow& window : kRates) {
        if (rate > window.low && rate < window.high) {
            frameRate_ = window.rate;
            return;
        }
    }
}

void CBluRayMenuSimple::SetAspect(int x, int y)
{
    if ((x == 4 && y == 3) || (x == 16 && y == 9)) {
        aspectX_ = x;
        aspectY_ = y;
    }
}

void CBluRayMenuSimple::FromXml(const std::u16string& text)
{
    RemoveAllPages();
    xmlText_ = text;
    CXmlNode root;
    if (!root.FromXmlString(text)) {
        return;
    }
    // Stored as read: the reader trusts the main program's menu standard.
    width_ = IntAttribute(root, u"width", u"1280");
    height_ = IntAttribute(root, u"height", u"720");
    frameRate_ = RealAttribute(root, u"framerate", u"25.000000");
    aspectX_ = IntAttribute(root, u"aspectx", u"16");
    aspectY_ = IntAttribute(root, u"aspecty", u"9");
    if (display_) {
        display_->Resize(width_, height_);
    }
    ForEachChild(root, u"page", [&](const CXmlNode& child) {
        std::unique_ptr<IBluRayMenuPage> page = factory_->CreatePage();
        page->SetMenu(this);
        page->FromXml(child.GetXml(u""));
        pages_.push_back(std::move(page));
    });
    pageCount_ = static_cast<int>(pages_.size());
    if (pageCount_ != 0) {
        activePage_.exchange(0);
    }
}

std::u16string CBluRayMenuSimple::ToXml()
{
    XmlUtils::CXmlWriter writer;
    writer.WriteNodeBegin(u"menu", true);
    writer.WriteAttribute(u"width", width_);
    writer.WriteAttribute(u"height", height_);
    writer.WriteAttribute(u"framerate", Platform::FormatFixed(frameRate_, 6));
    writer.WriteAttribute(u"aspectx", aspectX_);
    writer.WriteAttribute(u"aspecty", aspectY_);
    writer.WriteNodeEnd(u"menu", true, false);
    for (const auto& page : pages_) {
        writer.WriteString(page->ToXml());
    }
    writer.WriteNodeEnd(u"menu");
    xmlText_ = writer.GetXml();
    return xmlText_;
}

// ---- Page ----

CBluRayMenuPageSimple::CBluRayMenuPageSimple() : factory_(std::make_unique<CBluRayMenuSimpleFactory>()) {}

CBluRayMenuPageSimple::~CBluRayMenuPageSimple() = default;

std::unique_ptr<IBluRayMenuElement> CBluRayMenuPageSimple::Clone() const
{
    auto page = std::make_unique<CBluRayMenuPageSimple>();
    page->xmlText_ = xmlText_;
    page->menu_ = menu_;
    for (const auto& button : buttons_) {
        std::unique_ptr<IBluRayMenuElement> copy = button->Clone();
        auto* asButton = dynamic_cast<IBluRayMenuButton*>(copy.get());
        if (asButton) {
            copy.release();
            page->AddButton(std::unique_ptr<IBluRayMenuButton>(asButton));
        }
    }
    return page;
}

void CBluRayMenuPageSimple::SelectFirstMask()
{
    for (int i = 0; i < buttonCount_; ++i) {
        if (buttons_[static_cast<size_t>(i)]->GetKind() == 2) {
            selectedButton_ = i;
            return;
        }
    }
}

bool CBluRayMenuPageSimple::InsertButton(int index, std::unique_ptr<IBluRayMenuButton> button)
{
    if (!button || index < 0 || index > buttonCount_) {
        return false;
    }
    buttons_.insert(buttons_.begin() + index, std::move(button));
    buttonCount_ = static_cast<int>(buttons_.size());
    return true;
}

bool CBluRayMenuPageSimple::AddButton(std::unique_ptr<IBluRayMenuButton> button)
{
    if (!button) {
        return false;
    }
    buttons_.push_back(std::move(button));
    buttonCount_ = static_cast<int>(buttons_.size());
    if (selectedButton_ == -1) {
        SelectFirstMask();
    }
    return true;
}

bool CBluRayMenuPageSimple::DeleteButton(int index)
{
    if (index < 0 || index >= buttonCount_) {
        return false;
    }
    buttons_.erase(buttons_.begin() + index);
    buttonCount_ = static_cast<int>(buttons_.size());
    // The selection follows its button; when the selected one goes, the first mask button left
    // takes its place (none when there is none).
    if (selectedButton_ == index) {
        selectedButton_ = -1;
        SelectFirstMask();
    } else if (selectedButton_ > index) {
        --selectedButton_;
    }
    if (hotButton_ == index) {
        hotButton_ = -1;
    } else if (hotButton_ > index) {
        --hotButton_;
    }
    return true;
}

IBluRayMenuButton* CBluRayMenuPageSimple::GetButton(int index) const
{
    return index >= 0 && index < buttonCount_ ? buttons_[static_cast<size_t>(index)].get() : nullptr;
}

void CBluRayMenuPageSimple::SetSelectedButton(int index)
{
    if (index >= 0 && index < buttonCount_ && buttons_[static_cast<size_t>(index)]->GetKind() == 2) {
        selectedButton_ = index;
    }
}

int CBluRayMenuPageSimple::FindButtonByNumber(int number) const
{
    if (number < 0) {
        return -1;
    }
    for (int i = 0; i < buttonCount_; ++i) {
        const IBluRayMenuButton* button = buttons_[static_cast<size_t>(i)].get();
        if (button->GetKind() == 2 && button->GetIndex() == number) {
            return i;
        }
    }
    return -1;
}

void CBluRayMenuPageSimple::MoveUp()
{
    if (IBluRayMenuButton* button = GetButton(selectedButton_)) {
        button->MoveUp();
    }
}

void CBluRayMenuPageSimple::MoveDown()
{
    if (IBluRayMenuButton* button = GetButton(selectedButton_)) {
        button->MoveDown();
    }
}

void CBluRayMenuPageSimple::MoveLeft()
{
    if (IBluRayMenuButton* button = GetButton(selectedButton_)) {
        button->MoveLeft();
    }
}

void CBluRayMenuPageSimple::MoveRight()
{
    if (IBluRayMenuButton* button = GetButton(selectedButton_)) {
        button->MoveRight();
    }
}

int CBluRayMenuPageSimple::TopmostHit(int x, int y, bool (IBluRayMenuButton::*handler)(int, int)) const
{
    for (int i = buttonCount_ - 1; i >= 0; --i) {
        IBluRayMenuButton* button = buttons_[static_cast<size_t>(i)].get();
        if (button->GetKind() == 2 && (button->*handler)(x, y)) {
            return i;
        }
    }
    return -1;
}

bool CBluRayMenuPageSimple::OnMouseMove(int x, int y)
{
    hotButton_ = TopmostHit(x, y, &IBluRayMenuButton::OnMouseMove);
    return hotButton_ != -1;
}

bool CBluRayMenuPageSimple::OnLeftButtonDown(int x, int y)
{
    return TopmostHit(x, y, &IBluRayMenuButton::OnLeftButtonDown) != -1;
}

bool CBluRayMenuPageSimple::OnLeftButtonUp(int x, int y)
{
    return TopmostHit(x, y, &IBluRayMenuButton::OnLeftButtonUp) != -1;
}

bool CBluRayMenuPageSimple::OnReservedPointer(int x, int y)
{
    return TopmostHit(x, y, &IBluRayMenuButton::OnReservedPointer) != -1;
}

bool CBluRayMenuPageSimple::OnReservedPointerAfterUp(int x, int y)
{
    return TopmostHit(x, y, &IBluRayMenuButton::OnReservedPointerAfterUp) != -1;
}

void CBluRayMenuPageSimple::Unload()
{
    for (const auto& button : buttons_) {
        button->Unload();
    }
}

void CBluRayMenuPageSimple::Load()
{
    for (const auto& button : buttons_) {
        button->Load();
    }
}

void CBluRayMenuPageSimple::Draw(Gdiplus::Graphics* graphics, double time)
{
    if (time != -1) {
        for (const auto& button : buttons_) {
            button->Draw(graphics, time);
        }
    }
    if (IBluRayMenuButton* selected = GetButton(selectedButton_)) {
        selected->DrawHighlighted(graphics, time);
    }
}

void CBluRayMenuPageSimple::Render(Gdiplus::Graphics* graphics, double time, int mode, double scale)
{
    for (const auto& button : buttons_) {
        button->Render(graphics, time, mode, scale);
    }
    if (mode == 1) {
        for (const auto& button : buttons_) {
            if (button->GetKind() == 2) {
                button->Render(graphics, time, -1, 1.0);
            }
        }
    }
}

void CBluRayMenuPageSimple::OpenSoundSource(const std::u16string& multiSourceXml)
{
    soundSource_.Reset();
    Com::ComPtr<IQivXMLVideoSource> source;
    if (FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivXMLVideoSource), source.PutVoid())) ||
        !source) {
        return;
    }
    const HRESULT hr = source->LoadDescription(Com::Bstr(multiSourceXml).Get());
    if (SUCCEEDED(hr)) {
        soundSource_ = Com::ComPtr<IUnknown>(source.Get());
    }
}

void CBluRayMenuPageSimple::SetSoundXml(const std::u16string& text)
{
    soundXml_ = text;
    CXmlNode root;
    CXmlNode multiSource;
    if (root.FromXmlString(text) && root.GetNode(u"MultiSource", multiSource)) {
        OpenSoundSource(multiSource.GetXml(u""));
    }
}

void CBluRayMenuPageSimple::FromXml(const std::u16string& text)
{
    buttons_.clear();
    buttonCount_ = 0;
    selectedButton_ = -1;
    hotButton_ = -1;
    soundSource_.Reset();
    xmlText_ = text;
    CXmlNode root;
    if (!root.FromXmlString(text)) {
        return;
    }
    duration_ = RealAttribute(root, u"duration", u"10");
    backgroundVideo_ = IntAttribute(root, u"bkvideo", u"1") == 1;
    popUp_ = IntAttribute(root, u"pop_up", u"0") == 1;
    title_ = IntAttribute(root, u"title", u"0");
    defaultSelectedButton_ = IntAttribute(root, u"default_selected_button", u"0");
    CXmlNode sound;
    if (root.GetNode(u"sound", sound)) {
        soundXml_ = sound.GetXml(u"");
        CXmlNode multiSource;
        if (sound.GetNode(u"MultiSource", multiSource)) {
            OpenSoundSource(multiSource.GetXml(u""));
        }
    }
    ForEachChild(root, u"button", [&](const CXmlNode& child) {
        std::unique_ptr<IBluRayMenuButton> button = factory_->CreateButton(u"");
        button->SetMenu(menu_);
        button->FromXml(child.GetXml(u""));
        if (button->GetState(0) || button->GetState(1) || button->GetState(-1)) {
            buttons_.push_back(std::move(button));
        }
    });
    buttonCount_ = static_cast<int>(buttons_.size());
    if (selectedButton_ == -1) {
        SelectFirstMask();
    }
}

std::u16string CBluRayMenuPageSimple::ToXml()
{
    XmlUtils::CXmlWriter writer;
    writer.WriteNodeBegin(u"page", true);
    writer.WriteAttribute(u"duration", Platform::FormatFixed(duration_, 6));
    writer.WriteAttribute(u"bkvideo", backgroundVideo_ ? 1 : 0);
    writer.WriteAttribute(u"pop_up", popUp_ ? 1 : 0);
    writer.WriteAttribute(u"title", title_);
    writer.WriteNodeEnd(u"page", true, false);
    writer.WriteString(soundXml_);
    for (const auto& button : buttons_) {
        writer.WriteString(button->ToXml());
    }
    writer.WriteNodeEnd(u"page");
    xmlText_ = writer.GetXml();
    return xmlText_;
}

// ---- Button ----

CBluRayButtonSimple::CBluRayButtonSimple() = default;

CBluRayButtonSimple::~CBluRayButtonSimple() = default;

std::unique_ptr<IBluRayMenuElement> CBluRayButtonSimple::Clone() const
{
    auto button = std::make_unique<CBluRayButtonSimple>();
    button->SetMenu(menu_);
    button->FromXml(xmlText_);
    return button;
}

void CBluRayButtonSimple::SetRect(int left, int top, int right, int bottom, int resize)
{
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    resize_ = resize;
}

IMenuButtonState* CBluRayButtonSimple::GetState(int which) const
{
    switch (which) {
    case 0:
        return upState_.get();
    case 1:
        return overState_.get();
    case -1:
        return downState_.get();
    default:
        return nullptr;
    }
}

int CBluRayButtonSimple::GetActionValue(int which) const
{
    switch (which) {
    case 0:
        return actionLink_;
    case 1:
        return actionTitle_;
    case 2:
        return actionThird_;
    default:
        return -1;
    }
}

void CBluRayButtonSimple::MoveTo(int number)
{
    if (!menu_) {
        return;
    }
    if (IBluRayMenuPage* page = menu_->GetPage(menu_->GetActivePage())) {
        page->SetSelectedButton(page->FindButtonByNumber(number));
    }
}

bool CBluRayButtonSimple::HitTest(int x, int y) const
{
    if (kind_ == 0) {
        return false;
    }
    if (menu_ && menu_->GetWidth() == 720 && (menu_->GetHeight() == 576 || menu_->GetHeight() == 480) &&
        menu_->GetAspectX() == 16 && menu_->GetAspectY() == 9) {
        // A 16:9 DVD-size menu is shown squeezed: its buttons are stretched by 4/3 about the
        // picture's vertical centre.
        const float h = static_cast<float>(menu_->GetHeight());
        const float half = static_cast<float>(bottom_ - top_) * 0.5f * 4.0f / 3.0f;
        const float offset = ((static_cast<float>(top_ + bottom_)) * 0.5f - h * 0.5f) * 4.0f / 3.0f;
        const float fy = static_cast<float>(y);
        return left_ <= x && x <= right_ && h * 0.5f + offset - half <= fy && fy <= h * 0.5f + offset + half;
    }
    return left_ <= x && x <= right_ && top_ <= y && y <= bottom_;
}

void CBluRayButtonSimple::Unload()
{
    for (IMenuButtonState* state : {upState_.get(), overState_.get(), downState_.get()}) {
        if (state) {
            state->Unload();
        }
    }
}

void CBluRayButtonSimple::Load()
{
    for (IMenuButtonState* state : {upState_.get(), overState_.get(), downState_.get()}) {
        if (state) {
            state->Load();
        }
    }
}

void CBluRayButtonSimple::Draw(Gdiplus::Graphics* graphics, double time)
{
    if (kind_ >= 0 && kind_ <= 3 && upState_) {
        upState_->Draw(graphics, time);
    }
}

void CBluRayButtonSimple::DrawInRect(Gdiplus::Graphics* graphics, double time, int left, int top, int right,
                                     int bottom)
{
    if (kind_ >= 0 && kind_ <= 3 && upState_) {
        upState_->DrawInRect(graphics, time, left, top, right, bottom);
    }
}

void CBluRayButtonSimple::Render(Gdiplus::Graphics* graphics, double time, int mode, double scale)
{
    if (!upState_) {
        return;
    }
    if (kind_ == 0 || ((kind_ == 1 || kind_ == 2) && drawToBackgroundUpState_ != 0)) {
        upState_->Render(graphics, time, mode, scale);
    }
}

void CBluRayButtonSimple::DrawHighlighted(Gdiplus::Graphics* graphics, double time)
{
    if (kind_ == 0) {
        if (upState_) {
            upState_->Draw(graphics, time);
        }
    } else if (kind_ >= 1 && kind_ <= 3 && overState_) {
        overState_->Draw(graphics, time);
    }
}

Gdiplus::Bitmap* CBluRayButtonSimple::GetStateImage(double time, int which)
{
    if (kind_ == 0) {
        return upState_ ? upState_->GetImage(time) : nullptr;
    }
    if (kind_ < 1 || kind_ > 3) {
        return nullptr;
    }
    IMenuButtonState* state = which == 0 || which == 1 || which == -1 ? GetState(which) : nullptr;
    return state ? state->GetImage(time) : nullptr;
}

namespace {

struct StateRect
{
    int left, top, right, bottom, resize;
};

std::unique_ptr<IMenuButtonState> MakeStaticState(const StateRect& r, const std::u16string& text)
{
    auto state = std::make_unique<CMenuElementStaticState>();
    state->SetRect(r.left, r.top, r.right, r.bottom, r.resize);
    state->FromXml(text);
    return state;
}

std::unique_ptr<IMenuButtonState> MakeVideoState(IBluRayMenuImp* menu, const StateRect& r,
                                                 const std::u16string& text)
{
    auto state = std::make_unique<CMenuElementVideoState>();
    state->SetMenu(menu);
    state->SetRect(r.left, r.top, r.right, r.bottom, r.resize);
    state->FromXml(text);
    return state;
}

// The single state of a static element (and of a mask button whose `state` holds a picture
// directly): the `state` element itself describes it.
std::unique_ptr<IMenuButtonState> ReadSingleState(const CXmlNode& root, IBluRayMenuImp* menu,
                                                  const StateRect& r, const std::u16string& effectsXml)
{
    CXmlNode state;
    if (!root.GetNode(u"state", state)) {
        return nullptr;
    }
    std::unique_ptr<IMenuButtonState> made;
    if (HasChild(state, u"transforms") || HasChild(state, u"image")) {
        made = MakeStaticState(r, state.GetXml(u""));
    } else if (HasChild(state, u"video")) {
        made = MakeVideoState(menu, r, state.GetXml(u""));
    }
    if (made) {
        made->SetEffectsXml(effectsXml);
    }
    return made;
}

// One of `up`, `over` and `down`: a video replaces a picture described beside it.
std::unique_ptr<IMenuButtonState> ReadChildState(const CXmlNode& state, const std::u16string& name,
                                                 IBluRayMenuImp* menu, const StateRect& r)
{
    CXmlNode child;
    if (!state.GetNode(name, child)) {
        return nullptr;
    }
    std::unique_ptr<IMenuButtonState> made;
    const std::u16string text = child.GetXml(u"");
    if (HasChild(child, u"transforms") || HasChild(child, u"image")) {
        made = MakeStaticState(r, text);
    }
    if (HasChild(child, u"video")) {
        made = MakeVideoState(menu, r, text);
    }
    return made;
}

} // namespace

void CBluRayButtonSimple::FromXml(const std::u16string& text)
{
    upState_.reset();
    overState_.reset();
    downState_.reset();
    xmlText_ = text;
    CXmlNode root;
    if (!root.FromXmlString(text)) {
        return;
    }
    index_ = IntAttribute(root, u"index", u"");
    selectedSoundId_ = IntAttribute(root, u"selected_sound_id", u"255");
    activatedSoundId_ = IntAttribute(root, u"activated_sound_id", u"255");
    drawToBackgroundUpState_ = IntAttribute(root, u"drawtobackgroundupstate", u"1");
    const std::u16string type = root.GetAttribute(u"type", u"");

    CXmlNode node;
    if (root.GetNode(u"preview", node)) {
        previewFile_ = node.GetAttribute(u"file", u"");
    }
    if (root.GetNode(u"rect", node)) {
        left_ = IntAttribute(node, u"left", u"");
        top_ = IntAttribute(node, u"top", u"");
        right_ = IntAttribute(node, u"right", u"");
        bottom_ = IntAttribute(node, u"bottom", u"");
        resize_ = IntAttribute(node, u"resize", u"-1");
    }
    if (root.GetNode(u"action", node)) {
        const std::u16string action = node.GetAttribute(u"type", u"");
        if (action == u"page") {
            actionType_ = 1;
            actionLink_ = IntAttribute(node, u"link", u"");
        } else if (action == u"chapter") {
            actionType_ = 2;
            actionLink_ = IntAttribute(node, u"link", u"");
            actionTitle_ = IntAttribute(node, u"title", u"");
        } else if (action == u"audiotrackchange") {
            actionType_ = 3;
            actionLink_ = IntAttribute(node, u"link", u"");
        } else if (action == u"subpicturetrackchange") {
            actionType_ = 4;
            actionLink_ = IntAttribute(node, u"link", u"");
        } else if (action == u"resumeplayback") {
            actionType_ = 5;
            actionLink_ = IntAttribute(node, u"link", u"");
        } else if (action == u"popupoff") {
            actionType_ = 7;
        } else {
            actionType_ = -1;
        }
    }
    if (root.GetNode(u"move", node)) {
        moveUp_ = IntAttribute(node, u"up", u"");
        moveDown_ = IntAttribute(node, u"down", u"");
        moveLeft_ = IntAttribute(node, u"left", u"");
        moveRight_ = IntAttribute(node, u"right", u"");
        key_ = IntAttribute(node, u"key", u"");
    }
    if (root.GetNode(u"effects", node)) {
        CXmlNode transforms;
        if (node.GetNode(u"transforms", transforms)) {
            effectsXml_ = transforms.GetXml(u"");
        }
    }

    const StateRect r{left_, top_, right_, bottom_, resize_};
    auto readThree = [&](bool effectsOnUp) {
        CXmlNode state;
        if (!root.GetNode(u"state", state)) {
            return;
        }
        upState_ = ReadChildState(state, u"up", menu_, r);
        overState_ = ReadChildState(state, u"over", menu_, r);
        downState_ = ReadChildState(state, u"down", menu_, r);
        if (effectsOnUp && upState_) {
            upState_->SetEffectsXml(effectsXml_);
        }
    };
    if (type == u"mask") {
        kind_ = 2;
        CXmlNode state;
        if (root.GetNode(u"state", state) &&
            (HasChild(state, u"transforms") || HasChild(state, u"image") || HasChild(state, u"video"))) {
            upState_ = ReadSingleState(root, menu_, r, effectsXml_);
        } else {
            readThree(true);
        }
        return;
    }
    if (type == u"static") {
        kind_ = 0;
        upState_ = ReadSingleState(root, menu_, r, effectsXml_);
        if (upState_) {
            return;
        }
    }
    if (type == u"empty") {
        kind_ = 3;
        readThree(false);
        return;
    }
    readThree(false);
    if (upState_ || overState_ || downState_) {
        kind_ = 1;
    }
}

} // namespace BluRayMenu
