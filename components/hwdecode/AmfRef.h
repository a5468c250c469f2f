/*
 * Takes over references that AMF calls hand out through Put and releases each once; it acquires
 * none itself.
 */
#pragma once

// Holds one reference to an AMF interface object (Acquire/Release).

#include <utility>

template <class T> class AmfRef
{
public:
    AmfRef() = default;
    AmfRef(const AmfRef&) = delete;
    AmfRef& operator=(const AmfRef&) = delete;
    AmfRef(AmfRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~AmfRef() { Reset(); }

    void Reset()
    {
        if (T* p = std::exchange(p_, nullptr)) {
            p->Release();
        }
    }
    T** Put()
    {
        // Drops the held reference first, since the callee overwrites the pointer without
        // releasing it.
        Reset();
        return &p_;
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
