# SPDX-License-Identifier: GPL-2.0-or-later
# The help launcher: opens the program's help file, and context help with F1.
add_library(lumivel_hhcomp STATIC HHComp.h HHComp.cpp)
target_link_libraries(lumivel_hhcomp PUBLIC lumivel_help lumivel_core Qt6::Widgets)
list(APPEND LUMIVEL_CONTROLS_PARTS lumivel_hhcomp)
