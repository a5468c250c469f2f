#pragma once

// The Internet connection check of the system's Internet functions.
//
// InternetCheckConnectionW tries a connection to the host and port of an http or https address
// (the port the scheme implies when none is given) and closes it at once: no request is sent.
// It connects directly, never through a proxy, as the system's check does, and gives up after
// five seconds. The check is made on every call whatever the flags (FLAG_ICC_FORCE_CONNECTION is
// how the callers ask for it). It blocks the calling thread.

#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

#define FLAG_ICC_FORCE_CONNECTION 0x00000001u

#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L

// TRUE when the server accepted the connection; otherwise FALSE with one of the
// ERROR_INTERNET_ codes as the last error (ERROR_INVALID_PARAMETER without an address: the
// system would pick a server it knows of, and there is none here).
PLATFORM_API BOOL InternetCheckConnectionW(LPCWSTR lpszUrl, DWORD dwFlags, DWORD dwReserved);
