/*
 * Fills the text store from XML. The loader collects the text files of all layers, orders them so
 * that the top layer comes last, and passes each file's bytes to the parser function, which adds
 * one entry per key that has the wanted language. The order matters because the store overwrites
 * an existing key. A file that fails is reported and the remaining ones are still loaded.
 */
#include "texts/text_xml.hpp"

#include "assets/asset_resolver.hpp"
#include "assets/xml.hpp"
#include "platform/warn.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>

namespace vrn::texts {

bool addGameTexts(TextStore& store, std::span<const uint8_t> bytes, std::string_view language, size_t& added,
                  std::string& error)
{
    std::unique_ptr<assets::XmlNode> document;
    // On a parse failure neither the store nor `added` is touched; only `error` tells what
    // happened.
    if (!parseXml(bytes, document, error))
        return false;
    added = 0;
    for (const assets::XmlNode* root : document->children()) {
        for (const assets::XmlNode* entry : root->children()) {
            const assets::XmlNode* text = entry->child(language);
            if (!text)
                continue;
            const std::u16string_view* gender = text->attribute("Gender");
            const std::u16string_view* plural = text->attribute("Plural");
            // The converted strings are temporaries that live until the end of this statement,
            // which is long enough because addText copies them.
            store.addText(std::string(entry->name()).c_str(), assets::wideText(text->text()).c_str(),
                          gender ? assets::wideText(*gender).c_str() : nullptr,
                          plural ? assets::wideText(*plural).c_str() : nullptr);
            // A text that replaces an earlier one counts too, so the total can exceed the store's
            // size.
            ++added;
        }
    }
    return true;
}

size_t loadGameTexts(TextStore& store, const assets::AssetResolver& resolver, std::string_view language)
{
    std::vector<assets::AssetResolver::Location> files;
    for (auto& location : resolver.findAll(".xml")) {
        if (location.key.starts_with("xml/text/"))
            files.push_back(std::move(location));
    }
    // Layer 0 is the top one: load it last.
    std::stable_sort(files.begin(), files.end(),
                     [](const assets::AssetResolver::Location& a, const assets::AssetResolver::Location& b) {
                         // Layers 2, 0, 1 are loaded as 2, 1, 0. The stable sort keeps the
                         // resolver's order among files of the same layer.
                         return a.layer > b.layer;
                     });

    size_t total = 0;
    for (const auto& file : files) {
        std::string error;
        size_t added = 0;
        // Failed reads arrive as exceptions and failed parses as false; both end at the one
        // warning below.
        try {
            const std::vector<uint8_t> bytes = resolver.read(file);
            if (addGameTexts(store, bytes, language, added, error)) {
                total += added;
                continue;
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        platform::warn("cannot read the game texts {}: {}", file.displayName(), error);
    }
    return total;
}

} // namespace vrn::texts
