# SPDX-License-Identifier: GPL-2.0-or-later
# Readers of our own for Photoshop, Paint Shop Pro and Photo CD files.
find_package(ZLIB REQUIRED)
target_sources(lumivel_graphics PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PsdReader.h ${CMAKE_CURRENT_LIST_DIR}/PsdReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PspReader.h ${CMAKE_CURRENT_LIST_DIR}/PspReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PcdReader.h ${CMAKE_CURRENT_LIST_DIR}/PcdReader.cpp)
target_link_libraries(lumivel_graphics PRIVATE ZLIB::ZLIB)
