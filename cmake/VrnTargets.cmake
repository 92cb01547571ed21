# One library target per source folder: every .cpp in the folder (not below it) is part of it, so a
# new file needs no edit here.
function(vrn_folder_library name folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest executable per test folder, registered with CTest case by case.
function(vrn_folder_tests name folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE tests)
    cmake_path(APPEND tests "${folder}" OUTPUT_VARIABLE test_folder)
    cmake_path(NORMAL_PATH test_folder)
    string(REGEX REPLACE "/$" "" test_folder "${test_folder}")
    set_property(GLOBAL APPEND PROPERTY VRN_TEST_FOLDERS "${test_folder}")
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
    target_compile_definitions(${name} PRIVATE VRN_BUILD_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${VRN_TEST_TIMEOUT})
endfunction()

# The executables and shared libraries defined in `folder` and below it that a full build makes.
function(vrn_collect_binaries out folder)
    set(found "")
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" AND NOT excluded)
            list(APPEND found "$<TARGET_FILE:${target}>")
        endif()
    endforeach()
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        vrn_collect_binaries(below "${subfolder}")
        list(APPEND found ${below})
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# A test that every binary of the build finds its libraries relative to its own folder, so the build
# folder can move and no path of the build machine ships. `extra` lists built files that are no targets.
function(vrn_add_search_path_test)
    cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
    vrn_collect_binaries(binaries "${PROJECT_SOURCE_DIR}")
    list(APPEND binaries ${ARG_EXTRA})
    list(JOIN binaries "\n" lines)
    set(list_file "${PROJECT_BINARY_DIR}/built_binaries.txt")
    file(GENERATE OUTPUT "${list_file}" CONTENT "${lines}\n")
    add_test(NAME built_binaries_search_only_their_own_folders
        COMMAND "${CMAKE_COMMAND}" "-DREADELF=${CMAKE_READELF}" "-DLIST=${list_file}"
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckSearchPaths.cmake")
endfunction()

# Writes the code index beside the target's binary after every link, so that its crash reports name
# frames without reading the debug information at start-up (tools/code_index).
function(vrn_add_code_index target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND code-index "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.codeindex"
        VERBATIM)
    add_dependencies(${target} code-index)
endfunction()
