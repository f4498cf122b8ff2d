# SPDX-License-Identifier: GPL-2.0-or-later
# Enhanced and Windows metafiles: records framed and checked by libUEMF, played by our own
# GDI-like player onto a QPainter.
find_path(UEMF_INCLUDE_DIR uemf.h REQUIRED)
find_library(UEMF_LIBRARY uemf REQUIRED)
target_sources(lumivel_graphics PRIVATE
    Metafile.h Metafile.cpp
    metafile/Limits.h
    metafile/Dib.h metafile/Dib.cpp
    metafile/Objects.h metafile/Objects.cpp
    metafile/SymbolFont.h metafile/SymbolFont.cpp
    metafile/Fonts.h metafile/Fonts.cpp
    metafile/Player.h metafile/Player.cpp
    metafile/PlayerShapes.cpp metafile/PlayerDrawing.cpp metafile/PlayerText.cpp metafile/PlayerBitmaps.cpp
    metafile/MulDiv.h
    metafile/EmfRecords.h metafile/EmfRecords.cpp
    metafile/EmfShapes.cpp metafile/EmfBitmaps.cpp metafile/EmfTextRegions.cpp metafile/EmfState.cpp
    metafile/EmfPlayback.h metafile/EmfPlayback.cpp
    metafile/WmfRecords.h metafile/WmfRecords.cpp
    metafile/WmfDrawing.cpp metafile/WmfObjects.cpp
    metafile/WmfPlayback.h metafile/WmfPlayback.cpp
)
target_include_directories(lumivel_graphics PRIVATE ${UEMF_INCLUDE_DIR})
target_link_libraries(lumivel_graphics PRIVATE ${UEMF_LIBRARY})
