#pragma once
// Names of code addresses, prepared ahead for the executable and every loaded library, so that a signal
// handler can name a frame without allocating, locking or opening a file: the code index the build wrote
// beside the file is mapped when it names the loaded build, else the file's symbol table (and, where it
// has them, its line tables) are read. What is prepared stays for the life of the process; a library
// loaded afterwards is prepared by the next refresh.
#include <cstdint>

namespace vrn::platform {

struct CodeLocation
{
    const char* module = nullptr; // the loaded object's file name; null when the address lies in none
    const char* symbol = nullptr; // demangled; null when the address has none
    std::uintptr_t symbolStart = 0;
    const char* file = nullptr; // the source file; null without line information
    unsigned line = 0;
};

// Reads the loaded objects that no earlier refresh has read. Not for signal handlers.
void refreshCodeIndex();

// What the last refresh knows of `address`; a module loaded since then gives only its name. Allocates,
// locks and prints nothing.
void lookUpCode(std::uintptr_t address, CodeLocation& location);

} // namespace vrn::platform
