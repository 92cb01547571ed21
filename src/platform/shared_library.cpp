#include "platform/shared_library.hpp"

#include "platform/system_paths.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vrn::platform {

namespace {

// dlopen with the loader's own reason for a failure (it names the missing file or dependency).
void* openWithReason(const char* file, std::string& error)
{
    dlerror();
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) {
        error.clear();
    } else {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
    }
    return library;
}

} // namespace

void* openLibrary(const std::filesystem::path& path, std::string& error)
{
    // dlopen reads an empty name as the executable itself and searches the library path for a name
    // without a slash; a path given here names one file and nothing else.
    if (path.empty()) {
        error = std::strerror(ENOENT);
        return nullptr;
    }
    const std::filesystem::path file = path.has_parent_path() ? path : "." / path;
    return openWithReason(file.c_str(), error);
}

void* openSystemLibrary(const std::string& name, std::string& error)
{
    // A name with a slash would be taken as a path, and an empty one as the executable.
    if (name.empty() || name.find('/') != std::string::npos) {
        error = std::strerror(ENOENT);
        return nullptr;
    }
    return openWithReason(name.c_str(), error);
}

void* librarySymbol(void* library, const char* name)
{
    if (library == nullptr)
        return nullptr;
    // dlsym searches the library's dependencies too: a name the library only reaches through one of them
    // is not the library's own, so the object that holds the address must be the library itself.
    void* address = dlsym(library, name);
    link_map* own = nullptr;
    if (address == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &own) != 0)
        return nullptr;
    // The loader's own lookup of the object that holds an address: dladdr would also search the object's
    // symbols one by one for a name, which for the game core's 440 imports was most of binding it.
    dl_find_object holder = {};
    if (_dl_find_object(address, &holder) != 0 || holder.dlfo_link_map != own)
        return nullptr;
    return address;
}

void* mainProgramHandle()
{
    static void* const handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

std::filesystem::path libraryFilePath(void* library)
{
    if (library == nullptr || library == mainProgramHandle())
        return executablePath();
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
        map->l_name[0] == '\0')
        return {};
    return map->l_name;
}

namespace {

// The loaded object's program headers, found by its load address.
struct LoadedObject
{
    ElfW(Addr) base = 0;
    const ElfW(Phdr) * headers = nullptr;
    ElfW(Half) headerCount = 0;
};

LoadedObject findLoadedObject(const link_map* map)
{
    struct Search
    {
        const link_map* map;
        LoadedObject found;
    } search{map, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            if (info->dlpi_addr != search->map->l_addr || info->dlpi_name == nullptr ||
                std::strcmp(info->dlpi_name, search->map->l_name) != 0)
                return 0;
            search->found = {info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum};
            return 1;
        },
        &search);
    return search.found;
}

// Entries of the dynamic section hold addresses that the loader may already have relocated in place.
ElfW(Addr) absoluteAddress(ElfW(Addr) value, ElfW(Addr) base)
{
    return value < base ? value + base : value;
}

// The protection a slot's page has after loading: read-only inside the RELRO segment, else the flags of
// the segment that holds it.
int pageProtection(const LoadedObject& object, ElfW(Addr) address)
{
    int protection = PROT_READ | PROT_WRITE;
    for (ElfW(Half) i = 0; i < object.headerCount; ++i) {
        const ElfW(Phdr)& header = object.headers[i];
        const ElfW(Addr) start = object.base + header.p_vaddr;
        if (address < start || address >= start + header.p_memsz)
            continue;
        if (header.p_type == PT_GNU_RELRO)
            return PROT_READ;
        if (header.p_type == PT_LOAD) {
            protection = ((header.p_flags & PF_R) ? PROT_READ : 0) |
                         ((header.p_flags & PF_W) ? PROT_WRITE : 0) |
                         ((header.p_flags & PF_X) ? PROT_EXEC : 0);
        }
    }
    return protection;
}

bool writeSlot(const LoadedObject& object, ElfW(Addr) address, void* value, int& error)
{
    const auto pageSize = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
    const ElfW(Addr) page = address & ~(pageSize - 1);
    const int previous = pageProtection(object, address);
    if (mprotect(reinterpret_cast<void*>(page), pageSize, PROT_READ | PROT_WRITE) != 0) {
        error = errno;
        return false;
    }
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
    if (previous != (PROT_READ | PROT_WRITE))
        mprotect(reinterpret_cast<void*>(page), pageSize, previous);
    return true;
}

} // namespace

int redirectImports(void* library, std::span<const ImportRedirect> redirects,
                    const std::function<void(const char* name, int error)>& onFailure)
{
    link_map* map = nullptr;
    if (library == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return 0;
    const LoadedObject object = findLoadedObject(map);
    if (object.headers == nullptr)
        return 0;

    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    ElfW(Addr) pltRelocations = 0, relocations = 0;
    ElfW(Xword) pltSize = 0, size = 0, pltKind = DT_RELA;
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB:
            symbols = reinterpret_cast<const ElfW(Sym)*>(absoluteAddress(entry->d_un.d_ptr, object.base));
            break;
        case DT_STRTAB:
            strings = reinterpret_cast<const char*>(absoluteAddress(entry->d_un.d_ptr, object.base));
            break;
        case DT_JMPREL:
            pltRelocations = absoluteAddress(entry->d_un.d_ptr, object.base);
            break;
        case DT_PLTRELSZ:
            pltSize = entry->d_un.d_val;
            break;
        case DT_PLTREL:
            pltKind = entry->d_un.d_val;
            break;
        case DT_RELA:
            relocations = absoluteAddress(entry->d_un.d_ptr, object.base);
            break;
        case DT_RELASZ:
            size = entry->d_un.d_val;
            break;
        default:
            break;
        }
    }
    if (symbols == nullptr || strings == nullptr)
        return 0;

    int rewritten = 0;
    auto walk = [&](ElfW(Addr) table, ElfW(Xword) bytes) {
        const auto* rela = reinterpret_cast<const ElfW(Rela)*>(table);
        for (ElfW(Xword) i = 0; table != 0 && i < bytes / sizeof(ElfW(Rela)); ++i) {
            const auto type = ELF64_R_TYPE(rela[i].r_info);
            const bool slot = type == R_X86_64_JUMP_SLOT || type == R_X86_64_GLOB_DAT ||
                              (type == R_X86_64_64 && rela[i].r_addend == 0);
            const auto symbol = ELF64_R_SYM(rela[i].r_info);
            if (!slot || symbol == 0)
                continue;
            const char* name = strings + symbols[symbol].st_name;
            for (const ImportRedirect& redirect : redirects) {
                if (std::strcmp(name, redirect.name) != 0)
                    continue;
                int error = 0;
                if (writeSlot(object, object.base + rela[i].r_offset, redirect.replacement, error))
                    ++rewritten;
                else if (onFailure)
                    onFailure(redirect.name, error);
            }
        }
    };
    if (pltKind == DT_RELA)
        walk(pltRelocations, pltSize);
    walk(relocations, size);
    return rewritten;
}

} // namespace vrn::platform
