#pragma once
// A growing run of UTF-16 units that the XML parser fills while it reads a text or an attribute value.
// Room is made without clearing it: the parser writes every unit right after, and a string's resize
// would first fill the room with zeros.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace vrn::assets {

class XmlUnitBuffer
{
public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    std::u16string_view view() const { return {units_.get(), size_}; }
    char16_t operator[](size_t at) const { return units_[at]; }

    void clear() { size_ = 0; }

    // Room for up to count more units; the caller writes them and marks where it stopped with endAt.
    char16_t* extend(size_t count)
    {
        if (capacity_ - size_ < count)
            grow(count);
        return units_.get() + size_;
    }

    void endAt(const char16_t* end) { size_ = static_cast<size_t>(end - units_.get()); }

    void push_back(char16_t unit)
    {
        *extend(1) = unit;
        ++size_;
    }

private:
    void grow(size_t count)
    {
        const size_t capacity = std::max({size_ + count, capacity_ * 2, size_t{256}});
        auto units = std::make_unique_for_overwrite<char16_t[]>(capacity);
        std::copy_n(units_.get(), size_, units.get());
        units_ = std::move(units);
        capacity_ = capacity;
    }

    std::unique_ptr<char16_t[]> units_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace vrn::assets
