#pragma once

// A value carried as the object of a list entry (the class library's lists hold TObject
// pointers); the list's owner frees the holders.

#include "platform/vcl/Classes.h"

template <class T> class TValueHolder : public TObject
{
public:
    explicit TValueHolder(T value) : Value(value) {}
    T Value;
};
