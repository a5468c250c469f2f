// The trim bar's selection list under arbitrary edits: each 9-byte record is an operation code, a
// selection index and up to three 16-bit values (insert, set points, set range, move a point,
// split, delete, switch fades). Nothing may read or write outside the list, and a split of a
// well-ordered selection keeps its extent in the two parts.

#include "widgets/controls/Jexmultytrim.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int Value(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

bool Ordered(const TJEXMTSelection* s)
{
    return s->Start <= s->FadeIn && s->FadeIn <= s->FadeOut && s->FadeOut <= s->End;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TJEXMTSelections list;
    int notified = 0;
    list.OnChange = [&] { ++notified; };
    for (size_t at = 0; at + 9 <= size && list.GetCount() < 512; at += 9) {
        const uint8_t* r = data + at;
        const int index = r[1] % 8;
        const int a = Value(r + 3), b = Value(r + 5), c = Value(r + 7);
        TJEXMTSelection* s = list.GetSelection(index);
        switch (r[0] % 9) {
        case 0:
            list.Insert(index)->SetRange(std::min(a, b), std::max(a, b));
            break;
        case 1:
            if (s) {
                s->SetPoints(a, b, c, r[2]);
            }
            break;
        case 2:
            if (s) {
                s->SetStart(a);
                s->SetEnd(b);
            }
            break;
        case 3:
            if (s) {
                s->SetFadeIn(a);
                s->SetFadeOut(b);
            }
            break;
        case 4:
            // A well-ordered selection splits into two that keep its extent. (The fade setters
            // do not compare the fade points with the bounds, so other selections may be out of
            // order; their split is only required not to fail unsafely.)
            if (s) {
                const bool ordered = Ordered(s);
                const int start = s->Start, end = s->End, count = list.GetCount();
                if (list.Split(index, a) && ordered) {
                    const TJEXMTSelection* first = list.GetSelection(index);
                    const TJEXMTSelection* second = list.GetSelection(index + 1);
                    if (list.GetCount() != count + 1 || first->Start != start || second->End != end ||
                        first->End != a || second->Start != a) {
                        std::abort();
                    }
                }
            }
            break;
        case 5:
            list.Delete(index);
            break;
        case 6:
            list.SetUseFade(!list.UseFade());
            break;
        case 7:
            if (s) {
                s->SetRange(a, b);
            }
            break;
        default:
            list.Clear();
            break;
        }
    }
    return 0;
}
