# SPDX-License-Identifier: GPL-2.0-or-later
# Every header compiles on its own: for each header a library target lists, a source that
# includes only that header, compiled with the target's own include folders, definitions
# and options. The target lumivel_header_check builds them all (the test command does);
# the normal build leaves them out.
add_custom_target(lumivel_header_check)

function(lumivel_check_headers target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(checks "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE header)
        cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${PROJECT_SOURCE_DIR}/src OUTPUT_VARIABLE name)
        string(MAKE_C_IDENTIFIER ${name} stem)
        set(check ${PROJECT_BINARY_DIR}/header-check/${target}/${stem}.cpp)
        file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
        list(APPEND checks ${check})
    endforeach()
    if(NOT checks)
        return()
    endif()
    add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${checks})
    set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_include_directories(${target}_headers PRIVATE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_headers PRIVATE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_link_libraries(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
    else()
        target_link_libraries(${target}_headers PRIVATE ${target})
    endif()
    add_dependencies(lumivel_header_check ${target}_headers)
endfunction()
