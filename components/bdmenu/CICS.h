#pragma once

// An interactive-graphics PES packet of a menu stream (private_stream_1 on PID 0x1400) carrying
// one segment: an interactive composition, a palette, an object (a run-length coded picture) or
// the end of a display set. The segment type decides which body is written.

#include "components/bdmenu/IPESTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace XmlUtils {
class CXmlNode;
}

class CICS : public IPESTable
{
public:
    enum SegmentType : uint16_t
    {
        PaletteDefinition = 0x14,
        ObjectDefinition = 0x15,
        InteractiveCompositionSegment = 0x18,
        EndOfDisplaySet = 0x80,
    };

    class CSegmentDescriptor
    {
    public:
        void Write(ByteSink& out) const;
        bool Read(MenuStreamReader& in);
        void WriteXml(CXmlTextWriter& xml) const;
        void Reset() { *this = CSegmentDescriptor(); }

        uint16_t segment_type = 0;
        uint16_t segment_length = 0;
    };

    class CVideoDescriptor
    {
    public:
        void Write(ByteSink& out) const;
        bool Read(MenuStreamReader& in);
        void WriteXml(CXmlTextWriter& xml) const;
        void Reset() { *this = CVideoDescriptor(); }
        // The 4-bit code of a frame rate; 0 for a rate outside every band.
        static uint32_t FrameRateCode(double frameRate);

        uint16_t video_width = 0;
        uint16_t video_height = 0;
        double frame_rate = 0.0;
    };

    class CCompositionDescriptor
    {
    public:
        void Write(ByteSink& out) const;
        bool Read(MenuStreamReader& in);
        void WriteXml(CXmlTextWriter& xml) const;
        void Reset() { *this = CCompositionDescriptor(); }

        uint16_t composition_number = 0;
        uint8_t composition_state = 0;
    };

    class CSequenceDescriptor
    {
    public:
        void Write(ByteSink& out) const;
        bool Read(MenuStreamReader& in);
        void WriteXml(CXmlTextWriter& xml) const;

        uint8_t first_in_sequence_flag = 0;
        uint8_t last_in_sequence_flag = 0;
    };

    class CInteractiveComposition
    {
    public:
        class CPage
        {
        public:
            class CUOMaskTable
            {
            public:
                static constexpr int Count = 28;
                void Write(ByteSink& out) const;
                bool Read(MenuStreamReader& in);
                void WriteXml(CXmlTextWriter& xml) const;
                void Reset() { *this = CUOMaskTable(); }
                // The masks in their order: chapter_search_mask first,
                // PiP_PG_textST_stream_number_change_mask last.
                static const char* const* Names();

                uint8_t masks[Count] = {};
            };

            class CBOG
            {
            public:
                class CButton
                {
                public:
                    class CNavigationCommand
                    {
                    public:
                        void Write(ByteSink& out) const;
                        bool Read(MenuStreamReader& in);
                        void WriteXml(CXmlTextWriter& xml) const;
                        void Reset() { *this = CNavigationCommand(); }

                        uint8_t Operand_Count = 0;
                        uint8_t Command_Group = 0;
                        uint8_t Command_Sub_Group = 0;
                        uint8_t flag_for_Operand1 = 0;
                        uint8_t flag_for_Operand2 = 0;
                        uint8_t Branch_Option = 0;
                        uint8_t Compare_Option = 0;
                        uint8_t Set_Option = 0;
                        uint8_t REG_flag1 = 0;
                        int16_t Register_number1 = 0;
                        uint32_t Immediate_Value1 = 0;
                        uint8_t REG_flag2 = 0;
                        int16_t Register_number2 = 0;
                        uint32_t Immediate_Value2 = 0;
                    };

                    void Write(ByteSink& out) const;
                    bool Read(MenuStreamReader& in);
                    void WriteXml(CXmlTextWriter& xml) const;
                    void Reset() { *this = CButton(); }
                    // Fills the button from a `Button` element of the finalizer XML.
                    bool LoadXml(const std::u16string& xml);
                    // The same from the element already parsed.
                    bool LoadNode(const XmlUtils::CXmlNode& node);

                    // Registers 4003 = 1, 4001 = first, 4002 = second, then movie object 0.
                    void AppendVideoJump(uint32_t first, uint32_t second);
                    void AppendPageJump(uint32_t page);
                    void AppendResume();
                    void AppendAudioStreamChange(uint32_t n);
                    void AppendSubtitleStreamChange(uint32_t n);
                    void AppendPopUpOff();

                    uint16_t button_id = 0;
                    uint16_t button_numeric_select_value = 0;
                    uint8_t auto_action_flag = 0;
                    uint16_t button_horizontal_Position = 0;
                    uint16_t button_vertical_Position = 0;
                    uint16_t upper_button_id_ref = 0;
                    uint16_t lower_button_id_ref = 0;
                    uint16_t left_button_id_ref = 0;
                    uint16_t right_button_id_ref = 0;
                    uint16_t normal_start_object_id_ref = 0;
                    uint16_t normal_end_object_id_ref = 0;
                    uint8_t normal_repeat_flag = 0;
                    uint8_t selected_state_sound_id_ref = 0;
                    uint16_t selected_start_object_id_ref = 0;
                    uint16_t selected_end_object_id_ref = 0;
                    uint8_t selected_repeat_flag = 0;
                    uint8_t activated_state_sound_id_ref = 0;
                    uint16_t activated_start_object_id_ref = 0;
                    uint16_t activated_end_object_id_ref = 0;
                    uint16_t number_of_navigation_commands = 0;
                    std::vector<CNavigationCommand> navigation_commands;

                private:
                    void Append(const CNavigationCommand& command);
                    void AppendSetRegister(uint32_t reg, uint32_t value);
                };

                void Write(ByteSink& out) const;
                bool Read(MenuStreamReader& in);
                void WriteXml(CXmlTextWriter& xml) const;
                void Reset() { *this = CBOG(); }
                bool LoadXml(const std::u16string& xml, int index);
                bool LoadNode(const XmlUtils::CXmlNode& node, int index);

                uint16_t default_valid_button_id_ref = 0;
                uint8_t number_of_buttons = 0;
                std::vector<CButton> buttons;
            };

            void Write(ByteSink& out) const;
            bool Read(MenuStreamReader& in);
            void WriteXml(CXmlTextWriter& xml) const;
            void Reset() { *this = CPage(); }
            bool LoadXml(const std::u16string& xml);
            // The same from the element already parsed (the page's groups and buttons are read
            // in place, not copied out as texts and parsed again).
            bool LoadNode(const XmlUtils::CXmlNode& node);

            uint16_t page_id = 0;
            uint16_t page_version_number = 0;
            CUOMaskTable uo_mask_table;
            uint8_t animation_frame_rate_code = 0;
            uint16_t default_selected_button_id_ref = 0;
            uint16_t default_activated_button_id_ref = 0;
            uint8_t palette_id_ref = 0;
            uint8_t number_of_BOGs = 0;
            std::vector<CBOG> BOGs;
        };

        void Write(ByteSink& out) const;
        bool Read(MenuStreamReader& in);
        void WriteXml(CXmlTextWriter& xml) const;
        void Reset() { *this = CInteractiveComposition(); }
        bool LoadXml(const std::u16string& xml);

        uint32_t interactive_composition_length = 0;
        uint8_t stream_model = 0;
        uint8_t user_interface_model = 0;
        int64_t composition_time_out_pts = 0;
        int64_t selection_time_out_pts = 0;
        uint32_t user_time_out_duration = 0;
        uint16_t number_of_pages = 0;
        std::vector<CPage> pages;
    };

    class CPaletteSegment
    {
    public:
        class CPaletteEntry
        {
        public:
            void Write(ByteSink& out) const;
            bool Read(MenuStreamReader& in);
            void WriteXml(CXmlTextWriter& xml) const;
            void Reset() { *this = CPaletteEntry(); }

            uint16_t palette_entry_id = 0;
            uint16_t Y_value = 0;
            uint16_t Cr_value = 0;
            uint16_t Cb_value = 0;
            uint16_t T_value = 0;
        };

        void Write(ByteSink& out) const;
        bool Read(MenuStreamReader& in);
        void WriteXml(CXmlTextWriter& xml) const;
        // Fills the palette from a `Palette` element; at most 256 entries are kept.
        bool LoadXml(const std::u16string& xml);
        // 2 + 5 per entry.
        uint32_t GetSegmentLength() const { return 2 + 5 * static_cast<uint32_t>(entries.size()); }

        uint16_t length = 0;
        uint16_t palette_id = 0;
        uint16_t palette_version_number = 0;
        std::vector<CPaletteEntry> entries;
    };

    class CObjectSegment
    {
    public:
        class CObjectDataFragment
        {
        public:
            class CRleCodedLine
            {
            public:
                class CPixel
                {
                public:
                    void Write(ByteSink& out) const;
                    void WriteXml(CXmlTextWriter& xml) const;
                    // 1, 2 or 4 bytes for a non-zero code, 2 or 3 for code 0.
                    uint32_t GetLength() const;

                    uint8_t pixel_code = 255;
                    uint16_t length = 0;
                };

                void Write(ByteSink& out) const;
                // Decodes runs up to the end of line, reading at most bytesLeft bytes; `used` tells how many.
                bool Read(MenuStreamReader& in, uint32_t bytesLeft, uint32_t& used);
                void WriteXml(CXmlTextWriter& xml) const;
                void Reset() { pixels.clear(); }
                bool LoadXml(const std::u16string& xml);
                // The same from an `RleCodedLine` element already parsed (a picture's lines are
                // read in place rather than each copied out as a text and parsed again).
                bool LoadNode(const XmlUtils::CXmlNode& node);
                // 2 (the end of line) + the bytes of the runs.
                uint32_t GetLineLength() const;
                // The sum of the run lengths.
                uint32_t GetWidth() const;

                std::vector<CPixel> pixels;
            };

            void Write(ByteSink& out) const;
            bool Read(MenuStreamReader& in);
            void WriteXml(CXmlTextWriter& xml) const;
            void Reset() { *this = CObjectDataFragment(); }
            // Fills the picture from a `picture` element; an empty text gives a blank W x H
            // picture of code 255. False when the picture does not match W x H.
            bool LoadXml(uint32_t width, uint32_t height, const std::u16string& xml);

            uint32_t object_data_length = 0;
            uint32_t object_width = 0;
            uint32_t object_height = 0;
            std::vector<CRleCodedLine> lines;
        };

        void Write(ByteSink& out) const;
        bool Read(MenuStreamReader& in);
        void WriteXml(CXmlTextWriter& xml) const;
        void Reset() { *this = CObjectSegment(); }
        bool LoadXml(uint32_t width, uint32_t height, uint32_t objectId, const std::u16string& xml);

        uint16_t length = 0;
        uint16_t object_id = 0;
        uint8_t object_version_number = 0;
        CSequenceDescriptor sequence_descriptor;
        CObjectDataFragment fragment;
    };

    // An object's coded data must let PES_packet_length (object_data_length + 23) fit 16 bits.
    static constexpr uint32_t MaxObjectDataLength = 65512;

    // Serialises the PES packet. Its length fields are taken from the bytes actually written,
    // so a packet never goes out with a length that does not match its content.
    bool Write(ByteSink& out) const override;
    bool Read(MenuStreamReader& in) override;
    void WriteXml(CXmlTextWriter& xml) const override;
    void Reset() override { *this = CICS(); }
    // PTS := start + the decode time of a full video_width x video_height plane.
    int64_t SetPresentationTime(int64_t start) override;
    std::unique_ptr<IPESTable> Clone() const override { return std::make_unique<CICS>(*this); }
    // The 17-byte end-of-display-set packet at the given PTS.
    void SetEndOfDisplaySet(int64_t pts);

    // The builders from the finalizer XML. LoadCompositionXml and LoadObjectXml answer false
    // for content whose lengths do not fit their 16-bit fields; such a packet must not be written.
    bool LoadCompositionXml(const std::u16string& xml);
    bool LoadPaletteXml(const std::u16string& xml);
    bool LoadObjectXml(uint32_t width, uint32_t height, uint32_t objectId, int64_t pts, int64_t dts,
                       const std::u16string& xml);

    uint32_t packet_start_code_prefix = 0;
    uint8_t PES_scrambling_control = 0;
    uint8_t PES_priority = 0;
    uint8_t data_alignment_indicator = 0;
    uint8_t copyright = 0;
    uint8_t original_or_copy = 0;
    uint8_t PTS_DTS_flags = 0;
    uint8_t ESCR_flag = 0;
    uint8_t ES_rate_flag = 0;
    uint8_t DSM_trick_mode_flag = 0;
    uint8_t additional_copy_info_flag = 0;
    uint8_t PES_CRC_flag = 0;
    uint8_t PES_extension_flag = 0;
    uint16_t PES_header_data_length = 0;
    int64_t PTS = 0;
    int64_t DTS = 0;
    CSegmentDescriptor segment_descriptor;
    CVideoDescriptor video_descriptor;
    CCompositionDescriptor composition_descriptor;
    CSequenceDescriptor sequence_descriptor;
    CInteractiveComposition interactive_composition;
    CPaletteSegment palette_segment;
    CObjectSegment object_segment;

private:
    void SetPesHeader(uint8_t ptsDtsFlags, int64_t pts, int64_t dts, uint16_t segmentType);
};

// Quotient rounded up.
int64_t DivideRoundUp(int64_t a, int64_t b);
// The decode time of a W x H picture in 90 kHz ticks: eight bits per pixel at 64 Mbit/s.
int64_t DecodeTicks(int64_t width, int64_t height);
// Byte counts of the composition tree.
uint32_t GetButtonLength(const CICS::CInteractiveComposition::CPage::CBOG::CButton& button);
uint32_t GetBogLength(const CICS::CInteractiveComposition::CPage::CBOG& bog);
uint32_t GetPageLength(const CICS::CInteractiveComposition::CPage& page);
