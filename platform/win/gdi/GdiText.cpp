/*
 * Turns GDI font descriptions into Qt fonts, measures text with them and draws it into device
 * contexts. The drawing calls take the DC's font and its metrics, work out widths and positions
 * from the DC's alignment or the format flags, and end in one shared routine that paints a run.
 * DrawTextW first breaks its text into lines, which it then shortens, measures and draws. Font
 * metrics are cached for the whole process under a mutex, run widths for each thread separately.
 * Without a QGuiApplication object no text is measured or drawn.
 */
#include "platform/win/gdi/GdiObjects.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace Platform {

// A call made before the application object exists returns without setting the flag, so a later
// call can still do the work. Once the flag is set, calls leave at the first test without taking
// the mutex.
void EnsureFonts()
{
    static std::atomic<bool> ready{false};
    if (ready.load(std::memory_order_acquire) || !QCoreApplication::instance()) {
        return;
    }
    static std::mutex mutex;
    // The first test of the flag was made without the lock, so the flag is read again once the
    // lock is held.
    std::lock_guard<std::mutex> lock(mutex);
    QCoreApplication* application = QCoreApplication::instance();
    // Fonts are set up on the application's own thread only: Qt's font database and the
    // application font are not to be made from another thread. A call from a worker before then
    // leaves it to the application's thread.
    if (ready.load() || !qobject_cast<QGuiApplication*>(application) ||
        QThread::currentThread() != application->thread()) {
        return;
    }
    // Wine's Tahoma has the metrics of the designed Tahoma; Liberation Sans those of Arial.
    static const char* const files[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                        "/usr/share/wine/fonts/tahomabd.ttf"};
    for (const char* file : files) {
        // The result is not looked at: a font file that cannot be loaded is passed over and the
        // set-up goes on.
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    // Qt turns to a substitute only where the named family is missing, so an installed Arial is
    // still used.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"), QStringLiteral("Tahoma"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Tahoma"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    // Every painter begins with the application's font, so painting on a worker thread reads
    // it: it is made here, once, from the platform's font settings, so that no worker ever
    // makes it (the making reads the platform's font database, which other threads may use).
    (void)QGuiApplication::font();
    // Stored last and with release order, which pairs with the acquire load at the top: a thread
    // that sees the flag set also sees the finished font set-up.
    ready.store(true, std::memory_order_release);
}

} // namespace Platform

namespace Gdi {

// Fonts can be measured and drawn only once the process has its application object.
bool TextAvailable()
{
    // The cast gives null both for no application at all and for a plain QCoreApplication, which
    // has no fonts.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

namespace {

// Metrics from the font's own tables, the way GDI reads them: ascent and descent from the OS/2
// Windows metrics, scaled to the pixel size and rounded.
bool TableMetrics(const QFont& font, TEXTMETRICW& tm)
{
    // On false the caller must fill in the metrics by other means, and must not rely on the fields
    // of tm, which may already have been written when the height turns out to be zero.
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) {
        return false;
    }
    QByteArray os2 = raw.fontTable("OS/2");
    QByteArray head = raw.fontTable("head");
    // The last values read are two bytes at offset 76 of OS/2 and two at offset 18 of head, so 78
    // and 20 bytes are the shortest tables that hold them.
    if (os2.size() < 78 || head.size() < 20) {
        return false;
    }
    auto u16 = [](const QByteArray& t, int offset) {
        // Font tables are big-endian, and reading through a byte pointer puts no alignment demand
        // on the offsets.
        return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(t.constData()) + offset);
    };
    auto s16 = [](const QByteArray& t, int offset) {
        return qFromBigEndian<qint16>(reinterpret_cast<const uchar*>(t.constData()) + offset);
    };
    const double upem = u16(head, 18);
    if (upem <= 0) {
        return false;
    }
    // pixelSize() is -1 for a font sized in points, which is then converted at 96 dots per inch: 9
    // points become 12 pixels.
    const double ppem = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    const double scale = ppem / upem;
    // With 2048 units to the em and a 13-pixel font, an ascent of 2049 units gives 13 and a
    // descent of 423 gives 2.69, rounded to 3. The height is the sum of the rounded values, 16, so
    // the baseline and the cell agree to the pixel.
    tm.tmAscent = static_cast<LONG>(std::lround(u16(os2, 74) * scale));
    tm.tmDescent = static_cast<LONG>(std::lround(u16(os2, 76) * scale));
    tm.tmAveCharWidth = static_cast<LONG>(std::lround(s16(os2, 2) * scale));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // Internal leading is what the cell has beyond the em, 16 - 13 = 3 in that case, and is held
    // at zero for fonts whose cell is smaller than their em.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(ppem)));
    return tm.tmHeight > 0;
}

} // namespace

QFont ToQFont(const LOGFONTW& lf)
{
    // Substitutions and added fonts have to be in place before a family name is resolved.
    Platform::EnsureFonts();
    // A face name may fill the whole array without a terminator, so the search for the end stops
    // at LF_FACESIZE.
    QString face = QString::fromUtf16(
        lf.lfFaceName,
        static_cast<qsizetype>(std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0') - lf.lfFaceName));
    if (face.isEmpty()) {
        face = QStringLiteral("Tahoma");
    }
    QFont f(face);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    // GDI and Qt weights share the scale of 1 to 1000, so the value passes through unchanged; zero
    // means no preference and becomes normal.
    f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight ? lf.lfWeight : FW_NORMAL, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) {
        f.setStyleStrategy(QFont::NoAntialias);
    }
    int em;
    if (lf.lfHeight < 0) {
        // A negative height gives the em size directly: -12 is a 12-pixel font.
        em = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A cell height: the em that gives this ascent + descent.
        f.setPixelSize(lf.lfHeight);
        // The font is first measured with its em set to the wanted cell height, and the em is then
        // scaled down in proportion. For a cell of 16, a font measuring 19 at 16 pixels gives 16 *
        // 16 / 19 = 13.5, cut to a whole pixel by rounding. If nothing can be measured yet, the
        // cell height itself serves as the em.
        TEXTMETRICW tm = MetricsOf(f);
        em = tm.tmHeight > 0 ? static_cast<int>(std::lround(double(lf.lfHeight) * lf.lfHeight / tm.tmHeight))
                             : lf.lfHeight;
    } else {
        em = 13;
    }
    // Qt accepts only pixel sizes above zero, so the em is held to at least 1.
    f.setPixelSize(std::clamp(em, 1, 4096));
    return f;
}

QFont FontOf(HFONT font)
{
    Font* f = Lookup<Font>(font);
    // A handle that names no font yields a default QFont, not an error.
    return f ? f->font : QFont();
}

// The mutex is held for the lookup and again for the insertion, but not while measuring. Two
// threads may therefore measure the same font at once; both arrive at the same values, and the
// second insertion merely replaces the first.
TEXTMETRICW MetricsOf(const QFont& font)
{
    static std::mutex mutex;
    // Keyed by the font itself: building its key text on every text call cost more than the
    // measuring it saves.
    static QHash<QFont, TEXTMETRICW> cache;
    const QFont& key = font;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd()) {
            return *it;
        }
    }
    TEXTMETRICW tm{};
    // The zeroed metrics are returned without being cached, otherwise the font would keep a height
    // of zero after the application object appears.
    if (!TextAvailable()) {
        return tm;
    }
    QFontMetrics fm(font);
    // Fonts whose tables are missing or too short, such as bitmap fonts, take Qt's own
    // measurements instead.
    if (!TableMetrics(font, tm)) {
        tm.tmAscent = fm.ascent();
        tm.tmDescent = fm.descent();
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmAveCharWidth = fm.averageCharWidth();
        tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
    }
    // Qt may report a negative leading, which would pull lines together where the external leading
    // is added to the line height.
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = font.weight();
    tm.tmItalic = font.italic() ? 1 : 0;
    tm.tmUnderlined = font.underline() ? 1 : 0;
    tm.tmStruckOut = font.strikeOut() ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmPitchAndFamily = 0x06; // variable pitch, TrueType
    tm.tmCharSet = DEFAULT_CHARSET;
    std::lock_guard<std::mutex> lock(mutex);
    cache.insert(key, tm);
    return tm;
}

namespace {

// Key of the width cache. The text is compared first, so fonts are compared only when the texts
// are equal.
struct AdvanceKey
{
    QFont font;
    QString text;
    bool operator==(const AdvanceKey& other) const { return text == other.text && font == other.font; }
};

// Must cover no field that operator== ignores, or equal keys could land in different buckets.
size_t qHash(const AdvanceKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text);
}

} // namespace

namespace {

int Advance(const QFont& font, const QString& text)
{
    // A text is measured before it is drawn (a clip to a column's width, then the run's own
    // width), and the rows of a view are measured again on every repaint: the shaping is done
    // once per font and text. Each thread keeps its own few thousand widths.
    constexpr qsizetype kMaxEntries = 4096;
    // Being per thread, the cache needs no lock.
    thread_local QHash<AdvanceKey, int> cache;
    AdvanceKey key{font, text};
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        return *it;
    }
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // A full cache is emptied as a whole instead of tracking which entries are old. This comes
    // before the insertion, so the new width survives.
    if (cache.size() >= kMaxEntries) {
        cache.clear();
    }
    cache.insert(std::move(key), width);
    return width;
}

} // namespace

int TextWidth(const QFont& font, const std::u16string& text)
{
    if (!TextAvailable()) {
        return 0;
    }
    return Advance(font, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace Gdi

using namespace Gdi;

namespace {

QFont DCFont(const HDC__* dc)
{
    // A DC with no font selected draws with the stock GUI font, and the measuring calls go through
    // here too, so both use the same font.
    return dc->state.font ? dc->state.font->font : FontOf(GetStockObject(DEFAULT_GUI_FONT));
}

// Takes the top left corner of the run with alignment already applied. When dx is given it must
// hold an entry for each UTF-16 unit of s, since the loop reads one per unit.
void DrawRun(HDC__* dc, QPainter* p, int x, int top, const QString& s, const QFont& font,
             const TEXTMETRICW& tm, int width, const INT* dx)
{
    if (dc->state.bkMode == OPAQUE && width > 0) {
        // The background covers the full cell height, not just the ink, and has to be painted
        // before the glyphs.
        p->fillRect(QRect(x, top, width, tm.tmHeight), ColorOf(dc->state.bkColor));
    }
    p->setFont(font);
    p->setPen(ColorOf(dc->state.textColor));
    p->setBrush(Qt::NoBrush);
    NoteTextRun(p, QRect(x, top, width, tm.tmHeight), ColorOf(dc->state.textColor), s);
    if (dx) {
        int pos = x;
        for (int i = 0; i < s.size(); ++i) {
            // Each character is drawn on its own at the caller's spacing: from x = 10, advances of
            // 7 and 5 put the first two at 10 and 17. drawText wants the baseline, hence top plus
            // ascent.
            p->drawText(QPoint(pos, top + tm.tmAscent), QString(s[i]));
            pos += dx[i];
        }
    } else {
        p->drawText(QPoint(x, top + tm.tmAscent), s);
    }
}

} // namespace

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                 const INT* lpDx)
{
    HDC__* dc = LookupDC(hdc);
    // A null string is accepted with a count of zero, which lets a caller use the call just to
    // fill a rectangle.
    if (!dc || (c > 0 && !lpString)) {
        return FALSE;
    }
    QFont font = DCFont(dc);
    TEXTMETRICW tm = MetricsOf(font);
    QString s = QString::fromUtf16(lpString ? lpString : u"", static_cast<qsizetype>(c));
    if (!TextAvailable()) {
        c = 0; // no text without the application object; the opaque rectangle is still filled
    }
    int width = 0;
    // Given advances replace the font's own widths, so alignment and the current position follow
    // the spacing that is really drawn.
    if (lpDx) {
        for (UINT i = 0; i < c; ++i) {
            width += lpDx[i];
        }
    } else if (c > 0) {
        width = Advance(font, s);
    }
    UINT align = dc->state.textAlign;
    // In this mode the reference point is the DC's current position, and the x and y arguments are
    // ignored.
    if (align & TA_UPDATECP) {
        x = dc->state.pos.x;
        y = dc->state.pos.y;
    }
    int left = x;
    // TA_CENTER includes the TA_RIGHT bit, so the whole mask is tested first; a plain bit test
    // would take centred text for right-aligned. For a width of 50 at x = 100, centring starts at
    // 75 and right alignment at 50.
    if ((align & TA_CENTER) == TA_CENTER) {
        left = x - width / 2;
    } else if (align & TA_RIGHT) {
        left = x - width;
    }
    int top = y;
    // TA_BASELINE likewise includes the TA_BOTTOM bit and has to be tested before it.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = y - tm.tmAscent;
    } else if (align & TA_BOTTOM) {
        top = y - tm.tmHeight;
    }
    if (align & TA_UPDATECP) {
        // Left-aligned text moves the position right by its width, right-aligned text moves it
        // left, and centred text leaves it. This is done before the painter is asked for, so the
        // position advances even when there is nothing to paint on.
        if ((align & TA_CENTER) != TA_CENTER) {
            dc->state.pos.x = (align & TA_RIGHT) ? x - width : x + width;
        }
    }
    PaintScope scope(hdc);
    QPainter* p = scope.Painter();
    if (!p) {
        return TRUE;
    }
    if (lprect) {
        QRect r(lprect->left, lprect->top, lprect->right - lprect->left, lprect->bottom - lprect->top);
        // The rectangle is filled whatever the background mode is, and before the text, which it
        // would otherwise cover.
        if (options & ETO_OPAQUE) {
            p->fillRect(r, ColorOf(dc->state.bkColor));
        }
        if (options & ETO_CLIPPED) {
            // Intersecting keeps a clip already set on the painter in force; replacing it would
            // let text out of it.
            p->setClipRect(r, Qt::IntersectClip);
        }
    }
    if (c > 0) {
        const LONG escapement = dc->state.font ? dc->state.font->lf.lfEscapement : 0;
        if (escapement != 0) {
            // Tenths of a degree counter-clockwise around the reference point.
            p->translate(x, y);
            // QPainter turns clockwise for positive angles, so the sign is reversed: an escapement
            // of 900 becomes -90 degrees, text running upwards.
            p->rotate(-escapement / 10.0);
            // The origin now lies at the reference point, so the run's corner is given relative to
            // it and the aligned text turns around that point.
            DrawRun(dc, p, left - x, top - y, s, font, tm, width, lpDx);
        } else {
            DrawRun(dc, p, left, top, s, font, tm, width, lpDx);
        }
    }
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    // A negative count is refused here because the cast to UINT would turn it into a huge length.
    return c < 0 ? FALSE : ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !psizl || c < 0 || (c > 0 && !lpString) || !TextAvailable()) {
        return FALSE;
    }
    QFont font = DCFont(dc);
    // The width comes from the same cache ExtTextOutW uses, so measured and drawn text agree.
    // Empty text has no width but still reports the font's height.
    psizl->cx = c > 0 ? Advance(font, QString::fromUtf16(lpString, c)) : 0;
    psizl->cy = MetricsOf(font).tmHeight;
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm)
{
    HDC__* dc = LookupDC(hdc);
    // Without the application object MetricsOf returns zeros, so the call fails instead of passing
    // them on as metrics.
    if (!dc || !lptm || !TextAvailable()) {
        return FALSE;
    }
    *lptm = MetricsOf(DCFont(dc));
    return TRUE;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !dc->state.font) {
        return 0;
    }
    // This is the face name as it was asked for, not the family Qt chose in its place. It may lack
    // a terminator, so the count stops at LF_FACESIZE.
    const WCHAR* face = dc->state.font->lf.lfFaceName;
    int n = 0;
    while (n < LF_FACESIZE && face[n]) {
        ++n;
    }
    if (!lpName) {
        // The size query counts the terminator while the copying path does not: "Arial" gives 6
        // here and 5 when copied.
        return n + 1;
    }
    // One place is kept for the terminator, so a buffer of 4 receives "Ari". A count of zero makes
    // this -1, and nothing is written.
    int copy = std::min(n, c - 1);
    if (copy < 0) {
        return 0;
    }
    std::copy(face, face + copy, lpName);
    lpName[copy] = 0;
    return copy;
}

// ---- DrawTextW -----------------------------------------------------------------------------------

namespace {

// A laid-out line of DrawTextW; prefix counts from the start of this line's text, and -1 means no
// underline.
struct Line
{
    QString text;
    int prefix = -1; // index of the character to underline
};

// Measures text for DrawTextW with one font and one choice about tabs, so that wrapping,
// shortening, alignment and drawing all work from the same widths.
class Measure
{
public:
    // Tab stops lie eight average characters apart, 48 pixels for an average of 6. The lower bound
    // of 1 keeps the divisor in the tab arithmetic from being zero.
    Measure(const QFont& font, bool tabs)
        : fm_(font), tabs_(tabs), tabWidth_(8 * std::max(1, MetricsOf(font).tmAveCharWidth))
    {
    }

    // Width of the text with tab stops, computed segment by segment.
    int WidthTabs(const QString& s) const
    {
        if (!tabs_) {
            return fm_.horizontalAdvance(s);
        }
        const QStringList parts = s.split(u'\t');
        int x = 0;
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                // Moves to the next stop strictly beyond x: with stops every 48 pixels, both 48
                // and 50 go to 96, so a tab has some width even when the text ends exactly on a
                // stop.
                x = (x / tabWidth_ + 1) * tabWidth_;
            }
            x += fm_.horizontalAdvance(parts[i]);
        }
        return x;
    }
    int TabWidth() const { return tabWidth_; }
    const QFontMetrics& Metrics() const { return fm_; }

private:
    QFontMetrics fm_;
    bool tabs_;
    int tabWidth_;
};

// Removes the & prefixes: "&&" is one "&", "&x" underlines x (the last such mark wins, as GDI).
QString StripPrefixes(const QString& s, int& underline)
{
    QString out;
    underline = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
                continue;
            }
            // The mark is the length of the output so far, which is the index the next character
            // will get: "Save && &Quit" becomes "Save & Quit" with index 7. A single & at the very
            // end is dropped and marks nothing.
            if (i + 1 < s.size()) {
                underline = static_cast<int>(out.size());
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

QString Ellipsize(const Measure& m, const QString& s, int width, bool path)
{
    if (m.WidthTabs(s) <= width) {
        return s;
    }
    // Paths lose their middle so that both the start and the file name can stay visible.
    if (path) {
        return m.Metrics().elidedText(s, Qt::ElideMiddle, width);
    }
    static const QString dots = QStringLiteral("...");
    // Characters are dropped from the end one at a time until the rest fits together with the
    // dots. If even the dots are too wide, they are returned anyway, so the result can exceed the
    // width.
    for (qsizetype n = s.size() - 1; n >= 0; --n) {
        QString candidate = s.left(n) + dots;
        if (m.WidthTabs(candidate) <= width) {
            return candidate;
        }
    }
    return dots;
}

// Fills each line with as many whole words as fit and appends the lines to out. The prefix index
// counts from the start of the paragraph.
void Wrap(const Measure& m, const QString& paragraph, int width, int prefix, std::vector<Line>& out)
{
    // An empty paragraph still yields a line, so blank lines in the text keep their height.
    if (paragraph.isEmpty()) {
        out.push_back(Line{QString(), -1});
        return;
    }
    qsizetype pos = 0;
    const qsizetype n = paragraph.size();
    while (pos < n) {
        qsizetype lineStart = pos;
        qsizetype end = pos; // end of the accepted text (exclusive)
        qsizetype scan = pos;
        while (scan < n) {
            // The next word with the spaces before it.
            qsizetype wordEnd = scan;
            while (wordEnd < n && paragraph[wordEnd] == u' ') {
                ++wordEnd;
            }
            while (wordEnd < n && paragraph[wordEnd] != u' ') {
                ++wordEnd;
            }
            QString candidate = paragraph.mid(lineStart, wordEnd - lineStart);
            // The first word of a line is accepted whatever its width, as end still equals
            // lineStart. An overlong word thus gets a line of its own, unsplit, and each pass
            // advances, which is what ends the outer loop.
            if (end > lineStart && m.WidthTabs(candidate) > width) {
                break;
            }
            end = wordEnd;
            scan = wordEnd;
        }
        Line line;
        line.text = paragraph.mid(lineStart, end - lineStart);
        // Trailing spaces would count in the line's width and shift centred or right-aligned text.
        while (line.text.endsWith(u' ')) {
            line.text.chop(1);
        }
        if (prefix >= lineStart && prefix < end) {
            line.prefix = static_cast<int>(prefix - lineStart);
        }
        out.push_back(line);
        pos = end;
        // The spaces at a break belong to neither line, so the next one starts with its word.
        while (pos < n && paragraph[pos] == u' ') {
            ++pos;
        }
    }
}

} // namespace

// Returns the distance from the top of the rectangle to the bottom of the laid-out text, or 0 on
// failure. The steps build on each other: prefixes are removed, lines made, ellipses applied, and
// only then are the final widths used for sizing or drawing.
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !lprc || !lpchText || !TextAvailable()) {
        return 0;
    }
    // A negative count means the text is null-terminated; otherwise exactly that many units are
    // read.
    size_t length = cchText < 0 ? std::char_traits<char16_t>::length(lpchText) : static_cast<size_t>(cchText);
    QString text = QString::fromUtf16(lpchText, static_cast<qsizetype>(length));
    QFont font = DCFont(dc);
    TEXTMETRICW tm = MetricsOf(font);
    Measure measure(font, (format & DT_EXPANDTABS) != 0);
    int underline = -1;
    if (!(format & DT_NOPREFIX)) {
        // The & marks go before anything is measured, so they take up no width. Hiding the prefix
        // still removes them and only gives up the underline.
        text = StripPrefixes(text, underline);
        if (format & DT_HIDEPREFIX) {
            underline = -1;
        }
    }
    const int rectWidth = lprc->right - lprc->left;
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);

    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        QString single = text;
        // Line breaks are taken out, not turned into spaces: "a", a line feed and "b" give "ab".
        single.remove(u'\r');
        single.remove(u'\n');
        lines.push_back(Line{single, underline});
    } else {
        qsizetype start = 0;
        while (true) {
            qsizetype br = start;
            while (br < text.size() && text[br] != u'\r' && text[br] != u'\n') {
                ++br;
            }
            QString paragraph = text.mid(start, br - start);
            // The mark counts from the start of the whole text and is made relative to the
            // paragraph that holds it; the others get -1.
            int prefix = (underline >= start && underline < br) ? static_cast<int>(underline - start) : -1;
            if (format & DT_WORDBREAK) {
                Wrap(measure, paragraph, rectWidth, prefix, lines);
            } else {
                lines.push_back(Line{paragraph, prefix});
            }
            if (br >= text.size()) {
                break;
            }
            // A carriage return followed by a line feed is one break and either alone is one too,
            // so for "a\r\nb" the next paragraph starts at 3.
            start = br + ((text[br] == u'\r' && br + 1 < text.size() && text[br + 1] == u'\n') ? 2 : 1);
            // A break at the very end of the text adds no empty line after it.
            if (start >= text.size()) {
                break;
            }
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (Line& line : lines) {
            QString shortened = Ellipsize(measure, line.text, rectWidth, (format & DT_PATH_ELLIPSIS) != 0);
            if (shortened != line.text) {
                line.text = shortened;
                // With three dots at the end, the last three places are no longer the original
                // characters, so a mark there is dropped: in "abc..." any index from 3 on.
                if (line.prefix >= shortened.size() - 3) {
                    line.prefix = -1;
                }
            }
        }
    }
    int maxWidth = 0;
    for (const Line& line : lines) {
        maxWidth = std::max(maxWidth, measure.WidthTabs(line.text));
    }
    const int total = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        // The rectangle bounds the text: its width shrinks or grows to the widest line.
        lprc->right = lprc->left + maxWidth;
        // Left and top stay as given, and nothing is painted. With word breaking, the lines were
        // already wrapped to the width passed in, so that width must be set before the call.
        lprc->bottom = lprc->top + total;
        return total;
    }
    int y = lprc->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            y = lprc->bottom - lineHeight;
        }
    }
    const int result = (y - lprc->top) + total;
    PaintScope scope(hdc);
    QPainter* p = scope.Painter();
    // With nothing to paint on, the caller still gets the height it may need for its layout.
    if (!p) {
        return result;
    }
    if (!(format & DT_NOCLIP)) {
        p->setClipRect(QRect(lprc->left, lprc->top, rectWidth, lprc->bottom - lprc->top), Qt::IntersectClip);
    }
    for (const Line& line : lines) {
        int w = measure.WidthTabs(line.text);
        int x = lprc->left;
        if (format & DT_CENTER) {
            // A line wider than the rectangle gets a start left of it and sticks out on both
            // sides, where the clip, if set, cuts it.
            x = lprc->left + (rectWidth - w) / 2;
        } else if (format & DT_RIGHT) {
            x = lprc->right - w;
        }
        const LONG escapement = dc->state.font ? dc->state.font->lf.lfEscapement : 0;
        if (escapement != 0) {
            // A turned font turns each line around its start, as ExtTextOutW does; the lines
            // keep their unturned places.
            p->save();
            p->translate(x, y);
            p->rotate(-escapement / 10.0);
            DrawRun(dc, p, 0, 0, line.text, font, tm, w, nullptr);
            // Without this the next line would add its own shift and turn to those of the line
            // before.
            p->restore();
        } else if (!(format & DT_EXPANDTABS) || !line.text.contains(u'\t')) {
            DrawRun(dc, p, x, y, line.text, font, tm, w, nullptr);
        } else {
            // Each piece between tabs is drawn separately at the stops WidthTabs counts with, so
            // the drawn text fills the measured width. The stops count from the line's own start,
            // not from the rectangle's edge.
            const QStringList parts = line.text.split(u'\t');
            int px = 0;
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0) {
                    px = (px / measure.TabWidth() + 1) * measure.TabWidth();
                }
                int pw = measure.Metrics().horizontalAdvance(parts[i]);
                DrawRun(dc, p, x + px, y, parts[i], font, tm, pw, nullptr);
                px += pw;
            }
        }
        // The upper bound matters when a marked character was trimmed from the end of a wrapped
        // line, which leaves the index past the text.
        if (line.prefix >= 0 && line.prefix < line.text.size()) {
            // The text before the mark is measured with its tabs, so the underline meets its
            // character even behind a tab stop.
            int ux = x + measure.WidthTabs(line.text.left(line.prefix));
            int uw = measure.Metrics().horizontalAdvance(line.text[line.prefix]);
            p->fillRect(QRect(ux, y + tm.tmAscent + 1, uw, 1), ColorOf(dc->state.textColor));
        }
        y += lineHeight;
    }
    return result;
}
