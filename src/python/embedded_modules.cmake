# The engine's Python sources (src/python/modules/*.py) become one generated C++ source holding each file's
# text and its code, compiled at build time by the Python the engine embeds, so the program carries its
# modules, needs no Python files beside it and does not compile them at every start.
file(GLOB vrn_python_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/python/modules/*.py")
set(vrn_python_embedded "${CMAKE_CURRENT_BINARY_DIR}/python/embedded_sources.cpp")
add_custom_command(OUTPUT "${vrn_python_embedded}"
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/python/embed_modules.py" "${vrn_python_embedded}"
        ${vrn_python_sources}
    DEPENDS ${vrn_python_sources} "${CMAKE_CURRENT_SOURCE_DIR}/python/embed_modules.py"
    COMMENT "Embedding and compiling the engine's Python modules"
    VERBATIM)
target_sources(vrn_python PRIVATE "${vrn_python_embedded}")
