#pragma once

// A counted reference to a COM interface. Copying adds a reference, destruction releases it.

#include "platform/com/ComInterfaces.h"

#include <utility>

namespace Com {

template <class T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit ComPtr(T* p) : p_(p)
    {
        if (p_) {
            p_->AddRef();
        }
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other)
    {
        if (other.p_) {
            other.p_->AddRef();
        }
        Reset();
        p_ = other.p_;
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Adopts a reference the caller owns.
    static ComPtr Adopt(T* p)
    {
        ComPtr r;
        r.p_ = p;
        return r;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Releases what is held and hands out the slot for an out-parameter.
    T** Put()
    {
        Reset();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    T* Detach() { return std::exchange(p_, nullptr); }
    void Reset()
    {
        if (T* p = std::exchange(p_, nullptr)) {
            p->Release();
        }
    }

    template <class U> HRESULT As(ComPtr<U>* out) const
    {
        if (!p_) {
            return E_POINTER;
        }
        return p_->QueryInterface(InterfaceIid<U>::value, out->PutVoid());
    }
    template <class U> ComPtr<U> As() const
    {
        ComPtr<U> r;
        As(&r);
        return r;
    }

private:
    T* p_ = nullptr;
};

template <class T> bool operator==(const ComPtr<T>& a, const ComPtr<T>& b)
{
    return a.Get() == b.Get();
}

} // namespace Com
