#pragma once

// What the DOM's load and the tree that is only read (ReadTree) share: the file the parser reads
// a document from, the refusal of everything outside the document, and the white space a load
// drops.

#include <libxml/parser.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace MsXml {

// Entities and DTDs outside the document are never read: the parser asks here for each one.
inline xmlParserInputPtr RefuseExternal(void*, const xmlChar*, const xmlChar*)
{
    return nullptr;
}

// Whether a text holds only white space, which a load drops when it is a whole text node.
inline bool IsWhiteSpace(std::string_view text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

// A regular file read for the parser. Size() is the size at opening, and once the parser is
// done the number of bytes read when that is more (the file may have grown).
class FileReader
{
public:
    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    bool Open(const std::string& path)
    {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            return false;
        }
        struct stat info;
        if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            return false;
        }
        size_ = static_cast<size_t>(info.st_size);
        return true;
    }
    size_t Size() const { return read_ > size_ ? read_ : size_; }
    bool Failed() const { return failed_; }

    // The parser's input callback: the bytes read, 0 at the end, -1 on a read error. The parser
    // asks for a few kilobytes at a time; the file is read in larger blocks, which are handed
    // out from the reader's own buffer (one system call for many of the parser's requests).
    static int Read(void* context, char* buffer, int length)
    {
        auto* self = static_cast<FileReader*>(context);
        if (length <= 0) {
            return 0;
        }
        const auto wanted = static_cast<size_t>(length);
        if (self->begin_ == self->end_) {
            if (wanted >= kBlockSize || !self->Buffer()) {
                // A request as large as a block (or no buffer) goes to the parser's buffer at once.
                return self->ReadFile(buffer, wanted);
            }
            int n = self->ReadFile(self->block_.get(), kBlockSize);
            if (n <= 0) {
                return n;
            }
            self->begin_ = 0;
            self->end_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(wanted, self->end_ - self->begin_);
        std::memcpy(buffer, self->block_.get() + self->begin_, n);
        self->begin_ += n;
        return static_cast<int>(n);
    }

private:
    static constexpr size_t kBlockSize = 64 * 1024;

    // The buffer of the blocks, made on first use; null when memory runs out.
    char* Buffer()
    {
        if (!block_) {
            block_.reset(new (std::nothrow) char[kBlockSize]);
        }
        return block_.get();
    }
    // Reads up to length bytes from the file: the number read, 0 at the end, -1 on an error.
    int ReadFile(char* to, size_t length)
    {
        for (;;) {
            ssize_t n = read(fd_, to, length);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failed_ = true;
                return -1;
            }
            read_ += static_cast<size_t>(n);
            return static_cast<int>(n);
        }
    }

    int fd_ = -1;
    size_t size_ = 0;
    size_t read_ = 0;
    bool failed_ = false;
    std::unique_ptr<char[]> block_;
    size_t begin_ = 0;
    size_t end_ = 0;
};

} // namespace MsXml
