#pragma once

// The main program's update bracket over a panel or frame: BeginUpdate when made, EndUpdate when
// it goes, so every path out of a menu-wide change ends the update. A null object is ignored.

template <class T> class auto_update
{
public:
    explicit auto_update(T* object) : object_(object)
    {
        if (object_) {
            object_->BeginUpdate();
        }
    }
    ~auto_update()
    {
        if (object_) {
            object_->EndUpdate();
        }
    }
    auto_update(const auto_update&) = delete;
    auto_update& operator=(const auto_update&) = delete;

private:
    T* object_;
};
