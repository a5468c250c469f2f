#include "platform/http/WinInet.h"

#include "platform/http/CurlSession.h"
#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <string>

BOOL InternetCheckConnectionW(LPCWSTR lpszUrl, DWORD, DWORD)
{
    if (!lpszUrl || !lpszUrl[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string address = Platform::Utf16ToUtf8(std::u16string(lpszUrl, Platform::WideLength(lpszUrl)));
    Http::CurlHandle curl = Http::NewCurlHandle();
    if (!curl) {
        SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
        return FALSE;
    }
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 5000L);
    CURLcode result = curl_easy_perform(h);
    switch (result) {
    case CURLE_OK:
        return TRUE;
    case CURLE_UNSUPPORTED_PROTOCOL:
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        break;
    case CURLE_URL_MALFORMAT:
        SetLastError(ERROR_INTERNET_INVALID_URL);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        SetLastError(ERROR_INTERNET_NAME_NOT_RESOLVED);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        SetLastError(ERROR_INTERNET_TIMEOUT);
        break;
    default:
        SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
        break;
    }
    return FALSE;
}
