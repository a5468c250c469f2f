#pragma once

// What the windows draw as text, checked as a reader sees it: every run of text the class
// library and the skin pack draw (and every caption or value of the controls Qt's own widgets
// draw) is noted with its colour, the colour under it and how much of it
// its control lets show, so a test can fail on text too pale to read or cut by its control.
//
//   TestSupport::TextRecorder texts;
//   form->Show();
//   texts.PaintWhole(form);                 // paints every control of the form anew
//   for (const std::string& fault : texts.Faults()) ADD_FAILURE() << fault;

#include <cstdint>
#include <string>
#include <vector>

class TCustomForm;
class TWinControl;

namespace TestSupport {

// The contrast ratio of two 0xRRGGBB colours as the readability guidelines define it: from 1 (the
// same) to 21 (black on white).
double ContrastRatio(uint32_t a, uint32_t b);

struct NotedText
{
    std::u16string text;
    uint32_t color = 0;
    uint32_t background = 0;
    bool backgroundKnown = false;
    int width = 0;         // the run's width in pixels
    int visibleWidth = 0;  // how much of it its control's clip lets show
    std::string control;   // "Form.Control (TClass)" of the control that drew it
    bool disabled = false; // drawn by a disabled control, which the guidelines exempt from contrast
};

class TextRecorder
{
public:
    // Notes from now on; stops when it goes away. One at a time, on the user-interface thread.
    TextRecorder();
    ~TextRecorder();
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    // Forgets what was noted; repaints the form and every window on it at once, whole, so each
    // control draws its texts now.
    void PaintWhole(TCustomForm* form);
    const std::vector<NotedText>& Texts() const { return texts_; }
    void Clear() { texts_.clear(); }

    // One line per text below the minimum contrast (disabled controls' texts excepted) or cut by its control
    // (more than a pixel hidden while some of it shows; a run drawn wholly past the control's edge is
    // not seen at all), naming the control, the text and what is wrong; each fault once.
    std::vector<std::string> Faults(double minimumContrast = 4.5) const;

    // The form's picture as a PNG file (not noted as drawn text); false when it cannot be written.
    bool SaveScreenshot(TCustomForm* form, const std::string& path);

private:
    // Notes the texts Qt's own widgets draw (buttons, check and radio boxes, combo boxes, edits)
    // under parent: the colour of their palette, the ground their picture shows, their room.
    void NoteQtTexts(TWinControl* parent);

    std::vector<NotedText> texts_;
    bool noting_ = true;
};

// Paints the form whole and fails the running test on each of its faults; the form's picture is
// kept as an artefact named picture.
void ExpectReadableAndUncut(TCustomForm* form, const std::string& picture);

} // namespace TestSupport
