#pragma once
// The next occurrence of one character for a scan that only moves forward. The answer of the last search
// stays good until the scan passes it, so every character of the text is looked at once however many
// times the scan asks: a text of thousands of unmatched brackets costs one pass, not one pass a bracket.
#include <cstddef>
#include <string_view>

namespace vrn::texts {

class ForwardFind
{
public:
    ForwardFind(std::wstring_view text, wchar_t character) : text_(text), character_(character) {}

    // The first position at or after `from` that holds the character, or npos. `from` never decreases
    // from one call to the next.
    size_t from(size_t from)
    {
        if (!searched_ || found_ < from) {
            found_ = text_.find(character_, from);
            searched_ = true;
        }
        return found_;
    }

private:
    std::wstring_view text_;
    wchar_t character_;
    size_t found_ = 0;
    bool searched_ = false; // a text that is never asked about is never scanned
};

} // namespace vrn::texts
