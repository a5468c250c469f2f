/*
 * Turns decoder events into text and appends them to one log file. The formatting methods build a
 * string and pass it to WriteText, which writes nothing until OpenLog has set the path and
 * enabled_. The dump counter is shared: LogFrameDump raises it and LogResult goes quiet once it
 * reaches limit_, while WriteLine and LogCapabilities ignore it. Numbers from the AMF runtime
 * become names through tables indexed by the value itself.
 */
#include "components/hwdecode/AmfDecoderLog.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinString.h"

#include <cstdarg>

namespace {

constexpr size_t kMaxLineText = 4094;

// Indexed by the AMF_RESULT value, so the order must follow the enumeration: 0 is AMF_OK, 23 is
// AMF_EOF. An entry left out would shift the names of the codes after it.
const char* const kResultNames[] = {"AMF_OK",
                                    "AMF_FAIL",
                                    "AMF_UNEXPECTED",
                                    "AMF_ACCESS_DENIED",
                                    "AMF_INVALID_ARG",
                                    "AMF_OUT_OF_RANGE",
                                    "AMF_OUT_OF_MEMORY",
                                    "AMF_INVALID_POINTER",
                                    "AMF_NO_INTERFACE",
                                    "AMF_NOT_IMPLEMENTED",
                                    "AMF_NOT_SUPPORTED",
                                    "AMF_NOT_FOUND",
                                    "AMF_ALREADY_INITIALIZED",
                                    "AMF_NOT_INITIALIZED",
                                    "AMF_INVALID_FORMAT",
                                    "AMF_WRONG_STATE",
                                    "AMF_FILE_NOT_OPEN",
                                    "AMF_NO_DEVICE",
                                    "AMF_DIRECTX_FAILED",
                                    "AMF_OPENCL_FAILED",
                                    "AMF_GLX_FAILED",
                                    "AMF_XV_FAILED",
                                    "AMF_ALSA_FAILED",
                                    "AMF_EOF",
                                    "AMF_REPEAT",
                                    "AMF_INPUT_FULL",
                                    "AMF_RESOLUTION_CHANGED",
                                    "AMF_RESOLUTION_UPDATED",
                                    "AMF_INVALID_DATA_TYPE",
                                    "AMF_INVALID_RESOLUTION",
                                    "AMF_CODEC_NOT_SUPPORTED",
                                    "AMF_SURFACE_FORMAT_NOT_SUPPORTED",
                                    "AMF_SURFACE_MUST_BE_SHARED",
                                    "AMF_DECODER_NOT_PRESENT",
                                    "AMF_DECODER_SURFACE_ALLOCATION_FAILED",
                                    "AMF_DECODER_NO_FREE_SURFACES",
                                    "AMF_ENCODER_NOT_PRESENT",
                                    "AMF_DEM_ERROR",
                                    "AMF_DEM_PROPERTY_READONLY",
                                    "AMF_DEM_REMOTE_DISPLAY_CREATE_FAILED",
                                    "AMF_DEM_START_ENCODING_FAILED",
                                    "AMF_DEM_QUERY_OUTPUT_FAILED",
                                    "AMF_TAN_CLIPPING_WAS_REQUIRED",
                                    "AMF_TAN_UNSUPPORTED_VERSION",
                                    "AMF_NEED_MORE_INPUT"};

const char* const kMemoryNames[] = {"AMF_MEMORY_UNKNOWN",
                                    "AMF_MEMORY_HOST",
                                    "AMF_MEMORY_DX9",
                                    "AMF_MEMORY_DX11",
                                    "AMF_MEMORY_OPENCL",
                                    "AMF_MEMORY_OPENGL",
                                    "AMF_MEMORY_XV",
                                    "AMF_MEMORY_GRALLOC",
                                    "AMF_MEMORY_COMPUTE_FOR_DX9",
                                    "AMF_MEMORY_COMPUTE_FOR_DX11",
                                    "AMF_MEMORY_VULKAN",
                                    "AMF_MEMORY_DX12"};

// Indexed by the format's value; 1 gives AMF_SURFACE_NV12, the format InitAmfRuntime asks for.
const char* const kSurfaceNames[] = {"AMF_SURFACE_UNKNOWN", "AMF_SURFACE_NV12",        "AMF_SURFACE_YV12",
                                     "AMF_SURFACE_BGRA",    "AMF_SURFACE_ARGB",        "AMF_SURFACE_RGBA",
                                     "AMF_SURFACE_GRAY8",   "AMF_SURFACE_YUV420P",     "AMF_SURFACE_U8V8",
                                     "AMF_SURFACE_YUY2",    "AMF_SURFACE_P010",        "AMF_SURFACE_RGBA_F16",
                                     "AMF_SURFACE_UYVY",    "AMF_SURFACE_R10G10B10A2", "AMF_SURFACE_Y210",
                                     "AMF_SURFACE_AYUV",    "AMF_SURFACE_Y410",        "AMF_SURFACE_Y416",
                                     "AMF_SURFACE_GRAY32",  "AMF_SURFACE_P012",        "AMF_SURFACE_P016"};

std::string Format(const char* format, va_list args)
{
    // The extra byte holds the terminating zero. vsnprintf cuts longer text and returns the length
    // it would have had, so only a negative result, a formatting error, counts as failure and
    // gives an empty string.
    char buffer[kMaxLineText + 1];
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0) {
        return std::string();
    }
    return std::string(buffer);
}

std::string CapsText(const DecoderIoCaps& caps)
{
    std::string text = "\t\tminW: " + std::to_string(caps.minWidth) +
                       "\n\t\tmaxW: " + std::to_string(caps.maxWidth) +
                       "\n\t\tminH: " + std::to_string(caps.minHeight) +
                       "\n\t\tmaxH: " + std::to_string(caps.maxHeight) + "\n\t\tSupported memory types:\n";
    for (int type : caps.memoryTypes) {
        text += "\t\t\t";
        // A type outside the table prints the fallback text instead of being used as an index: 12
        // is one past the last name, AMF_MEMORY_DX12 at 11.
        text += type >= 0 && type < static_cast<int>(std::size(kMemoryNames)) ? kMemoryNames[type]
                                                                              : "Fail get memory type;";
        text += "\n";
    }
    text += "\n\t\tSupported surface types:\n";
    for (int format : caps.surfaceFormats) {
        text += "\t\t\t";
        // An unknown format adds no name and leaves a line of tabs, so the number of lines still
        // matches the number of formats.
        text +=
            format >= 0 && format < static_cast<int>(std::size(kSurfaceNames)) ? kSurfaceNames[format] : "";
        text += "\n";
    }
    return text;
}

} // namespace

const char* AmfDecoderLog::ResultName(amf::AMF_RESULT result)
{
    if (result >= 0 && result < static_cast<int>(std::size(kResultNames))) {
        return kResultNames[result];
    }
    return "WRONG AMF CODE";
}

void AmfDecoderLog::OpenLog()
{
    enabled_ = true;
    WCHAR folder[261] = {};
    DWORD length = GetTempPathW(261, folder);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too short; the
    // folder is emptied in both cases.
    if (length == 0 || length > 260) {
        folder[0] = 0;
    }
    // The temporary folder ends in a delimiter already; the doubled one is harmless.
    path_ = Platform::Utf16ToUtf8(folder) + "/amf_decoder.log";
    // Mode "w" empties the file and is closed again at once. The handle kept afterwards is opened
    // for appending, so its writes go to the current end of the file even after another engine has
    // written.
    if (std::FILE* file = std::fopen(path_.c_str(), "w")) {
        std::fputs("AMF DECODING LOG OPEN\n", file);
        std::fclose(file);
    }
    file_ = std::fopen(path_.c_str(), "a");
}

void AmfDecoderLog::WriteText(const std::string& text)
{
    if (!enabled_) {
        return;
    }
    // The handle left by OpenLog serves the first line; later lines open the file anew, because
    // each write ends by closing it.
    if (!file_) {
        file_ = std::fopen(path_.c_str(), "a");
    }
    if (!file_) {
        return;
    }
    std::fputs(text.c_str(), file_);
    std::fputs("\n", file_);
    std::fclose(file_);
    file_ = nullptr;
}

void AmfDecoderLog::WriteLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    WriteText(text);
}

void AmfDecoderLog::LogResult(const char* message, amf::AMF_RESULT result)
{
    // Reads the counter without raising it: results are logged freely until enough dump texts were
    // written, then no more.
    if (counter_ < limit_) {
        WriteLine("%s\t\t%s", message, ResultName(result));
    }
}

void AmfDecoderLog::LogFrameDump(const char* format, ...)
{
    if (counter_ < limit_) {
        va_list args;
        va_start(args, format);
        std::string text = Format(format, args);
        va_end(args);
        WriteText(text);
        // Only dump texts count. With the limit of 20, calls 1 to 20 are written, call 21 writes
        // the closing note and moves the counter to 21, and later calls do nothing.
        ++counter_;
    } else if (counter_ == limit_) {
        WriteText("Dump frame...");
        ++counter_;
    }
}

void AmfDecoderLog::LogCapabilities(int accelerationType, const DecoderIoCaps& input,
                                    const DecoderIoCaps& output)
{
    if (capabilitiesLogged_) {
        return;
    }
    // Set before the text is built, so a decoder created again on the same log does not repeat the
    // block.
    capabilitiesLogged_ = true;
    std::string text = "\n\nDecoder capabilities:\n\tAcceleration Type:";
    switch (accelerationType) {
    case -1:
        text += "AMF_ACCEL_NOT_SUPPORTED\n";
        break;
    case 0:
        text += "AMF_ACCEL_HARDWARE\n";
        break;
    case 1:
        text += "AMF_ACCEL_GPU\n";
        break;
    case 2:
        text += "AMF_ACCEL_SOFTWARE\n";
        break;
    default:
        break;
    }
    text += "\tInput capabilities:\n" + CapsText(input) + "\tOutput capabilities:\n" + CapsText(output);
    // The finished text goes straight to WriteText, past the cut made in Format, so the same limit
    // is applied here.
    if (text.size() > kMaxLineText) {
        text.resize(kMaxLineText);
    }
    WriteText(text);
}

void AmfDecoderLog::Close()
{
    // A handle is still open here only if no line was written since OpenLog. Setting it to null
    // lets the destructor call Close a second time.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}
