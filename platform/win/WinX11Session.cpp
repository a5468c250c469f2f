// The X11 session over XCB: one connection per process, MIT-SHM for screen pixels, XFIXES for the
// cursor picture, XTEST for synthetic input and XInput 2 raw events for the desktop's input.

#include "platform/win/WinX11Session.h"

#include "platform/win/WinError.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::X11 {

namespace {

struct Session
{
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int width = 0;
    int height = 0;
    bool trueColour32 = false; // 24 or 32-bit depth stored in 32-bit pixels, red 0xFF0000
    std::string unavailable;
    bool shm = false;
    bool xfixes = false;
    bool xtest = false;
    uint8_t xinputOpcode = 0; // 0: no XInput 2.2
};

std::string Unavailable()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        return wayland && *wayland ? "a Wayland session without an X11 display" : "DISPLAY is not set";
    }
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (type && std::strcmp(type, "wayland") == 0) {
        return "a Wayland session: its X11 display shows only the programs running through it";
    }
    return {};
}

bool HasExtension(xcb_connection_t* c, const char* name)
{
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

Session& TheSession()
{
    static Session* session = [] {
        auto* s = new Session;
        s->unavailable = Unavailable();
        if (!s->unavailable.empty()) {
            return s;
        }
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
        if (!c || xcb_connection_has_error(c)) {
            if (c) {
                xcb_disconnect(c);
            }
            s->unavailable = std::string("the X11 display ") + std::getenv("DISPLAY") + " cannot be opened";
            return s;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        s->connection = c;
        s->root = it.data->root;
        s->width = it.data->width_in_pixels;
        s->height = it.data->height_in_pixels;
        const uint8_t depth = it.data->root_depth;
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(it.data); d.rem;
             xcb_depth_next(&d)) {
            if (d.data->depth != depth) {
                continue;
            }
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
                 xcb_visualtype_next(&v)) {
                if (v.data->visual_id == it.data->root_visual) {
                    s->trueColour32 = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                                      v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                                      v.data->blue_mask == 0xFF;
                }
            }
        }
        bool pixels32 = false;
        for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem;
             xcb_format_next(&f)) {
            if (f.data->depth == depth) {
                pixels32 = f.data->bits_per_pixel == 32;
            }
        }
        s->trueColour32 = s->trueColour32 && pixels32;
        s->shm = HasExtension(c, "MIT-SHM");
        if (HasExtension(c, "XFIXES")) {
            xcb_xfixes_query_version_reply_t* v =
                xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr);
            s->xfixes = v && v->major_version >= 1;
            std::free(v);
        }
        s->xtest = HasExtension(c, "XTEST");
        const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
        if (xi && xi->present) {
            xcb_input_xi_query_version_reply_t* v =
                xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
            if (v && (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 2))) {
                s->xinputOpcode = xi->major_opcode;
            }
            std::free(v);
        }
        return s;
    }();
    return *session;
}

// The session, or null with ERROR_ACCESS_DENIED.
Session* Open()
{
    Session& s = TheSession();
    if (!s.connection) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return &s;
}

// A shared-memory segment attached to the server, reused while its size fits.
struct ShmBuffer
{
    std::mutex mutex;
    int id = -1;
    uint8_t* data = nullptr;
    size_t size = 0;
    xcb_shm_seg_t seg = 0;
};

ShmBuffer& Shm()
{
    static auto* buffer = new ShmBuffer;
    return *buffer;
}

// Bytes of one shared-memory request of a screen grab. The server fills one band while this
// process takes the one before out of the segment; this process is usually the quicker, so it
// waits for every band, and each wait puts this thread to sleep and wakes it again. Bands of about
// 1.5 MiB (204 rows of a 1920-pixel screen) make eight requests of a 1080-row frame instead of 17
// of 64 rows: measured frame by frame in turns on a shared machine, this thread's processor time
// per frame fell by 6-9 % and the frame took no longer.
constexpr size_t kBandBytes = size_t(3) << 19;

// The rows of the next band, with remaining rows of rowBytes each left to ask for. The last bands
// are halved down, so that what is left to copy after the server's last band is short.
int BandRows(int remaining, size_t rowBytes)
{
    const int full = static_cast<int>(std::max<size_t>(1, kBandBytes / std::max<size_t>(rowBytes, 1)));
    if (remaining >= 2 * full) {
        return full;
    }
    return remaining > full / 4 ? (remaining + 1) / 2 : remaining;
}

// One band of a grab: its first row, counted from the rectangle's top, and its rows.
struct Band
{
    int row = 0;
    int rows = 0;
};

std::vector<Band> Bands(int height, size_t rowBytes)
{
    std::vector<Band> bands;
    for (int row = 0; row < height;) {
        const int rows = BandRows(height - row, rowBytes);
        bands.push_back({row, rows});
        row += rows;
    }
    return bands;
}

// A new segment of size bytes, attached here and to the server; false when either refuses.
bool AttachSegment(Session& s, size_t size, int& id, uint8_t*& data, xcb_shm_seg_t& seg)
{
    id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) {
        return false;
    }
    void* mapped = shmat(id, nullptr, 0);
    // Marked for removal at once: it goes when the server and this process have let go of it.
    shmctl(id, IPC_RMID, nullptr);
    if (mapped == reinterpret_cast<void*>(-1)) {
        return false;
    }
    seg = xcb_generate_id(s.connection);
    xcb_generic_error_t* error =
        xcb_request_check(s.connection, xcb_shm_attach_checked(s.connection, seg, id, 0));
    if (error) {
        std::free(error);
        shmdt(mapped);
        return false;
    }
    data = static_cast<uint8_t*>(mapped);
    return true;
}

bool EnsureShm(Session& s, ShmBuffer& b, size_t size)
{
    if (b.data && b.size >= size) {
        return true;
    }
    if (b.data) {
        xcb_shm_detach(s.connection, b.seg);
        shmdt(b.data);
        b.data = nullptr;
    }
    if (!AttachSegment(s, size, b.id, b.data, b.seg)) {
        b.data = nullptr;
        return false;
    }
    b.size = size;
    return true;
}

// Sets the fourth byte of count 32-bit pixels to 255 where they lie. Run on a band the server has
// just written, which is still in the caches.
void MakeOpaque(uint8_t* pixels, size_t count)
{
    auto* p = reinterpret_cast<uint32_t*>(pixels);
    size_t i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(p + i) & 15) != 0; ++i) {
        p[i] |= 0xFF000000u;
    }
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(p + i);
        _mm_store_si128(at, _mm_or_si128(_mm_load_si128(at), opaque));
    }
    for (; i < count; ++i) {
        p[i] |= 0xFF000000u;
    }
}

// Whether the processor has AVX2 and the system saves its registers, asked of the processor
// itself: the compiler's own check would give the library a global constructor.
bool HasAvx2()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) {
        return false;
    }
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) { // the XMM and YMM registers are saved on a switch
        return false;
    }
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

// CopyRows with 32-byte loads and stores, four of each to a step, for processors with AVX2: the
// same bytes for about a tenth less of this thread's processor time per frame than the 16-byte
// copy.
__attribute__((target("avx2"))) void CopyRowsAvx2(const uint8_t* from, int fromStride, int width, int height,
                                                  uint8_t* to, int toStride)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (int row = 0; row < height; ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + static_cast<ptrdiff_t>(row) * fromStride);
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<ptrdiff_t>(row) * toStride);
        int col = 0;
        for (; col < width && (reinterpret_cast<uintptr_t>(out + col) & 31) != 0; ++col) {
            out[col] = in[col] | 0xFF000000u;
        }
        for (; col + 32 <= width; col += 32) {
            const auto* at = reinterpret_cast<const __m256i*>(in + col);
            const __m256i a = _mm256_loadu_si256(at);
            const __m256i b = _mm256_loadu_si256(at + 1);
            const __m256i c = _mm256_loadu_si256(at + 2);
            const __m256i d = _mm256_loadu_si256(at + 3);
            auto* into = reinterpret_cast<__m256i*>(out + col);
            _mm256_stream_si256(into, _mm256_or_si256(a, opaque));
            _mm256_stream_si256(into + 1, _mm256_or_si256(b, opaque));
            _mm256_stream_si256(into + 2, _mm256_or_si256(c, opaque));
            _mm256_stream_si256(into + 3, _mm256_or_si256(d, opaque));
        }
        for (; col + 8 <= width; col += 8) {
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + col));
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out + col), _mm256_or_si256(pixels, opaque));
        }
        for (; col < width; ++col) {
            out[col] = in[col] | 0xFF000000u;
        }
    }
    _mm_sfence();
}

// Copies 32-bit pixel rows with the fourth byte set to 255. The rows of a whole screen are far
// larger than the caches, so the stores go straight to memory (non-temporal), which spares the
// reads of the destination that ordinary stores would make.
void CopyRows(const uint8_t* from, int fromStride, int width, int height, uint8_t* to, int toStride)
{
    static const bool avx2 = HasAvx2();
    if (avx2) {
        CopyRowsAvx2(from, fromStride, width, height, to, toStride);
        return;
    }
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int row = 0; row < height; ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + static_cast<ptrdiff_t>(row) * fromStride);
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<ptrdiff_t>(row) * toStride);
        int col = 0;
        for (; col < width && (reinterpret_cast<uintptr_t>(out + col) & 15) != 0; ++col) {
            out[col] = in[col] | 0xFF000000u;
        }
        for (; col + 4 <= width; col += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + col));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + col), _mm_or_si128(pixels, opaque));
        }
        for (; col < width; ++col) {
            out[col] = in[col] | 0xFF000000u;
        }
    }
    _mm_sfence();
}

// Turns rows rows of width 32-bit pixels, stride bytes apart, upside down where they lie, with
// the fourth byte of each pixel set to 255: for a band the server has just written top row first
// into memory that keeps its rows bottom row first. The band is still in the caches, so this costs
// far less than a copy of it into other memory.
__attribute__((target("avx2"))) void TurnRowsAvx2(uint8_t* rows, size_t stride, int width, int count)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (int top = 0, bottom = count - 1; top <= bottom; ++top, --bottom) {
        auto* a = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(top) * stride);
        auto* b = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(bottom) * stride);
        int col = 0;
        for (; col + 8 <= width; col += 8) {
            const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + col));
            const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + col));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + col), _mm256_or_si256(lower, opaque));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + col), _mm256_or_si256(upper, opaque));
        }
        for (; col < width; ++col) {
            const uint32_t upper = a[col];
            a[col] = b[col] | 0xFF000000u;
            b[col] = upper | 0xFF000000u;
        }
    }
}

void TurnRows(uint8_t* rows, size_t stride, int width, int count)
{
    static const bool avx2 = HasAvx2();
    if (avx2) {
        TurnRowsAvx2(rows, stride, width, count);
        return;
    }
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int top = 0, bottom = count - 1; top <= bottom; ++top, --bottom) {
        auto* a = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(top) * stride);
        auto* b = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(bottom) * stride);
        int col = 0;
        for (; col + 4 <= width; col += 4) {
            const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + col));
            const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + col));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a + col), _mm_or_si128(lower, opaque));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + col), _mm_or_si128(upper, opaque));
        }
        for (; col < width; ++col) {
            const uint32_t upper = a[col];
            a[col] = b[col] | 0xFF000000u;
            b[col] = upper | 0xFF000000u;
        }
    }
}

// Pixel memory (NewPixelMemory): each mapping by its first byte's address.
struct PixelMemory
{
    size_t size = 0;      // bytes mapped, whole pages
    int reads = 0;        // screen reads into it while it is still private
    bool shared = false;  // swapped for a segment the server has attached as seg
    bool refused = false; // the swap or the server's attach failed: reads copy, as into any memory
    xcb_shm_seg_t seg = 0;
};

struct PixelMemories
{
    std::mutex mutex;
    std::map<uintptr_t, PixelMemory> byStart;
};

PixelMemories& ThePixelMemories()
{
    // Never destroyed: memory may be given back by objects that outlive static destruction.
    static auto* memories = new PixelMemories;
    return *memories;
}

// Swaps the pages of the mapping at start for a segment with the same bytes, at the same address,
// and attaches the segment to the server. False when any step fails; the memory then keeps its
// bytes, in whichever pages it has.
bool ShareMemory(Session& s, uint8_t* start, PixelMemory& m)
{
    const int id = shmget(IPC_PRIVATE, m.size, IPC_CREAT | 0600);
    if (id < 0) {
        return false;
    }
    void* staging = shmat(id, nullptr, 0);
    if (staging == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    std::memcpy(staging, start, m.size);
    // The segment replaces the private pages in place: the address every caller holds stays.
    void* at = shmat(id, start, SHM_REMAP);
    shmdt(staging);
    // Marked for removal at once: it goes when the server and this process have let go of it.
    shmctl(id, IPC_RMID, nullptr);
    if (at != start) {
        return false;
    }
    m.seg = xcb_generate_id(s.connection);
    xcb_generic_error_t* error =
        xcb_request_check(s.connection, xcb_shm_attach_checked(s.connection, m.seg, id, 0));
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

// GrabScreen of an on-screen rectangle whose rows lie in pixel memory, width x 4 bytes apart
// (stride either way): from the memory's second read on, the server writes the rows into the
// memory itself, in bands, and this thread turns each band upside down (rows stored bottom row
// first) or makes it opaque while the server writes the next. False, with nothing written, when
// the rows are not in pixel memory, on the memory's first read, or when the server cannot write
// into it: the caller then reads through its own segment.
bool ReadIntoPixelMemory(Session& s, int x, int y, int width, int height, uint8_t* dst, int stride)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (static_cast<size_t>(std::abs(stride)) != rowBytes) {
        return false;
    }
    uint8_t* lowest = stride > 0 ? dst : dst - static_cast<size_t>(height - 1) * rowBytes;
    const auto low = reinterpret_cast<uintptr_t>(lowest);
    PixelMemories& memories = ThePixelMemories();
    std::lock_guard lock(memories.mutex);
    auto it = memories.byStart.upper_bound(low);
    if (it == memories.byStart.begin()) {
        return false;
    }
    --it;
    PixelMemory& m = it->second;
    const size_t offset = low - it->first;
    if (offset + rowBytes * height > m.size || m.refused) {
        return false;
    }
    if (!m.shared) {
        // A memory read once (a single screenshot) is never swapped: the swap copies it whole.
        if (++m.reads < 2) {
            return false;
        }
        if (!ShareMemory(s, reinterpret_cast<uint8_t*>(it->first), m)) {
            m.refused = true;
            return false;
        }
        m.shared = true;
    }
    xcb_connection_t* c = s.connection;
    const std::vector<Band> bands = Bands(height, rowBytes);
    // The memory row each band's top row lands in: rows stored upwards put the band at the far end.
    auto firstRow = [&](const Band& band) { return stride > 0 ? band.row : height - band.row - band.rows; };
    std::vector<xcb_shm_get_image_cookie_t> cookies;
    for (const Band& band : bands) {
        cookies.push_back(xcb_shm_get_image(
            c, s.root, static_cast<int16_t>(x), static_cast<int16_t>(y + band.row),
            static_cast<uint16_t>(width), static_cast<uint16_t>(band.rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
            m.seg, static_cast<uint32_t>(offset + static_cast<size_t>(firstRow(band)) * rowBytes)));
    }
    xcb_flush(c);
    bool complete = true;
    for (size_t i = 0; i < cookies.size(); ++i) {
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(c, cookies[i], nullptr);
        complete = complete && reply != nullptr;
        std::free(reply);
        if (complete) {
            const Band& band = bands[i];
            uint8_t* rows = lowest + static_cast<size_t>(firstRow(band)) * rowBytes;
            if (stride > 0) {
                MakeOpaque(rows, static_cast<size_t>(band.rows) * width);
            } else {
                TurnRows(rows, rowBytes, width, band.rows);
            }
        }
    }
    return complete;
}

struct Listeners
{
    std::mutex mutex;
    std::map<int, InputListener> byId;
    int next = 1;
    bool started = false;
};

Listeners& TheListeners()
{
    static auto* listeners = new Listeners;
    return *listeners;
}

void Deliver(const InputEvent& event)
{
    Listeners& l = TheListeners();
    std::lock_guard lock(l.mutex);
    for (auto& [id, listener] : l.byId) {
        listener(event);
    }
}

// What an event of the display is for the listeners; false for events they do not see.
bool Translate(const Session* s, const xcb_generic_event_t* event, InputEvent& out)
{
    const uint8_t type = event->response_type & 0x7F;
    if (type == XCB_KEY_PRESS) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        out.kind = InputEvent::GrabbedKey;
        out.keyCode = key->detail;
        out.state = key->state;
        out.time = key->time;
        out.x = key->root_x;
        out.y = key->root_y;
        return true;
    }
    if (type != XCB_GE_GENERIC ||
        reinterpret_cast<const xcb_ge_generic_event_t*>(event)->extension != s->xinputOpcode) {
        return false;
    }
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
    out.time = raw->time;
    switch (raw->event_type) {
    case XCB_INPUT_RAW_MOTION:
        out.kind = InputEvent::Motion;
        return true;
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        out.kind =
            raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS ? InputEvent::ButtonDown : InputEvent::ButtonUp;
        out.button = static_cast<int>(raw->detail);
        return true;
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE:
        out.kind = raw->event_type == XCB_INPUT_RAW_KEY_PRESS ? InputEvent::KeyDown : InputEvent::KeyUp;
        out.keyCode = static_cast<uint8_t>(raw->detail);
        return true;
    default:
        return false;
    }
}

// How often the pointer's place is read between events: the server reports no input for a
// pointer moved by XWarpPointer (SetCursorPos, xdotool), so such moves are seen this way.
constexpr int kPointerPollMilliseconds = 10;

// startX, startY: the pointer's place when the reader was asked for, read by the caller, so a
// move made before this thread first runs is still delivered (read here, it would be taken for
// the starting place and never reported).
void ReadEvents(Session* s, int startX, int startY)
{
    xcb_connection_t* c = s->connection;
    int lastX = startX, lastY = startY;
    auto deliverMotion = [&](int x, int y, uint32_t time) {
        if (x == lastX && y == lastY) {
            return;
        }
        lastX = x;
        lastY = y;
        InputEvent motion;
        motion.kind = InputEvent::Motion;
        motion.x = x;
        motion.y = y;
        motion.time = time;
        Deliver(motion);
    };
    const int fd = xcb_get_file_descriptor(c);
    while (!xcb_connection_has_error(c)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            InputEvent out;
            const bool known = Translate(s, event, out);
            std::free(event);
            if (!known) {
                continue;
            }
            // Raw events carry device motion, not the pointer's place: it is read now, which is
            // where the event left the pointer as long as the reading keeps up.
            if (out.kind != InputEvent::GrabbedKey && !PointerPosition(out.x, out.y)) {
                continue;
            }
            if (out.kind == InputEvent::Motion) {
                deliverMotion(out.x, out.y, out.time);
            } else {
                Deliver(out);
            }
        }
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, kPointerPollMilliseconds) == 0) {
            int x = 0, y = 0;
            if (PointerPosition(x, y)) {
                deliverMotion(x, y, static_cast<uint32_t>(GetTickCount()));
            }
        }
    }
}

} // namespace

xcb_connection_t* Connection()
{
    Session* s = Open();
    return s ? s->connection : nullptr;
}

uint32_t Root()
{
    Session* s = Open();
    return s ? s->root : 0;
}

bool ScreenSize(int& width, int& height)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    width = s->width;
    height = s->height;
    return true;
}

std::string UnavailableText()
{
    return TheSession().unavailable;
}

bool GrabScreen(int x, int y, int width, int height, uint8_t* dst, int stride)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    if (!s->trueColour32) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    if (width <= 0 || height <= 0) {
        return true;
    }
    // The part on the screen; the rest stays black.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, s->width);
    const int bottom = std::min(y + height, s->height);
    if (left >= right || top >= bottom || left != x || top != y || right != x + width ||
        bottom != y + height) {
        for (int row = 0; row < height; ++row) {
            auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(row) * stride);
            std::fill(out, out + width, 0xFF000000u);
        }
    }
    if (left >= right || top >= bottom) {
        return true;
    }
    const int w = right - left;
    const int h = bottom - top;
    uint8_t* target = dst + static_cast<ptrdiff_t>(top - y) * stride + static_cast<size_t>(left - x) * 4;
    xcb_connection_t* c = s->connection;
    if (s->shm && w == width && h == height && ReadIntoPixelMemory(*s, x, y, w, h, target, stride)) {
        return true;
    }
    if (s->shm) {
        ShmBuffer& b = Shm();
        std::lock_guard lock(b.mutex);
        if (EnsureShm(*s, b, static_cast<size_t>(w) * h * 4)) {
            // The rectangle is asked for in bands, all at once: while this process copies one
            // band out of the segment, the server fills the next.
            const std::vector<Band> bands = Bands(h, static_cast<size_t>(w) * 4);
            std::vector<xcb_shm_get_image_cookie_t> cookies;
            for (const Band& band : bands) {
                cookies.push_back(xcb_shm_get_image(
                    c, s->root, static_cast<int16_t>(left), static_cast<int16_t>(top + band.row),
                    static_cast<uint16_t>(w), static_cast<uint16_t>(band.rows), ~0u,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, b.seg, static_cast<uint32_t>(band.row) * w * 4));
            }
            xcb_flush(c);
            bool complete = true;
            for (size_t i = 0; i < cookies.size(); ++i) {
                xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(c, cookies[i], nullptr);
                complete = complete && reply != nullptr;
                std::free(reply);
                if (complete) {
                    const Band& band = bands[i];
                    CopyRows(b.data + static_cast<size_t>(band.row) * w * 4, w * 4, w, band.rows,
                             target + static_cast<ptrdiff_t>(band.row) * stride, stride);
                }
            }
            if (complete) {
                return true;
            }
        }
    }
    // Without shared memory (a remote display): the pixels travel in the reply, in bands that
    // stay below the request size limit.
    const int band = std::max(1, static_cast<int>((4u << 20) / (static_cast<unsigned>(w) * 4)));
    for (int row = 0; row < h; row += band) {
        const int rows = std::min(band, h - row);
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root,
                                              static_cast<int16_t>(left), static_cast<int16_t>(top + row),
                                              static_cast<uint16_t>(w), static_cast<uint16_t>(rows), ~0u),
                                nullptr);
        if (!reply || xcb_get_image_data_length(reply) < w * rows * 4) {
            std::free(reply);
            SetLastError(ERROR_READ_FAULT);
            return false;
        }
        CopyRows(xcb_get_image_data(reply), w * 4, w, rows, target + static_cast<ptrdiff_t>(row) * stride,
                 stride);
        std::free(reply);
    }
    return true;
}

class SharedPixels
{
public:
    int id = -1;
    uint8_t* data = nullptr;
    size_t size = 0;
    xcb_shm_seg_t seg = 0;
};

SharedPixels* NewSharedPixels(size_t bytes)
{
    Session* s = Open();
    if (!s) {
        return nullptr;
    }
    if (!s->shm || bytes == 0) {
        SetLastError(s->shm ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto pixels = std::make_unique<SharedPixels>();
    if (!AttachSegment(*s, bytes, pixels->id, pixels->data, pixels->seg)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pixels->size = bytes;
    return pixels.release();
}

void DeleteSharedPixels(SharedPixels* pixels)
{
    if (!pixels) {
        return;
    }
    // Every read into the segment has had its reply, so the server writes into it no more.
    Session& s = TheSession();
    xcb_shm_detach(s.connection, pixels->seg);
    xcb_flush(s.connection);
    shmdt(pixels->data);
    delete pixels;
}

uint8_t* SharedPixelsBits(const SharedPixels* pixels)
{
    return pixels ? pixels->data : nullptr;
}

size_t SharedPixelsSize(const SharedPixels* pixels)
{
    return pixels ? pixels->size : 0;
}

bool GrabScreenInto(SharedPixels* pixels, size_t offset, int x, int y, int width, int height)
{
    if (!pixels || width < 0 || height < 0 ||
        offset + static_cast<size_t>(width) * height * 4 > pixels->size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    Session* s = Open();
    if (!s) {
        return false;
    }
    uint8_t* target = pixels->data + offset;
    const int stride = width * 4;
    // A rectangle reaching off the screen takes the general path, which blackens the part outside.
    if (!s->trueColour32 || width == 0 || height == 0 || x < 0 || y < 0 || x + width > s->width ||
        y + height > s->height) {
        return GrabScreen(x, y, width, height, target, stride);
    }
    // The server writes each band straight into the memory; while this process makes a band
    // opaque, the server fills the next one.
    xcb_connection_t* c = s->connection;
    const std::vector<Band> bands = Bands(height, static_cast<size_t>(stride));
    std::vector<xcb_shm_get_image_cookie_t> cookies;
    for (const Band& band : bands) {
        cookies.push_back(xcb_shm_get_image(
            c, s->root, static_cast<int16_t>(x), static_cast<int16_t>(y + band.row),
            static_cast<uint16_t>(width), static_cast<uint16_t>(band.rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
            pixels->seg, static_cast<uint32_t>(offset + static_cast<size_t>(band.row) * stride)));
    }
    xcb_flush(c);
    bool complete = true;
    for (size_t i = 0; i < cookies.size(); ++i) {
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(c, cookies[i], nullptr);
        complete = complete && reply != nullptr;
        std::free(reply);
        if (complete) {
            const Band& band = bands[i];
            MakeOpaque(target + static_cast<size_t>(band.row) * stride,
                       static_cast<size_t>(band.rows) * width);
        }
    }
    return complete || GrabScreen(x, y, width, height, target, stride);
}

void* NewPixelMemory(size_t bytes)
{
    if (bytes == 0) {
        return nullptr;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = (bytes + page - 1) / page * page;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    // Large pages where the system offers them: a few faults for a picture instead of one a page.
    madvise(mapping, size, MADV_HUGEPAGE);
    PixelMemories& memories = ThePixelMemories();
    std::lock_guard lock(memories.mutex);
    memories.byStart[reinterpret_cast<uintptr_t>(mapping)].size = size;
    return mapping;
}

void DeletePixelMemory(void* memory)
{
    if (!memory) {
        return;
    }
    PixelMemories& memories = ThePixelMemories();
    std::lock_guard lock(memories.mutex);
    const auto it = memories.byStart.find(reinterpret_cast<uintptr_t>(memory));
    if (it == memories.byStart.end()) {
        return;
    }
    if (it->second.shared) {
        // Every read into the segment has had its reply, so the server writes into it no more.
        Session& s = TheSession();
        xcb_shm_detach(s.connection, it->second.seg);
        xcb_flush(s.connection);
    }
    munmap(memory, it->second.size);
    memories.byStart.erase(it);
}

bool PointerPosition(int& x, int& y)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(s->connection, xcb_query_pointer(s->connection, s->root), nullptr);
    if (!reply) {
        SetLastError(ERROR_READ_FAULT);
        return false;
    }
    x = reply->root_x;
    y = reply->root_y;
    std::free(reply);
    return true;
}

bool WarpPointer(int x, int y)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    xcb_generic_error_t* error = xcb_request_check(
        s->connection, xcb_warp_pointer_checked(s->connection, XCB_NONE, s->root, 0, 0, 0, 0,
                                                static_cast<int16_t>(x), static_cast<int16_t>(y)));
    std::free(error);
    return error == nullptr;
}

namespace {

// The questions AskCursorAhead sent on this thread whose answers no CurrentCursor has taken.
struct CursorQuestions
{
    bool asked = false;
    xcb_xfixes_get_cursor_image_cookie_t image{};
    xcb_query_pointer_cookie_t pointer{};
};

thread_local CursorQuestions askedAhead;

} // namespace

void AskCursorAhead()
{
    Session* s = Open();
    if (!s || !s->xfixes) {
        return;
    }
    if (askedAhead.asked) {
        xcb_discard_reply(s->connection, askedAhead.image.sequence);
        xcb_discard_reply(s->connection, askedAhead.pointer.sequence);
    }
    askedAhead.image = xcb_xfixes_get_cursor_image(s->connection);
    askedAhead.pointer = xcb_query_pointer(s->connection, s->root);
    askedAhead.asked = true;
    // Sent now, so that the answers are the cursor as it is now, not when the next request goes.
    xcb_flush(s->connection);
}

bool CurrentCursor(CursorPicture& picture, int* x, int* y)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    if (!s->xfixes) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    const bool position = x && y;
    // Both questions go out before the first answer is waited for: one wait for the two. Asked
    // ahead, they went out already.
    const bool ahead = position && askedAhead.asked;
    askedAhead.asked = askedAhead.asked && !ahead;
    const xcb_xfixes_get_cursor_image_cookie_t image =
        ahead ? askedAhead.image : xcb_xfixes_get_cursor_image(s->connection);
    const xcb_query_pointer_cookie_t pointer =
        ahead ? askedAhead.pointer
              : (position ? xcb_query_pointer(s->connection, s->root) : xcb_query_pointer_cookie_t{});
    xcb_xfixes_get_cursor_image_reply_t* reply =
        xcb_xfixes_get_cursor_image_reply(s->connection, image, nullptr);
    if (position) {
        xcb_query_pointer_reply_t* at = xcb_query_pointer_reply(s->connection, pointer, nullptr);
        if (at) {
            *x = at->root_x;
            *y = at->root_y;
        }
        const bool read = at != nullptr;
        std::free(at);
        if (!read) {
            std::free(reply);
            SetLastError(ERROR_READ_FAULT);
            return false;
        }
    }
    if (!reply) {
        SetLastError(ERROR_READ_FAULT);
        return false;
    }
    picture.width = reply->width;
    picture.height = reply->height;
    picture.hotX = reply->xhot;
    picture.hotY = reply->yhot;
    picture.serial = reply->cursor_serial;
    const int count = std::min(xcb_xfixes_get_cursor_image_cursor_image_length(reply),
                               static_cast<int>(reply->width) * reply->height);
    const uint32_t* data = xcb_xfixes_get_cursor_image_cursor_image(reply);
    // The server sends premultiplied pixels; callers get them straight.
    picture.argb.resize(static_cast<size_t>(reply->width) * reply->height, 0);
    for (int i = 0; i < count; ++i) {
        const uint32_t p = data[i];
        const uint32_t a = p >> 24;
        if (a == 0 || a == 255) {
            picture.argb[i] = a ? p : 0;
            continue;
        }
        auto channel = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
        picture.argb[i] = (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
    std::free(reply);
    return true;
}

bool FakeKey(uint8_t keyCode, bool down)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    if (!s->xtest || keyCode == 0) {
        SetLastError(s->xtest ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return false;
    }
    xcb_test_fake_input(s->connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCode, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    xcb_flush(s->connection);
    return true;
}

bool FakeButton(int button, bool down)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    if (!s->xtest) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    xcb_test_fake_input(s->connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                        static_cast<uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(s->connection);
    return true;
}

bool FakeMotion(int x, int y)
{
    Session* s = Open();
    if (!s) {
        return false;
    }
    if (!s->xtest) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    xcb_test_fake_input(s->connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, s->root,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    xcb_flush(s->connection);
    return true;
}

int AddInputListener(InputListener listener)
{
    Session* s = Open();
    if (!s) {
        return 0;
    }
    if (!s->xinputOpcode) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    Listeners& l = TheListeners();
    std::lock_guard lock(l.mutex);
    if (!l.started) {
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
               XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                   XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                   XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
        xcb_generic_error_t* error = xcb_request_check(
            s->connection, xcb_input_xi_select_events_checked(s->connection, s->root, 1, &mask.head));
        if (error) {
            std::free(error);
            SetLastError(ERROR_NOT_SUPPORTED);
            return 0;
        }
        // The reader lives as long as the process: the connection's events have no other reader.
        int x = -1, y = -1;
        PointerPosition(x, y);
        std::thread(ReadEvents, s, x, y).detach();
        l.started = true;
    }
    const int id = l.next++;
    l.byId.emplace(id, std::move(listener));
    return id;
}

void RemoveInputListener(int id)
{
    Listeners& l = TheListeners();
    std::lock_guard lock(l.mutex);
    l.byId.erase(id);
}

namespace {

// Caps Lock and Num Lock (Mod2 on the usual keyboard maps) in every combination.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

} // namespace

DWORD GrabKey(uint8_t keyCode, uint16_t modifiers)
{
    Session* s = Open();
    if (!s) {
        return ERROR_ACCESS_DENIED;
    }
    if (keyCode == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i) {
        cookies[i] = xcb_grab_key_checked(s->connection, 1, s->root, modifiers | kLockVariants[i], keyCode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool taken = false;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(s->connection, cookie)) {
            taken = taken || error->error_code == XCB_ACCESS;
            std::free(error);
        }
    }
    if (taken) {
        UngrabKey(keyCode, modifiers);
        return ERROR_HOTKEY_ALREADY_REGISTERED;
    }
    return ERROR_SUCCESS;
}

void UngrabKey(uint8_t keyCode, uint16_t modifiers)
{
    Session* s = Open();
    if (!s) {
        return;
    }
    for (uint16_t lock : kLockVariants) {
        xcb_ungrab_key(s->connection, keyCode, s->root, modifiers | lock);
    }
    xcb_flush(s->connection);
}

} // namespace Platform::X11
