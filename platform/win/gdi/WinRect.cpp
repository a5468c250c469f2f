/*
 * Does edge arithmetic on RECTs the caller owns and keeps no state between calls. A null pointer
 * gives FALSE, except in IsRectEmpty, where it counts as empty. The functions that combine two
 * rectangles read both sources before writing the destination, so it may be one of the sources.
 * SubtractRect builds on IntersectRect, and both leave an all-zero rectangle when nothing remains.
 */
#include "platform/win/gdi/WinRect.h"

#include <algorithm>

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc) {
        return FALSE;
    }
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc)
{
    return SetRect(lprc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
    if (!lprcDst || !lprcSrc) {
        return FALSE;
    }
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc)
{
    return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    // Compares edges, not areas: two empty rectangles with different edges are unequal, and so are
    // two nulls.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc) {
        return FALSE;
    }
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc) {
        return FALSE;
    }
    // Negative amounts shrink, with no clamping: 10..14 with dx -3 becomes 13..11, which is empty.
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL PtInRect(const RECT* lprc, POINT pt)
{
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b) {
        return FALSE;
    }
    // Spans 0..10 and 6..20 give 6..10; spans that only touch, 0..10 and 10..20, give 10..10,
    // which is empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r) || IsRectEmpty(a) || IsRectEmpty(b)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b) {
        return FALSE;
    }
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty source is ignored, so its coordinates cannot stretch the result.
    if (ea) {
        *dst = *b;
    } else if (eb) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b) {
        return FALSE;
    }
    RECT r = *a;
    RECT inter;
    if (IntersectRect(&inter, a, b)) {
        // Only a cut that removes a full band of the first rectangle changes it.
        if (inter.top == a->top && inter.bottom == a->bottom) {
            // When b covers all of a, this moves left onto a's right edge, and the emptiness test
            // below returns FALSE. A band strictly inside a matches neither side and leaves r
            // whole.
            if (inter.left == a->left) {
                r.left = inter.right;
            } else if (inter.right == a->right) {
                r.right = inter.left;
            }
        } else if (inter.left == a->left && inter.right == a->right) {
            if (inter.top == a->top) {
                r.top = inter.bottom;
            } else if (inter.bottom == a->bottom) {
                r.bottom = inter.top;
            }
        }
    }
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
