#include "platform/code_index.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vrn::platform {

namespace {

struct Symbol
{
    std::uintptr_t start = 0;
    std::uintptr_t size = 0;
    std::uint32_t name = 0; // offset into the module's names
    int rank = 0;           // global before weak before local, for aliases of one address
};

struct LineRow
{
    std::uintptr_t address = 0;
    std::uint32_t file = 0;
    std::uint32_t line = 0; // 0 ends a sequence: the addresses from here on have no line
};

struct Module
{
    std::string path; // as the loader names it; empty for the executable
    std::uintptr_t bias = 0;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string name;
    std::string names; // symbol names, each closed by a NUL
    std::vector<Symbol> symbols;
    std::vector<LineRow> lines;
    std::vector<std::string> files;
};

// The modules loaded at one refresh, sorted by address. Published whole and never freed: a handler may
// still be reading one that a later refresh replaced.
struct Snapshot
{
    std::vector<const Module*> modules;
};

std::mutex refreshing;
std::vector<std::unique_ptr<Module>> everyModule; // guarded by refreshing, never shrinks
std::atomic<const Snapshot*> published{nullptr};

// The bytes of an ELF image: a mapped file or, for the kernel's virtual library, its mapping in memory.
class ElfImage
{
public:
    ElfImage() = default;
    ElfImage(const ElfImage&) = delete;
    ElfImage& operator=(const ElfImage&) = delete;
    ~ElfImage()
    {
        if (mapped_)
            munmap(const_cast<std::uint8_t*>(bytes_), size_);
    }
    bool openFile(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status = {};
        void* memory = MAP_FAILED;
        if (fstat(fd, &status) == 0 && status.st_size > 0)
            memory = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (memory == MAP_FAILED)
            return false;
        bytes_ = static_cast<const std::uint8_t*>(memory);
        size_ = static_cast<std::size_t>(status.st_size);
        mapped_ = true;
        return true;
    }
    void view(const void* memory, std::size_t size)
    {
        bytes_ = static_cast<const std::uint8_t*>(memory);
        size_ = size;
    }
    template <typename T> const T* at(std::uint64_t offset, std::uint64_t count = 1) const
    {
        if (!bytes_ || offset > size_ || count > (size_ - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(bytes_ + offset);
    }

private:
    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

int bindingRank(unsigned char info)
{
    switch (ELF64_ST_BIND(info)) {
    case STB_GLOBAL:
        return 0;
    case STB_WEAK:
        return 1;
    default:
        return 2;
    }
}

std::string demangled(const char* name)
{
    if (name[0] != '_' || name[1] != 'Z')
        return name;
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

// The function symbols of the fullest symbol table the image has.
void readSymbols(const ElfImage& image, Module& module)
{
    const auto* header = image.at<Elf64_Ehdr>(0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(Elf64_Shdr))
        return;
    const auto* sections = image.at<Elf64_Shdr>(header->e_shoff, header->e_shnum);
    if (!sections)
        return;
    const Elf64_Shdr* table = nullptr;
    for (unsigned i = 0; i < header->e_shnum; ++i)
        if (sections[i].sh_type == SHT_SYMTAB || (sections[i].sh_type == SHT_DYNSYM && !table))
            table = &sections[i];
    if (!table || table->sh_link >= header->e_shnum || table->sh_entsize != sizeof(Elf64_Sym))
        return;
    const Elf64_Shdr& stringSection = sections[table->sh_link];
    const auto* symbols = image.at<Elf64_Sym>(table->sh_offset, table->sh_size / sizeof(Elf64_Sym));
    const auto* strings = image.at<char>(stringSection.sh_offset, stringSection.sh_size);
    if (!symbols || !strings || stringSection.sh_size == 0)
        return;

    std::unordered_map<std::string_view, std::uint32_t> known;
    for (std::size_t i = 0; i < table->sh_size / sizeof(Elf64_Sym); ++i) {
        const Elf64_Sym& symbol = symbols[i];
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
            symbol.st_value == 0 || symbol.st_name >= stringSection.sh_size)
            continue;
        const char* raw = strings + symbol.st_name;
        if (!std::memchr(raw, '\0', stringSection.sh_size - symbol.st_name) || raw[0] == '\0')
            continue;
        auto [slot, added] = known.try_emplace(raw, 0);
        if (added) {
            slot->second = static_cast<std::uint32_t>(module.names.size());
            module.names += demangled(raw);
            module.names += '\0';
        }
        module.symbols.push_back(
            {module.bias + symbol.st_value, symbol.st_size, slot->second, bindingRank(symbol.st_info)});
    }
    std::sort(module.symbols.begin(), module.symbols.end(), [](const Symbol& a, const Symbol& b) {
        return a.start != b.start ? a.start < b.start : a.rank < b.rank;
    });
    // Aliases of one address: the best-ranked name stands for all of them.
    module.symbols.erase(std::unique(module.symbols.begin(), module.symbols.end(),
                                     [](const Symbol& a, const Symbol& b) { return a.start == b.start; }),
                         module.symbols.end());
}

// Source lines where the file carries debug information, in address order.
void readLines(const std::string& path, Module& module)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    Dwarf* dwarf = dwarf_begin(fd, DWARF_C_READ);
    if (!dwarf) {
        close(fd);
        return;
    }
    std::unordered_map<std::string, std::uint32_t> fileNumbers;
    Dwarf_Off offset = 0, next = 0;
    std::size_t headerSize = 0;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        Dwarf_Lines* lines = nullptr;
        std::size_t count = 0;
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) &&
            dwarf_getsrclines(&unit, &lines, &count) == 0) {
            const char* lastFile = nullptr;
            std::uint32_t fileNumber = 0;
            int lastLine = -1;
            for (std::size_t i = 0; i < count; ++i) {
                Dwarf_Line* row = dwarf_onesrcline(lines, i);
                Dwarf_Addr address = 0;
                int line = 0;
                bool ends = false;
                if (!row || dwarf_lineaddr(row, &address) != 0 || dwarf_lineno(row, &line) != 0 ||
                    dwarf_lineendsequence(row, &ends) != 0)
                    continue;
                if (ends) {
                    module.lines.push_back({module.bias + address, 0, 0});
                    lastLine = -1;
                    continue;
                }
                const char* file = dwarf_linesrc(row, nullptr, nullptr);
                if (!file || line <= 0)
                    continue;
                if (file != lastFile) {
                    auto [slot, added] =
                        fileNumbers.try_emplace(file, static_cast<std::uint32_t>(module.files.size()));
                    if (added)
                        module.files.emplace_back(file);
                    fileNumber = slot->second;
                } else if (line == lastLine) {
                    continue; // the same line again says nothing new
                }
                lastFile = file;
                lastLine = line;
                module.lines.push_back({module.bias + address, fileNumber, static_cast<std::uint32_t>(line)});
            }
        }
        offset = next;
    }
    dwarf_end(dwarf);
    close(fd);
    // Where one sequence ends at the address the next begins, the beginning wins (it sorts after the end).
    std::stable_sort(module.lines.begin(), module.lines.end(), [](const LineRow& a, const LineRow& b) {
        return a.address != b.address ? a.address < b.address : (a.line == 0) > (b.line == 0);
    });
}

std::string executableFile()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// A loaded object as the loader listed it, copied out while the list was held.
struct LoadedObject
{
    std::string path;
    std::uintptr_t bias = 0;
    std::vector<Elf64_Phdr> segments; // the loadable ones
};

std::unique_ptr<Module> readModule(const LoadedObject& object)
{
    if (object.segments.empty())
        return nullptr;
    auto module = std::make_unique<Module>();
    module->path = object.path;
    module->bias = object.bias;
    module->start = UINTPTR_MAX;
    for (const Elf64_Phdr& header : object.segments) {
        module->start = std::min<std::uintptr_t>(module->start, object.bias + header.p_vaddr);
        module->end = std::max<std::uintptr_t>(module->end, object.bias + header.p_vaddr + header.p_memsz);
    }
    const Elf64_Phdr* firstLoad = &object.segments.front();
    const std::string file = module->path.empty() ? executableFile() : module->path;
    const std::size_t slash = file.find_last_of('/');
    module->name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (module->name.empty())
        module->name = "?";

    ElfImage image;
    if (image.openFile(file)) {
        readSymbols(image, *module);
        readLines(file, *module);
    } else if (firstLoad->p_offset == 0) {
        // No file behind it (the kernel's virtual library): its whole image is mapped.
        image.view(reinterpret_cast<const void*>(object.bias + firstLoad->p_vaddr), firstLoad->p_filesz);
        readSymbols(image, *module);
    }
    return module;
}

const char* fileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The name of a module loaded after the last refresh, from the loader's lock-free lookup.
const char* unpreparedModule(std::uintptr_t address)
{
    dl_find_object found = {};
    if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0 || !found.dlfo_link_map)
        return nullptr;
    const char* path = found.dlfo_link_map->l_name;
    if (!path || !*path)
        return nullptr;
    const char* name = fileName(path);
    return *name ? name : nullptr;
}

void lookUpSymbol(const Module& module, std::uintptr_t address, CodeLocation& location)
{
    const auto after =
        std::upper_bound(module.symbols.begin(), module.symbols.end(), address,
                         [](std::uintptr_t value, const Symbol& symbol) { return value < symbol.start; });
    // A few symbols back at most: one that starts earlier may still enclose the address.
    constexpr int reach = 8;
    auto candidate = after;
    for (int step = 0; step < reach && candidate != module.symbols.begin(); ++step) {
        --candidate;
        if (candidate->size == 0 ? candidate + 1 == after : address - candidate->start < candidate->size) {
            location.symbol = module.names.data() + candidate->name;
            location.symbolStart = candidate->start;
            return;
        }
    }
}

void lookUpLine(const Module& module, std::uintptr_t address, CodeLocation& location)
{
    const auto after =
        std::upper_bound(module.lines.begin(), module.lines.end(), address,
                         [](std::uintptr_t value, const LineRow& row) { return value < row.address; });
    if (after == module.lines.begin())
        return;
    const LineRow& row = *(after - 1);
    if (row.line == 0 || row.file >= module.files.size())
        return;
    location.file = module.files[row.file].c_str();
    location.line = row.line;
}

} // namespace

void refreshCodeIndex()
{
    std::lock_guard lock(refreshing);
    std::vector<LoadedObject> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            LoadedObject object;
            object.path = info->dlpi_name ? info->dlpi_name : "";
            object.bias = info->dlpi_addr;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD)
                    object.segments.push_back(info->dlpi_phdr[i]);
            static_cast<std::vector<LoadedObject>*>(data)->push_back(std::move(object));
            return 0;
        },
        &loaded);

    auto snapshot = std::make_unique<Snapshot>();
    for (const LoadedObject& object : loaded) {
        const Module* module = nullptr;
        for (const auto& known : everyModule)
            if (known->bias == object.bias && known->path == object.path) {
                module = known.get();
                break;
            }
        if (!module) {
            std::unique_ptr<Module> read = readModule(object);
            if (!read)
                continue;
            module = read.get();
            everyModule.push_back(std::move(read));
        }
        snapshot->modules.push_back(module);
    }
    std::sort(snapshot->modules.begin(), snapshot->modules.end(),
              [](const Module* a, const Module* b) { return a->start < b->start; });
    published.store(snapshot.release());
}

void lookUpCode(std::uintptr_t address, CodeLocation& location)
{
    location = CodeLocation();
    const Snapshot* snapshot = published.load();
    const Module* module = nullptr;
    if (snapshot) {
        const auto& modules = snapshot->modules;
        auto after = std::upper_bound(modules.begin(), modules.end(), address,
                                      [](std::uintptr_t value, const Module* m) { return value < m->start; });
        if (after != modules.begin() && address < (*(after - 1))->end)
            module = *(after - 1);
    }
    if (!module) {
        location.module = unpreparedModule(address);
        return;
    }
    location.module = module->name.c_str();
    lookUpSymbol(*module, address, location);
    lookUpLine(*module, address, location);
}

} // namespace vrn::platform
