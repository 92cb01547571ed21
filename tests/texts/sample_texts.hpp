#pragma once
// The sample game's texts as the build lays them out: the base game's in loose files, the first
// expansion's in its archive, the second expansion's and the mod's loose again, each layer replacing
// TXT_KEY_SAMPLE_LAYER of the layers below.
#include "assets/asset_resolver.hpp"
#include "texts/text_store.hpp"
#include "texts/text_xml.hpp"

#include <filesystem>
#include <string_view>

namespace vrn::test {

inline const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;
inline const std::filesystem::path sampleMod = sampleGame / "Iron Vale/Mods/Harbor Lights/Assets";

// Loads the texts of the sample game without its mod; returns the number of texts added.
inline size_t loadSampleTexts(texts::TextStore& store, std::string_view language = "English")
{
    const assets::AssetResolver resolver(sampleGame);
    return texts::loadGameTexts(store, resolver, language);
}

} // namespace vrn::test
