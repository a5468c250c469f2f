#include "platform/testing/QtTreeReference.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/GraphicsQt.h"

#include <QEvent>
#include <QHeaderView>
#include <QObject>
#include <QScrollBar>
#include <QStringList>
#include <QTreeWidget>

#include <algorithm>

namespace TestSupport {

namespace {

// Counts the paint events the row area is handed.
struct PaintCounter : QObject
{
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
    int paints = 0;
};

QString ToQ(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

} // namespace

struct QtTreeReference::State
{
    std::unique_ptr<QTreeWidget> tree;
    PaintCounter counter;
};

QtTreeReference::QtTreeReference(int width, int height, const std::vector<int>& columnWidths,
                                 const TFont& font)
    : state_(std::make_unique<State>())
{
    Platform::EnsureApplication();
    state_->tree = std::make_unique<QTreeWidget>();
    QTreeWidget* tree = state_->tree.get();
    tree->setFont(ToQFont(font));
    tree->setUniformRowHeights(true);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setColumnCount(static_cast<int>(columnWidths.size()));
    QStringList labels;
    for (size_t c = 0; c < columnWidths.size(); ++c) {
        labels.append(QString("Column %1").arg(c));
    }
    tree->setHeaderLabels(labels);
    for (size_t c = 0; c < columnWidths.size(); ++c) {
        tree->header()->resizeSection(static_cast<int>(c), columnWidths[c]);
    }
    tree->setGeometry(0, 0, width, height);
    tree->viewport()->installEventFilter(&state_->counter);
    tree->show();
    Application->ProcessMessages();
}

QtTreeReference::~QtTreeReference() = default;

void QtTreeReference::SetRows(const std::vector<Row>& rows)
{
    QTreeWidget* tree = state_->tree.get();
    tree->clear();
    // The last node made at each depth: the parent of the next row one deeper.
    std::vector<QTreeWidgetItem*> open;
    QList<QTreeWidgetItem*> top;
    for (const Row& row : rows) {
        QStringList texts;
        for (const UnicodeString& text : row.texts) {
            texts.append(ToQ(text));
        }
        const size_t level = std::min(static_cast<size_t>(std::max(row.level, 0)), open.size());
        auto* item = level == 0 ? new QTreeWidgetItem(texts) : new QTreeWidgetItem(open[level - 1], texts);
        if (level == 0) {
            top.append(item);
        }
        open.resize(level);
        open.push_back(item);
    }
    tree->addTopLevelItems(top);
    tree->expandAll();
    Application->ProcessMessages();
}

int QtTreeReference::PageHeight() const
{
    return state_->tree->viewport()->height();
}

int QtTreeReference::ScrollMaximum() const
{
    return state_->tree->verticalScrollBar()->maximum();
}

int QtTreeReference::ScrollPosition() const
{
    return state_->tree->verticalScrollBar()->value();
}

void QtTreeReference::ScrollAndPaint(int position)
{
    state_->tree->verticalScrollBar()->setValue(position);
    state_->tree->viewport()->repaint();
}

int QtTreeReference::Paints() const
{
    return state_->counter.paints;
}

} // namespace TestSupport
