// The V4L2 side of device detection.

#include "suite/QivDxGrab4/V4L2Device.h"

#include "platform/win/FourCC.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace DxCapture {

namespace {

// A text field of a V4L2 structure: NUL-terminated by the API, read no further than its size
// whatever the driver wrote.
template <size_t N> std::string Field(const __u8 (&text)[N])
{
    return std::string(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), N));
}

int Ioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

// How one V4L2 pixel format is described: FourCC (0 uncompressed), colour space, codec name,
// bits per pixel (uncompressed) and the libavdevice name of the format.
struct PixelFormat
{
    uint32_t v4l2;
    uint32_t fourcc;
    LONG colorSpace;
    const char* codecName;
    int bitsPerPixel;
    const char* avName;
};

constexpr PixelFormat kPixelFormats[] = {
    {V4L2_PIX_FMT_YUYV, 0, 4, "Uncompressed", 16, "yuyv422"},
    {V4L2_PIX_FMT_UYVY, 0, 5, "Uncompressed", 16, "uyvy422"},
    {V4L2_PIX_FMT_YUV420, 0, 2, "Uncompressed", 12, "yuv420p"},
    {V4L2_PIX_FMT_NV12, 0, 6, "Uncompressed", 12, "nv12"},
    {V4L2_PIX_FMT_RGB24, 0, 3, "Uncompressed", 24, "rgb24"},
    {V4L2_PIX_FMT_BGR24, 0, 3, "Uncompressed", 24, "bgr24"},
    {V4L2_PIX_FMT_MJPEG, uint32_t(Platform::FourCC("MJPG")), 0, "Motion JPEG", 0, "mjpeg"},
    {V4L2_PIX_FMT_JPEG, uint32_t(Platform::FourCC("MJPG")), 0, "Motion JPEG", 0, "mjpeg"},
    {V4L2_PIX_FMT_H264, uint32_t(Platform::FourCC("H264")), 0, "H.264", 0, "h264"},
    {V4L2_PIX_FMT_MPEG, uint32_t(Platform::FourCC("MPG2")), 0, "MPEG-2", 0, "mpeg2video"},
    {V4L2_PIX_FMT_DV, uint32_t(Platform::FourCC("dvsd")), 0, "DV", 0, "dvvideo"},
};

const PixelFormat* FindPixelFormat(uint32_t v4l2)
{
    for (const PixelFormat& f : kPixelFormats) {
        if (f.v4l2 == v4l2) {
            return &f;
        }
    }
    return nullptr;
}

void AddOutput(CaptureDeviceInfo& info, const v4l2_fmtdesc& desc, const PixelFormat& pf, int w, int h,
               double fps)
{
    OutputFormat out;
    char name[160];
    std::snprintf(name, sizeof name, "%s %dx%d %.2f fps", Field(desc.description).c_str(), w, h, fps);
    out.name = name;
    out.fourcc = pf.fourcc;
    out.pixelCode = pf.v4l2;
    out.colorSpace = pf.colorSpace;
    out.codecName = pf.codecName;
    out.width = w;
    out.height = h;
    out.frameRate = fps;
    out.bitrate = pf.bitsPerPixel ? LONG(std::min(double(w) * h * pf.bitsPerPixel * fps, 2.0e9)) : 0;
    out.avFormatName = pf.avName;
    info.outputs.push_back(out);
}

void AddRates(int fd, CaptureDeviceInfo& info, const v4l2_fmtdesc& desc, const PixelFormat& pf, int w, int h)
{
    v4l2_frmivalenum ival{};
    ival.pixel_format = desc.pixelformat;
    ival.width = uint32_t(w);
    ival.height = uint32_t(h);
    bool any = false;
    for (ival.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0; ++ival.index) {
        if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (ival.discrete.numerator) {
                AddOutput(info, desc, pf, w, h, double(ival.discrete.denominator) / ival.discrete.numerator);
                any = true;
            }
        } else {
            // A range: the fastest rate it allows.
            if (ival.stepwise.min.numerator) {
                AddOutput(info, desc, pf, w, h,
                          double(ival.stepwise.min.denominator) / ival.stepwise.min.numerator);
                any = true;
            }
            break;
        }
    }
    if (!any) {
        AddOutput(info, desc, pf, w, h, 0);
    }
}

} // namespace

std::vector<std::string> V4L2Nodes()
{
    const char* dirEnv = std::getenv("ORBELLE_V4L2_DEV_DIR");
    std::string dir = dirEnv && *dirEnv ? dirEnv : "/dev";
    std::vector<std::pair<int, std::string>> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            int n = 0;
            char rest = 0;
            if (std::sscanf(e->d_name, "video%d%c", &n, &rest) == 1) {
                found.emplace_back(n, dir + "/" + e->d_name);
            }
        }
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> nodes;
    for (auto& f : found) {
        nodes.push_back(f.second);
    }
    return nodes;
}

bool QueryV4L2Device(const std::string& path, CaptureDeviceInfo& info, std::string& error)
{
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot open the video device " + path + ": " + std::strerror(errno) + ".";
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    v4l2_capability cap{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) < 0) {
        error = path + " is not a V4L2 device (VIDIOC_QUERYCAP: " + std::strerror(errno) + ").";
        return false;
    }
    uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
        error = path + " does not capture video.";
        return false;
    }
    info = CaptureDeviceInfo{};
    info.key = path;
    info.name = Field(cap.card);
    info.avFormat = "v4l2";
    info.avUrl = path;
    info.sound = SoundSource::Backend;

    bool analog = false;
    v4l2_input input{};
    for (input.index = 0; Ioctl(fd, VIDIOC_ENUMINPUT, &input) == 0; ++input.index) {
        info.inputs.push_back(Field(input.name));
        if (input.std != 0) {
            analog = true;
        }
    }
    int current = 0;
    if (Ioctl(fd, VIDIOC_G_INPUT, &current) == 0) {
        info.currentInput = current;
    }
    info.type = analog ? 4 : 2;

    if (analog) {
        v4l2_std_id now = 0;
        bool haveNow = Ioctl(fd, VIDIOC_G_STD, &now) == 0;
        v4l2_standard std{};
        for (std.index = 0; Ioctl(fd, VIDIOC_ENUMSTD, &std) == 0; ++std.index) {
            if (haveNow && (std.id & now) == now && info.currentStandard < 0) {
                info.currentStandard = int(info.standards.size());
            }
            info.standards.push_back(Field(std.name));
        }
    }

    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; Ioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
        const PixelFormat* pf = FindPixelFormat(desc.pixelformat);
        if (!pf) {
            continue; // a format libavdevice is not asked for
        }
        v4l2_frmsizeenum size{};
        size.pixel_format = desc.pixelformat;
        bool any = false;
        for (size.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                AddRates(fd, info, desc, *pf, int(size.discrete.width), int(size.discrete.height));
                any = true;
            } else {
                // A range of sizes: its largest and its smallest.
                AddRates(fd, info, desc, *pf, int(size.stepwise.max_width), int(size.stepwise.max_height));
                AddRates(fd, info, desc, *pf, int(size.stepwise.min_width), int(size.stepwise.min_height));
                any = true;
                break;
            }
        }
        if (!any) {
            v4l2_format fmt{};
            fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (Ioctl(fd, VIDIOC_G_FMT, &fmt) == 0 && fmt.fmt.pix.pixelformat == desc.pixelformat) {
                AddRates(fd, info, desc, *pf, int(fmt.fmt.pix.width), int(fmt.fmt.pix.height));
            }
        }
    }
    if (info.outputs.empty()) {
        error = path + " offers no picture format that can be captured.";
        return false;
    }
    return true;
}

} // namespace DxCapture
