#include "components/hwdecode/AvcSampleConverter.h"

#include "components/hwdecode/MediaObjects.h"

#include <cstring>

namespace {
size_t ReadLength(const uint8_t* p, int size)
{
    size_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}
} // namespace

AvcSampleConverter::AvcSampleConverter(const uint8_t* bytes, size_t count)
{
    if (bytes && count) {
        config_.assign(bytes, bytes + count);
    }
    const size_t n = config_.size();
    const uint8_t* c = config_.data();
    size_t start = 0;
    for (size_t i = 0; i + 5 <= n; ++i) {
        if (std::memcmp(c + i, "avcC", 4) == 0) {
            start = i + 4;
            break;
        }
    }
    if (start + 6 > n || c[start] != 1) {
        return;
    }
    nalLengthSize_ = (c[start + 4] & 3) + 1;
    size_t p = start + 6;
    auto readSets = [&](size_t setCount, std::vector<Entry>& entries) {
        for (size_t i = 0; i < setCount; ++i) {
            if (n - p < 2) {
                return false;
            }
            size_t length = ReadLength(c + p, 2);
            if (n - p - 2 < length) {
                return false;
            }
            entries.push_back({c + p + 2, length});
            p += 2 + length;
        }
        return true;
    };
    if (!readSets(c[start + 5] & 0x1F, spsEntries_) || p >= n) {
        spsEntries_.clear();
        return;
    }
    size_t ppsCount = c[p++];
    if (!readSets(ppsCount, ppsEntries_)) {
        spsEntries_.clear();
        ppsEntries_.clear();
        return;
    }
    parsed_ = true;
}

bool AvcSampleConverter::Walk(const uint8_t* data, size_t size, int lengthSize,
                              std::vector<Entry>& entries) const
{
    const size_t L = static_cast<size_t>(lengthSize);
    size_t p = 0;
    size_t r = size;
    while (r > 0) {
        if (r < L) {
            return false;
        }
        size_t length = ReadLength(data + p, lengthSize);
        if (length > r) {
            ++p;
            --r;
            if (r < L) {
                return false;
            }
            length = ReadLength(data + p, lengthSize);
            if (length > r) {
                return false;
            }
        }
        p += L;
        r -= L;
        if (length > r) {
            return false;
        }
        if (length > 0 && (data[p] & 0x1F) != 9) {
            entries.push_back({data + p, length});
        }
        p += length;
        r -= length;
    }
    return true;
}

void AvcSampleConverter::ConvertPicture(Com::ComPtr<IUnknown>& picture)
{
    if (!parsed_ || !picture) {
        return;
    }
    Com::ComPtr<IQivCompressedVideoFrame> source;
    HRESULT hr = picture->QueryInterface(__uuidof(IQivCompressedVideoFrame), source.PutVoid());
    picture = nullptr;
    if (FAILED(hr) || !source) {
        detectLength_ = false;
        return;
    }
    LONG frameType = 0;
    BYTE* buffer = nullptr;
    LONG size = 0;
    source->get_FrameType(&frameType);
    source->get_Buffer(&buffer);
    source->get_DataSize(&size);
    std::vector<Entry> head;
    if (frameType == 1) {
        head.insert(head.end(), spsEntries_.begin(), spsEntries_.end());
        head.insert(head.end(), ppsEntries_.begin(), ppsEntries_.end());
    }
    const size_t dataSize = buffer && size > 0 ? static_cast<size_t>(size) : 0;
    std::vector<Entry> entries = head;
    bool walked = Walk(buffer, dataSize, nalLengthSize_, entries);
    if (!walked && detectLength_) {
        for (int n = 4; n >= 1 && !walked; --n) {
            if (n == nalLengthSize_) {
                continue;
            }
            entries = head;
            if (Walk(buffer, dataSize, n, entries)) {
                walked = true;
                nalLengthSize_ = n;
            }
        }
    }
    if (!walked) {
        return;
    }
    Com::ComPtr<IQivCompressedVideoFrame> converted = CreateCompressedVideoFrame();
    Com::ComPtr<IQivMediaData> media;
    if (!converted || FAILED(converted->QueryInterface(__uuidof(IQivMediaData), media.PutVoid())) || !media) {
        picture = Com::ComPtr<IUnknown>(static_cast<IUnknown*>(source.Get()));
        return;
    }
    VARIANT_BOOL flag = VARIANT_FALSE;
    source->get_IsDiscontinuity(&flag);
    converted->put_IsDiscontinuity(flag);
    double value = 0;
    if (SUCCEEDED(source->get_IsTimeStampExist(&flag)) && flag == VARIANT_TRUE) {
        source->get_TimeStamp(&value);
        converted->put_TimeStamp(value);
    }
    if (SUCCEEDED(source->get_IsDurationExist(&flag)) && flag == VARIANT_TRUE) {
        source->get_Duration(&value);
        converted->put_Duration(value);
    }
    LONG fourCC = 0;
    source->get_fccHandler(&fourCC);
    converted->put_fccHandler(fourCC);
    converted->put_FrameType(frameType);
    size_t total = 0;
    for (const Entry& entry : entries) {
        total += entry.length + 4;
    }
    BYTE* out = nullptr;
    if (total > 0x7FFFFFFF || FAILED(media->AllocateBuffer(static_cast<LONG>(total))) ||
        FAILED(media->get_Buffer(&out)) || !out) {
        picture = Com::ComPtr<IUnknown>(static_cast<IUnknown*>(source.Get()));
        return;
    }
    for (const Entry& entry : entries) {
        static const uint8_t kStartCode[4] = {0, 0, 0, 1};
        std::memcpy(out, kStartCode, 4);
        std::memcpy(out + 4, entry.data, entry.length);
        out += 4 + entry.length;
    }
    picture = Com::ComPtr<IUnknown>(static_cast<IUnknown*>(converted.Get()));
    detectLength_ = false;
}
