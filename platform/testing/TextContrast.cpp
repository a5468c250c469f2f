#include "platform/testing/TextContrast.h"

#include "platform/testing/EventPump.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/GdiTextRecord.h"

#include <QPixmap>
#include <QWidget>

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
}

std::vector<std::string> TextRecorder::Faults(double minimumContrast) const
{
    std::vector<std::string> faults;
    std::set<std::string> seen;
    for (const NotedText& t : texts_) {
        const std::string where = (t.control.empty() ? std::string("(no control)") : t.control) + ": \"" +
                                  Platform::Utf16ToUtf8(t.text) + "\" ";
        std::string fault;
        if (t.backgroundKnown && ContrastRatio(t.color, t.background) < minimumContrast) {
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%.2f:1", ContrastRatio(t.color, t.background));
            fault = where + "contrast " + ratio + " (" + Hex(t.color) + " on " + Hex(t.background) + ")";
        } else if (t.visibleWidth + 1 < t.width) {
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

} // namespace TestSupport
