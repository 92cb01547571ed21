// The ZPK index over any file: a damaged index is refused with an error, and every entry that is kept
// is found again by its normalised name.
#include "assets/asset_resolver.hpp"
#include "assets/binary_reader.hpp"
#include "assets/zpk_archive.hpp"
#include "fuzz_support.hpp"

#include <stdexcept>

using vrn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<vrn::assets::ZpkArchive> archive;
    try {
        archive = vrn::assets::ZpkArchive::open(vrn::fuzz::InputFile::with({data, size}));
    } catch (const std::runtime_error&) {
        return 0; // vrn::ParseError included
    }
    for (const vrn::assets::ZpkArchive::Entry& entry : archive->entries()) {
        check(!entry.name.empty() && entry.name.size() <= vrn::assets::ZpkArchive::maxNameLength,
              "a kept entry's name has an allowed length");
        const vrn::assets::ZpkArchive::Entry* found =
            archive->find(vrn::assets::AssetResolver::normalizeKey(entry.name));
        check(found != nullptr && vrn::assets::AssetResolver::normalizeKey(found->name) ==
                                      vrn::assets::AssetResolver::normalizeKey(entry.name),
              "every entry is found by its normalised name");
    }
    return 0;
}
