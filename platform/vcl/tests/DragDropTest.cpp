// Drag and drop inside the program, on real widgets of the offscreen platform, driven by
// synthetic input along Qt's own window-system path.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/vcl/DragDrop.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A control that shows a 20 x 10 picture under the pointer while it is dragged.
class ImageSource : public TCustomControl
{
public:
    // The list is given this control as its owner, so deleting the control takes the drag images
    // with it.
    explicit ImageSource(TComponent* owner) : TCustomControl(owner), images(new TDragImageList(this))
    {
        images->SetSize(20, 10);
        TBitmap picture;
        picture.SetSize(20, 10);
        picture.Canvas()->Brush()->SetColor(clRed);
        picture.Canvas()->FillRect(TRect(0, 0, 20, 10));
        // The picture is red all over, so the fuchsia mask colour matches none of its pixels.
        images->AddMasked(&picture, clFuchsia);
        // Image 0 with the hot spot (3, 4): the picture's top left corner lies 3 pixels left of
        // the pointer and 4 above it.
        images->SetDragImage(0, 3, 4);
    }
    TDragImageList* images;

protected:
    // This override is how a drag of this control comes by its pictures.
    TDragImageList* GetDragImages() override { return images; }
};

// A null object fails the cast as well and ends as "nil"; "object" stands for a non-null object
// that is no component, such as a drag object.
std::string NameOf(TObject* object)
{
    if (auto* c = dynamic_cast<TComponent*>(object)) {
        return c->Name().ToUtf8();
    }
    return object ? "object" : "nil";
}

// A form with a source at (10, 10) and a target at (150, 10), 100 x 80 each; the source starts
// a drag from its press with the usual threshold, and every drag event is logged.
class DragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The form has no owner, so TearDown deletes it; source and target are owned by the form
        // and go with it.
        form = new TForm(nullptr);
        form->SetBounds(50, 50, 300, 200);
        source = new ImageSource(form);
        source->SetName(u"source");
        source->SetParent(form);
        source->SetBounds(10, 10, 100, 80);
        target = new TCustomControl(form);
        target->SetName(u"target");
        target->SetParent(form);
        target->SetBounds(150, 10, 100, 80);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        // (130, 150) lies below both controls, which end at y = 90, so each test starts with the
        // pointer over neither.
        QTest::mouseMove(form->Widget(), QPoint(130, 150));

        source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            // Logged before BeginDrag, so that whatever the drag sets off stands after it.
            log.push_back("down");
            source->BeginDrag(false);
        };
        source->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
        // A press that becomes a drag is no click: "click" never shows in a drag's log.
        source->OnClick = [this](TObject*) { log.push_back("click"); };
        // The drag object is left as it came in, so the target's handlers get the control itself
        // as their source and log "source".
        source->OnStartDrag = [this](TObject*, TDragObject*&) { log.push_back("start"); };
        source->OnEndDrag = [this](TObject*, TObject* t, int x, int y) {
            log.push_back("end " + NameOf(t) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        // The source refuses itself as a target.
        source->OnDragOver = [this](TObject*, TObject*, int, int, TDragState state, bool& accept) {
            log.push_back("source " + StateName(state));
            accept = false;
        };
        target->OnDragOver = [this](TObject*, TObject* s, int x, int y, TDragState state, bool& accept) {
            log.push_back("target " + StateName(state) + " " + NameOf(s) + " " + std::to_string(x) + "," +
                          std::to_string(y));
            // Read at every event, so a test can change the answer between two drags without a new
            // handler.
            accept = targetAccepts;
        };
        target->OnDragDrop = [this](TObject*, TObject* s, int x, int y) {
            log.push_back("drop " + NameOf(s) + " " + std::to_string(x) + "," + std::to_string(y));
        };
    }
    void TearDown() override
    {
        // A failed assertion can leave a test in mid-drag; the drag has to end while the form and
        // its controls still exist.
        CancelDrag();
        delete form;
    }
    static std::string StateName(TDragState state)
    {
        return state == dsDragEnter ? "enter" : state == dsDragMove ? "move" : "leave";
    }
    // Moves the pointer in form coordinates with the left button held.
    void MoveTo(int x, int y) { QTest::mouseMove(form->Widget(), QPoint(x, y)); }
    Qt::CursorShape OverrideShape() const
    {
        // The drag shows its feedback through the application's override cursor, not through the
        // cursor of a widget.
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::BitmapCursor; // BitmapCursor: none set
    }

    // Raw pointers: the form owns the other two. A test that deletes a control itself has to reset
    // the pointer here.
    TForm* form = nullptr;
    ImageSource* source = nullptr;
    TCustomControl* target = nullptr;
    bool targetAccepts = true;
    std::vector<std::string> log;
};

TEST_F(DragTest, DragPastTheThresholdRunsTheEventsInOrderAndTheDropEndsIt)
{
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    // The control counts as dragging from the press on, before the threshold is passed.
    EXPECT_TRUE(source->Dragging());
    MoveTo(34, 34); // 4 pixels: not yet
    // "up" is logged though the button is still held: the source gets its mouse-up as the press
    // turns into a drag.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "start"}));
    EXPECT_EQ(OverrideShape(), Qt::BitmapCursor);

    // The distance counts per axis: (4, 4) was too little, though its sum is 8 and its length
    // about 5.7, while 5 along x alone is enough.
    MoveTo(35, 30); // 5 pixels: the drag is under way, over the source, which refuses
    EXPECT_EQ(OverrideShape(), Qt::ForbiddenCursor);
    MoveTo(170, 30); // over the target, which accepts
    EXPECT_EQ(OverrideShape(), Qt::DragCopyCursor);
    ASSERT_NE(GetDragObject(), nullptr);
    EXPECT_EQ(GetDragObject()->DragTarget(), target);
    // Released away from the last move, at (175, 40) instead of (170, 30), so the target hears one
    // more move before it is left.
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(175, 40));

    // Positions are in the target's own coordinates: form (170, 30) less its corner (150, 10)
    // gives 20,20, and (175, 40) gives 25,30. Entering is followed by a move at the same point,
    // and the leave comes before the drop.
    const std::vector<std::string> expected = {
        "down",
        "up",
        "start",
        "source enter",
        "source move",
        "source leave",
        "target enter source 20,20",
        "target move source 20,20",
        "target move source 25,30",
        "target leave source 25,30",
        "drop source 25,30",
        "end target 25,30",
    };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(GetDragObject(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DragTest, ReleaseBeforeTheThresholdOrARefusedDropEndsWithoutTarget)
{
    // Released 4 pixels away: no target ever heard of it.
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    MoveTo(30, 34);
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 34));
    // Start and end stay paired even though the drag never got under way; without a drop the end
    // has no target and the position 0,0.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "start", "end nil 0,0"}));
    EXPECT_FALSE(source->Dragging());

    // Refused by the target: it hears the leave, no drop.
    log.clear();
    targetAccepts = false;
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    // One jump from the press to the target: the first point past the threshold is already there,
    // so the source logs no enter.
    MoveTo(170, 30);
    EXPECT_EQ(OverrideShape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 30));
    // The release is at the point of the last move, so no second move is logged.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "start", "target enter source 20,20",
                                             "target move source 20,20", "target leave source 20,20",
                                             "end nil 0,0"}));
}

TEST_F(DragTest, EscapeCancelsTheDrag)
{
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    MoveTo(170, 30);
    // Only what Escape itself causes is compared below.
    log.clear();
    QTest::keyClick(form->Widget(), Qt::Key_Escape);
    // A key has no position of its own; the leave carries the last pointer position over the
    // target.
    EXPECT_EQ(log, (std::vector<std::string>{"target leave source 20,20", "end nil 0,0"}));
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The mouse belongs to the controls again.
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 30));
    // The button was still down after Escape; whatever its release logged is dropped here.
    log.clear();
    target->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        log.push_back("target down");
    };
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 30));
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"target down"}));
}

TEST_F(DragTest, AutomaticDragModeDragsFromThePress)
{
    // Replaces the handler that calls BeginDrag, so only the drag mode can start the drag.
    source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("down"); };
    source->SetDragMode(dmAutomatic);
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_TRUE(source->Dragging());
    // No "down": the drag takes the press before the handler sees it. It is under way without any
    // movement, so the source is entered at once.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "source enter", "source move"}));
    MoveTo(170, 30);
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 30));
    EXPECT_EQ(log.back(), "end target 20,20");
}

TEST_F(DragTest, ADragObjectOfTheSourceIsTheTargetsSourceAndAnExOneIsFreedByTheDrag)
{
    // Counts its destructions in an int outside itself, since the object is gone when the count is
    // read.
    struct CountedEx : TDragControlObjectEx
    {
        CountedEx(TControl* c, int* freed) : TDragControlObjectEx(c), freed_(freed) {}
        ~CountedEx() override { ++*freed_; }
        int* freed_;
    };
    // Lives on the stack, so the drag must leave it alone; the CountedEx made below belongs to the
    // drag.
    TDragControlObject own(source);
    int freed = 0;
    bool useOwn = true;
    source->OnStartDrag = [&](TObject*, TDragObject*& object) {
        // The cast gives both branches the common type TDragObject*.
        object = useOwn ? static_cast<TDragObject*>(&own) : new CountedEx(source, &freed);
    };
    TObject* seenSource = nullptr;
    bool seenEx = false;
    target->OnDragDrop = [&](TObject*, TObject* s, int, int) {
        seenSource = s;
        // The type is tested inside the handler because the drag frees the object before the
        // checks after the release run.
        seenEx = dynamic_cast<CountedEx*>(s) != nullptr;
    };
    for (bool first : {true, false}) {
        useOwn = first;
        QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        MoveTo(170, 30);
        QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 30));
        if (first) {
            // With a drag object supplied, the target receives that object as its source instead
            // of the control.
            EXPECT_EQ(seenSource, &own);
            EXPECT_EQ(freed, 0);
        } else {
            EXPECT_TRUE(seenEx);
            EXPECT_EQ(freed, 1);
        }
    }
}

TEST_F(DragTest, TheDragImageFollowsThePointerOverControlsThatShowIt)
{
    // Only the target gets the style; the source stays without it for the contrast below.
    target->SetControlStyle(target->ControlStyle() << csDisplayDragImage);
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    ASSERT_EQ(source->images->Count(), 1);
    // 10 pixels from the press, so the drag is under way and the threshold is not why the picture
    // is absent.
    MoveTo(40, 30); // over the source, which does not show drag images
    EXPECT_EQ(source->images->DragImageWidget(), nullptr);
    MoveTo(170, 30);
    QWidget* picture = source->images->DragImageWidget();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->size(), QSize(20, 10));
    QPoint screen = form->Widget()->mapToGlobal(QPoint(170, 30));
    // Both sides are screen coordinates; the hot spot, not the corner, sits under the pointer.
    EXPECT_EQ(picture->pos(), screen - QPoint(3, 4));
    MoveTo(180, 50);
    EXPECT_EQ(picture->pos(), form->Widget()->mapToGlobal(QPoint(180, 50)) - QPoint(3, 4));
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 50));
    EXPECT_EQ(source->images->DragImageWidget(), nullptr);
}

// Faults mended: a control freed during a drag stayed in the drag state and was called later.
TEST_F(DragTest, ControlsFreedDuringTheDragLeaveNoDanglingPointer)
{
    // The target goes while the pointer is over it: the release finds no target.
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    MoveTo(170, 30);
    // Deleted with the button still held: the drag itself goes on, merely without a target.
    delete target;
    target = nullptr;
    ASSERT_NE(GetDragObject(), nullptr);
    EXPECT_EQ(GetDragObject()->DragTarget(), nullptr);
    MoveTo(175, 35);
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(175, 35));
    EXPECT_EQ(log.back(), "end nil 0,0");

    // The source goes while being dragged (its drag images with it): the drag stops.
    auto* other = new TCustomControl(form);
    other->SetParent(form);
    // The same place the deleted target had, so the same pointer positions hit this control.
    other->SetBounds(150, 10, 100, 80);
    int drops = 0;
    // An empty handler leaves accept as the caller set it.
    other->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {};
    other->OnDragDrop = [&](TObject*, TObject*, int, int) { ++drops; };
    target = other;
    source->SetControlStyle(source->ControlStyle() << csDisplayDragImage);
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    MoveTo(170, 30);
    delete source;
    source = nullptr;
    // The drag is over at once, without waiting for another mouse event; a cursor left behind
    // would cover the whole application.
    EXPECT_EQ(GetDragObject(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    MoveTo(175, 35);
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(175, 35));
    EXPECT_EQ(drops, 0);

    // The source goes in the target's drop handler: its end event has nobody to run for.
    auto* second = new ImageSource(form);
    second->SetParent(form);
    // Takes the place of the deleted source, so the press at (30, 30) lands on it.
    second->SetBounds(10, 10, 100, 80);
    second->OnMouseDown = [second](TObject*, TMouseButton, TShiftState, int, int) {
        // True starts the drag at once, without the threshold that BeginDrag(false) waits for.
        second->BeginDrag(true);
    };
    bool ended = false;
    second->OnEndDrag = [&](TObject*, TObject*, int, int) { ended = true; };
    // The drop runs before the end event, so the source is already gone when its OnEndDrag would
    // be due.
    other->OnDragDrop = [&](TObject*, TObject*, int, int) { delete second; };
    QTest::mousePress(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    MoveTo(170, 30);
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 30));
    EXPECT_FALSE(ended);
    EXPECT_EQ(GetDragObject(), nullptr);
}

} // namespace
