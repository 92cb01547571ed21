#pragma once
// The scanning rules of game texts that the store and the formatter share: forms between colons and the
// placeholders of a text.
#include "texts/text_store.hpp"

#include <optional>
#include <string_view>

namespace vrn::texts::textforms {

// The number of forms of a text: the pieces between colons outside square brackets (at least 1).
size_t countForms(std::wstring_view text);
// Form `index` of a text (the caller keeps the index below countForms).
std::wstring_view form(std::wstring_view text, size_t index);
// The first placeholder that starts at or after `from`.
std::optional<TextStore::Placeholder> nextPlaceholder(std::wstring_view text, size_t from);

} // namespace vrn::texts::textforms
