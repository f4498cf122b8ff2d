# SPDX-License-Identifier: GPL-2.0-or-later
# The adjustment pass, filters, noise layers and effect settings.
lumivel_add_gtest(adjust_tests
    SOURCES
        adjust/TestPictures.h
        adjust/AdjustReference.h adjust/AdjustReference.cpp
        adjust/PixelPassTest.cpp
        adjust/FilterTest.cpp
        adjust/NoiseTest.cpp
        adjust/EffectsTest.cpp
        adjust/RowBandsTest.cpp
    LIBS lumivel_adjust
    THREADS "RowBands.*:AdjustPixels.InPlaceInBands*")
