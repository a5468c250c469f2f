#include "platform/http/CurlSession.h"

#include <mutex>

namespace Http {

CurlHandle NewCurlHandle()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!ready) {
        return nullptr;
    }
    CurlHandle handle(curl_easy_init());
    if (handle) {
        curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle.get(), CURLOPT_PROXY, "");
        // An empty list rather than none, so no_proxy of the environment cannot bypass a proxy
        // the caller sets.
        curl_easy_setopt(handle.get(), CURLOPT_NOPROXY, "");
        curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    return handle;
}

} // namespace Http
