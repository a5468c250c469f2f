#pragma once

// A display-name table: (key, text) rows in the order they were appended, held as two parallel
// growable arrays. Appending never looks for an existing key; a lookup scans from the first row
// and takes the first equal key (integers by value, texts exactly, case-sensitively). A key
// without a row gives the text "0".

#include "platform/vcl/UnicodeString.h"

#include <vector>

template <class Key> class DisplayNameTable
{
public:
    void Append(const Key& K, const UnicodeString& Text)
    {
        keys_.push_back(K);
        texts_.push_back(Text);
    }
    UnicodeString operator[](const Key& K) const { return Lookup(K); }
    UnicodeString Lookup(const Key& K) const
    {
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == K) {
                return texts_[i];
            }
        }
        return u"0";
    }
    int Count() const { return static_cast<int>(keys_.size()); }
    const Key& KeyAt(int Index) const { return keys_[static_cast<size_t>(Index)]; }
    const UnicodeString& TextAt(int Index) const { return texts_[static_cast<size_t>(Index)]; }
    void Clear()
    {
        keys_.clear();
        texts_.clear();
    }

private:
    std::vector<Key> keys_;
    std::vector<UnicodeString> texts_;
};
