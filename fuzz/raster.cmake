# SPDX-License-Identifier: GPL-2.0-or-later
# The BMP, Targa and PCX readers.
lumivel_add_fuzzer(bmp_fuzzer ${CMAKE_CURRENT_LIST_DIR}/bmp_fuzzer.cpp lumivel_graphics)
lumivel_add_fuzzer(tga_fuzzer ${CMAKE_CURRENT_LIST_DIR}/tga_fuzzer.cpp lumivel_graphics)
lumivel_add_fuzzer(pcx_fuzzer ${CMAKE_CURRENT_LIST_DIR}/pcx_fuzzer.cpp lumivel_graphics)
