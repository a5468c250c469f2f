/*
 * Packs the tree of an interactive composition into bytes, unpacks it again and prints it as XML.
 * A composition holds pages, a page holds button groups, a group holds buttons and a button holds
 * navigation commands; each level handles its own fixed fields, then a count, then its children in
 * order. Reading stops at the first value the data cannot supply. The composition's length goes
 * out before its pages, so the length functions at the end must change together with the Write
 * methods. Written counts come from the lists, while the XML shows the stored count fields.
 */
#include "components/bdmenu/CICS.h"

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/MenuStreamReader.h"

using CInteractiveComposition = CICS::CInteractiveComposition;
using CPage = CInteractiveComposition::CPage;
using CUOMaskTable = CPage::CUOMaskTable;
using CBOG = CPage::CBOG;
using CButton = CBOG::CButton;
using CNavigationCommand = CButton::CNavigationCommand;

namespace {

// Where each mask of the table stands in the 8 bytes: byte index and bit (7 = first).
struct MaskBit
{
    int byte;
    int bit;
};

// Entry i belongs to masks[i] and to MaskNames[i], so the three must keep one order. Entry 0 is
// byte 0, bit 5, which makes the first byte 0x20 when it is the only mask set. Bits without an
// entry are written as 0 and dropped on reading.
constexpr MaskBit MaskBits[CUOMaskTable::Count] = {
    {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 0},                         // chapter .. stop
    {1, 7}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0},         // pause_on .. move_down
    {2, 7}, {2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 0},         // move_left .. angle
    {3, 7}, {3, 6}, {3, 5}, {3, 4}, {3, 3}, {3, 2}, {3, 1}, {3, 0}, // popup_on .. secondary audio
    {4, 6},                                                         // PiP
};

// These strings are the XML names, so changing one changes the text that is written. An entry left
// out would shift the names after it and leave a null pointer at the end.
const char* const MaskNames[CUOMaskTable::Count] = {
    "chapter_search_mask",
    "time_search_mask",
    "skip_to_next_point_mask",
    "skip_back_to_previous_point_mask",
    "stop_mask",
    "pause_on_mask",
    "still_off_mask",
    "forward_play_mask",
    "backward_play_mask",
    "resume_mask",
    "move_up_selected_button_mask",
    "move_down_selected_button_mask",
    "move_left_selected_button_mask",
    "move_right_selected_button_mask",
    "select_button_mask",
    "activate_button_mask",
    "select_button_and_activate_mask",
    "primary_audio_stream_number_change_mask",
    "angle_number_change_mask",
    "popup_on_mask",
    "popup_off_mask",
    "PG_textST_enable_disable_mask",
    "PG_textST_stream_number_change_mask",
    "secondary_video_enable_disable_mask",
    "secondary_video_stream_number_change_mask",
    "secondary_audio_enable_disable_mask",
    "secondary_audio_stream_number_change_mask",
    "PiP_PG_textST_stream_number_change_mask",
};

// The reader delivers 32-bit values while the fields are narrower, hence the local variable and
// the cast. The field is assigned only after a successful read.
template <class T> bool Read8As(MenuStreamReader& in, T& field)
{
    uint32_t value = 0;
    if (!in.Read8(value)) {
        return false;
    }
    field = static_cast<T>(value);
    return true;
}

template <class T> bool Read16As(MenuStreamReader& in, T& field)
{
    uint32_t value = 0;
    if (!in.Read16(value)) {
        return false;
    }
    field = static_cast<T>(value);
    return true;
}

// Counterpart of the "* 128" in the writers: the flag is bit 7 and the other seven bits are
// dropped, so 0x80 gives 1 and 0x7F gives 0.
bool ReadTopBit(MenuStreamReader& in, uint8_t& flag)
{
    uint32_t value = 0;
    if (!in.Read8(value)) {
        return false;
    }
    flag = static_cast<uint8_t>(value >> 7);
    return true;
}

// An operand takes 32 bits in either form. As an immediate it is the value itself; as a register
// it is the number in the low 16 bits with the flag in bit 31, so register 4003 with flag 0
// becomes 0x00000FA3. The cast to uint16_t stops a negative number from spreading its sign into
// the flag.
void PutOperand(ByteSink& out, uint8_t immediate, uint8_t regFlag, int16_t reg, uint32_t value)
{
    if (immediate) {
        out.Put32(value);
    } else {
        out.Put32((regFlag ? 0x80000000u : 0u) + static_cast<uint16_t>(reg));
    }
}

// Fills either the value or the register pair and leaves the other as it was, so the caller must
// reset the command first. The register number is taken from the low 12 bits and therefore lies
// between 0 and 4095.
bool ReadOperand(MenuStreamReader& in, uint8_t immediate, uint8_t& regFlag, int16_t& reg, uint32_t& value)
{
    uint32_t operand = 0;
    if (!in.Read32(operand)) {
        return false;
    }
    if (immediate) {
        value = operand;
    } else {
        regFlag = static_cast<uint8_t>(operand >> 31);
        reg = static_cast<int16_t>(operand & 0x0FFF);
    }
    return true;
}

// Skips the in or out effects of a page: windows and effects with their composition objects.
bool SkipEffects(MenuStreamReader& in)
{
    uint32_t windows = 0;
    // Each window takes 9 bytes. The count comes from one byte, so the product is at most 2295 and
    // cannot overflow.
    if (!in.Read8(windows) || !in.Skip(windows * 9)) {
        return false;
    }
    uint32_t effects = 0;
    if (!in.Read8(effects)) {
        return false;
    }
    for (uint32_t effect = 0; effect < effects; ++effect) {
        uint32_t objects = 0;
        if (!in.Skip(4) || !in.Read8(objects)) {
            return false;
        }
        for (uint32_t object = 0; object < objects; ++object) {
            uint32_t flags = 0;
            // An object takes 8 bytes, and 8 more when the top bit of its fourth byte is set, so
            // that byte has to be read in the middle of the skipping. One window and one effect
            // with one such object add up to 1 + 9 + 1 + 4 + 1 + 16 = 32 bytes.
            if (!in.Skip(3) || !in.Read8(flags) || !in.Skip(4) || ((flags & 0x80) && !in.Skip(8))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

const char* const* CUOMaskTable::Names()
{
    return MaskNames;
}

// Any non-zero mask sets its bit. All 8 bytes go out even when no mask is set, because the page
// length counts on them.
void CUOMaskTable::Write(ByteSink& out) const
{
    uint8_t bytes[8] = {};
    for (int i = 0; i < Count; ++i) {
        if (masks[i]) {
            bytes[MaskBits[i].byte] |= static_cast<uint8_t>(1u << MaskBits[i].bit);
        }
    }
    for (uint8_t byte : bytes) {
        out.Put8(byte);
    }
}

bool CUOMaskTable::Read(MenuStreamReader& in)
{
    uint32_t bytes[8] = {};
    // All eight bytes are fetched before a mask is touched, so data that ends early leaves the
    // masks as they were.
    for (uint32_t& byte : bytes) {
        if (!in.Read8(byte)) {
            return false;
        }
    }
    for (int i = 0; i < Count; ++i) {
        masks[i] = static_cast<uint8_t>((bytes[MaskBits[i].byte] >> MaskBits[i].bit) & 1);
    }
    return true;
}

void CUOMaskTable::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("UOMaskTable");
    for (int i = 0; i < Count; ++i) {
        xml.Value(MaskNames[i], masks[i]);
    }
    xml.EndTag("UOMaskTable");
}

// Always writes 12 bytes: four packed bytes, then two operands, used or not. GetButtonLength
// relies on that size. The first byte holds the operand count in bits 7 to 5, the group in bits 4
// and 3 and the sub-group in bits 2 to 0. A command from AppendSetRegister has 2, 2 and 0 there,
// giving 0x50, and its second byte is 0x40 for the immediate second operand.
void CNavigationCommand::Write(ByteSink& out) const
{
    out.Put8((Operand_Count & 7u) * 32 + (Command_Group & 3u) * 8 + (Command_Sub_Group & 7u));
    out.Put8(((flag_for_Operand1 & 1u) * 2 + (flag_for_Operand2 & 1u)) * 64 + (Branch_Option & 15u));
    out.Put8(Compare_Option);
    out.Put8(Set_Option);
    PutOperand(out, flag_for_Operand1, REG_flag1, Register_number1, Immediate_Value1);
    PutOperand(out, flag_for_Operand2, REG_flag2, Register_number2, Immediate_Value2);
}

bool CNavigationCommand::Read(MenuStreamReader& in)
{
    // ReadOperand sets only one form of each operand, so without this reset the other form would
    // keep values from an earlier read.
    Reset();
    uint32_t b[4];
    for (uint32_t& byte : b) {
        if (!in.Read8(byte)) {
            return false;
        }
    }
    Operand_Count = static_cast<uint8_t>(b[0] >> 5);
    Command_Group = static_cast<uint8_t>((b[0] >> 3) & 3);
    Command_Sub_Group = static_cast<uint8_t>(b[0] & 7);
    flag_for_Operand1 = static_cast<uint8_t>(b[1] >> 7);
    flag_for_Operand2 = static_cast<uint8_t>((b[1] >> 6) & 1);
    Branch_Option = static_cast<uint8_t>(b[1] & 15);
    // Only the low 4 bits are kept here and the low 5 bits in the next line; the bits above them
    // are discarded.
    Compare_Option = static_cast<uint8_t>(b[2] & 15);
    Set_Option = static_cast<uint8_t>(b[3] & 31);
    // The && fixes the order: operand 1 must be consumed before operand 2, and the second read is
    // not tried after a failed first one.
    return ReadOperand(in, flag_for_Operand1, REG_flag1, Register_number1, Immediate_Value1) &&
           ReadOperand(in, flag_for_Operand2, REG_flag2, Register_number2, Immediate_Value2);
}

// Both forms of each operand are printed, whichever one the flags select. A reader of the XML
// needs flag_for_Operand1 and flag_for_Operand2 to tell which form counts.
void CNavigationCommand::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("NavigationCommand");
    xml.Value("Operand_Count", Operand_Count);
    xml.Value("Command_Group", Command_Group);
    xml.Value("Command_Sub_Group", Command_Sub_Group);
    xml.Value("flag_for_Operand1", flag_for_Operand1);
    xml.Value("flag_for_Operand2", flag_for_Operand2);
    xml.Value("Branch_Option", Branch_Option);
    xml.Value("Compare_Option", Compare_Option);
    xml.Value("Set_Option", Set_Option);
    xml.Value("REG_flag1", REG_flag1);
    xml.SignedValue("Register_number1", Register_number1);
    xml.Value("Immediate_Value1", Immediate_Value1);
    xml.Value("REG_flag2", REG_flag2);
    xml.SignedValue("Register_number2", Register_number2);
    xml.Value("Immediate_Value2", Immediate_Value2);
    xml.EndTag("NavigationCommand");
}

// The stored count is refreshed from the list with each command. Commands pushed straight into the
// list would still be written to the stream, but the XML would show the old count.
void CButton::Append(const CNavigationCommand& command)
{
    navigation_commands.push_back(command);
    number_of_navigation_commands = static_cast<uint16_t>(navigation_commands.size());
}

// Operand 1 stays a register because its flag is not set, and operand 2 is marked as an immediate,
// so the command puts the value into the register.
void CButton::AppendSetRegister(uint32_t reg, uint32_t value)
{
    CNavigationCommand command;
    command.Operand_Count = 2;
    command.Command_Group = 2;
    command.flag_for_Operand2 = 1;
    command.Set_Option = 1;
    command.Register_number1 = static_cast<int16_t>(reg);
    command.Immediate_Value2 = value;
    Append(command);
}

// Adds four commands, 48 bytes in the stream. The first three load registers 4003, 4001 and 4002;
// the last one leaves its own operand at the default, so both arguments travel through the
// registers. It has to come last, since commands run in list order and the registers must be
// loaded before it.
void CButton::AppendVideoJump(uint32_t first, uint32_t second)
{
    AppendSetRegister(4003, 1);
    AppendSetRegister(4001, first);
    AppendSetRegister(4002, second);
    CNavigationCommand call;
    call.Operand_Count = 1;
    call.Command_Sub_Group = 1;
    call.flag_for_Operand1 = 1;
    call.Branch_Option = 2;
    Append(call);
}

// A page is passed as its index plus 1000: page 5 puts 1005 into register 4001 and 0 into register
// 4002.
void CButton::AppendPageJump(uint32_t page)
{
    AppendVideoJump(page + 1000, 0);
}

// No operand is set, yet the two operand words are still written, so this command takes 12 bytes
// like the others.
void CButton::AppendResume()
{
    CNavigationCommand command;
    command.Command_Sub_Group = 1;
    command.Branch_Option = 4;
    Append(command);
}

void CButton::AppendAudioStreamChange(uint32_t n)
{
    CNavigationCommand command;
    command.Operand_Count = 2;
    command.Command_Group = 2;
    command.Command_Sub_Group = 1;
    command.flag_for_Operand1 = 1;
    command.flag_for_Operand2 = 1;
    command.Set_Option = 1;
    // The stream number counts from 1 in bits 16 to 23, and bit 31 marks the upper half as given.
    // n = 0 gives 0x80010000. The remainder keeps the number inside its 8 bits, so n = 255 wraps
    // to 0 and gives 0x80000000.
    command.Immediate_Value1 = 0x80000000u + ((n + 1) % 256) * 0x10000u;
    Append(command);
}

void CButton::AppendSubtitleStreamChange(uint32_t n)
{
    CNavigationCommand command;
    command.Operand_Count = 2;
    command.Command_Group = 2;
    command.Command_Sub_Group = 1;
    command.flag_for_Operand1 = 1;
    command.flag_for_Operand2 = 1;
    command.Set_Option = 1;
    // The same command as for audio, but using the lower half: bit 15 is the mark and the low 12
    // bits hold the number counted from 1. n = 0 gives 0x8001 and n = 4095 wraps to 0x8000. The
    // upper half stays 0, so its mark for audio is not set.
    command.Immediate_Value1 = 0x8000u + ((n + 1) % 4096);
    Append(command);
}

void CButton::AppendPopUpOff()
{
    CNavigationCommand command;
    command.Command_Group = 2;
    command.Command_Sub_Group = 1;
    command.Set_Option = 7;
    Append(command);
}

// The fields up to and including the command count take 35 bytes, the constant in GetButtonLength.
// A field added or widened here needs the same change there and in Read. Each flag uses only its
// lowest bit, which is moved to bit 7 of its own byte.
void CButton::Write(ByteSink& out) const
{
    out.Put16(button_id);
    out.Put16(button_numeric_select_value);
    out.Put8((auto_action_flag & 1u) * 128);
    out.Put16(button_horizontal_Position);
    out.Put16(button_vertical_Position);
    out.Put16(upper_button_id_ref);
    out.Put16(lower_button_id_ref);
    out.Put16(left_button_id_ref);
    out.Put16(right_button_id_ref);
    out.Put16(normal_start_object_id_ref);
    out.Put16(normal_end_object_id_ref);
    out.Put8((normal_repeat_flag & 1u) * 128);
    out.Put8(selected_state_sound_id_ref);
    out.Put16(selected_start_object_id_ref);
    out.Put16(selected_end_object_id_ref);
    out.Put8((selected_repeat_flag & 1u) * 128);
    out.Put8(activated_state_sound_id_ref);
    out.Put16(activated_start_object_id_ref);
    out.Put16(activated_end_object_id_ref);
    // The count written is the list's own size, so the commands that follow always match it.
    out.Put16(static_cast<uint32_t>(navigation_commands.size()));
    for (const CNavigationCommand& command : navigation_commands) {
        command.Write(out);
    }
}

bool CButton::Read(MenuStreamReader& in)
{
    Reset();
    // The || chain runs from left to right and stops at the first failure, so the order of the
    // calls is the byte order of the button and must match Write. On failure the button is left
    // partly filled, and the group's Read returns without adding it.
    if (!Read16As(in, button_id) || !Read16As(in, button_numeric_select_value) ||
        !ReadTopBit(in, auto_action_flag) || !Read16As(in, button_horizontal_Position) ||
        !Read16As(in, button_vertical_Position) || !Read16As(in, upper_button_id_ref) ||
        !Read16As(in, lower_button_id_ref) || !Read16As(in, left_button_id_ref) ||
        !Read16As(in, right_button_id_ref) || !Read16As(in, normal_start_object_id_ref) ||
        !Read16As(in, normal_end_object_id_ref) || !ReadTopBit(in, normal_repeat_flag) ||
        !Read8As(in, selected_state_sound_id_ref) || !Read16As(in, selected_start_object_id_ref) ||
        !Read16As(in, selected_end_object_id_ref) || !ReadTopBit(in, selected_repeat_flag) ||
        !Read8As(in, activated_state_sound_id_ref) || !Read16As(in, activated_start_object_id_ref) ||
        !Read16As(in, activated_end_object_id_ref) || !Read16As(in, number_of_navigation_commands)) {
        return false;
    }
    for (uint32_t i = 0; i < number_of_navigation_commands; ++i) {
        CNavigationCommand command;
        if (!command.Read(in)) {
            return false;
        }
        // Append must not be used here: it would set number_of_navigation_commands to 1 after the
        // first command, and the loop, which tests that field, would end there.
        navigation_commands.push_back(command);
    }
    return true;
}

void CButton::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("Button");
    xml.Value("button_id", button_id);
    xml.Value("button_numeric_select_value", button_numeric_select_value);
    xml.Value("auto_action_flag", auto_action_flag);
    xml.Value("button_horizontal_Position", button_horizontal_Position);
    xml.Value("button_vertical_Position", button_vertical_Position);
    xml.Value("upper_button_id_ref", upper_button_id_ref);
    xml.Value("lower_button_id_ref", lower_button_id_ref);
    xml.Value("left_button_id_ref", left_button_id_ref);
    xml.Value("right_button_id_ref", right_button_id_ref);
    xml.Value("normal_start_object_id_ref", normal_start_object_id_ref);
    xml.Value("normal_end_object_id_ref", normal_end_object_id_ref);
    xml.Value("normal_repeat_flag", normal_repeat_flag);
    xml.Value("selected_state_sound_id_ref", selected_state_sound_id_ref);
    xml.Value("selected_start_object_id_ref", selected_start_object_id_ref);
    xml.Value("selected_end_object_id_ref", selected_end_object_id_ref);
    xml.Value("selected_repeat_flag", selected_repeat_flag);
    xml.Value("activated_state_sound_id_ref", activated_state_sound_id_ref);
    xml.Value("activated_start_object_id_ref", activated_start_object_id_ref);
    xml.Value("activated_end_object_id_ref", activated_end_object_id_ref);
    xml.Value("number_of_navigation_commands", number_of_navigation_commands);
    xml.StartTag("navigation_commands");
    for (const CNavigationCommand& command : navigation_commands) {
        command.WriteXml(xml);
    }
    xml.EndTag("navigation_commands");
    xml.EndTag("Button");
}

void CBOG::Write(ByteSink& out) const
{
    out.Put16(default_valid_button_id_ref);
    // The count has one byte, so a group can describe at most 255 buttons. With the 2-byte
    // reference before it, this makes the 3 fixed bytes counted by GetBogLength.
    out.Put8(static_cast<uint32_t>(buttons.size()));
    for (const CButton& button : buttons) {
        button.Write(out);
    }
}

bool CBOG::Read(MenuStreamReader& in)
{
    Reset();
    if (!Read16As(in, default_valid_button_id_ref) || !Read8As(in, number_of_buttons)) {
        return false;
    }
    // The loop takes exactly as many buttons as the count announced. A count larger than the data
    // ends in a failed button read, and the buttons read before it stay in the list.
    for (uint32_t i = 0; i < number_of_buttons; ++i) {
        CButton button;
        if (!button.Read(in)) {
            return false;
        }
        buttons.push_back(button);
    }
    return true;
}

void CBOG::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("BOG");
    xml.Value("default_valid_button_id_ref", default_valid_button_id_ref);
    xml.Value("number_of_buttons", number_of_buttons);
    xml.StartTag("Buttons");
    for (const CButton& button : buttons) {
        button.WriteXml(xml);
    }
    xml.EndTag("Buttons");
    xml.EndTag("BOG");
}

// Fixed part of 21 bytes: 2 for id and version, 8 for the mask table, 4 for the empty effects, 1
// for the frame rate code, 4 for the two default buttons, 1 for the palette and 1 for the group
// count.
void CPage::Write(ByteSink& out) const
{
    out.Put8(page_id);
    out.Put8(page_version_number);
    uo_mask_table.Write(out);
    // Each of the two effect blocks is a zero window count and a zero effect count, the shortest
    // form that SkipEffects accepts.
    out.Fill(0x00, 4); // no in and no out effects
    out.Put8(animation_frame_rate_code);
    out.Put16(default_selected_button_id_ref);
    out.Put16(default_activated_button_id_ref);
    out.Put8(palette_id_ref);
    out.Put8(static_cast<uint32_t>(BOGs.size()));
    for (const CBOG& bog : BOGs) {
        bog.Write(out);
    }
}

bool CPage::Read(MenuStreamReader& in)
{
    Reset();
    // SkipEffects is called twice, for the in and then the out effects, and keeps nothing. A page
    // read with effects is therefore written back without them, which is why GetPageLength does
    // not count any.
    if (!Read8As(in, page_id) || !Read8As(in, page_version_number) || !uo_mask_table.Read(in) ||
        !SkipEffects(in) || !SkipEffects(in) || !Read8As(in, animation_frame_rate_code) ||
        !Read16As(in, default_selected_button_id_ref) || !Read16As(in, default_activated_button_id_ref) ||
        !Read8As(in, palette_id_ref) || !Read8As(in, number_of_BOGs)) {
        return false;
    }
    for (uint32_t i = 0; i < number_of_BOGs; ++i) {
        CBOG bog;
        if (!bog.Read(in)) {
            return false;
        }
        BOGs.push_back(bog);
    }
    return true;
}

void CPage::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("Page");
    xml.Value("page_id", page_id);
    xml.Value("page_version_number", page_version_number);
    uo_mask_table.WriteXml(xml);
    xml.Value("animation_frame_rate_code", animation_frame_rate_code);
    xml.Value("default_selected_button_id_ref", default_selected_button_id_ref);
    xml.Value("default_activated_button_id_ref", default_activated_button_id_ref);
    xml.Value("palette_id_ref", palette_id_ref);
    xml.Value("number_of_BOGs", number_of_BOGs);
    xml.StartTag("BOGs");
    for (const CBOG& bog : BOGs) {
        bog.WriteXml(xml);
    }
    xml.EndTag("BOGs");
    xml.EndTag("Page");
}

void CInteractiveComposition::Write(ByteSink& out) const
{
    // The 5 bytes are the model byte, the 3-byte user time-out and the page count; the length
    // field does not count itself. One page with one group, one button and one command gives 5 +
    // 71 = 76, or 86 with the two time stamps.
    uint32_t length = 5;
    for (const CPage& page : pages) {
        length += GetPageLength(page);
    }
    // stream_model must be 0 or 1. The whole value decides whether the time stamps are present,
    // but only its lowest bit is written, and the reader decides by that bit.
    if (stream_model == 0) {
        length += 10;
    }
    out.Put24(length);
    out.Put8((stream_model & 1u) * 128 + (user_interface_model & 1u) * 64);
    if (stream_model == 0) {
        for (int64_t pts : {composition_time_out_pts, selection_time_out_pts}) {
            // The 33-bit time is split into 3, 8, 7, 8 and 7 bits, with a marker bit of 1 ending
            // the first, third and fifth byte. 90000 becomes 01 00 05 BF 21. The second and fourth
            // Put8 may receive more than 8 bits and have to keep the low ones.
            const uint64_t ts = static_cast<uint64_t>(pts) & 0x1FFFFFFFFull;
            out.Put8(static_cast<uint32_t>((ts >> 30) & 7) * 2 + 1);
            out.Put8(static_cast<uint32_t>(ts >> 22));
            out.Put8(static_cast<uint32_t>((ts >> 15) & 0x7F) * 2 + 1);
            out.Put8(static_cast<uint32_t>(ts >> 7));
            out.Put8(static_cast<uint32_t>(ts & 0x7F) * 2 + 1);
        }
    }
    out.Put24(user_time_out_duration);
    out.Put8(static_cast<uint32_t>(pages.size()));
    for (const CPage& page : pages) {
        page.Write(out);
    }
}

bool CInteractiveComposition::Read(MenuStreamReader& in)
{
    Reset();
    uint32_t models = 0;
    // The length is stored but does not limit the reading; the counts do that. Write works out a
    // new length from the lists and leaves this field alone.
    if (!in.Read24(interactive_composition_length) || !in.Read8(models)) {
        return false;
    }
    stream_model = static_cast<uint8_t>(models >> 7);
    user_interface_model = static_cast<uint8_t>((models >> 6) & 1);
    if (stream_model == 0) {
        for (int64_t* pts : {&composition_time_out_pts, &selection_time_out_pts}) {
            // The marker bits are shifted out without being checked. The parts are widened to 64
            // bits before shifting, because the top three end up in bits 30 to 32, past a 32-bit
            // value.
            uint32_t b[5];
            for (uint32_t& byte : b) {
                if (!in.Read8(byte)) {
                    return false;
                }
            }
            *pts =
                static_cast<int64_t>((static_cast<uint64_t>((b[0] >> 1) & 7) << 30) | (uint64_t{b[1]} << 22) |
                                     (uint64_t{b[2] >> 1} << 15) | (uint64_t{b[3]} << 7) | (b[4] >> 1));
        }
    }
    // The page count is one byte in the stream while number_of_pages has 16 bits, so it is read
    // into a local and then converted.
    uint32_t pageCount = 0;
    if (!in.Read24(user_time_out_duration) || !in.Read8(pageCount)) {
        return false;
    }
    number_of_pages = static_cast<uint16_t>(pageCount);
    for (uint32_t i = 0; i < pageCount; ++i) {
        CPage page;
        if (!page.Read(in)) {
            return false;
        }
        pages.push_back(page);
    }
    return true;
}

// Length and page count are the stored fields, not values taken from the list. After a change to
// the pages they show what was last read or assigned.
void CInteractiveComposition::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("InteractiveComposition");
    xml.Value("interactive_composition_length", interactive_composition_length);
    xml.Value("stream_model", stream_model);
    xml.Value("user_interface_model", user_interface_model);
    xml.SignedValue("n64Composition_time_out_pts", composition_time_out_pts);
    xml.SignedValue("n64Selection_time_out_pts", selection_time_out_pts);
    xml.Value("user_time_out_duration", user_time_out_duration);
    xml.Value("number_of_pages", number_of_pages);
    xml.StartTag("Pages");
    for (const CPage& page : pages) {
        page.WriteXml(xml);
    }
    xml.EndTag("Pages");
    xml.EndTag("InteractiveComposition");
}

// Must equal what CButton::Write puts out: 35 fixed bytes and 12 for each command. A button with
// one video jump, which is four commands, takes 35 + 48 = 83 bytes.
uint32_t GetButtonLength(const CButton& button)
{
    return 35 + 12 * static_cast<uint32_t>(button.navigation_commands.size());
}

// A group with one button of one command takes 3 + 47 = 50 bytes.
uint32_t GetBogLength(const CBOG& bog)
{
    uint32_t length = 3;
    for (const CButton& button : bog.buttons) {
        length += GetButtonLength(button);
    }
    return length;
}

// Adds the groups to the 21 fixed bytes, so a page with that single 50-byte group takes 71. Write
// has sent the total before the pages, so an error here would give readers a wrong length.
uint32_t GetPageLength(const CPage& page)
{
    uint32_t length = 21;
    for (const CBOG& bog : page.BOGs) {
        length += GetBogLength(bog);
    }
    return length;
}
