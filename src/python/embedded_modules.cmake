# The engine's Python sources (src/python/modules/*.py) become one generated C++ source holding each file's
# text, so the program carries its modules and needs no Python files beside it.
file(GLOB vrn_python_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/python/modules/*.py")
set(vrn_python_embedded "${CMAKE_CURRENT_BINARY_DIR}/python/embedded_sources.cpp")
add_custom_command(OUTPUT "${vrn_python_embedded}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${vrn_python_embedded}" "-DSOURCES=${vrn_python_sources}"
        -P "${CMAKE_CURRENT_SOURCE_DIR}/python/embed_sources.cmake"
    DEPENDS ${vrn_python_sources} "${CMAKE_CURRENT_SOURCE_DIR}/python/embed_sources.cmake"
    COMMENT "Embedding the engine's Python modules"
    VERBATIM)
target_sources(vrn_python PRIVATE "${vrn_python_embedded}")
