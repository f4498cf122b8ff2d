// SPDX-License-Identifier: GPL-2.0-or-later
// Shared by the two metafile fuzz targets: reads the bytes as one kind of metafile, then
// plays what was read into a small picture, where the player's own work happens.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "graphics/Metafile.h"

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Fonts need a QGuiApplication; Qt's warnings about odd drawing would flood the output.
// The font database is loaded here once, so that no input pays for it.
void StartQt(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    QImage warmUp(8, 8, QImage::Format_RGB32);
    QPainter painter(&warmUp);
    painter.drawText(0, 8, QStringLiteral("a"));
}

template <class Read> void PlayInput(Read read, const std::uint8_t* data, std::size_t size) {
    try {
        std::unique_ptr<TMetafile> metafile = read(data, size, kFuzzLimits);
        if (metafile->Width() <= 0 || metafile->Height() <= 0) std::abort();
        // At most 96 pixels a side, offset from the corner: a stretched, shifted playback.
        double scale = std::min(1.0, 96.0 / std::max(metafile->Width(), metafile->Height()));
        int w = std::max(1, int(metafile->Width() * scale)),
            h = std::max(1, int(metafile->Height() * scale));
        QImage image(w + 6, h + 6, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        metafile->StretchDraw(painter, QRect(3, 3, w, h));
    } catch (const EInvalidGraphic&) {
    }
}

} // namespace

// fontconfig keeps a few blocks it never frees; they are not ours to find.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
