# SPDX-License-Identifier: GPL-2.0-or-later
# lumivel_include_fragments(NAME ...): includes the build fragments NAME.cmake that lie
# beside the calling CMakeLists.txt, in the order given. A fragment in the folder that the
# list does not name stops the configuration, so that no file joins or leaves the build
# unseen.
function(lumivel_check_fragments)
    set(listed "")
    foreach(name IN LISTS ARGN)
        list(APPEND listed "${name}.cmake")
    endforeach()
    file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
    foreach(file IN LISTS present)
        if(NOT file IN_LIST listed)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${file} is not listed in the "
                                "lumivel_include_fragments() call of its CMakeLists.txt")
        endif()
    endforeach()
endfunction()

# A macro, so that the fragments see and set the variables of the calling folder.
macro(lumivel_include_fragments)
    lumivel_check_fragments(${ARGN})
    foreach(lumivel_fragment IN ITEMS ${ARGN})
        include(${CMAKE_CURRENT_SOURCE_DIR}/${lumivel_fragment}.cmake)
    endforeach()
endmacro()
