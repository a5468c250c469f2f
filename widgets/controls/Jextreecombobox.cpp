/*
 * Runs a drop-down box whose list is a tree in a separate pop-up window. Two selections exist side
 * by side: the tree's own, which follows the input while the list is open, and chosenNode_, which
 * SetSelected changes after asking OnChangingText. The box replaces the tree's window procedure,
 * so keys and clicks that reach either window end in the same DropDown, CloseUp and BoxKey. A
 * choice in the list runs CloseUp first and SetSelected second, which rebuilds the path text and
 * repaints. The button's rectangle depends on the size and the skin entry, so it is recomputed
 * when either changes.
 */
#include "widgets/controls/Jextreecombobox.h"

#include "foundation/StringHelpers.h"
#include "foundation/TJEXTreeComboBoxSkinData.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "widgets/controls/ControlsProperties.h"

#include <algorithm>

namespace {

#ifndef MA_NOACTIVATE
// Fallback for headers that lack the constant; 3 is its Win32 value. As a macro it is not confined
// to the namespace around it.
#define MA_NOACTIVATE 3
#endif

} // namespace

// ---- Pop-up panel ----

TJEXPopupTreeView::TJEXPopupTreeView(TComponent* AOwner, TComponent* TreeOwner) : TspSkinPanel(AOwner)
{
    SetVisible(false);
    // TreeOwner owns the tree as a component, while the panel is its visual parent.
    tree_ = new TJEXExtTreeView(TreeOwner);
    tree_->SetShowHeader(false);
    tree_->SetShowHScroll(false);
    tree_->SetMultiSelect(false);
    tree_->SetParent(this);
}

TJEXPopupTreeView::~TJEXPopupTreeView() = default;

void TJEXPopupTreeView::CreateParams(TCreateParams& Params)
{
    // The base fills in Params first. The styles are then assigned, not added, which drops the
    // child style: a popup window takes screen coordinates and may reach beyond the form.
    TspSkinPanel::CreateParams(Params);
    Params.Style = WS_POPUP | WS_CLIPCHILDREN;
    // WS_EX_NOACTIVATE is how this system's windows refuse activation by the mouse (there is no
    // WM_MOUSEACTIVATE round trip): a press in the list leaves the focus on the box.
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    // The shadow is a window class style, so it goes into WindowClass and not into Style.
    Params.WindowClass.style |= CS_DROPSHADOW;
}

void TJEXPopupTreeView::WndProc(TMessage& Message)
{
    // The panel never takes the focus or activation: the box keeps the keyboard.
    if (Message.Msg == WM_SETFOCUS) {
        return;
    }
    if (Message.Msg == WM_MOUSEACTIVATE) {
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TspSkinPanel::WndProc(Message);
}

// Changes the tree alone; the panel follows when DropDown or ShowAt copies the height over.
void TJEXPopupTreeView::SetTreeHeight(int h)
{
    tree_->SetHeight(h);
}

// Expects the panel's width and the tree's height to be set already. The tree takes the panel's
// width, its section 0 fills that width, and the panel takes the tree's height.
void TJEXPopupTreeView::ShowAt(int x, int y)
{
    tree_->SetBounds(0, 0, Width(), tree_->Height());
    tree_->SetSectionWidth(0, tree_->Width());
    SetHeight(tree_->Height());
    // The size is final by now, so this call just moves and shows the window; SWP_NOACTIVATE keeps
    // the activation where it is.
    SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    SetVisible(true);
    shown_ = true;
}

void TJEXPopupTreeView::HidePopup()
{
    // Without a window there is nothing to hide, and asking for Handle() here could create one.
    if (HandleAllocated()) {
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    }
    SetVisible(false);
    shown_ = false;
}

// ---- Box ----

TJEXTreeComboBox::TJEXTreeComboBox(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"JEXTreeComboBox")
{
    RegisterControlsProperties();
    SetShowHint(true);
    // The box owns both the panel and, through the second argument, the tree.
    popup_ = new TJEXPopupTreeView(this, this);
    tree_ = popup_->Tree();
    tree_->OnChangeSelected = [this](TObject* Sender, TJEXExtTreeViewNode* node) {
        TreeChangeSelected(Sender, node);
    };
    tree_->OnExpanded = [this](TObject* Sender, TJEXExtTreeViewNode* node) { TreeExpandNode(Sender, node); };
    // The previous procedure is kept because TreeWndProc passes on what it does not handle, and
    // the destructor puts it back.
    oldTreeWndProc_ = tree_->WindowProc;
    tree_->WindowProc = [this](TMessage& Message) { TreeWndProc(Message); };
    SetBounds(Left(), Top(), 145, 21);
    // Computes the first buttonRect_. At 145 x 21 without a skin and with the default width 19 it
    // is (124, 1) to (143, 19).
    SetButtonWidth(buttonWidth_);
}

TJEXTreeComboBox::~TJEXTreeComboBox()
{
    // The hook captures this, so it must be gone before the box is: a late message to the tree
    // would otherwise call into a destroyed object.
    tree_->WindowProc = oldTreeWndProc_;
}

// The image list is not owned. SetImages asks for this notice, and clearing the pointer keeps the
// painting code from using a list that has been freed.
void TJEXTreeComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
    }
}

// Nodes can be deleted behind the box's back, so the stored pointer is looked up among the tree's
// items before anyone may dereference it. Code here should call this instead of reading
// chosenNode_.
TJEXExtTreeViewNode* TJEXTreeComboBox::GetSelected() const
{
    return chosenNode_ && tree_->Items()->IndexOf(chosenNode_) >= 0 ? chosenNode_ : nullptr;
}

// Makes node the chosen one; null clears the choice. OnChangingText is asked only when the node
// differs from the current choice, and a refusal leaves chosenNode_ as it was. The text and hint
// are rebuilt either way, which also picks up a changed node text.
void TJEXTreeComboBox::SetSelected(TJEXExtTreeViewNode* node)
{
    bool allow = true;
    TJEXExtTreeViewNode* chosen = GetSelected();
    if (node != chosen && OnChangingText) {
        OnChangingText(this, node, allow);
        if (!allow) {
            // The tree's selection goes back to what the box shows.
            inSelect_ = true;
            // inSelect_ is set around this so that TreeChangeSelected does not take the restored
            // selection for a new choice. Without an earlier choice there is nothing to go back
            // to, and the refused node is just deselected.
            if (chosen) {
                chosen->SetSelected(true);
            } else if (node) {
                node->SetSelected(false);
            }
            inSelect_ = false;
        }
    }
    if (allow) {
        chosenNode_ = node;
    }
    GenerateText();
    Invalidate();
}

// Builds the path from the leaf upwards by putting each parent in front: for c under b under a the
// text grows from "c" to "b\c" to "a\b\c". The hint gets the full path, so it can be read even
// where the box shortens it. Without a chosen node both are empty.
void TJEXTreeComboBox::GenerateText()
{
    fullText_ = UnicodeString();
    if (TJEXExtTreeViewNode* n = GetSelected()) {
        fullText_ = n->Text();
        for (TJEXExtTreeViewNode* p = n->Parent(); p; p = p->Parent()) {
            fullText_ = p->Text() + u"\\" + fullText_;
        }
    }
    SetHint(fullText_);
}

// Walks the rows one by one, so the cost grows with the number of expanded rows.
int TJEXTreeComboBox::GetVisibleNodeCount() const
{
    int n = 0;
    for (TJEXExtTreeViewNode* node = tree_->Items()->GetFirstNode(); node; node = node->GetNextVisible()) {
        ++n;
    }
    return n;
}

// Sizes, places and shows the list. It may be called while the list is open, as TreeExpandNode
// does, and then lays it out again. A box without a parent or with an empty tree stays closed.
void TJEXTreeComboBox::DropDown()
{
    if (!Parent() || tree_->Items()->GetItemsCount() == 0) {
        return;
    }
    // The parent is not known in the constructor and may change later, so it is matched at each
    // opening.
    if (popup_->Parent() != Parent()) {
        popup_->SetParent(Parent());
    }
    popup_->SetWidth(treeViewWidth_ != 0 ? treeViewWidth_ : Width());
    // With 30 visible rows, a limit of 8 and rows of 16 pixels the list is 128 high; with 3 rows
    // it is 48.
    popup_->SetTreeHeight(std::min(GetVisibleNodeCount(), dropDownCount_) * tree_->ItemHeight());
    // The panel takes the tree's height now, so that the test below sees the height it opens with.
    popup_->SetHeight(tree_->Height());
    TPoint p = Parent()->ClientToScreen(TPoint(Left(), Top() + Height()));
    HMONITOR monitor = MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // Flips the list above the box when it would cross the monitor's bottom edge. For a box 21
    // high with its top at 1000, a list of 128 and a bottom of 1080, p.y starts at 1021, 1149 is
    // too low, and 1021 - 149 = 872 makes the list end at the box's top.
    if (monitor && GetMonitorInfo(monitor, &info) && p.y + popup_->Height() > info.rcMonitor.bottom) {
        p.y -= Height() + popup_->Height();
    }
    // CloseUp compares against this to tell whether the tree's selection moved while the list was
    // open.
    dropSelection_ = tree_->GetSelected();
    popup_->ShowAt(p.x, p.y);
    if (TJEXExtTreeViewNode* s = tree_->GetSelected()) {
        s->MakeVisible();
    }
    // No hint while the list is open; CloseUp restores it from fullText_.
    SetHint(UnicodeString());
}

// Does nothing when the list is closed, so callers need not check. After HidePopup the list counts
// as closed, so a nested call from the event handler returns at once. chosenNode_ is not touched
// here.
void TJEXTreeComboBox::CloseUp()
{
    if (!popup_->Shown()) {
        return;
    }
    popup_->HidePopup();
    if (!fullText_.IsEmpty()) {
        SetHint(fullText_);
    }
    // Ends the mouse capture that MouseDown took when it opened the list.
    SetCaptureControl(nullptr);
    TJEXExtTreeViewNode* selected = tree_->GetSelected();
    if (selected != dropSelection_ && OnChangeText) {
        OnChangeText(this, selected);
    }
}

void TJEXTreeComboBox::TreeChangeSelected(TObject*, TJEXExtTreeViewNode* node)
{
    // A selection made while the list is closed, for instance by the owner's code, becomes the
    // choice. While it is open, selection merely follows the mouse and must not count yet.
    if (!inSelect_ && node->Selected() && !popup_->Shown()) {
        SetSelected(node);
    }
}

void TJEXTreeComboBox::TreeExpandNode(TObject*, TJEXExtTreeViewNode*)
{
    // Expanding adds rows, so the open list is measured and placed anew.
    if (popup_->Shown()) {
        DropDown();
    }
}

// Sees every message of the tree before the tree does: return swallows it, break passes it on to
// the tree's own procedure.
void TJEXTreeComboBox::TreeWndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_KILLFOCUS:
    case CM_CANCELMODE:
        CloseUp();
        return;
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        break;
    case WM_MOUSEMOVE:
        if (TJEXExtTreeViewNode* node =
                tree_->GetItemAt(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam))) {
            node->SetSelected(true);
        }
        break;
    case WM_LBUTTONUP: {
        const int x = GET_X_LPARAM(Message.LParam);
        const int y = GET_Y_LPARAM(Message.LParam);
        TJEXExtTreeViewNode* node = tree_->GetItemAt(x, y);
        // A release for which the hit test gives 0 belongs to the tree, and the list stays open.
        // Any other release, including one beside the rows, closes the list and takes the tree's
        // selection.
        if (node && tree_->GetHitTestInfo(x, y, node) == 0) {
            break;
        }
        // In this order CloseUp compares the selection before a refusal in SetSelected can move it
        // back.
        CloseUp();
        SetSelected(tree_->GetSelected());
        return;
    }
    case CN_KEYDOWN: {
        const WORD key = static_cast<WORD>(Message.WParam);
        // These keys mean the same in the list as in the box. The rest, such as the up and down
        // arrows, go to the tree's own handling.
        if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_LEFT || key == VK_RIGHT) {
            Message.Result = BoxKey(key) ? 1 : 0;
            return;
        }
        break;
    }
    default:
        break;
    }
    if (oldTreeWndProc_) {
        oldTreeWndProc_(Message);
    }
}

bool TJEXTreeComboBox::BoxKey(WORD key)
{
    // Taken before anything closes the list: Escape, Left and Right report as handled only if it
    // was open, so a closed box leaves them to the form.
    const bool open = popup_->Shown();
    TJEXExtTreeViewNode* selected = tree_->GetSelected();
    switch (key) {
    case VK_RETURN:
        if (open) {
            CloseUp();
            SetSelected(tree_->GetSelected());
        } else {
            DropDown();
        }
        return true;
    case VK_ESCAPE:
        CloseUp();
        return open;
    case VK_LEFT:
        if (open && selected && selected->GetHasChildren() && selected->Expanded()) {
            selected->Collapse(false);
        }
        return open;
    case VK_RIGHT:
        if (open && selected && selected->GetHasChildren() && !selected->Expanded()) {
            selected->Expand(false);
        }
        return open;
    case VK_UP:
    case VK_DOWN:
        if (!open) {
            DropDown();
        } else if (selected) {
            TMessage forward{CN_KEYDOWN, key, 0, 0};
            // The box has the focus, so the tree would not get the key by itself; it goes straight
            // to the tree's own procedure.
            oldTreeWndProc_(forward);
        } else {
            // With nothing selected, Down starts at the first row and Up at the last visible one.
            TJEXExtTreeViewNode* n = tree_->Items()->GetFirstNode();
            if (key == VK_UP) {
                while (n && n->GetNextVisible()) {
                    n = n->GetNextVisible();
                }
            }
            if (n) {
                n->SetSelected(true);
                n->MakeVisible();
            }
        }
        return true;
    default:
        return false;
    }
}

// ---- Properties ----

void TJEXTreeComboBox::SetImages(TCustomImageList* Value)
{
    images_ = Value;
    if (Value) {
        // Makes the list report its destruction to Notification.
        Value->FreeNotification(this);
    }
    tree_->SetImages(Value);
    Invalidate();
}

void TJEXTreeComboBox::SetDropDownCount(int Value)
{
    dropDownCount_ = Value;
    // An open list is closed and reopened, since DropDown is where the row limit is applied.
    if (popup_->Shown()) {
        CloseUp();
        DropDown();
    }
}

void TJEXTreeComboBox::SetTreeViewWidth(int Value)
{
    // 0 stands for the width of the box.
    treeViewWidth_ = Value;
    if (popup_->Shown()) {
        CloseUp();
        DropDown();
    }
}

// Stores the width and derives buttonRect_. Resize and ChangeSkinData call it with the stored
// value just for the rectangle.
void TJEXTreeComboBox::SetButtonWidth(int Value)
{
    buttonWidth_ = Value;
    int right = Width() - 2;
    int top = 1;
    int bottom = Height() - 2;
    if (comboSkin_) {
        // The skin's corner point keeps its distance from the right and bottom edges: with a
        // picture 100 wide and RBPoint.x at 97, a box of 145 ends the button at 142.
        right = Width() - (SkinRect.Width() - comboSkin_->RBPoint.x);
        top = comboSkin_->LTPoint.y;
        bottom = Height() - (SkinRect.Height() - comboSkin_->RBPoint.y);
    }
    // A width below 1 gives a square button as wide as it is high.
    const int width = buttonWidth_ < 1 ? bottom - top : buttonWidth_;
    buttonRect_ = TRect(right - width, top, right, bottom);
    Invalidate();
}

void TJEXTreeComboBox::SetShowIcons(bool Value)
{
    showIcons_ = Value;
    Invalidate();
}

void TJEXTreeComboBox::SetNoSelectString(const UnicodeString& Value)
{
    noSelectString_ = Value;
    Invalidate();
}

void TJEXTreeComboBox::SetEnabled(bool Value)
{
    TspSkinCustomControl::SetEnabled(Value);
    Invalidate();
}

void TJEXTreeComboBox::SetUseSkinSize(bool Value)
{
    useSkinSize_ = Value;
    // Applies the skin's height at once; switching the option off keeps the present height.
    SetBounds(Left(), Top(), Width(), Height());
}

void TJEXTreeComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (useSkinSize_ && comboSkin_) {
        AHeight = SkinRect.Height();
    }
    TspSkinCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TJEXTreeComboBox::Resize()
{
    TspSkinCustomControl::Resize();
    SetButtonWidth(buttonWidth_);
}

// ChangeSkinData comes last because it hands the skin names to the panel and the tree, which need
// the new data first.
void TJEXTreeComboBox::SetSkinData(TspSkinData* Value)
{
    TspSkinCustomControl::SetSkinData(Value);
    popup_->SetSkinData(Value);
    tree_->SetSkinData(Value);
    ChangeSkinData();
}

void TJEXTreeComboBox::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    // Null without a matching entry; layout and painting then use their plain values. It must be
    // set before the two calls below, which read it.
    comboSkin_ = FIndex >= 0 ? SkinEntry<TJEXTreeComboBoxSkinData>() : nullptr;
    if (comboSkin_) {
        popup_->SetSkinDataName(comboSkin_->SkinPanelName);
        tree_->SetSkinDataName(comboSkin_->SkinExtTreeViewName);
    }
    SetBounds(Left(), Top(), Width(), Height());
    SetButtonWidth(buttonWidth_);
}

// ---- Mouse and keys ----

void TJEXTreeComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    buttonPressed_ = true;
    if (CanFocus() && !Focused()) {
        SetFocus();
    }
    // A press anywhere on the box toggles the list, not just one on the button.
    if (popup_->Shown()) {
        CloseUp();
    } else {
        SetMouseCapture(true);
        DropDown();
    }
    Invalidate();
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
}

void TJEXTreeComboBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    buttonPressed_ = false;
    Invalidate();
    TspSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

void TJEXTreeComboBox::MouseMove(TShiftState Shift, int X, int Y)
{
    const bool over =
        X >= buttonRect_.left && X < buttonRect_.right && Y >= buttonRect_.top && Y < buttonRect_.bottom;
    // Repaints when the pointer crosses the button's edge, not at every move.
    if (over != mouseOverButton_) {
        mouseOverButton_ = over;
        Invalidate();
    }
    TspSkinCustomControl::MouseMove(Shift, X, Y);
}

void TJEXTreeComboBox::MouseEnter()
{
    TspSkinCustomControl::MouseEnter();
    mouseInControl_ = true;
    Invalidate();
}

void TJEXTreeComboBox::MouseLeave()
{
    TspSkinCustomControl::MouseLeave();
    mouseInControl_ = false;
    mouseOverButton_ = false;
    Invalidate();
}

// The wheel arrives at the focused box, so it is handed to the open list; with the list closed it
// has no effect.
void TJEXTreeComboBox::MouseWheelHandler(TMessage& Message)
{
    if (popup_->Shown() && oldTreeWndProc_) {
        oldTreeWndProc_(Message);
    }
}

void TJEXTreeComboBox::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_KEYDOWN:
        if (BoxKey(static_cast<WORD>(Message.WParam))) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(Message.LParam);
        // A cancel caused by the box, the panel, the tree or a child of the tree must not close
        // the list, as those handle the press themselves.
        if (sender != this && sender != popup_ && sender != tree_ &&
            !(sender && tree_->ContainsControl(sender))) {
            CloseUp();
        }
        break;
    }
    case WM_KILLFOCUS:
        TspSkinCustomControl::WndProc(Message);
        if (!popup_->Focused()) {
            CloseUp();
        }
        Invalidate();
        return;
    case WM_SETFOCUS:
        TspSkinCustomControl::WndProc(Message);
        Invalidate();
        return;
    default:
        break;
    }
    TspSkinCustomControl::WndProc(Message);
}

// ---- Painting ----

UnicodeString TJEXTreeComboBox::ShownText()
{
    // A throwaway bitmap supplies a canvas for measuring, so the method also works outside
    // painting.
    TBitmap probe(1, 1);
    TCanvas* C = probe.Canvas();
    C->SetFont(Font());
    int left = comboSkin_ ? comboSkin_->LTPoint.x + comboSkin_->LeftOffset : 1;
    if (showIcons_ && images_ && GetSelected() && GetSelected()->SelectedIndex() >= 0 &&
        GetSelected()->SelectedIndex() < images_->Count()) {
        // The room for the icon has to match what DrawSelectedText reserves.
        left += images_->Width() + (comboSkin_ ? comboSkin_->LeftOffset : 1);
    }
    const int width = buttonRect_.left - 1 - left;
    if (C->TextWidth(fullText_) <= width) {
        return fullText_;
    }
    // The longest prefix that fits decides how many characters show: its first and last
    // halves around "...".
    int i = 0;
    while (i < fullText_.Length() && C->TextWidth(fullText_.SubString(1, i + 1)) <= width) {
        ++i;
    }
    // If 12 characters fit, half is 4: the first 4, the dots and the last 5 make 12 again. With
    // room for 4 or fewer, half is 0 and the dots and the last character remain.
    const int half = std::max(0, (i - 3) / 2);
    return fullText_.SubString(1, half) + u"..." + fullText_.SubString(fullText_.Length() - half, half + 1);
}

void TJEXTreeComboBox::DrawSelectedText(TCanvas* C)
{
    TRect r(comboSkin_ ? comboSkin_->LTPoint.x + comboSkin_->LeftOffset : 1,
            comboSkin_ ? comboSkin_->LTPoint.y : 1, buttonRect_.left - 1, buttonRect_.bottom);
    // Text goes over the background already drawn; the solid style is restored at the end because
    // the callers fill the button next.
    C->Brush()->SetStyle(bsClear);
    if (!fullText_.IsEmpty()) {
        C->SetFont(Font());
        if (comboSkin_) {
            C->Font()->SetName(comboSkin_->FontName);
            C->Font()->SetColor(comboSkin_->FontColor);
            C->Font()->SetHeight(comboSkin_->FontHeight);
            C->Font()->SetStyle(comboSkin_->FontStyle);
        }
        TJEXExtTreeViewNode* node = GetSelected();
        const UnicodeString text = ShownText();
        if (showIcons_ && images_ && node && node->SelectedIndex() >= 0 &&
            node->SelectedIndex() < images_->Count()) {
            const int top = (Height() - images_->Height()) / 2;
            images_->Draw(C, r.left, top, node->SelectedIndex(), Enabled());
            // The text rectangle moves past the icon and takes its height, so the text is centred
            // on the icon.
            r = TRect(r.left + images_->Width() + (comboSkin_ ? comboSkin_->LeftOffset : 1), top, r.right,
                      top + images_->Height());
        }
        C->TextOut(r.left, r.top + (r.Height() - C->TextHeight(text)) / 2, text);
    } else {
        if (comboSkin_) {
            C->Font()->SetName(comboSkin_->EmptyFontName);
            C->Font()->SetColor(comboSkin_->EmptyFontColor);
            C->Font()->SetHeight(comboSkin_->EmptyFontHeight);
            C->Font()->SetStyle(comboSkin_->EmptyFontStyle);
        } else {
            C->SetFont(Font());
        }
        const UnicodeString text = REZOVUZI::ClipString(noSelectString_, C, r.Width());
        C->TextOut(r.left, r.top + (r.Height() - C->TextHeight(text)) / 2, text);
    }
    C->Brush()->SetStyle(bsSolid);
}

void TJEXTreeComboBox::CreateControlDefaultImage(TBitmap* B)
{
    TCanvas* C = B->Canvas();
    C->Brush()->SetColor(clWindow);
    C->Pen()->SetColor(clBtnShadow);
    C->Rectangle(0, 0, B->Width(), B->Height());
    // The button is filled after the text, so it covers anything that reaches into its area.
    DrawSelectedText(C);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(buttonRect_);
}

void TJEXTreeComboBox::CreateControlSkinImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlSkinImage(B);
    DrawSelectedText(B->Canvas());
    B->Canvas()->Brush()->SetColor(clBtnFace);
    B->Canvas()->FillRect(buttonRect_);
}
