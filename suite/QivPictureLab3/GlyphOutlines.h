#pragma once

// Text as outlines, without Qt's font database: the font file is chosen by fontconfig (family,
// weight, slant), the glyphs are read with FreeType and turned into painter paths. So texts are
// drawn the same with or without the application object of the process, and on any thread.

#include <QPainterPath>
#include <QString>

#include <memory>

struct TextFace
{
    QString family;
    double pixelSize = 12;
    bool bold = false;
    bool italic = false;
};

// A font face opened for one size; invalid when fontconfig finds no file or FreeType cannot
// read it. Safe from any thread: the library state is guarded inside.
class GlyphOutlines
{
public:
    explicit GlyphOutlines(const TextFace& face);
    ~GlyphOutlines();
    GlyphOutlines(const GlyphOutlines&) = delete;
    GlyphOutlines& operator=(const GlyphOutlines&) = delete;

    bool IsValid() const;
    // Distances from the base line up and down, and between two base lines, in pixels.
    double Ascent() const;
    double Descent() const;
    double LineSpacing() const;
    // The horizontal advance of a text, kerning left out.
    double Advance(const QString& text) const;
    // The outline of a text whose base line starts at the origin, y growing downwards.
    QPainterPath Path(const QString& text) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};
