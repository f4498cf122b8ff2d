# SPDX-License-Identifier: GPL-2.0-or-later
# The adjustment pass, the structural filters and the noise layers: pixel kernels on 24-bit
# bitmaps, and the effect settings the adjustable picture control holds. No widgets.
add_library(lumivel_adjust STATIC
    adjust/PixelRules.h
    adjust/GreyLevel.h adjust/GreyLevel.cpp
    adjust/SplitLight.h adjust/SplitLight.cpp
    adjust/Adjustments.h adjust/Adjustments.cpp
    adjust/AdjustPlan.h adjust/AdjustPlan.cpp
    adjust/AdjustRowsAvx2.cpp
    adjust/EmbossBitmap.h adjust/EmbossBitmap.cpp
    adjust/MosaicBitmap.h adjust/MosaicBitmap.cpp
    adjust/SplitBlur.h adjust/SplitBlur.cpp
    adjust/AntiAlias.h adjust/AntiAlias.cpp
    adjust/TraceBitmap.h adjust/TraceBitmap.cpp
    adjust/Tile.h adjust/Tile.cpp
    adjust/Noise.h adjust/Noise.cpp
    adjust/ColorizerEffects.h adjust/ColorizerEffects.cpp
)
target_link_libraries(lumivel_adjust PUBLIC lumivel_graphics lumivel_core)
list(APPEND LUMIVEL_CONTROLS_PARTS lumivel_adjust)
