#pragma once

// What the timeline control draws: lines (tracks) holding draw items (clips, transitions and
// effect objects, each a stretch of time) and the markers above all lines. The control owns
// them; its host fills them from its document and keeps a link to the document's object in
// each (Data, not owned). Times are milliseconds.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/UnicodeString.h"

#include <memory>
#include <vector>

class TQivTLLine;
class TQivTimeLine3;

// The kinds of the things a point of the control can hit; a clip is kind 2.
enum TQivTLItemKind
{
    tikNone = 0,
    tikLine = 1,
    tikClip = 2,
    tikTransition = 3,
    tikEffect = 4,
    tikMarker = 5
};

class TQivTLDrawItem
{
public:
    TQivTLDrawItem(TQivTLLine* line, TQivTLItemKind kind, double begin, double end);

    TQivTLLine* Line() const { return line_; }
    TQivTLItemKind Kind() const { return kind_; }
    double Begin() const { return begin_; }
    double End() const { return end_; }
    double Length() const { return end_ - begin_; }
    // Changes the stretch; the line keeps its items sorted by begin.
    void SetBounds(double begin, double end);
    bool Selected() const { return selected_; }

    UnicodeString Caption;
    // The fill colour; clNone takes the look's colour of the kind.
    TColor Color = clNone;
    bool Enabled = true;
    // A clip with effects of its own shows a mark ("fx") at its right end.
    bool HasEffects = false;
    // The host's object behind the item.
    void* Data = nullptr;

private:
    friend class TQivTimeLine3;
    TQivTLLine* line_;
    TQivTLItemKind kind_;
    double begin_;
    double end_;
    bool selected_ = false;
};

class TQivTLLine
{
public:
    TQivTLLine(TQivTimeLine3* owner, int kind);
    TQivTLLine(const TQivTLLine&) = delete;
    TQivTLLine& operator=(const TQivTLLine&) = delete;

    TQivTimeLine3* Owner() const { return owner_; }
    // The host's kind of line (for the editor: 0 the main source line, then the other groups).
    int Kind() const { return kind_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. Count - 1. Items are sorted by begin (equal begins in insertion order).
    TQivTLDrawItem* Item(int index) const;
    int IndexOf(const TQivTLDrawItem* item) const;
    TQivTLDrawItem* AddItem(TQivTLItemKind kind, double begin, double end);
    void DeleteItem(TQivTLDrawItem* item);
    void Clear();
    // The index of the first item that may reach time or beyond (ends at or after it).
    int FirstReaching(double time) const;
    // The topmost item under the time (transitions before clips), null when none.
    TQivTLDrawItem* ItemAt(double time) const;
    // The latest end of the line's items; 0 when empty.
    double Duration() const;

    UnicodeString Caption;
    int Height = 48;
    bool Enabled = true;
    bool Locked = false;
    void* Data = nullptr;

private:
    friend class TQivTLDrawItem;
    friend class TQivTimeLine3;
    void Resort(TQivTLDrawItem* item);
    void Changed();

    TQivTimeLine3* owner_;
    int kind_;
    std::vector<std::unique_ptr<TQivTLDrawItem>> items_;
    // The longest item's length, so that a search by begin finds every item that reaches a time.
    double longest_ = 0;
};

struct TQivTLMarker
{
    double Time = 0;
    UnicodeString Caption;
    bool Fixed = false;
    void* Data = nullptr;
};
