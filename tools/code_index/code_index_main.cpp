// code-index <binary> <index>: reads the binary's symbols and source lines and writes them as its code
// index, named by the binary's build id.
#include "platform/code_index_file.hpp"
#include "platform/code_tables.hpp"
#include "platform/mapped_file.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: code-index <binary> <index>\n");
        return 2;
    }
    try {
        const vrn::platform::MappedFile binary(argv[1]);
        const std::vector<std::uint8_t> buildId = vrn::platform::buildIdOfImage(binary.bytes());
        if (buildId.empty()) {
            std::fprintf(stderr, "code-index: %s has no build id\n", argv[1]);
            return 1;
        }
        vrn::platform::writeCodeIndex(vrn::platform::readCodeTables(argv[1]), buildId, argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "code-index: %s\n", error.what());
        return 1;
    }
    return 0;
}
