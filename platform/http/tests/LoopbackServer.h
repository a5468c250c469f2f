#pragma once

// A small HTTP server on 127.0.0.1 for the client's tests: it accepts connections on a thread of
// its own and answers each request with what the test's handler gives. Nothing leaves the machine.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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

class LoopbackServer
{
public:
    explicit LoopbackServer(Handler handler) : handler_(std::move(handler))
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

    ~LoopbackServer()
    {
        stopping_ = true;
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
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<int> held_;
};

// "HTTP/1.1 <status>" with the body and Connection: close.
inline std::string Answer(const std::string& status, const std::string& body,
                          const std::string& extraHeaders = std::string())
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

} // namespace HttpTest
