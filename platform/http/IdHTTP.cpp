#include "platform/http/IdHTTP.h"

#include "platform/http/CurlSession.h"

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The state of one transfer, seen by libcurl's callbacks.
struct Transfer
{
    CURL* handle = nullptr;
    TStream* target = nullptr;
    std::string errorBody;
    std::string statusLine;
    int readTimeout = 0;
    // 0: no limit.
    int64_t maxBody = 0;
    int64_t maxErrorBody = 0;
    int64_t bodyBytes = 0;
    const std::atomic<bool>* abortFlag = nullptr;
    Clock::time_point lastActivity = Clock::now();
    bool connected = false;
    bool readTimedOut = false;
    bool writeFailed = false;
    bool tooLarge = false;
    bool aborted = false;
};

long CurrentCode(CURL* handle)
{
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    t->lastActivity = Clock::now();
    std::string line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        // Each answer of a redirect chain (and a proxy's) starts anew; the last one stays.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        t->statusLine = line;
    }
    return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    t->lastActivity = Clock::now();
    long code = CurrentCode(t->handle);
    if (code < 200 || code > 299) {
        if (t->maxErrorBody > 0 && t->errorBody.size() + bytes > static_cast<uint64_t>(t->maxErrorBody)) {
            // Ending the transfer here (a write error) still raises the answer's code.
            t->errorBody.append(data, static_cast<size_t>(t->maxErrorBody) - t->errorBody.size());
            return 0;
        }
        t->errorBody.append(data, bytes);
        return bytes;
    }
    if (t->maxBody > 0 && static_cast<uint64_t>(t->bodyBytes) + bytes > static_cast<uint64_t>(t->maxBody)) {
        t->tooLarge = true;
        return 0;
    }
    t->bodyBytes += static_cast<int64_t>(bytes);
    size_t done = 0;
    while (done < bytes) {
        int chunk = static_cast<int>(std::min<size_t>(bytes - done, 1 << 20));
        int written = t->target->Write(data + done, chunk);
        if (written != chunk) {
            t->writeFailed = true;
            return 0;
        }
        done += static_cast<size_t>(written);
    }
    return bytes;
}

// libcurl calls this about once a second and after every piece of data; it ends the transfer when
// the abort flag is set, or when nothing has arrived within the read time-out since the connection
// stood.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->abortFlag && t->abortFlag->load()) {
        t->aborted = true;
        return 1;
    }
    if (!t->connected) {
        curl_off_t connectTime = 0;
        curl_easy_getinfo(t->handle, CURLINFO_CONNECT_TIME_T, &connectTime);
        if (connectTime <= 0) {
            return 0;
        }
        t->connected = true;
        t->lastActivity = Clock::now();
    }
    if (t->readTimeout > 0 && Clock::now() - t->lastActivity > std::chrono::milliseconds(t->readTimeout)) {
        t->readTimedOut = true;
        return 1;
    }
    return 0;
}

} // namespace

void TIdProxyConnectionInfo::Clear()
{
    server_ = UnicodeString();
    port_ = 0;
    username_ = UnicodeString();
    password_ = UnicodeString();
    basic_ = true;
}

TIdHTTP::TIdHTTP(TComponent* AOwner) : TComponent(AOwner) {}

TIdHTTP::~TIdHTTP() = default;

void TIdHTTP::Get(const UnicodeString& AURL, TStream* AResponseContent)
{
    responseCode_ = -1;
    responseText_ = UnicodeString();
    url_ = AURL;
    if (!AResponseContent) {
        throw EIdException(u"No stream for the answer");
    }
    Http::CurlHandle curl = Http::NewCurlHandle();
    if (!curl) {
        throw EIdSocketError(u"The HTTP library could not be started");
    }
    CURL* h = curl.get();
    Transfer t;
    t.handle = h;
    t.target = AResponseContent;
    t.readTimeout = readTimeout_;
    t.maxBody = maxContentSize_ > 0 ? maxContentSize_ : 0;
    t.maxErrorBody = maxErrorContentSize_ > 0 ? maxErrorContentSize_ : 0;
    t.abortFlag = abortFlag_;

    std::string address = AURL.ToUtf8();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Orbelle HTTP client)");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, handleRedirects_ ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(redirectMaximum_));
    // Waiting without limit for the connection is libcurl's longest wait; 0 would be its default.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     connectTimeout_ > 0 ? static_cast<long>(connectTimeout_) : 0L);
    if (timeout_ > 0) {
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_));
    }
    if (lowSpeedLimit_ > 0 && lowSpeedTime_ > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(lowSpeedLimit_));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedTime_));
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    std::string proxy = proxy_.ProxyServer().ToUtf8();
    std::string user = proxy_.ProxyUsername().ToUtf8();
    std::string password = proxy_.ProxyPassword().ToUtf8();
    if (!proxy.empty()) {
        curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (proxy_.ProxyPort() > 0) {
            curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(proxy_.ProxyPort()));
        }
        if (proxy_.BasicAuthentication() && !user.empty()) {
            curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, user.c_str());
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, password.c_str());
        }
    }

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    CURLcode result = curl_easy_perform(h);

    long code = CurrentCode(h);
    if (code == 0) {
        // A proxy that refused the tunnel of an https request answered only the CONNECT.
        curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &code);
    }
    char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        url_ = UnicodeString(effective);
    }
    responseCode_ = code > 0 ? static_cast<int>(code) : -1;
    responseText_ = UnicodeString(t.statusLine);
    std::string detail = errorText[0] ? errorText : curl_easy_strerror(result);

    if (t.writeFailed) {
        throw EIdException(u"The answer could not be written to the stream");
    }
    if (t.aborted) {
        throw EIdSocketError(u"The transfer was cancelled.");
    }
    if (t.tooLarge) {
        throw EIdContentTooLarge(u"The answer is longer than " +
                                 UnicodeString(std::to_string(maxContentSize_)) + u" bytes.");
    }
    if (t.readTimedOut) {
        throw EIdReadTimeout(u"Read timed out.");
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        if (t.connected || responseCode_ > 0) {
            throw EIdReadTimeout(u"Read timed out.");
        }
        throw EIdConnectTimeout(u"Connect timed out.");
    }
    if (responseCode_ > 0 && (responseCode_ < 200 || responseCode_ > 299)) {
        // The status text after the code, as the server gave it.
        std::string reason = t.statusLine;
        size_t space = reason.find(' ');
        reason = space == std::string::npos ? std::string() : reason.substr(space + 1);
        throw EIdHTTPProtocolException(responseCode_, UnicodeString(reason), UnicodeString(t.errorBody));
    }
    if (result != CURLE_OK) {
        throw EIdSocketError(UnicodeString(detail));
    }
}
