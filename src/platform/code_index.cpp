#include "platform/code_index.hpp"

#include "platform/code_index_file.hpp"
#include "platform/code_tables.hpp"
#include "platform/mapped_file.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace vrn::platform {

namespace {

struct Module
{
    std::string path; // as the loader names it; empty for the executable
    std::uintptr_t bias = 0;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string name;
    // The build's own index beside the file when there is one, else the tables read from the file.
    std::optional<MappedCodeIndex> index;
    CodeTables read;
    CodeTablesView tables;
};

// The modules loaded at one refresh, sorted by address. Published whole and kept while the process
// runs: a handler may still be reading one that a later refresh replaced.
struct Snapshot
{
    std::vector<const Module*> modules;
};

std::mutex refreshing;
std::vector<std::unique_ptr<Module>> everyModule;     // guarded by refreshing, never shrinks
std::vector<std::unique_ptr<Snapshot>> everySnapshot; // guarded by refreshing, never shrinks
std::atomic<const Snapshot*> published{nullptr};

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
    std::vector<std::uint8_t> buildId;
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

    module->index = MappedCodeIndex::open(file + codeIndexSuffix, object.buildId);
    if (module->index) {
        module->tables = module->index->view();
        return module;
    }
    const MappedFile image(file);
    if (!image.empty()) {
        readCodeSymbols(image.bytes(), module->read);
        readCodeLines(file, module->read);
    } else if (firstLoad->p_offset == 0) {
        // No file behind it (the kernel's virtual library): its whole image is mapped.
        readCodeSymbols({reinterpret_cast<const std::uint8_t*>(object.bias + firstLoad->p_vaddr),
                         static_cast<std::size_t>(firstLoad->p_filesz)},
                        module->read);
    }
    module->tables = module->read.view();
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
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const Elf64_Phdr& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD)
                    object.segments.push_back(segment);
                else if (segment.p_type == PT_NOTE && object.buildId.empty())
                    object.buildId = buildIdInNotes(
                        {reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + segment.p_vaddr),
                         static_cast<std::size_t>(segment.p_memsz)});
            }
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
    // Nothing was loaded or unloaded since the last refresh: the published list stands.
    if (!everySnapshot.empty() && everySnapshot.back()->modules == snapshot->modules)
        return;
    published.store(snapshot.get());
    everySnapshot.push_back(std::move(snapshot));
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
    const CodeName name = lookUpCodeName(module->tables, address - module->bias);
    location.symbol = name.symbol;
    location.symbolStart = name.symbol ? module->bias + name.symbolStart : 0;
    location.file = name.file;
    location.line = name.line;
}

} // namespace vrn::platform
