// SPDX-License-Identifier: GPL-2.0-or-later
// The list of every picture reader the program registers, in the order file dialogs
// show them. Each reader lives in its own file.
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

// Hands RegisterPictureFormat one extension, one description and one reader function for each kind
// of picture file. A flag kept between calls makes every later call return without registering
// anything twice. Formats known by several extensions get one call per extension with the same
// reader.
void RegisterStandardPictureFormats() {
    static bool done = false;
    if (done) return;
    // Set ahead of the registrations, so a call made while they run would also return at once.
    done = true;
    // Readers add their registration calls here.
    RegisterPictureFormat("bmp", "Bitmaps", ReadBmpPicture);
    RegisterPictureFormat("pcx", "Paintbrush", ReadPcxPicture);
    RegisterPictureFormat("tga", "Truevision Targa", ReadTgaPicture);
    RegisterPictureFormat("pcd", "Kodak Photo CD", ReadPcdPicture);
    RegisterPictureFormat("psd", "Adobe Photoshop", ReadPsdPicture);
    RegisterPictureFormat("psp", "Paintshop", ReadPspPicture);
    RegisterPictureFormat("pspimage", "Paintshop", ReadPspPicture);
    // The three JPEG extensions differ only in the name; description and reader are shared.
    RegisterPictureFormat("jpg", "JPEG Image File", ReadJpegPicture);
    RegisterPictureFormat("jpeg", "JPEG Image File", ReadJpegPicture);
    RegisterPictureFormat("jpe", "JPEG Image File", ReadJpegPicture);
    RegisterPictureFormat("png", "Portable Network Graphics", ReadPngPicture);
    RegisterPictureFormat("gif", "CompuServe GIF Image", ReadGifPicture);
    RegisterPictureFormat("tif", "TIFF Image File", ReadTiffPicture);
    RegisterPictureFormat("tiff", "TIFF Image File", ReadTiffPicture);
    // The two metafile kinds have separate readers.
    RegisterPictureFormat("emf", "Enhanced Metafiles", ReadEnhancedMetafile);
    RegisterPictureFormat("wmf", "Windows Metafiles", ReadWindowsMetafile);
}
