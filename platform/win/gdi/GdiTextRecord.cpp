#include "platform/win/gdi/GdiTextRecord.h"

#include "platform/win/gdi/GdiQt.h"

#include <QPaintEngine>

#include <map>
#include <utility>

namespace Gdi {

namespace {

TextObserver& Observer()
{
    static TextObserver observer;
    return observer;
}

QPainter*& Backdrop()
{
    static QPainter* backdrop = nullptr;
    return backdrop;
}

// The image a painter draws on, when it is one.
const QImage* TargetImage(QPainter* painter)
{
    QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
    QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
    return target && target->devType() == QInternal::Image ? static_cast<QImage*>(target) : nullptr;
}

std::string& Context()
{
    static std::string context;
    return context;
}

bool& ContextDisabled()
{
    static bool disabled = false;
    return disabled;
}

// The most common opaque colour of the image's pixels inside the box; false when most of them are
// see-through (a back buffer not yet filled), since then the colour under the text is not known.
bool CommonColour(const QImage& image, const QRect& box, uint32_t& colour)
{
    const QRect r = box & image.rect();
    if (r.isEmpty()) {
        return false;
    }
    std::map<uint32_t, int> counts;
    int seeThrough = 0;
    const int step = r.width() * r.height() > 4096 ? 2 : 1;
    for (int y = r.top(); y <= r.bottom(); y += step) {
        for (int x = r.left(); x <= r.right(); x += step) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) < 250) {
                ++seeThrough;
                continue;
            }
            ++counts[static_cast<uint32_t>(px & 0xFFFFFF)];
        }
    }
    int best = 0;
    for (const auto& [c, n] : counts) {
        if (n > best) {
            best = n;
            colour = c;
        }
    }
    return best > seeThrough;
}

} // namespace

void SetTextObserver(TextObserver observer)
{
    Observer() = std::move(observer);
}

bool TextObserved()
{
    return static_cast<bool>(Observer());
}

void NoteDrawnText(const DrawnText& run)
{
    if (Observer()) {
        Observer()(run);
    }
}

TextContextScope::TextContextScope(std::string name, bool disabled)
    : previous_(std::move(Context())), previousDisabled_(ContextDisabled())
{
    Context() = std::move(name);
    ContextDisabled() = disabled;
}

TextContextScope::~TextContextScope()
{
    Context() = std::move(previous_);
    ContextDisabled() = previousDisabled_;
}

TextBackdropScope::TextBackdropScope(QPainter* window) : previous_(Backdrop())
{
    Backdrop() = window;
}

TextBackdropScope::~TextBackdropScope()
{
    Backdrop() = previous_;
}

const std::string& CurrentTextContext()
{
    return Context();
}

void NoteTextRun(QPainter* painter, const QRect& box, const QColor& colour, const QString& text)
{
    if (!Observer() || !painter || text.trimmed().isEmpty()) {
        return;
    }
    DrawnText run;
    run.text = text.toStdU16String();
    run.color = static_cast<uint32_t>(colour.rgb() & 0xFFFFFF);
    const QRect device = painter->deviceTransform().mapRect(box);
    run.left = device.left();
    run.top = device.top();
    run.width = device.width();
    run.height = device.height();
    QRect visible = device;
    if (painter->hasClipping()) {
        visible &= painter->deviceTransform().mapRect(painter->clipBoundingRect()).toAlignedRect();
    }
    if (const QImage* image = TargetImage(painter)) {
        const qreal ratio = image->devicePixelRatio();
        visible &=
            QRect(0, 0, static_cast<int>(image->width() / ratio), static_cast<int>(image->height() / ratio));
        run.backgroundKnown = CommonColour(*image, device, run.background);
        const QImage* window = TargetImage(Backdrop());
        if (!run.backgroundKnown && window) {
            run.backgroundKnown =
                CommonColour(*window, Backdrop()->deviceTransform().mapRect(device), run.background);
        }
    }
    run.visibleLeft = visible.isEmpty() ? device.left() : visible.left();
    run.visibleRight = visible.isEmpty() ? device.left() : visible.left() + visible.width();
    run.context = Context();
    run.disabled = ContextDisabled();
    Observer()(run);
}

} // namespace Gdi
