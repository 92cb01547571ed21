#pragma once
// The game's text files: every XML asset under "xml/text/", each a root element whose children are named
// by their text keys and hold one element per language:
//
//   <TXT_KEY_UNIT_SCOUT><English Gender="F" Plural="false">scout:scouts</English></TXT_KEY_UNIT_SCOUT>
//
// Gender and Plural may be left out (the store's defaults apply).
#include "texts/text_store.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vrn::assets {
class AssetResolver;
} // namespace vrn::assets

namespace vrn::texts {

// Adds the texts of one document in `language`; keys without that language are skipped. Returns the
// number of texts added, or false with `error` set when the document does not parse.
bool addGameTexts(TextStore& store, std::span<const uint8_t> bytes, std::string_view language, size_t& added,
                  std::string& error);

// Loads every text file the resolver finds, the base game's first and the mod's last, so that a layer
// above replaces the texts of the layers below. A file that cannot be read is reported on the error
// stream and skipped. Returns the number of texts added.
size_t loadGameTexts(TextStore& store, const assets::AssetResolver& resolver, std::string_view language);

} // namespace vrn::texts
