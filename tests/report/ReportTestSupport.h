// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the report and export tests share: temporary folders, whole files, running the PDF readers,
// JPEG pictures made on the spot, and checks of where a picture lands on a rendered page.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include <QColor>
#include <QImage>

#include "../support/FailsWith.h"
#include "../support/RunProcess.h"
#include "../support/WholeFile.h"
#include "core/Control.h"
#include "core/Exception.h"
#include "graphics/JpegImage.h"

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    explicit TTempDir(const std::string& tag);
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const fs::path& Path() const { return FPath; }
    fs::path operator/(const std::string& name) const { return FPath / name; }

private:
    fs::path FPath;
};

using TRun = TProcessResult;

// Runs the program with the arguments (no shell), keeping standard output and error
// apart. A program that is not installed gives exit code 127.
inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const TProcessOptions& options = {}) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
}

// The names in the folder, sorted.
std::vector<std::string> FolderEntries(const fs::path& folder);

// qpdf --check passes without a warning, pdfinfo counts the pages and finds each one
// 794 x 1123 points.
::testing::AssertionResult PassesReaders(const fs::path& pdf, int pages);
// The same, and MuPDF (mutool info) and Ghostscript (drawn to no device) read it without an
// error.
::testing::AssertionResult PassesEveryReader(const fs::path& pdf, int pages);

// The sizes of the file's images ("360x240"), in the order of the file: page order for the
// exports.
std::vector<std::string> ImageSizes(const std::string& file);

// The page rendered by pdftoppm at the resolution (72: one pixel per PDF unit).
QImage RenderPage(const fs::path& pdf, int page, int dpi = 72);

// The picture's pixels lie inside rect (layout pixels, y down from the top): every pixel
// a margin outside it is white, most pixels a margin inside it are not, and all of them
// are near the colour when one is given.
::testing::AssertionResult PictureFillsRect(const QImage& page, const TRect& rect,
                                            const QColor& colour = QColor(), int margin = 2);

// A JPEG picture of one colour, encoded at quality 80.
std::unique_ptr<TJPEGImage> SolidJpeg(int width, int height, const QColor& colour);
