# SPDX-License-Identifier: GPL-2.0-or-later
# The JPEG, PNG, GIF and TIFF readers; make_codec_seeds.sh writes their seed corpora.
foreach(format jpeg png gif tiff)
    lumivel_add_fuzzer(${format}_fuzzer ${CMAKE_CURRENT_LIST_DIR}/${format}_fuzzer.cpp lumivel_graphics)
endforeach()
