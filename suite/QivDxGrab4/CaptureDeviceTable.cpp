// The capture devices the control lists.

#include "suite/QivDxGrab4/CaptureDeviceTable.h"

#include "suite/QivDxGrab4/V4L2Device.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace DxCapture {

namespace {

constexpr uint32_t Code(const std::string& text)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v |= uint32_t(uint8_t(i < text.size() ? text[i] : ' ')) << (8 * i);
    }
    return v;
}

// A table output from its FourCC word: uncompressed codes become FourCC 0 with a colour space.
bool MakeTableOutput(const std::string& code, int w, int h, double fps, OutputFormat& out)
{
    out = OutputFormat{};
    out.width = w;
    out.height = h;
    out.frameRate = fps;
    out.pixelCode = Code(code);
    int bits = 0;
    if (code == "YUY2") {
        out.colorSpace = 4;
        out.avFormatName = "yuyv422";
        bits = 16;
    } else if (code == "I420") {
        out.colorSpace = 2;
        out.avFormatName = "yuv420p";
        bits = 12;
    } else if (code == "RGB3") {
        out.colorSpace = 3;
        out.avFormatName = "rgb24";
        bits = 24;
    } else if (code.size() == 4) {
        // A compressed code: the fake delivers the picture uncompressed but lists the code.
        out.fourcc = Code(code);
        out.avFormatName = "yuv420p";
    } else {
        return false;
    }
    out.codecName = out.fourcc ? code : "Uncompressed";
    out.bitrate = bits ? LONG(double(w) * h * bits * fps) : 0;
    char name[96];
    std::snprintf(name, sizeof name, "%s %dx%d %.2f fps", code.c_str(), w, h, fps);
    out.name = name;
    return true;
}

} // namespace

std::string DeviceTablePath()
{
    const char* path = std::getenv("ORBELLE_CAPTURE_DEVICES");
    return path && *path ? path : std::string();
}

CaptureDeviceInfo VirtualDevice()
{
    CaptureDeviceInfo info;
    info.key = "virtual";
    info.name = "Virtual Camera (test picture and tone)";
    info.type = 2;
    info.avFormat = "lavfi";
    info.inputs = {"Test picture"};
    info.sound = SoundSource::Tone;
    const int sizes[][2] = {{320, 240}, {640, 480}};
    for (auto& s : sizes) {
        OutputFormat out;
        MakeTableOutput("I420", s[0], s[1], 25, out);
        info.outputs.push_back(out);
    }
    return info;
}

std::string TestSourceGraph(const OutputFormat& output, SoundSource sound, int sampleRate, int channels)
{
    char video[256];
    std::snprintf(video, sizeof video, "testsrc2=size=%dx%d:rate=%.6g,format=%s,realtime[out0]", output.width,
                  output.height, output.frameRate > 0 ? output.frameRate : 25.0,
                  output.avFormatName.empty() ? "yuv420p" : output.avFormatName.c_str());
    std::string graph = video;
    if (sound == SoundSource::Tone) {
        char audio[256];
        std::snprintf(audio, sizeof audio,
                      ";sine=frequency=440:sample_rate=%d:samples_per_frame=%d,aformat=sample_fmts=s16:"
                      "channel_layouts=%s,arealtime[out1]",
                      sampleRate, sampleRate / 50 > 0 ? sampleRate / 50 : 1,
                      channels == 1 ? "mono" : "stereo");
        graph += audio;
    }
    return graph;
}

bool ReadDeviceTable(const std::string& path, std::vector<CaptureDeviceInfo>& devices, std::string& error)
{
    devices.clear();
    std::ifstream in(path);
    if (!in) {
        error = "Cannot read the device table " + path + ".";
        return false;
    }
    std::string line;
    int number = 0;
    CaptureDeviceInfo* dev = nullptr;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        devices.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        size_t end = line.find_last_not_of(" \t\r");
        line = line.substr(start, end - start + 1);
        size_t space = line.find(' ');
        std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (word == "device") {
            if (rest.empty()) {
                return fail("a device needs a name");
            }
            devices.emplace_back();
            dev = &devices.back();
            dev->key = "table:" + rest;
            dev->name = rest;
            dev->avFormat = "lavfi";
            dev->scripted = true;
            continue;
        }
        if (!dev) {
            return fail("\"" + word + "\" before the first device");
        }
        std::istringstream args(rest);
        if (word == "type") {
            if (!(args >> dev->type) || (dev->type != 1 && dev->type != 2 && dev->type != 4)) {
                return fail("the type is 1, 2 or 4");
            }
        } else if (word == "output") {
            std::string code, size;
            double fps = 0;
            int w = 0, h = 0;
            OutputFormat out;
            if (!(args >> code >> size >> fps) || std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 ||
                h < 16 || w > 4096 || h > 4096 || fps <= 0 || fps > 240 ||
                !MakeTableOutput(code, w, h, fps, out)) {
                return fail("an output is <fourcc> <width>x<height> <fps>");
            }
            dev->outputs.push_back(out);
        } else if (word == "input") {
            dev->inputs.push_back(rest);
        } else if (word == "standard") {
            dev->standards.push_back(rest);
        } else if (word == "current-standard") {
            if (!(args >> dev->currentStandard) || dev->currentStandard < 0) {
                return fail("current-standard needs an index");
            }
        } else if (word == "audio") {
            if (rest == "tone") {
                dev->sound = SoundSource::Tone;
            } else if (rest == "none") {
                dev->sound = SoundSource::None;
            } else if (rest == "sound") {
                dev->sound = SoundSource::Backend;
            } else {
                return fail("audio is tone, none or sound");
            }
        } else if (word == "busy") {
            dev->busy = true;
        } else if (word == "cassette") {
            dev->cassette = true;
        } else if (word == "operation") {
            if (!(args >> dev->operationReads) || dev->operationReads < 1) {
                return fail("operation needs a number of reads above 0");
            }
        } else if (word == "error") {
            LONG code = 0;
            if (!(args >> code) || code == 0) {
                return fail("an error is <non-zero code> <text>");
            }
            std::string text;
            std::getline(args >> std::ws, text);
            dev->errors.emplace_back(code, text);
        } else {
            return fail("unknown word \"" + word + "\"");
        }
    }
    for (CaptureDeviceInfo& d : devices) {
        if (d.outputs.empty()) {
            OutputFormat out;
            MakeTableOutput("I420", 320, 240, 25, out);
            d.outputs.push_back(out);
        }
        if (d.inputs.empty()) {
            d.inputs.push_back("Camera");
        }
        if (d.currentStandard >= int(d.standards.size())) {
            d.currentStandard = d.standards.empty() ? -1 : 0;
        }
        if (d.currentStandard < 0 && !d.standards.empty()) {
            d.currentStandard = 0;
        }
    }
    return true;
}

std::vector<CaptureDeviceInfo> DetectCaptureDevices(LONG types, std::string& note)
{
    std::vector<CaptureDeviceInfo> all;
    note.clear();
    std::string table = DeviceTablePath();
    if (!table.empty()) {
        if (!ReadDeviceTable(table, all, note)) {
            all.clear();
        }
    } else {
        for (const std::string& node : V4L2Nodes()) {
            CaptureDeviceInfo info;
            std::string why;
            if (QueryV4L2Device(node, info, why)) {
                all.push_back(std::move(info));
            } else {
                note += why + "\n";
            }
        }
        // IEEE 1394: node 0 is the machine's own controller; a further node is a device on the bus.
        for (int n = 1; n < 16; ++n) {
            std::string node = "/dev/fw" + std::to_string(n);
            std::ifstream probe(node);
            if (!probe) {
                continue;
            }
            CaptureDeviceInfo dv;
            dv.key = node;
            dv.name = "DV Camcorder (IEEE 1394 " + node + ")";
            dv.type = 1;
            dv.avFormat = "iec61883";
            dv.avUrl = "auto";
            dv.sound = SoundSource::None; // the sound is in the DV stream
            dv.inputs = {"DV"};
            OutputFormat out;
            MakeTableOutput("dvsd", 720, 576, 25, out);
            out.codecName = "DV";
            out.avFormatName = "dvvideo";
            out.bitrate = 25000000;
            dv.outputs = {out};
            all.push_back(dv);
        }
        all.push_back(VirtualDevice());
    }
    std::vector<CaptureDeviceInfo> wanted;
    for (CaptureDeviceInfo& d : all) {
        if (d.type & types) {
            wanted.push_back(std::move(d));
        }
    }
    return wanted;
}

} // namespace DxCapture
