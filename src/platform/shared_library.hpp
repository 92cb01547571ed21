#pragma once
// Loading shared libraries by full path, finding their symbols, and redirecting a library's own imports
// by rewriting its relocation slots (its GOT and PLT entries).
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace vrn::platform {

// Loads the library file at `path` (a bare file name is taken in the working folder, never searched for)
// with every symbol bound at once and kept private to it. Null on failure, with `error` the loader's reason
// (empty on success).
void* openLibrary(const std::filesystem::path& path, std::string& error);

// Loads a system library by its file name (a soname such as "libz.so.1"), searched for where the system's
// loader searches, with every symbol bound at once and kept private to it. Null on failure, with `error`
// the loader's reason.
void* openSystemLibrary(const std::string& name, std::string& error);

// The address of a symbol the library itself exports, or null: a name that only one of its dependencies
// defines is not found.
void* librarySymbol(void* library, const char* name);

// The handle that stands for the running executable.
void* mainProgramHandle();

// The file a loaded library (or the executable, for its handle or null) was loaded from; empty when unknown.
std::filesystem::path libraryFilePath(void* library);

struct ImportRedirect
{
    const char* name;
    void* replacement;
};

// Points every relocation slot of the library that binds one of the named symbols (function-call slots
// and global-data slots alike, whichever library the symbol comes from) at its replacement. A slot that
// cannot be made writable is left alone and reported through `onFailure` with its symbol's name and the
// system's error number. Returns the number of slots rewritten.
int redirectImports(void* library, std::span<const ImportRedirect> redirects,
                    const std::function<void(const char* name, int error)>& onFailure);

} // namespace vrn::platform
