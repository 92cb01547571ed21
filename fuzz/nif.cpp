// The NIF reader over any bytes: a header it cannot read is a ParseError, anything later a partial file
// that says where it stopped; every mesh it keeps can be turned into triangles.
#include "assets/binary_reader.hpp"
#include "fuzz_support.hpp"
#include "nif/file.hpp"

using vrn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vrn::nif::File file;
    try {
        file = vrn::nif::parseFile(data, size);
    } catch (const vrn::assets::ParseError& e) {
        check(e.offset <= size, "a header error's offset lies inside the input");
        return 0;
    }
    check(file.error.has_value() == file.errorBlock.has_value(), "a stop names its message and its block");
    check(file.blocks.size() <= file.blockCount, "no more blocks are kept than the header lists");
    if (!file.error)
        check(file.blocks.size() == file.blockCount, "a complete file keeps every block");
    for (const auto& block : file.blocks) {
        if (const auto* mesh = dynamic_cast<const vrn::nif::NiTriBasedGeomData*>(block.get()))
            (void)mesh->triangles();
    }
    return 0;
}
