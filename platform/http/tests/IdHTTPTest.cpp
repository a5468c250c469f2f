#include "platform/http/IdHTTP.h"
#include "platform/http/WinInet.h"
#include "platform/http/tests/LoopbackServer.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using HttpTest::Answer;
using HttpTest::Connection;
using HttpTest::LoopbackServer;
using HttpTest::Request;
using HttpTest::SendChunksForEver;
using HttpTest::SendZeros;
using HttpTest::Streamed;

std::string Text(TMemoryStream& stream)
{
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// A port nothing listens on: one the kernel gave out and took back.
int ClosedPort()
{
    LoopbackServer probe([](const Request&) { return std::string(); });
    return probe.Port();
}

class IdHTTPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever the machine's proxy variables say, nothing here may leave the loopback.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
        setenv("no_proxy", "*", 1);
    }
};

// The site the tests fetch from: a list, a missing page, two redirects and a loop of them.
std::string Site(const Request& request)
{
    if (request.line == "GET /list HTTP/1.1") {
        return Answer("200 OK", "<list>7.0.2.15</list>");
    }
    if (request.line == "GET /old HTTP/1.1") {
        return Answer("302 Found", "moved", "Location: /list\r\n");
    }
    if (request.line == "GET /loop HTTP/1.1") {
        return Answer("301 Moved Permanently", "", "Location: /loop\r\n");
    }
    if (request.line == "GET /broken HTTP/1.1") {
        return Answer("500 Internal Server Error", "it broke");
    }
    return Answer("404 Not Found", "no such page");
}

TEST_F(IdHTTPTest, AnswersGiveTheBodyOrTheCode)
{
    LoopbackServer server(Site);
    struct Case
    {
        const char* path;
        bool redirects;
        int code;
        const char* body;      // in the stream on success
        const char* errorBody; // in the exception otherwise
    } cases[] = {
        {"/list", true, 200, "<list>7.0.2.15</list>", nullptr},
        {"/missing", true, 404, "", "no such page"},
        {"/broken", true, 500, "", "it broke"},
        {"/old", true, 200, "<list>7.0.2.15</list>", nullptr},
        {"/old", false, 302, "", "moved"},
        {"/loop", true, 301, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.redirects ? " following redirects" : " not following"));
        TIdHTTP http;
        http.SetHandleRedirects(c.redirects);
        http.SetRedirectMaximum(3);
        TMemoryStream stream;
        if (c.errorBody) {
            try {
                http.Get(UnicodeString(server.Url(c.path)), &stream);
                ADD_FAILURE() << "no exception";
            } catch (const EIdHTTPProtocolException& e) {
                EXPECT_EQ(e.ErrorCode(), c.code);
                EXPECT_EQ(e.ErrorMessage().ToUtf8(), c.errorBody);
            }
        } else {
            http.Get(UnicodeString(server.Url(c.path)), &stream);
        }
        EXPECT_EQ(http.ResponseCode(), c.code);
        EXPECT_EQ(Text(stream), c.body);
    }
    // The redirect was followed to the page it named.
    TIdHTTP http;
    TMemoryStream stream;
    http.Get(UnicodeString(server.Url("/old")), &stream);
    EXPECT_EQ(http.URL().ToUtf8(), server.Url("/list"));
    EXPECT_EQ(http.ResponseText().ToUtf8(), "HTTP/1.1 200 OK");
}

TEST_F(IdHTTPTest, NoAnswerIsMinusOne)
{
    TIdHTTP http;
    TMemoryStream stream;
    http.SetConnectTimeout(2000);
    EXPECT_THROW(
        http.Get(UnicodeString("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/list"), &stream),
        EIdSocketError);
    EXPECT_EQ(http.ResponseCode(), -1);

    // Only web addresses are fetched.
    EXPECT_THROW(http.Get(u"file:///etc/passwd", &stream), EIdSocketError);
    EXPECT_EQ(http.ResponseCode(), -1);
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(IdHTTPTest, AServerThatNeverAnswersTimesOut)
{
    LoopbackServer silent([](const Request&) { return std::string(); });
    TIdHTTP http;
    http.SetReadTimeout(700);
    TMemoryStream stream;
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(http.Get(UnicodeString(silent.Url("/list")), &stream), EIdReadTimeout);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(http.ResponseCode(), -1);
    EXPECT_GE(waited, std::chrono::milliseconds(700));
    // A hang guard, not a measure: a read that ignored its time-out would wait for ever (or its
    // 700 taken as seconds) on a server that never answers.
    EXPECT_LT(waited, std::chrono::seconds(60));
    EXPECT_EQ(silent.Requests().size(), 1u);
}

// Servers that send more than anyone asked for, or too slowly, against a client with small limits:
// each transfer ends at its limit with the error it is, holding no more than the limit.
TEST_F(IdHTTPTest, LimitsEndLongAndSlowAnswers)
{
    constexpr int64_t kCap = 64 * 1024;
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    std::atomic<bool> abort{false};
    // Bytes of the trickled bodies sent: the first at once, the next 20 s later.
    std::atomic<int> trickled{0};
    auto trickle = [&](const Request&, Connection& c) {
        if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nx")) {
            ++trickled;
            while (c.Pause(std::chrono::seconds(20)) && c.Send("x")) {
                ++trickled;
            }
        }
    };
    enum Raised
    {
        None,
        TooLarge,
        Protocol,
        ReadTimeout,
        Socket
    };
    struct Case
    {
        const char* what;
        std::function<void(const Request&, Connection&)> serve;
        std::function<void(TIdHTTP&)> limit;
        Raised raised;
        int code;     // 0: either (the abort may come before the answer's head was read)
        int64_t kept; // bytes in the stream, or of the error body
    };
    const Case cases[] = {
        {"a body of exactly the limit",
         [&](const Request&, Connection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 65536\r\n\r\n") && SendZeros(c, kCap);
         },
         [&](TIdHTTP& h) { h.SetMaxContentSize(kCap); }, None, 200, kCap},
        {"a body of 2 GiB",
         [&](const Request&, Connection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n") && SendZeros(c, 2 * kGiB);
         },
         [&](TIdHTTP& h) { h.SetMaxContentSize(kCap); }, TooLarge, 200, -1},
        {"a chunked body without end",
         [&](const Request&, Connection& c) {
             if (c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
                 SendChunksForEver(c);
             }
         },
         [&](TIdHTTP& h) { h.SetMaxContentSize(kCap); }, TooLarge, 200, -1},
        {"an error body of exactly the limit",
         [&](const Request&, Connection& c) {
             c.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 65536\r\n\r\n") && SendZeros(c, kCap);
         },
         [&](TIdHTTP& h) { h.SetMaxErrorContentSize(kCap); }, Protocol, 404, kCap},
        {"an error body of 1 GiB",
         [&](const Request&, Connection& c) {
             c.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 1073741824\r\n\r\n") && SendZeros(c, kGiB);
         },
         [&](TIdHTTP& h) { h.SetMaxErrorContentSize(kCap); }, Protocol, 404, kCap},
        {"a byte every 20 s against the whole-transfer limit", trickle,
         [&](TIdHTTP& h) { h.SetTimeout(1000); }, ReadTimeout, 200, -1},
        {"a byte every 20 s against the low-speed limit", trickle,
         [&](TIdHTTP& h) {
             h.SetLowSpeedLimit(10);
             h.SetLowSpeedTime(1);
         },
         ReadTimeout, 200, -1},
        {"the abort flag set during the transfer",
         [&](const Request&, Connection& c) {
             if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nx")) {
                 ++trickled;
                 abort = true;
                 c.Pause(std::chrono::seconds(20)) && c.Send("x") && ++trickled;
             }
         },
         [&](TIdHTTP& h) { h.SetAbortFlag(&abort); }, Socket, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        abort = false;
        trickled = 0;
        LoopbackServer server(c.serve, Streamed{});
        TIdHTTP http;
        c.limit(http);
        TMemoryStream stream;
        Raised raised = None;
        int64_t errorBody = -1;
        try {
            http.Get(UnicodeString(server.Url("/list")), &stream);
        } catch (const EIdContentTooLarge&) {
            raised = TooLarge;
        } catch (const EIdHTTPProtocolException& e) {
            raised = Protocol;
            errorBody = static_cast<int64_t>(e.ErrorMessage().ToUtf8().size());
        } catch (const EIdReadTimeout&) {
            raised = ReadTimeout;
        } catch (const EIdSocketError&) {
            raised = Socket;
        }
        EXPECT_EQ(raised, c.raised);
        if (c.code != 0) {
            EXPECT_EQ(http.ResponseCode(), c.code);
        }
        EXPECT_LE(stream.Size(), kCap);
        if (c.kept >= 0) {
            EXPECT_EQ(raised == Protocol ? errorBody : stream.Size(), c.kept);
        }
        // The slow answers ended before the server's second byte, 20 s after the first.
        EXPECT_LE(trickled.load(), 1);
    }
}

// A proxy that wants "Basic dXNlcjpzZWNyZXQ=" (user:secret) and answers for any host itself.
std::string Proxy(const Request& request)
{
    if (request.headers.find("Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n") == std::string::npos) {
        return Answer("407 Proxy Authentication Required", "who are you",
                      "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
    }
    return Answer("200 OK", "via proxy: " + request.line);
}

TEST_F(IdHTTPTest, ProxyWithBasicAuthentication)
{
    LoopbackServer proxy(Proxy);
    struct Case
    {
        const char* user;
        const char* password;
        bool basic;
        int code;
    } cases[] = {
        {"user", "secret", true, 200},
        {"user", "wrong", true, 407},
        {"", "secret", true, 407},
        {"user", "secret", false, 407},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + ":" + c.password + (c.basic ? " basic" : " no basic"));
        TIdHTTP http;
        http.ProxyParams()->SetProxyServer(u"127.0.0.1");
        http.ProxyParams()->SetProxyPort(proxy.Port());
        http.ProxyParams()->SetProxyUsername(UnicodeString(c.user));
        http.ProxyParams()->SetProxyPassword(UnicodeString(c.password));
        http.ProxyParams()->SetBasicAuthentication(c.basic);
        TMemoryStream stream;
        if (c.code == 200) {
            // The proxy is asked for the whole address; the host itself is never contacted.
            http.Get(u"http://update.invalid/list.xml", &stream);
            EXPECT_EQ(Text(stream), "via proxy: GET http://update.invalid/list.xml HTTP/1.1");
        } else {
            EXPECT_THROW(http.Get(u"http://update.invalid/list.xml", &stream), EIdHTTPProtocolException);
            EXPECT_EQ(stream.Size(), 0);
        }
        EXPECT_EQ(http.ResponseCode(), c.code);
    }
}

TEST_F(IdHTTPTest, ConnectionCheckTriesTheAddressesServer)
{
    LoopbackServer server(Site);
    EXPECT_TRUE(InternetCheckConnectionW(Platform::Utf8ToUtf16(server.Url("/help")).c_str(),
                                         FLAG_ICC_FORCE_CONNECTION, 0));
    // A connection only: no request reached the server (it may have seen the connection close).
    for (const Request& request : server.Requests()) {
        EXPECT_EQ(request.line, "");
    }

    struct Case
    {
        std::string url;
        DWORD error;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/help", ERROR_INTERNET_CANNOT_CONNECT},
        {"gopher://127.0.0.1/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        SetLastError(0);
        EXPECT_FALSE(
            InternetCheckConnectionW(Platform::Utf8ToUtf16(c.url).c_str(), FLAG_ICC_FORCE_CONNECTION, 0));
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_FALSE(InternetCheckConnectionW(nullptr, FLAG_ICC_FORCE_CONNECTION, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
