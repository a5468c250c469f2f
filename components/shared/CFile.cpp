#include "components/shared/CFile.h"

#include "platform/win/WinString.h"

#include <algorithm>
#include <cstring>

namespace {

std::string NativePath(const std::u16string& path)
{
    return Platform::Utf16ToUtf8(path);
}

} // namespace

CFile::CFile() = default;

CFile::~CFile()
{
    Close();
}

void CFile::CloseHandle()
{
    if (m_handle) {
        if (std::fclose(m_handle) != 0) {
            m_failed = true;
        }
        m_handle = nullptr;
    }
}

bool CFile::Close()
{
    if (m_buffered > 0) {
        Flush();
    }
    m_size = 0;
    m_position = 0;
    CloseHandle();
    return m_failed;
}

bool CFile::OpenForRead(const std::u16string& path)
{
    Close();
    m_failed = false;
    m_handle = std::fopen(NativePath(path).c_str(), "rb");
    if (!m_handle) {
        return true;
    }
    if (std::fseek(m_handle, 0, SEEK_END) != 0) {
        CloseHandle();
        return true;
    }
    const long end = std::ftell(m_handle);
    if (end < 0 || std::fseek(m_handle, 0, SEEK_SET) != 0) {
        CloseHandle();
        return true;
    }
    m_size = static_cast<uint64_t>(end);
    m_position = 0;
    return false;
}

bool CFile::CreateForWrite(const std::u16string& path)
{
    Close();
    m_failed = false;
    m_handle = std::fopen(NativePath(path).c_str(), "wb");
    return m_handle == nullptr;
}

int CFile::Seek(uint64_t position)
{
    if (!m_handle || position >= 0x100000000ull || position >= (m_size & 0xFFFFFFFFull)) {
        return 1;
    }
    if (std::fseek(m_handle, static_cast<long>(position), SEEK_SET) != 0) {
        return 1;
    }
    m_position = position;
    return 0;
}

int CFile::Flush()
{
    if (!m_handle) {
        return 0;
    }
    if (std::fwrite(m_buffer, 1, BufferSize, m_handle) != BufferSize) {
        m_failed = true;
    }
    m_position += BufferSize;
    m_buffered = 0;
    return m_failed ? 1 : 0;
}

bool CFile::WriteBytes(const BYTE* data, size_t count)
{
    while (count > 0) {
        const size_t room = static_cast<size_t>(BufferSize - m_buffered);
        const size_t step = std::min(room, count);
        std::memcpy(m_buffer + m_buffered, data, step);
        m_buffered += static_cast<int>(step);
        data += step;
        count -= step;
        if (m_buffered == BufferSize) {
            Flush();
        }
    }
    return !m_failed && m_handle;
}

bool CFile::WriteValue(uint64_t value, int bytes)
{
    BYTE data[8];
    bytes = std::clamp(bytes, 0, 8);
    for (int i = 0; i < bytes; ++i) {
        data[i] = static_cast<BYTE>(value >> (8 * (bytes - 1 - i)));
    }
    return WriteBytes(data, static_cast<size_t>(bytes));
}

bool CFile::WriteFill(BYTE value, size_t count)
{
    BYTE data[BufferSize];
    std::memset(data, value, sizeof data);
    while (count > 0) {
        const size_t step = std::min(count, sizeof data);
        WriteBytes(data, step);
        count -= step;
    }
    return !m_failed && m_handle;
}

bool CFile::ReadBytes(BYTE* data, size_t count)
{
    if (!m_handle || count > m_size || m_position > m_size - count) {
        return false;
    }
    if (std::fread(data, 1, count, m_handle) != count) {
        std::fseek(m_handle, static_cast<long>(m_position), SEEK_SET);
        return false;
    }
    m_position += count;
    return true;
}

bool CFile::ReadReversed(BYTE* data, size_t count)
{
    if (!ReadBytes(data, count)) {
        return false;
    }
    std::reverse(data, data + count);
    return true;
}
