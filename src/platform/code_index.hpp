#pragma once
// Names of code addresses, read ahead from the symbol tables (and, where a file has them, the line tables)
// of the executable and of every loaded library, so that a signal handler can name a frame without
// allocating, locking or opening a file. What is read stays for the life of the process; a library loaded
// afterwards is read by the next refresh.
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
