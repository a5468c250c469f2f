#pragma once

// Symbols of the DOM library are hidden unless marked; MSXML_API marks the direct attribute
// calls the XML wrappers use next to the COM interfaces.
#define MSXML_API __attribute__((visibility("default")))
