# SPDX-License-Identifier: GPL-2.0-or-later
# The enhanced and Windows metafile readers and their player; make_metafile_seeds.py writes
# the synthetic part of their seed corpora.
lumivel_add_fuzzer(emf_fuzzer ${CMAKE_CURRENT_LIST_DIR}/emf_fuzzer.cpp lumivel_graphics)
lumivel_add_fuzzer(wmf_fuzzer ${CMAKE_CURRENT_LIST_DIR}/wmf_fuzzer.cpp lumivel_graphics)
