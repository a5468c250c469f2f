#pragma once

// The HTTP client of the class library's Internet components, on libcurl.
//
// What it does here:
// - Get fetches an address (http or https only) into a stream. Only a final answer of 2xx puts
//   its body into the stream; any other answer raises EIdHTTPProtocolException with the code,
//   and the body is the exception's ErrorMessage. Redirects are followed (HandleRedirects,
//   at most RedirectMaximum of them); with HandleRedirects off, a redirect is an answer like any
//   other 3xx and raises.
// - ResponseCode is the code of the last answer, -1 when no answer arrived (no connection, a
//   name that does not resolve, a time-out before the status line).
// - Time-outs in milliseconds: ConnectTimeout for reaching the server, ReadTimeout for every
//   wait for data after that (the status line included); 0 leaves the wait for the connection
//   to libcurl's own limit (300 seconds) and the wait for data without limit. A time-out
//   raises EIdConnectTimeout or EIdReadTimeout; other failures without an answer raise
//   EIdSocketError.
// - Limits of the whole transfer (0: none, the default): Timeout in milliseconds for all of it,
//   connecting and redirects included; LowSpeedLimit bytes a second, below which a transfer
//   that stays for LowSpeedTime seconds ends. Either raises EIdReadTimeout once the server was
//   reached (EIdConnectTimeout before): a server that trickles a byte now and then ends too.
// - Sizes of an answer's body: MaxContentSize bytes of a 2xx body go to the stream (0, the
//   default: no limit); a longer body ends the transfer as it arrives and raises
//   EIdContentTooLarge, the stream holding at most MaxContentSize bytes. Of an error answer's
//   body MaxErrorContentSize bytes are kept (1 MiB by default, 0: no limit); a longer one ends
//   the transfer and the EIdHTTPProtocolException of its code carries the first
//   MaxErrorContentSize bytes. Nothing larger is ever held.
// - SetAbortFlag: while the flag (set on any thread) is true, the transfer under way ends within
//   about a second and raises EIdSocketError.
// - The client uses the proxy of ProxyParams and no other: the environment's proxy variables do
//   not apply. With BasicAuthentication and a user name, the credentials go with every request
//   to the proxy.
// Calls block the calling thread until the transfer ends; one client is used by one thread.

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <atomic>
#include <cstdint>

class PLATFORM_API EIdException : public Exception
{
public:
    explicit EIdException(const UnicodeString& Msg) : Exception(Msg) {}
};

// No answer from the server: refused, unreachable, an unknown name, a broken connection.
class PLATFORM_API EIdSocketError : public EIdException
{
public:
    explicit EIdSocketError(const UnicodeString& Msg) : EIdException(Msg) {}
};

class PLATFORM_API EIdConnectTimeout : public EIdException
{
public:
    explicit EIdConnectTimeout(const UnicodeString& Msg) : EIdException(Msg) {}
};

class PLATFORM_API EIdReadTimeout : public EIdException
{
public:
    explicit EIdReadTimeout(const UnicodeString& Msg) : EIdException(Msg) {}
};

// A 2xx answer whose body is longer than MaxContentSize.
class PLATFORM_API EIdContentTooLarge : public EIdException
{
public:
    explicit EIdContentTooLarge(const UnicodeString& Msg) : EIdException(Msg) {}
};

// An answer other than 2xx: its code, status text (the message) and body.
class PLATFORM_API EIdHTTPProtocolException : public EIdException
{
public:
    EIdHTTPProtocolException(int AErrorCode, const UnicodeString& Msg, const UnicodeString& AErrorMessage)
        : EIdException(Msg), errorCode_(AErrorCode), errorMessage_(AErrorMessage)
    {
    }
    int ErrorCode() const { return errorCode_; }
    const UnicodeString& ErrorMessage() const { return errorMessage_; }

private:
    int errorCode_;
    UnicodeString errorMessage_;
};

class PLATFORM_API TIdProxyConnectionInfo : public TPersistent
{
public:
    // Empty: no proxy.
    const UnicodeString& ProxyServer() const { return server_; }
    void SetProxyServer(const UnicodeString& Value) { server_ = Value; }
    // 0: the proxy's usual port (1080).
    int ProxyPort() const { return port_; }
    void SetProxyPort(int Value) { port_ = Value; }
    const UnicodeString& ProxyUsername() const { return username_; }
    void SetProxyUsername(const UnicodeString& Value) { username_ = Value; }
    const UnicodeString& ProxyPassword() const { return password_; }
    void SetProxyPassword(const UnicodeString& Value) { password_ = Value; }
    bool BasicAuthentication() const { return basic_; }
    void SetBasicAuthentication(bool Value) { basic_ = Value; }
    void Clear();

private:
    UnicodeString server_;
    int port_ = 0;
    UnicodeString username_;
    UnicodeString password_;
    bool basic_ = true;
};

class PLATFORM_API TIdHTTP : public TComponent
{
public:
    explicit TIdHTTP(TComponent* AOwner = nullptr);
    ~TIdHTTP() override;

    TIdProxyConnectionInfo* ProxyParams() { return &proxy_; }

    bool HandleRedirects() const { return handleRedirects_; }
    void SetHandleRedirects(bool Value) { handleRedirects_ = Value; }
    int RedirectMaximum() const { return redirectMaximum_; }
    void SetRedirectMaximum(int Value) { redirectMaximum_ = Value; }
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int Value) { connectTimeout_ = Value; }
    int ReadTimeout() const { return readTimeout_; }
    void SetReadTimeout(int Value) { readTimeout_ = Value; }
    int Timeout() const { return timeout_; }
    void SetTimeout(int Value) { timeout_ = Value; }
    int LowSpeedLimit() const { return lowSpeedLimit_; }
    void SetLowSpeedLimit(int Value) { lowSpeedLimit_ = Value; }
    int LowSpeedTime() const { return lowSpeedTime_; }
    void SetLowSpeedTime(int Value) { lowSpeedTime_ = Value; }
    int64_t MaxContentSize() const { return maxContentSize_; }
    void SetMaxContentSize(int64_t Value) { maxContentSize_ = Value; }
    int64_t MaxErrorContentSize() const { return maxErrorContentSize_; }
    void SetMaxErrorContentSize(int64_t Value) { maxErrorContentSize_ = Value; }
    // Null: no flag. The flag must outlive the transfers.
    void SetAbortFlag(const std::atomic<bool>* Flag) { abortFlag_ = Flag; }

    // Raises as the header comment says. After an error answer the stream holds nothing of it;
    // after a transfer that broke off, what arrived before.
    void Get(const UnicodeString& AURL, TStream* AResponseContent);

    // -1 until an answer arrives.
    int ResponseCode() const { return responseCode_; }
    // The status line of the last answer ("HTTP/1.1 404 Not Found"), empty without one.
    const UnicodeString& ResponseText() const { return responseText_; }
    // The address that gave the last answer, after redirects.
    const UnicodeString& URL() const { return url_; }

private:
    TIdProxyConnectionInfo proxy_;
    bool handleRedirects_ = true;
    int redirectMaximum_ = 15;
    int connectTimeout_ = 30000;
    int readTimeout_ = 60000;
    int timeout_ = 0;
    int lowSpeedLimit_ = 0;
    int lowSpeedTime_ = 0;
    int64_t maxContentSize_ = 0;
    int64_t maxErrorContentSize_ = 1024 * 1024;
    const std::atomic<bool>* abortFlag_ = nullptr;
    int responseCode_ = -1;
    UnicodeString responseText_;
    UnicodeString url_;
};
