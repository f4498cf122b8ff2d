// SPDX-License-Identifier: GPL-2.0-or-later
// The table of every picture format the program reads. Each reader lives in its own file.
#include <filesystem>

#include "graphics/BmpReader.h"
#include "graphics/GifReader.h"
#include "graphics/JpegReader.h"
#include "graphics/Metafile.h"
#include "graphics/PcdReader.h"
#include "graphics/PcxReader.h"
#include "graphics/PictureFormats.h"
#include "graphics/PngReader.h"
#include "graphics/PsdReader.h"
#include "graphics/PspReader.h"
#include "graphics/TgaReader.h"
#include "graphics/TiffReader.h"

namespace {

// The format's main extension, which its line of the open filter names; the information
// window and the export know it.
constexpr TFormatExtension Main(const char* name) {
    // The flag is the same as for Alias; the two names only tell a reader of the table which
    // extension leads its row.
    return {name, true};
}
// A longer name of the same format, known to the same places.
constexpr TFormatExtension Alias(const char* name) {
    return {name, true};
}
// A name that only the reader and the open filter take.
constexpr TFormatExtension ReadOnly(const char* name) {
    // The false flag is what sets these names apart. FindStandardPictureFormat and
    // RegisterStandardPictureFormats do not look at it, so such a file is still found and read.
    return {name, false};
}

} // namespace

const std::vector<TStandardPictureFormat>& StandardPictureFormats() {
    // Built once, on the first call, and never changed afterwards, so pointers to its rows stay
    // valid until the program exits. Only the tif row gives a value to the last member; the other
    // rows leave it at its default. A new format needs a row here and its reader's header above.
    static const std::vector<TStandardPictureFormat> formats = {
        {{Main("bmp")}, ReadBmpPicture, "Bitmaps", "Bitmaps", "Bitmaps", true, false},
        {{Main("emf")},
         ReadEnhancedMetafile,
         "Enhanced Metafiles",
         "Enhanced Metafiles",
         nullptr,
         false,
         false},
        {{Main("gif")},
         ReadGifPicture,
         "CompuServe GIF Image",
         "Compuserve Graphical",
         "Compuserve Graphical",
         true,
         false},
        {{Main("jpg"), Alias("jpeg"), Alias("jpe")},
         ReadJpegPicture,
         "JPEG Image File",
         "File Interchange Format",
         "File Interchange Format",
         true,
         true},
        {{Main("pcd")},
         ReadPcdPicture,
         "Kodak Photo CD",
         "Kodak Photo CD",
         "Kodak Photo CD",
         true,
         false},
        {{Main("pcx")}, ReadPcxPicture, "Paintbrush", "Paintbrush", "Paintbrush", true, false},
        {{Main("png")},
         ReadPngPicture,
         "Portable Network Graphics",
         "Portable Network Graphics",
         "Portable Network Graphic",
         true,
         false},
        {{Main("psd")},
         ReadPsdPicture,
         "Adobe Photoshop",
         "Adobe Photoshop",
         "Adobe Photoshop",
         true,
         false},
        {{Main("psp"), ReadOnly("pspimage")},
         ReadPspPicture,
         "Paintshop",
         "Paintshop",
         "Paintshop",
         true,
         false},
        {{Main("tga")},
         ReadTgaPicture,
         "Truevision Targa",
         "Truevision Targa",
         "Truevision",
         true,
         false},
        {{Main("tif"), Alias("tiff")},
         ReadTiffPicture,
         "TIFF Image File",
         "Tagged Image Files",
         "Tagged Image Files",
         true,
         false,
         true},
        {{Main("wmf")},
         ReadWindowsMetafile,
         "Windows Metafiles",
         "Windows Metafiles",
         nullptr,
         false,
         false},
    };
    return formats;
}

const TStandardPictureFormat* FindStandardPictureFormat(const std::string& extension) {
    // The comparison below is exact, and the table spells its names in lower case without a dot,
    // while the callers below pass what path::extension returns, such as ".jpg". The normalised
    // form must therefore match the table's spelling.
    const std::string ext = NormalisedExtension(extension);
    for (const TStandardPictureFormat& format : StandardPictureFormats())
        for (const TFormatExtension& name : format.Extensions)
            if (ext == name.Name) return &format;
    // An unknown extension is not an error here, so callers must test for null.
    return nullptr;
}

bool IsJpegFileName(const std::string& fileName) {
    // Only the name is examined, never the file's contents, and only its last extension counts:
    // "scan.png.jpg" is looked up as ".jpg".
    const TStandardPictureFormat* format =
        FindStandardPictureFormat(std::filesystem::path(fileName).extension().string());
    // An unknown extension gives null, which the first test turns into false before Jpeg is read.
    return format && format->Jpeg;
}

bool IsPagedFileName(const std::string& fileName) {
    const TStandardPictureFormat* format =
        FindStandardPictureFormat(std::filesystem::path(fileName).extension().string());
    // As in IsJpegFileName, an unknown extension answers false.
    return format && format->Pages;
}

void RegisterStandardPictureFormats() {
    static bool done = false;
    if (done) return;
    // Set before the loop, so a later call returns at once and registers nothing a second time.
    done = true;
    // Each extension gets its own registration, so the 12 rows make 16: jpg, jpeg and jpe share
    // one description and one reader, as do tif and tiff, and psp and pspimage.
    for (const TStandardPictureFormat& format : StandardPictureFormats())
        for (const TFormatExtension& name : format.Extensions)
            RegisterPictureFormat(name.Name, format.Description, format.Reader);
}
