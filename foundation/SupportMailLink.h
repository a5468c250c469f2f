#pragma once

// The support mail link: a "mailto:" link made from the suite's mail template whose fields
// (recipient, subject, body) are percent-encoded as RFC 6068 wants them, so that no text of a
// field ("&", "?", "#", "%", "=", line breaks ...) can end it early, start a header of its own or
// change what the mail program shows.

#include "platform/vcl/UnicodeString.h"

// Every character outside the unreserved set (letters, digits, "-", ".", "_", "~") as "%XX" of
// its UTF-8 bytes; line breaks become "%0D%0A", the line break of a mail.
UnicodeString EncodeMailtoField(const UnicodeString& text);

// The template with %1 the recipient, %2 the subject and %3 the body, each encoded; the
// template's own blanks and angle brackets are encoded too, the rest of it stays as written.
UnicodeString MakeMailtoLink(const UnicodeString& mailTemplate, const UnicodeString& recipient,
                             const UnicodeString& subject, const UnicodeString& body);
