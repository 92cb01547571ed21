# Writes OUTPUT: a C++ source defining vrn::host::embeddedPythonSource(name), the text of each file of
# SOURCES under its file name without ".py". Run with cmake -P.
set(delimiter "vrnpy")
set(body "")
set(table "")
foreach(source IN LISTS SOURCES)
    get_filename_component(name "${source}" NAME_WE)
    file(READ "${source}" text)
    string(FIND "${text}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${source} contains the raw-string delimiter")
    endif()
    string(MAKE_C_IDENTIFIER "${name}" identifier)
    string(APPEND body "const char ${identifier}_text[] = R\"${delimiter}(${text})${delimiter}\";\n")
    string(APPEND table "    {\"${name}\", ${identifier}_text},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from src/python/modules by embed_sources.cmake; do not edit.
#include \"python/embedded_sources.hpp\"

#include <cstring>

namespace vrn::host {

namespace {

${body}
struct Source
{
    const char* name;
    const char* text;
};

const Source sources[] = {
${table}};

} // namespace

const char* embeddedPythonSource(const char* name)
{
    for (const Source& source : sources) {
        if (std::strcmp(source.name, name) == 0)
            return source.text;
    }
    return nullptr;
}

} // namespace vrn::host
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
