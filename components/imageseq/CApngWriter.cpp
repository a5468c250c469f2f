#include "components/imageseq/CApngWriter.h"

#include "components/imageseq/FrameDelay.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint64_t kFileBuffer = 0x1E00000;
constexpr size_t kMaxChunkData = 32768;

void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
void PutBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// The magnitude of a filtered byte taken as a signed value.
inline uint32_t Magnitude(uint8_t b)
{
    return b < 128 ? b : 256u - b;
}

inline uint8_t Paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

// Shrinks the window size in the zlib header to what the data needs, as libpng does, so
// decoders allocate no more than the frame requires.
void ShrinkZlibHeader(uint8_t* data, size_t size, int width, int height, int samples)
{
    if (width < 16384 && height < 16384 && size >= 2) {
        unsigned cmf = data[0];
        if ((cmf & 0x0F) == 8 && (cmf & 0xF0) <= 0x70) {
            unsigned cinfo = cmf >> 4;
            uint64_t uncompressed = (uint64_t(width) * samples + 1) * uint64_t(height);
            uint64_t window = 1ull << (cinfo + 8);
            while (cinfo > 0 && window / 2 >= uncompressed && window / 2 >= 256) {
                window /= 2;
                --cinfo;
            }
            cmf = (cmf & 0x0F) | (cinfo << 4);
            unsigned flg = data[1] & 0xE0;
            flg += 0x1F - ((cmf << 8) + flg) % 0x1F;
            data[0] = uint8_t(cmf);
            data[1] = uint8_t(flg);
        }
    }
}

// What the worker threads may hold at once beyond the frames themselves.
constexpr uint64_t kWorkerMemory = 512ull << 20;

} // namespace

struct CApngWriter::Deflater
{
    z_stream stream{};
    bool ready = false;
    std::vector<uint8_t> output;

    ~Deflater()
    {
        if (ready) {
            deflateEnd(&stream);
        }
    }
    void Start()
    {
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
    }
    void Feed(const uint8_t* data, size_t size, int flush)
    {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) {
                throw 1;
            }
            if (flush == Z_FINISH) {
                if (result == Z_STREAM_END) {
                    break;
                }
            } else if (stream.avail_in == 0) {
                break;
            }
            if (stream.avail_out == 0) {
                throw 1;
            }
        }
    }
    size_t Produced() const { return output.size() - stream.avail_out; }
};

struct CApngWriter::Encoder
{
    // 0: unfiltered rows, default strategy; 1: filtered rows, filtered strategy.
    Deflater deflaters[2];
    std::vector<uint8_t> zeroRow;
    std::vector<uint8_t> candidates[5];

    // False when a stream cannot be set up.
    bool Init(size_t rowBytes, uint64_t bound)
    {
        for (int i = 0; i < 2; ++i) {
            Deflater& d = deflaters[i];
            if (deflateInit2(&d.stream, 9, Z_DEFLATED, 15, 8, i == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED) !=
                Z_OK) {
                return false;
            }
            d.ready = true;
            d.output.resize(bound);
        }
        zeroRow.assign(rowBytes, 0);
        for (auto& c : candidates) {
            c.assign(rowBytes, 0);
        }
        return true;
    }
};

struct CApngWriter::Job
{
    std::vector<uint8_t> rows;
    int x = 0, y = 0, width = 1, height = 1;
    uint8_t dispose = 0, blend = 0;
    uint32_t num = 0, den = 0;
    std::vector<uint8_t> data;
    bool done = false;
    bool failed = false;
};

CApngWriter::CApngWriter(int workers) : requestedWorkers_(workers) {}

CApngWriter::~CApngWriter()
{
    Release();
}

void CApngWriter::StopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    queued_.clear();
    inFlight_.clear();
    stopping_ = false;
}

void CApngWriter::WorkerLoop(std::unique_ptr<Encoder> encoder)
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            workReady_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
            if (stopping_) {
                return;
            }
            job = queued_.front();
            queued_.pop_front();
        }
        Encode(*encoder, *job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->done = true;
        }
        jobDone_.notify_all();
    }
}

void CApngWriter::Release()
{
    StopWorkers();
    file_.reset();
    inlineEncoder_.reset();
    pending_ = {};
    canvas_ = {};
    framesCounted_ = 0;
    dataFramesWritten_ = 0;
    sequence_ = 0;
}

bool CApngWriter::Create(int width, int height, int loopCount, bool alpha, bool grayscale,
                         const std::u16string& fileName)
{
    Release();
    if (width <= 0 || height <= 0) {
        return false;
    }
    try {
        width_ = width;
        height_ = height;
        loopCount_ = loopCount;
        colorType_ = grayscale ? (alpha ? 4 : 0) : (alpha ? 6 : 2);
        samples_ = colorType_ == 0 ? 1 : colorType_ == 4 ? 2 : colorType_ == 2 ? 3 : 4;
        size_t pixels = size_t(width) * size_t(height);
        uint64_t e = (uint64_t(width) * samples_ + 1) * uint64_t(height);
        size_t rowBytes = size_t(width) * samples_ + 1;
        auto encoder = std::make_unique<Encoder>();
        // The bound of the streams as set up: deflateBound depends on their parameters.
        if (!encoder->Init(rowBytes, 0)) {
            Release();
            return false;
        }
        uint64_t bound = e + (e + 7) / 8 + (e + 63) / 64 + 11;
        for (auto& d : encoder->deflaters) {
            bound = std::max<uint64_t>(bound, deflateBound(&d.stream, uLong(e)));
        }
        if (bound > 0xFFFFFFFFu) {
            Release();
            return false;
        }
        outputBound_ = bound;
        for (auto& d : encoder->deflaters) {
            d.output.resize(bound);
        }
        pending_.assign(pixels * 4, 0);
        canvas_.assign(pixels * 4, 0);
        file_ = NFileWriter::CBufferedFileWriter::Replacing(fileName, kFileBuffer);

        int workers = requestedWorkers_;
        if (workers < 0) {
            // Each worker holds two output buffers and its frame; beyond the cap the frames are
            // so large that fewer workers (down to one) keep the memory bounded.
            int cores = int(std::thread::hardware_concurrency());
            uint64_t perWorker = 2 * bound + 3 * uint64_t(pixels) * uint64_t(samples_);
            workers = std::min(4, cores - 1);
            workers = int(std::min<uint64_t>(uint64_t(std::max(workers, 0)), kWorkerMemory / perWorker));
            if (cores > 1) {
                workers = std::max(workers, 1);
            }
        }
        maxInFlight_ = size_t(workers) * 2;
        if (workers == 0) {
            inlineEncoder_ = std::move(encoder);
        }
        for (int i = 0; i < workers; ++i) {
            if (!encoder) {
                encoder = std::make_unique<Encoder>();
                if (!encoder->Init(rowBytes, bound)) {
                    Release();
                    return false;
                }
            }
            workers_.emplace_back(&CApngWriter::WorkerLoop, this, std::move(encoder));
            encoder.reset();
        }

        file_->Write(kSignature, 8);
        uint8_t ihdr[13];
        PutBe32(ihdr, uint32_t(width));
        PutBe32(ihdr + 4, uint32_t(height));
        ihdr[8] = 8;
        ihdr[9] = colorType_;
        ihdr[10] = ihdr[11] = ihdr[12] = 0;
        WriteChunk("IHDR", ihdr, 13, false);
        uint8_t actl[8];
        PutBe32(actl, 0);
        PutBe32(actl + 4, uint32_t(loopCount));
        WriteChunk("acTL", actl, 8, false);
    } catch (...) {
        Release();
        return false;
    }
    return true;
}

void CApngWriter::WriteChunk(const char* type, const uint8_t* data, uint32_t length, bool sequenced)
{
    uint8_t header[12];
    PutBe32(header, length + (sequenced ? 4 : 0));
    std::memcpy(header + 4, type, 4);
    size_t headerSize = 8;
    if (sequenced) {
        PutBe32(header + 8, sequence_++);
        headerSize = 12;
    }
    uLong crc = crc32(0, header + 4, uInt(headerSize - 4));
    if (length > 0) {
        crc = crc32(crc, data, length);
    }
    uint8_t trailer[4];
    PutBe32(trailer, uint32_t(crc));
    file_->Write(header, int64_t(headerSize));
    file_->Write(data, length);
    file_->Write(trailer, 4);
}

void CApngWriter::ConvertRows(uint8_t* buffer) const
{
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = buffer + size_t(y) * RowStride();
        uint8_t* out = row;
        for (int x = 0; x < width_; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            uint8_t b = p[0], g = p[1], r = p[2], a = p[3];
            switch (colorType_) {
            case 6:
                if (a == 0) {
                    r = g = b = 0;
                }
                out[0] = r;
                out[1] = g;
                out[2] = b;
                out[3] = a;
                out += 4;
                break;
            case 2:
                out[0] = r;
                out[1] = g;
                out[2] = b;
                out += 3;
                break;
            default: {
                uint8_t gray =
                    uint8_t((uint32_t(r) * 19595 + uint32_t(g) * 38470 + uint32_t(b) * 7471) >> 16);
                *out++ = gray;
                if (colorType_ == 4) {
                    *out++ = a;
                }
                break;
            }
            }
        }
    }
}

CApngWriter::Choice CApngWriter::Evaluate(const uint8_t* frame, Reference reference) const
{
    const uint8_t* ref = reference == ReferenceCanvas ? canvas_.data() : pending_.data();
    const bool hasAlpha = colorType_ == 4 || colorType_ == 6;
    const size_t spp = size_t(samples_);
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    uint64_t changed = 0;
    bool changedOpaque = true;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* f = frame + size_t(y) * RowStride();
        const uint8_t* r = ref + size_t(y) * RowStride();
        bool inPendingRows = y >= pendingY_ && y < pendingY_ + pendingHeight_;
        if (reference != ReferencePendingCleared || !inPendingRows) {
            if (std::memcmp(f, r, size_t(width_) * spp) == 0) {
                continue;
            }
        }
        for (int x = 0; x < width_; ++x) {
            const uint8_t* fp = f + size_t(x) * spp;
            const uint8_t* rp = r + size_t(x) * spp;
            if (reference == ReferencePendingCleared && inPendingRows && x >= pendingX_ &&
                x < pendingX_ + pendingWidth_) {
                rp = kZero;
            }
            if (std::memcmp(fp, rp, spp) != 0) {
                ++changed;
                if (hasAlpha && fp[spp - 1] != 255) {
                    changedOpaque = false;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    Choice choice;
    if (changed == 0) {
        choice = Choice{};
    } else {
        choice.x = minX;
        choice.y = minY;
        choice.width = maxX - minX + 1;
        choice.height = maxY - minY + 1;
        uint64_t cost = 0;
        for (int y = minY; y <= maxY; ++y) {
            const uint8_t* f = frame + size_t(y) * RowStride() + size_t(minX) * spp;
            for (int x = 0; x < choice.width; ++x, f += spp) {
                bool zero = true;
                for (size_t s = 0; s < spp; ++s) {
                    zero = zero && f[s] == 0;
                }
                cost += zero ? 0 : 1;
            }
        }
        choice.cost = cost;
    }
    if (hasAlpha && changedOpaque && changed < choice.cost) {
        choice.blend = 1;
        choice.cost = changed;
    }
    return choice;
}

void CApngWriter::AddFrame(uint8_t* buffer, int64_t size, uint32_t delayNumerator, uint32_t delayDenominator)
{
    if (!file_ || !buffer || size < int64_t(RowStride()) * height_) {
        throw 1;
    }
    ConvertRows(buffer);
    ++framesCounted_;
    if (framesCounted_ == 1) {
        std::memcpy(pending_.data(), buffer, pending_.size());
        std::memcpy(canvas_.data(), buffer, canvas_.size());
        pendingX_ = pendingY_ = 0;
        pendingWidth_ = width_;
        pendingHeight_ = height_;
        pendingBlend_ = 0;
        pendingNum_ = delayNumerator;
        pendingDen_ = delayDenominator;
        return;
    }
    const bool hasAlpha = colorType_ == 4 || colorType_ == 6;
    Choice best = Evaluate(buffer, ReferencePending);
    uint8_t dispose = 0;
    Choice previous = Evaluate(buffer, ReferenceCanvas);
    if (previous.cost < best.cost) {
        best = previous;
        dispose = 2;
    }
    if (hasAlpha) {
        Choice background = Evaluate(buffer, ReferencePendingCleared);
        if (background.cost < best.cost) {
            best = background;
            dispose = 1;
        }
    }
    WritePending(dispose);
    std::memcpy(pending_.data(), buffer, pending_.size());
    pendingX_ = best.x;
    pendingY_ = best.y;
    pendingWidth_ = best.width;
    pendingHeight_ = best.height;
    pendingBlend_ = best.blend;
    pendingNum_ = delayNumerator;
    pendingDen_ = delayDenominator;
    // Written last, so that a failed write leaves the pending frame as it should be.
    WriteDone(maxInFlight_);
}

void CApngWriter::WritePending(uint8_t dispose)
{
    PrepareRegion(dispose);
    auto job = std::make_shared<Job>();
    job->x = pendingX_;
    job->y = pendingY_;
    job->width = pendingWidth_;
    job->height = pendingHeight_;
    job->dispose = dispose;
    job->blend = pendingBlend_;
    job->num = pendingNum_;
    job->den = pendingDen_;
    const size_t rowBytes = size_t(pendingWidth_) * size_t(samples_);
    job->rows.resize(rowBytes * size_t(pendingHeight_));
    for (int r = 0; r < pendingHeight_; ++r) {
        std::memcpy(job->rows.data() + size_t(r) * rowBytes,
                    pending_.data() + size_t(pendingY_ + r) * RowStride() +
                        size_t(pendingX_) * size_t(samples_),
                    rowBytes);
    }
    if (workers_.empty()) {
        Encode(*inlineEncoder_, *job);
        WriteJob(*job);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(job);
        inFlight_.push_back(job);
    }
    workReady_.notify_one();
}

void CApngWriter::WriteDone(size_t keep)
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (inFlight_.empty()) {
                return;
            }
            if (!inFlight_.front()->done) {
                if (inFlight_.size() <= keep) {
                    return;
                }
                jobDone_.wait(lock, [&] { return inFlight_.front()->done; });
            }
            job = inFlight_.front();
            inFlight_.pop_front();
        }
        WriteJob(*job);
    }
}

void CApngWriter::WriteJob(Job& job)
{
    if (job.failed) {
        throw 1;
    }
    uint8_t fctl[26];
    PutBe32(fctl, sequence_++);
    PutBe32(fctl + 4, uint32_t(job.width));
    PutBe32(fctl + 8, uint32_t(job.height));
    PutBe32(fctl + 12, uint32_t(job.x));
    PutBe32(fctl + 16, uint32_t(job.y));
    uint16_t num = 0, den = 0;
    FrameDelay::ToApngFraction(job.num, job.den, &num, &den);
    PutBe16(fctl + 20, num);
    PutBe16(fctl + 22, den);
    fctl[24] = job.dispose;
    fctl[25] = job.blend;
    // The sequence number is part of the fcTL data here, not a separate header field.
    uint8_t header[8];
    PutBe32(header, 26);
    std::memcpy(header + 4, "fcTL", 4);
    uLong crc = crc32(crc32(0, header + 4, 4), fctl, 26);
    uint8_t trailer[4];
    PutBe32(trailer, uint32_t(crc));
    file_->Write(header, 8);
    file_->Write(fctl, 26);
    file_->Write(trailer, 4);

    bool first = dataFramesWritten_ == 0;
    for (size_t done = 0; done < job.data.size();) {
        size_t piece = std::min(kMaxChunkData, job.data.size() - done);
        WriteChunk(first ? "IDAT" : "fdAT", job.data.data() + done, uint32_t(piece), !first);
        done += piece;
    }
    ++dataFramesWritten_;
}

void CApngWriter::PrepareRegion(uint8_t dispose)
{
    const size_t spp = size_t(samples_);
    if (pendingBlend_ == 1) {
        for (int y = pendingY_; y < pendingY_ + pendingHeight_; ++y) {
            uint8_t* p = pending_.data() + size_t(y) * RowStride() + size_t(pendingX_) * spp;
            uint8_t* c = canvas_.data() + size_t(y) * RowStride() + size_t(pendingX_) * spp;
            for (int x = 0; x < pendingWidth_; ++x, p += spp, c += spp) {
                if (std::memcmp(p, c, spp) == 0) {
                    std::memset(p, 0, spp);
                } else if (dispose == 0) {
                    std::memcpy(c, p, spp);
                }
            }
        }
    } else if (dispose != 2) {
        std::memcpy(canvas_.data(), pending_.data(), canvas_.size());
    }
    if (dispose == 1) {
        for (int y = pendingY_; y < pendingY_ + pendingHeight_; ++y) {
            std::memset(canvas_.data() + size_t(y) * RowStride() + size_t(pendingX_) * spp, 0,
                        size_t(pendingWidth_) * spp);
        }
    }
}

void CApngWriter::Encode(Encoder& encoder, Job& job) const
{
    const size_t rowBytes = size_t(job.width) * size_t(samples_);
    Deflater& plain = encoder.deflaters[0];
    Deflater& filtered = encoder.deflaters[1];
    try {
        plain.Start();
        filtered.Start();
        uint8_t* line = encoder.candidates[0].data();
        line[0] = 0;
        for (int r = 0; r < job.height; ++r) {
            std::memcpy(line + 1, job.rows.data() + size_t(r) * rowBytes, rowBytes);
            plain.Feed(line, rowBytes + 1, Z_NO_FLUSH);
        }
        plain.Feed(nullptr, 0, Z_FINISH);
        FilterRegion(encoder, job, filtered);
        Deflater& chosen = filtered.Produced() < plain.Produced() ? filtered : plain;
        job.data.assign(chosen.output.data(), chosen.output.data() + chosen.Produced());
        ShrinkZlibHeader(job.data.data(), job.data.size(), job.width, job.height, samples_);
    } catch (...) {
        job.failed = true;
    }
    job.rows = {};
    deflateReset(&plain.stream);
    deflateReset(&filtered.stream);
}

void CApngWriter::FilterRegion(Encoder& encoder, const Job& job, Deflater& filtered) const
{
    const size_t spp = size_t(samples_);
    const size_t rowBytes = size_t(job.width) * spp;
    const uint8_t* previous = encoder.zeroRow.data() + 1;
    uint8_t* unfiltered = encoder.candidates[0].data();
    for (int r = 0; r < job.height; ++r) {
        const uint8_t* row = job.rows.data() + size_t(r) * rowBytes;
        unfiltered[0] = 0;
        std::memcpy(unfiltered + 1, row, rowBytes);

        // None.
        uint32_t bestSum = 0;
        for (size_t i = 0; i < rowBytes; ++i) {
            bestSum += Magnitude(row[i]);
        }
        const uint8_t* best = unfiltered;
        int types = r == 0 ? 2 : 5;
        for (int type = 1; type < types; ++type) {
            uint8_t* out = encoder.candidates[type].data();
            out[0] = uint8_t(type);
            uint8_t* o = out + 1;
            uint32_t sum = 0;
            size_t i = 0;
            for (; i < rowBytes && sum <= bestSum; ++i) {
                int left = i >= spp ? row[i - spp] : 0;
                int up = previous[i];
                int upLeft = i >= spp ? previous[i - spp] : 0;
                uint8_t predictor;
                switch (type) {
                case 1:
                    predictor = uint8_t(left);
                    break;
                case 2:
                    predictor = uint8_t(up);
                    break;
                case 3:
                    predictor = uint8_t((left + up) >> 1);
                    break;
                default:
                    predictor = Paeth(left, up, upLeft);
                    break;
                }
                o[i] = uint8_t(row[i] - predictor);
                sum += Magnitude(o[i]);
            }
            if (i == rowBytes && sum < bestSum) {
                bestSum = sum;
                best = out;
            }
        }
        filtered.Feed(best, rowBytes + 1, Z_NO_FLUSH);
        previous = row;
    }
    filtered.Feed(nullptr, 0, Z_FINISH);
}

void CApngWriter::Finish()
{
    if (!file_) {
        return;
    }
    if (framesCounted_ > 0) {
        WritePending(0);
    }
    WriteDone(0);
    static const uint8_t kText[16] = {'S', 'o', 'f', 't', 'w', 'a', 'r', 'e',
                                      0,   'O', 'r', 'b', 'e', 'l', 'l', 'e'};
    WriteChunk("tEXt", kText, 16, false);
    WriteChunk("IEND", nullptr, 0, false);
    file_->Flush();
    if (framesCounted_ > 0) {
        uint8_t actl[12];
        PutBe32(actl, uint32_t(framesCounted_));
        PutBe32(actl + 4, uint32_t(loopCount_));
        uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>("acTL"), 4), actl, 8);
        PutBe32(actl + 8, uint32_t(crc));
        file_->SetPosition(41, NFileWriter::FILE_BEGIN_POS);
        file_->Write(actl, 12);
    }
    file_->Commit();
    Release();
}
