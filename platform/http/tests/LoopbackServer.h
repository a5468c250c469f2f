#pragma once

// A small HTTP server on 127.0.0.1 for the client's tests: it accepts connections on a thread of
// its own and answers each request with what the test's handler gives, or lets a streaming
// handler send an answer piece by piece for as long as it likes (a body of gigabytes, one that
// never ends, a byte now and then). Nothing leaves the machine.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace HttpTest {

struct Request
{
    std::string line;    // "GET /path HTTP/1.1"
    std::string headers; // the header lines as they came, each ending in "\r\n"
};

// The raw answer to send, or std::nullopt-like empty text to send nothing and keep the
// connection open until the server stops (a server that never answers).
using Handler = std::function<std::string(const Request&)>;

class LoopbackServer;

// What a streaming handler sends through; each call returns false once the client has gone or
// the server is stopping, and the handler then returns.
class Connection
{
public:
    // Sends all of data (waiting while the client does not read).
    bool Send(const char* data, size_t size);
    bool Send(const std::string& data) { return Send(data.data(), data.size()); }
    // Waits for the time, or less when the server stops or the client goes; false then.
    bool Pause(std::chrono::milliseconds time);
    // Bytes sent so far.
    uint64_t Sent() const { return sent_; }

private:
    friend class LoopbackServer;
    Connection(LoopbackServer& server, int fd) : server_(server), fd_(fd) {}
    LoopbackServer& server_;
    int fd_;
    uint64_t sent_ = 0;
};

using StreamHandler = std::function<void(const Request&, Connection&)>;
struct Streamed
{
};

class LoopbackServer
{
public:
    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) { Listen(); }
    LoopbackServer(StreamHandler handler, Streamed) : streamHandler_(std::move(handler)) { Listen(); }

    ~LoopbackServer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable()) {
            thread_.join();
        }
        for (int fd : held_) {
            close(fd);
        }
    }

    int Port() const { return port_; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    friend class Connection;

    void Listen()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    void Serve()
    {
        while (!stopping_) {
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            Request request;
            std::string data;
            char buffer[4096];
            while (data.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
                if (got <= 0) {
                    break;
                }
                data.append(buffer, static_cast<size_t>(got));
            }
            size_t lineEnd = data.find("\r\n");
            request.line = data.substr(0, lineEnd);
            if (lineEnd != std::string::npos) {
                request.headers = data.substr(lineEnd + 2);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (streamHandler_) {
                Connection connection(*this, fd);
                streamHandler_(request, connection);
                close(fd);
                continue;
            }
            std::string answer = handler_(request);
            if (answer.empty()) {
                held_.push_back(fd);
                continue;
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
            close(fd);
        }
    }

    Handler handler_;
    StreamHandler streamHandler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::condition_variable stopped_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<int> held_;
};

inline bool Connection::Send(const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (server_.stopping_) {
            return false;
        }
        pollfd ready{fd_, POLLOUT, 0};
        if (poll(&ready, 1, 50) <= 0) {
            continue;
        }
        ssize_t n = send(fd_, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
        sent_ += static_cast<uint64_t>(n);
    }
    return true;
}

inline bool Connection::Pause(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    std::unique_lock<std::mutex> lock(server_.mutex_);
    for (;;) {
        // The client closing its end ends the pause as well.
        pollfd peer{fd_, POLLRDHUP, 0};
        if (poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return true;
        }
        const auto step =
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20));
        if (server_.stopped_.wait_for(lock, step, [this] { return server_.stopping_.load(); })) {
            return false;
        }
    }
}

// Sends count zero bytes in pieces of 64 KiB; false when the client went (or the server stopped)
// first.
inline bool SendZeros(Connection& connection, uint64_t count)
{
    const std::string piece(64 * 1024, '\0');
    while (count > 0) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(count, piece.size()));
        if (!connection.Send(piece.data(), size)) {
            return false;
        }
        count -= size;
    }
    return true;
}

// Sends chunks of 64 KiB of a chunked body that never ends, until the client goes or the server
// stops (the header "Transfer-Encoding: chunked" already sent).
inline void SendChunksForEver(Connection& connection)
{
    const std::string chunk = "10000\r\n" + std::string(64 * 1024, '\0') + "\r\n";
    while (connection.Send(chunk)) {
    }
}

// "HTTP/1.1 <status>" with the body and Connection: close.
inline std::string Answer(const std::string& status, const std::string& body,
                          const std::string& extraHeaders = std::string())
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

} // namespace HttpTest
