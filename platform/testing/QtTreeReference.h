#pragma once

// Qt's own tree view (a QTreeWidget in the application's style) as the reference that a benchmark
// of an owner-drawn tree view measures itself against, for benchmarks that include no Qt headers:
// the same nodes in the same tree, the same columns and font, all expanded, shown on a window of
// the given size and scrolled pixel by pixel.

#include "platform/vcl/UnicodeString.h"

#include <memory>
#include <vector>

class TFont;

namespace TestSupport {

class QtTreeReference
{
public:
    // One node: its depth (0 for a top-level node) and its texts, one per column. Rows come in the
    // order the tree shows them (a node, then its children).
    struct Row
    {
        int level = 0;
        std::vector<UnicodeString> texts;
    };

    // A shown view width x height pixels large with one column per width, its rows in font.
    QtTreeReference(int width, int height, const std::vector<int>& columnWidths, const TFont& font);
    ~QtTreeReference();
    QtTreeReference(const QtTreeReference&) = delete;
    QtTreeReference& operator=(const QtTreeReference&) = delete;

    // Replaces the view's nodes with rows (a row deeper than one below its predecessor is taken as
    // its predecessor's child) and expands them all.
    void SetRows(const std::vector<Row>& rows);
    // The height of the area the rows are shown in, the last scroll position and the current one.
    int PageHeight() const;
    int ScrollMaximum() const;
    int ScrollPosition() const;
    // Scrolls to pixel row position (kept within 0 .. ScrollMaximum) and repaints the rows at once.
    void ScrollAndPaint(int position);
    // How many times the row area was painted: a repaint that drew nothing is not counted.
    int Paints() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace TestSupport
