// The interactive-graphics segments read from the finalizer XML.

#include "components/bdmenu/CICS.h"

#include "components/bdmenu/XmlNumbers.h"

#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"

using XmlNumbers::ChildInteger;
using XmlNumbers::ToInteger;
using XmlUtils::CXmlNode;
using XmlUtils::CXmlNodes;

using CInteractiveComposition = CICS::CInteractiveComposition;
using CPage = CInteractiveComposition::CPage;
using CBOG = CPage::CBOG;
using CButton = CBOG::CButton;
using CPaletteSegment = CICS::CPaletteSegment;
using CPaletteEntry = CPaletteSegment::CPaletteEntry;
using CObjectSegment = CICS::CObjectSegment;
using CObjectDataFragment = CObjectSegment::CObjectDataFragment;
using CRleCodedLine = CObjectDataFragment::CRleCodedLine;
using CPixel = CRleCodedLine::CPixel;

namespace {

// Lists of the composition carry 8-bit counts: a longer list cannot be written.
constexpr int MaxListItems = 255;
// A palette holds the indices 0 to 255.
constexpr size_t MaxPaletteEntries = 256;

// Used before a cast to an unsigned type: -1 becomes 0 and not 4294967295.
int64_t NonNegative(int64_t value)
{
    return value < 0 ? 0 : value;
}

// A value read for a field of `bits` bits, or -1 when it does not fit it.
int64_t Field(const CXmlNode& node, const std::u16string& name, int bits)
{
    // For 8 bits, 255 is returned as it is, while 256 and -3 both give -1. Callers therefore test
    // for a negative value before they narrow the result.
    const int64_t value = ChildInteger(node, name);
    return value >= 0 && value < (int64_t{1} << bits) ? value : -1;
}

} // namespace

bool CButton::LoadXml(const std::u16string& xml)
{
    CXmlNode node;
    return node.FromXmlString(xml) && LoadNode(node);
}

// Fills the button from the attributes and children of its node. The type selects which navigation
// commands are appended; a type not listed below leaves the button without commands but is no
// error.
bool CButton::LoadNode(const CXmlNode& node)
{
    const std::u16string type = node.GetAttribute(u"type", u"");
    const uint32_t index = static_cast<uint32_t>(NonNegative(ToInteger(node.GetAttribute(u"index", u""))));
    const uint32_t title = static_cast<uint32_t>(NonNegative(ToInteger(node.GetAttribute(u"title", u""))));

    // The casts in this block keep only the low bits of a number, so a child holding -1 is stored
    // as 0xFFFF in a 16-bit field.
    button_id = static_cast<uint16_t>(ChildInteger(node, u"button_id"));
    button_numeric_select_value = static_cast<uint16_t>(ChildInteger(node, u"button_numeric_value"));
    auto_action_flag = 0;
    button_horizontal_Position = static_cast<uint16_t>(ChildInteger(node, u"horizontal_Position"));
    button_vertical_Position = static_cast<uint16_t>(ChildInteger(node, u"vertical_Position"));
    upper_button_id_ref = static_cast<uint16_t>(ChildInteger(node, u"upper_button_id_ref"));
    lower_button_id_ref = static_cast<uint16_t>(ChildInteger(node, u"lower_button_id_ref"));
    left_button_id_ref = static_cast<uint16_t>(ChildInteger(node, u"left_button_id_ref"));
    right_button_id_ref = static_cast<uint16_t>(ChildInteger(node, u"right_button_id_ref"));
    // Start and end name the same object, so each state shows a single picture: the disabled one
    // when normal, the enabled one when selected.
    normal_start_object_id_ref = static_cast<uint16_t>(ChildInteger(node, u"pict_disabled_ind"));
    normal_end_object_id_ref = normal_start_object_id_ref;
    normal_repeat_flag = 0;
    selected_state_sound_id_ref = static_cast<uint8_t>(ChildInteger(node, u"selected_state_sound_id_ref"));
    selected_start_object_id_ref = static_cast<uint16_t>(ChildInteger(node, u"pict_enabled_ind"));
    selected_end_object_id_ref = selected_start_object_id_ref;
    selected_repeat_flag = 0;
    activated_state_sound_id_ref = static_cast<uint8_t>(ChildInteger(node, u"activated_state_sound_id_ref"));
    // The activated state reuses the selected picture, so these two lines must stay after the
    // selected references are set.
    activated_start_object_id_ref = selected_start_object_id_ref;
    activated_end_object_id_ref = selected_end_object_id_ref;
    // The count and the list are cleared together, so a button loaded again does not keep the
    // commands of its earlier type.
    number_of_navigation_commands = 0;
    navigation_commands.clear();

    // The comparison is exact, case included. Only this type uses the title; the others use the
    // index alone or neither.
    if (type == u"video") {
        AppendVideoJump(title, index);
    } else if (type == u"page") {
        AppendPageJump(index);
    } else if (type == u"resumeplayback") {
        AppendResume();
    } else if (type == u"audiotrackchange") {
        AppendAudioStreamChange(index);
    } else if (type == u"subpicturetrackchange") {
        AppendSubtitleStreamChange(index);
    } else if (type == u"popupoff") {
        AppendPopUpOff();
    } else if (type == u"empty") {
        // Every state shows the disabled picture, and no neighbour leads here.
        selected_start_object_id_ref = normal_start_object_id_ref;
        selected_end_object_id_ref = normal_start_object_id_ref;
        activated_start_object_id_ref = normal_start_object_id_ref;
        activated_end_object_id_ref = normal_start_object_id_ref;
        // These are the button's own four neighbour references; they replace the ones read from
        // the XML above.
        upper_button_id_ref = 0xFFFF;
        lower_button_id_ref = 0xFFFF;
        left_button_id_ref = 0xFFFF;
        right_button_id_ref = 0xFFFF;
    }
    return true;
}

// The reference to the default button is set before parsing, so it holds the index even when the
// XML cannot be read.
bool CBOG::LoadXml(const std::u16string& xml, int index)
{
    default_valid_button_id_ref = static_cast<uint16_t>(index);
    CXmlNode node;
    return node.FromXmlString(xml) && LoadNode(node, index);
}

// Reads the buttons of one group. The index is the position of the group in its page and is also
// stored as the id of the default valid button: group 3 refers to button_id 3, so the ids in the
// XML have to follow the group positions.
bool CBOG::LoadNode(const CXmlNode& node, int index)
{
    default_valid_button_id_ref = static_cast<uint16_t>(index);
    CXmlNodes list;
    // The limit is checked before the count is narrowed to a byte, where 256 buttons would be
    // written as 0.
    if (!node.GetNodes(u"Button", list) || list.GetCount() > MaxListItems) {
        return false;
    }
    number_of_buttons = static_cast<uint8_t>(list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        CXmlNode item;
        CButton button;
        if (!list.GetAt(i, item) || !button.LoadNode(item)) {
            // The count was already set for the full list; without the reset, a group that fails
            // at its third of five buttons would announce five and hold two.
            Reset();
            return false;
        }
        // Buttons are appended to what is there, so the group has to be empty at the start.
        // CPage::LoadNode ensures this with a new CBOG for each item.
        buttons.push_back(button);
    }
    return true;
}

bool CPage::LoadXml(const std::u16string& xml)
{
    // The same defaults are set again in LoadNode; here they serve a page whose XML does not
    // parse, since LoadNode is then not reached.
    Reset();
    animation_frame_rate_code = 5;
    default_activated_button_id_ref = 0xFFFF;
    CXmlNode node;
    return node.FromXmlString(xml) && LoadNode(node);
}

bool CPage::LoadNode(const CXmlNode& node)
{
    Reset();
    animation_frame_rate_code = 5;
    default_activated_button_id_ref = 0xFFFF;
    // A page without the attribute selects button 0.
    default_selected_button_id_ref =
        static_cast<uint16_t>(ToInteger(node.GetAttribute(u"default_selected_button", u"0")));
    CXmlNodes list;
    if (!node.GetNodes(u"BOG", list) || list.GetCount() > MaxListItems) {
        return false;
    }
    number_of_BOGs = static_cast<uint8_t>(list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        CXmlNode item;
        CBOG bog;
        // The position i is handed down because it becomes the default valid button id of the
        // group.
        if (!list.GetAt(i, item) || !bog.LoadNode(item, i)) {
            Reset();
            return false;
        }
        BOGs.push_back(bog);
    }
    return true;
}

// Reads the pages from the root node and then adds up the coded length, which LoadCompositionXml
// needs for its segment and packet lengths. A page that fails to load discards the whole
// composition.
bool CInteractiveComposition::LoadXml(const std::u16string& xml)
{
    Reset();
    stream_model = 1;
    CXmlNode node;
    if (!node.FromXmlString(xml)) {
        return false;
    }
    // Only the exact text "true" gives model 1; a missing attribute or another spelling gives 0.
    user_interface_model = node.GetAttribute(u"pop_up", u"") == u"true" ? 1 : 0;
    CXmlNodes list;
    if (!node.GetNodes(u"Page", list)) {
        return false;
    }
    if (list.GetCount() > MaxListItems) {
        Reset();
        return false;
    }
    number_of_pages = static_cast<uint16_t>(list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        CXmlNode item;
        CPage page;
        if (!list.GetAt(i, item) || !page.LoadNode(item)) {
            Reset();
            return false;
        }
        pages.push_back(page);
    }
    if (!pages.empty()) {
        // The pages have to be complete before this sum. Two pages of 100 and 150 bytes give 5 +
        // 250 = 255. Without pages the length stays as Reset left it.
        interactive_composition_length = 5;
        for (const CPage& page : pages) {
            interactive_composition_length += GetPageLength(page);
        }
        if (stream_model == 0) {
            interactive_composition_length += 10;
        }
    }
    return true;
}

// Builds the composition segment from one XML text whose root holds both the Video child and the
// Page children. The lengths are set last, because they depend on the composition read before
// them.
bool CICS::LoadCompositionXml(const std::u16string& xml)
{
    Reset();
    SetPesHeader(3, 0, 0, InteractiveCompositionSegment);
    CXmlNode node;
    CXmlNode video;
    if (!node.FromXmlString(xml) || !node.GetNode(u"Video", video)) {
        return false;
    }
    // The video's size has 16-bit fields and its rate one of the stream's rate codes: a video the
    // stream cannot describe is refused, never written with wrapped or missing values.
    const int64_t width = Field(video, u"width", 16);
    const int64_t height = Field(video, u"height", 16);
    if (width < 0 || height < 0) {
        return false;
    }
    video_descriptor.video_width = static_cast<uint16_t>(width);
    video_descriptor.video_height = static_cast<uint16_t>(height);
    CXmlNode rate;
    // A missing rate is stored as 0.0 and accepted. The second GetNode below tells this case from
    // a rate that is present but has no code, which is refused.
    video_descriptor.frame_rate =
        video.GetNode(u"framerate", rate) ? XmlNumbers::ToReal(rate.GetText(u"")) : 0.0;
    if (video.GetNode(u"framerate", rate) &&
        CVideoDescriptor::FrameRateCode(video_descriptor.frame_rate) == 0) {
        return false;
    }
    composition_descriptor.composition_number = 0;
    composition_descriptor.composition_state = 2; // epoch start
    sequence_descriptor.first_in_sequence_flag = 1;
    sequence_descriptor.last_in_sequence_flag = 1;
    // The same text is parsed again here, since the Page children are read from the root and not
    // from the Video node.
    interactive_composition.LoadXml(xml);
    // The largest length that passes is 65507, as 65507 + 28 = 65535. The segment length then is
    // 65519, so both casts below keep their value.
    const uint32_t length = interactive_composition.interactive_composition_length;
    // A composition whose PES packet would not fit its 16-bit length is refused.
    if (length + 28 > 0xFFFF) {
        return false;
    }
    segment_descriptor.segment_length = static_cast<uint16_t>(length + 12);
    section_length = static_cast<uint16_t>(length + 28);
    return true;
}

// Reads the entries in document order. One value outside a byte refuses the whole palette, while
// entries after the 256th are left unread.
bool CPaletteSegment::LoadXml(const std::u16string& xml)
{
    palette_id = 0;
    palette_version_number = 0;
    entries.clear();
    CXmlNode node;
    CXmlNodes list;
    if (!node.FromXmlString(xml) || !node.GetNodes(u"PaletteEntry", list)) {
        return false;
    }
    // The limit counts the entries stored and not the items visited, so an item that cannot be
    // fetched does not use up a place.
    for (int i = 0; i < list.GetCount() && entries.size() < MaxPaletteEntries; ++i) {
        CXmlNode item;
        if (!list.GetAt(i, item)) {
            continue;
        }
        // Ids and values are bytes: an entry beyond them would be written as another colour.
        const int64_t values[] = {Field(item, u"palette_entry_id", 8), Field(item, u"Y_value", 8),
                                  Field(item, u"Cr_value", 8), Field(item, u"Cb_value", 8),
                                  Field(item, u"T_value", 8)};
        for (int64_t value : values) {
            if (value < 0) {
                // LoadPaletteXml computes its lengths even after a failure, so the entries read so
                // far must not remain in the list.
                entries.clear();
                return false;
            }
        }
        CPaletteEntry entry;
        entry.palette_entry_id = static_cast<uint8_t>(values[0]);
        entry.Y_value = static_cast<uint8_t>(values[1]);
        entry.Cr_value = static_cast<uint8_t>(values[2]);
        entry.Cb_value = static_cast<uint8_t>(values[3]);
        entry.T_value = static_cast<uint8_t>(values[4]);
        entries.push_back(entry);
    }
    return true;
}

// The lengths are written whether or not loading succeeded, so the caller has to go by the result.
// A segment length of 100 gives a section length of 111.
bool CICS::LoadPaletteXml(const std::u16string& xml)
{
    Reset();
    SetPesHeader(2, 0, 0, PaletteDefinition);
    const bool loaded = palette_segment.LoadXml(xml);
    // The lengths follow the entries read: a palette that keeps index 255 has 256 entries.
    segment_descriptor.segment_length = static_cast<uint16_t>(palette_segment.GetSegmentLength());
    section_length = static_cast<uint16_t>(palette_segment.GetSegmentLength() + 11);
    return loaded;
}

bool CRleCodedLine::LoadXml(const std::u16string& xml)
{
    pixels.clear();
    CXmlNode node;
    return node.FromXmlString(xml) && LoadNode(node);
}

// Reads the runs of one picture line, left to right in document order. On false the line holds no
// runs.
bool CRleCodedLine::LoadNode(const CXmlNode& node)
{
    pixels.clear();
    CXmlNode runs;
    CXmlNodes list;
    if (!node.GetNode(u"Pixels", runs) || !runs.GetNodes(u"Pixel", list)) {
        return false;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        CXmlNode item;
        if (!list.GetAt(i, item)) {
            // An item that cannot be fetched is passed over; the line then comes out too narrow,
            // which the width check in CObjectDataFragment::LoadXml catches when the run had a
            // length.
            continue;
        }
        // A code is a palette index (a byte) and a run's length 16 bits; a run beyond them would
        // draw other colours or another width than the line says.
        const int64_t code = Field(item, u"pixel_code", 8);
        // 65535 is the longest run accepted; 65536 would be cut to 0 by the cast below.
        const int64_t length = Field(item, u"length", 16);
        if (code < 0 || length < 0) {
            pixels.clear();
            return false;
        }
        CPixel pixel;
        pixel.pixel_code = static_cast<uint8_t>(code);
        pixel.length = static_cast<uint16_t>(length);
        pixels.push_back(pixel);
    }
    return true;
}

// Fills the coded lines of a picture of the given size and adds up their length. The width must
// fit 16 bits, because a run stores it in such a field; LoadObjectXml checks this before it calls
// down to here.
bool CObjectDataFragment::LoadXml(uint32_t width, uint32_t height, const std::u16string& xml)
{
    Reset();
    object_width = width;
    object_height = height;
    // An empty text stands for a plain picture: each row is one run of index 255 over the full
    // width, so 40 by 3 gives three lines with one run of 40 each.
    if (xml.empty()) {
        for (uint32_t row = 0; row < height; ++row) {
            CRleCodedLine line;
            CPixel pixel;
            pixel.pixel_code = 255;
            pixel.length = static_cast<uint16_t>(width);
            line.pixels.push_back(pixel);
            lines.push_back(line);
        }
    } else {
        CXmlNode node;
        CXmlNode coded;
        CXmlNodes list;
        if (!node.FromXmlString(xml) || !node.GetNode(u"RleCodedLines", coded) ||
            !coded.GetNodes(u"RleCodedLine", list)) {
            return false;
        }
        // A picture that does not match its button's size would be written with lengths that
        // do not describe it: it is refused.
        if (static_cast<uint32_t>(list.GetCount()) != height) {
            return false;
        }
        for (int i = 0; i < list.GetCount(); ++i) {
            CXmlNode item;
            CRleCodedLine line;
            // The runs of a line must add up to the width exactly: for a width of 40, runs of 30
            // and 10 pass, while 30 and 9 discard the object.
            if (!list.GetAt(i, item) || !line.LoadNode(item) || line.GetWidth() != width) {
                Reset();
                return false;
            }
            lines.push_back(line);
        }
    }
    // The length is a fixed 4 plus the coded size of each line: two lines of 6 bytes give 16. It
    // is set only once every line has been accepted.
    object_data_length = 4;
    for (const CRleCodedLine& line : lines) {
        object_data_length += line.GetLineLength();
    }
    return true;
}

// Both sequence flags are set because the object is carried whole in a single segment; this is why
// LoadObjectXml refuses data too long for one segment and does not split it.
bool CObjectSegment::LoadXml(uint32_t width, uint32_t height, uint32_t objectId, const std::u16string& xml)
{
    object_id = static_cast<uint16_t>(objectId);
    object_version_number = 0;
    sequence_descriptor.first_in_sequence_flag = 1;
    sequence_descriptor.last_in_sequence_flag = 1;
    return fragment.LoadXml(width, height, xml);
}

bool CICS::LoadObjectXml(uint32_t width, uint32_t height, uint32_t objectId, int64_t pts, int64_t dts,
                         const std::u16string& xml)
{
    Reset();
    SetPesHeader(3, pts, dts, ObjectDefinition);
    // The size is tested first, so an oversized width or height is refused before any line is
    // built and the narrowing of the width to a run length loses nothing.
    if (width > 0xFFFF || height > 0xFFFF || !object_segment.LoadXml(width, height, objectId, xml)) {
        return false;
    }
    const uint32_t length = object_segment.fragment.object_data_length;
    // An object larger than one segment's 16-bit length is refused, never wrapped.
    if (length > MaxObjectDataLength) {
        return false;
    }
    // Both lengths derive from the same data length and have to change together: 1000 bytes of
    // object data give 1007 for the segment and 1023 for the section.
    segment_descriptor.segment_length = static_cast<uint16_t>(length + 7);
    section_length = static_cast<uint16_t>(length + 23);
    return true;
}
