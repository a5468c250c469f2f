#include "platform/testing/TextContrast.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/GdiTextRecord.h"
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <map>

#include <cmath>
#include <cstdio>
#include <set>

namespace TestSupport {

namespace {

double Luminance(uint32_t rgb)
{
    auto channel = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
}

std::string Hex(uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// The colour most pixels of the picture have inside box.
uint32_t MostCommon(const QImage& picture, const QRect& box)
{
    std::map<uint32_t, int> counts;
    const QRect inside = box.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[picture.pixel(x, y) & 0xFFFFFF];
        }
    }
    uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            best = colour;
            most = count;
        }
    }
    return best;
}

std::string PathOf(TControl* control)
{
    std::string path;
    TCustomForm* form = GetParentForm(control);
    if (form && form != control) {
        path = Platform::Utf16ToUtf8(form->Name().c_str()) + ".";
    }
    const UnicodeString name = control->Name();
    path += name.IsEmpty() ? std::string("(unnamed)") : Platform::Utf16ToUtf8(name.c_str());
    return path + " (" + Platform::Utf16ToUtf8(control->ClassName().c_str()) + ")";
}

// The caption or value a control drawn by Qt's own widgets shows, where the widget's style lays
// it out and in which colour of the widget's palette: buttons, check and radio boxes, combo boxes
// and one-line edits. False for every other widget and for an empty text.
bool QtText(QWidget* widget, QString& text, QRect& room, QColor& colour)
{
    const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
    QStyle* style = widget->style();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        text.remove(QLatin1Char('&'));
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(widget)) {
            element = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<QRadioButton*>(widget)) {
            element = QStyle::SE_RadioButtonContents;
        }
        room = style->subElementRect(element, &option, widget);
        colour = widget->palette().color(group, qobject_cast<QPushButton*>(widget) ? QPalette::ButtonText
                                                                                   : QPalette::WindowText);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        text = combo->currentText();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        room = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, widget);
        colour = widget->palette().color(group, combo->isEditable() ? QPalette::Text : QPalette::ButtonText);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (edit->echoMode() != QLineEdit::Normal) {
            return false;
        }
        text = edit->text();
        room = edit->rect().adjusted(2, 1, -2, -1);
        colour = widget->palette().color(group, QPalette::Text);
    } else {
        return false;
    }
    return !text.isEmpty();
}

} // namespace

double ContrastRatio(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TextRecorder::TextRecorder()
{
    Gdi::SetTextObserver([this](const Gdi::DrawnText& run) {
        if (!noting_) {
            return;
        }
        NotedText t;
        t.text = run.text;
        t.color = run.color;
        t.background = run.background;
        t.backgroundKnown = run.backgroundKnown;
        t.width = run.width;
        t.visibleWidth = std::max(0, std::min(run.left + run.width, run.visibleRight) -
                                         std::max(run.left, run.visibleLeft));
        t.control = run.context;
        t.disabled = run.disabled;
        texts_.push_back(std::move(t));
    });
}

TextRecorder::~TextRecorder()
{
    Gdi::SetTextObserver({});
}

void TextRecorder::PaintWhole(TCustomForm* form)
{
    texts_.clear();
    PumpUntil([&] { return Exposed(form->Widget()); }, 10000);
    Application->ProcessMessages();
    texts_.clear();
    // A repaint of the window paints it and every child at once, each whole.
    form->Widget()->repaint();
    NoteQtTexts(form);
}

void TextRecorder::NoteQtTexts(TWinControl* parent)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* control = parent->Controls(i);
        if (!control->Showing()) {
            continue;
        }
        auto* win = dynamic_cast<TWinControl*>(control);
        if (!win) {
            continue;
        }
        QString text;
        QRect room;
        QColor colour;
        if (QWidget* widget = win->Widget(); widget && QtText(widget, text, room, colour)) {
            noting_ = false;
            const QImage picture = widget->grab().toImage();
            noting_ = true;
            const int width = widget->fontMetrics().horizontalAdvance(text);
            NotedText t;
            t.text = Platform::Utf8ToUtf16(text.toStdString());
            t.color = colour.rgb() & 0xFFFFFF;
            t.background = MostCommon(picture, room);
            t.backgroundKnown = !picture.isNull() && !room.isEmpty();
            t.width = width;
            t.visibleWidth = std::min(width, room.width());
            t.control = PathOf(control);
            t.disabled = !widget->isEnabled();
            texts_.push_back(std::move(t));
        }
        NoteQtTexts(win);
    }
}

std::vector<std::string> TextRecorder::Faults(double minimumContrast) const
{
    std::vector<std::string> faults;
    std::set<std::string> seen;
    for (const NotedText& t : texts_) {
        const std::string where = (t.control.empty() ? std::string("(no control)") : t.control) + ": \"" +
                                  Platform::Utf16ToUtf8(t.text) + "\" ";
        std::string fault;
        if (!t.disabled && t.backgroundKnown && ContrastRatio(t.color, t.background) < minimumContrast) {
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%.2f:1", ContrastRatio(t.color, t.background));
            fault = where + "contrast " + ratio + " (" + Hex(t.color) + " on " + Hex(t.background) + ")";
        } else if (t.visibleWidth > 0 && t.visibleWidth + 1 < t.width) {
            fault = where + "cut: " + std::to_string(t.visibleWidth) + " of " + std::to_string(t.width) +
                    " pixels shown";
        }
        if (!fault.empty() && seen.insert(fault).second) {
            faults.push_back(fault);
        }
    }
    return faults;
}

bool TextRecorder::SaveScreenshot(TCustomForm* form, const std::string& path)
{
    noting_ = false;
    const QPixmap picture = form->Widget()->grab();
    noting_ = true;
    return picture.save(QString::fromStdString(path), "PNG");
}

void ExpectReadableAndUncut(TCustomForm* form, const std::string& picture)
{
    SCOPED_TRACE(picture);
    TextRecorder texts;
    texts.PaintWhole(form);
    EXPECT_FALSE(texts.Texts().empty());
    for (const std::string& fault : texts.Faults()) {
        ADD_FAILURE() << fault;
    }
    const std::string path = ArtifactFolder() + "/" + picture;
    EXPECT_TRUE(texts.SaveScreenshot(form, path)) << path;
}

} // namespace TestSupport
