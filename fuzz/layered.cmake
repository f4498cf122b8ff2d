# SPDX-License-Identifier: GPL-2.0-or-later
# Photoshop, Paint Shop Pro and Photo CD readers.
lumivel_add_fuzzer(psd_fuzzer ${CMAKE_CURRENT_LIST_DIR}/psd_fuzzer.cpp lumivel_graphics)
lumivel_add_fuzzer(psp_fuzzer ${CMAKE_CURRENT_LIST_DIR}/psp_fuzzer.cpp lumivel_graphics)
lumivel_add_fuzzer(pcd_fuzzer ${CMAKE_CURRENT_LIST_DIR}/pcd_fuzzer.cpp lumivel_graphics)
