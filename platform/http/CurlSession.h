#pragma once

// What the HTTP client and the connection check share: the process's one libcurl initialisation
// and a handle that is cleaned up with its owner. Private to this folder.

#include <curl/curl.h>

#include <memory>

namespace Http {

struct CurlHandleDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

// A fresh easy handle after the library's global initialisation, which runs once per process
// (it is not safe to run on several threads at once). Null when libcurl cannot make one.
// The handle never raises signals (so it can be used off the main thread) and, unless the
// caller asks for one, uses no proxy: the environment's proxy variables do not apply.
CurlHandle NewCurlHandle();

} // namespace Http
