// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// Reads one picture from the whole content of a file, refusing sizes beyond the limits
// before allocating. Throws EInvalidGraphic for data it cannot read; never reads outside
// [data, data + size).
using TPictureReader = std::function<std::unique_ptr<TGraphic>(
    const std::uint8_t* data, std::size_t size, const TDecodeLimits& limits)>;

struct TPictureFormat {
    std::string Extension;   // lower case, without the dot: "bmp"
    std::string Description; // for file dialogs: "Bitmaps"
    TPictureReader Reader;
};

// An extension as the registry keys it: lower case, without a leading dot.
std::string NormalisedExtension(std::string extension);

// Registers a reader for a file extension (without the dot, any case). A later
// registration of the same extension replaces the earlier one.
void RegisterPictureFormat(const std::string& extension, const std::string& description,
                           TPictureReader reader);
// The format registered for an extension (with or without the dot, any case), or nullptr.
const TPictureFormat* FindPictureFormat(const std::string& extension);
// Every registered format, in registration order.
std::vector<TPictureFormat> PictureFormats();

// One name a picture format's files end with.
struct TFormatExtension {
    const char* Name; // lower case, without the dot: "jpg"; the open dialog lists every one
    bool Listed;      // known to the information window and, when exported, the batch export
};

using TPictureReaderFunction = std::unique_ptr<TGraphic>(const std::uint8_t* data, std::size_t size,
                                                         const TDecodeLimits& limits);

// Everything the program knows of one picture format it reads.
struct TStandardPictureFormat {
    std::vector<TFormatExtension> Extensions; // the first is the format's main name
    TPictureReaderFunction* Reader;
    const char* Description;     // the reader registry's description: "JPEG Image File"
    const char* InformationText; // the information window's format text
    const char* OpenFilterName;  // the name of its own line in the open dialog, or nullptr
    bool Exported;               // the batch export takes its files
    bool Jpeg;                   // read by the JPEG codec, which can decode reduced or in bands
    bool Pages = false;          // a file may hold several pictures, its pages (TIFF)
};

// Every picture format the program reads, in the order of the open dialog's filter. The
// reader registry, the open filter, the information window's format texts, the batch
// export's mask and the JPEG tests of file names all come from this one table.
const std::vector<TStandardPictureFormat>& StandardPictureFormats();
// The format of an extension (with or without the dot, any case), or nullptr.
const TStandardPictureFormat* FindStandardPictureFormat(const std::string& extension);
// Whether the file name's extension is one of a format the JPEG codec reads.
bool IsJpegFileName(const std::string& fileName);
// Whether the file name's extension is one of a format whose files may hold pages.
bool IsPagedFileName(const std::string& fileName);

// Registers the reader of every extension of the table. Safe to call more than once.
void RegisterStandardPictureFormats();

// Picture files larger than this are refused before they are read into memory.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 1ULL << 30;

// A picture file opened for reading, with the refusals of ReadPictureBytes, for a reader
// that takes its bytes a part at a time. Closed when destroyed.
class TPictureFile {
public:
    explicit TPictureFile(const std::string& fileName);
    ~TPictureFile();
    TPictureFile(const TPictureFile&) = delete;
    TPictureFile& operator=(const TPictureFile&) = delete;
    int Descriptor() const { return FFd; }
    // The size when it was opened.
    std::size_t Size() const { return static_cast<std::size_t>(FStatus.st_size); }
    // What fstat said of it when it was opened.
    const struct stat& Status() const { return FStatus; }

private:
    int FFd = -1;
    struct stat FStatus {};
};

// The whole content of a picture file. A folder, a device or a pipe is refused without
// being read, and so is a file over 1 GiB; throws EInvalidGraphic as ReadPictureFile does.
std::vector<std::uint8_t> ReadPictureBytes(const std::string& fileName);

// Reads a picture file through the reader of its extension. Throws EInvalidGraphic for
// an unknown extension, an empty file, a file that cannot be opened ("Impossible d'ouvrir
// le fichier « name » : why"), or data the reader refuses, each in French; EOutOfMemory
// when memory runs out while reading.
std::unique_ptr<TGraphic> ReadPictureFile(const std::string& fileName,
                                          const TDecodeLimits& limits = {});

// The pages of a picture file, in its order: the directories TiffPages gives for a TIFF
// file, {0} for every other file (an animated GIF's frames are not pages).
std::vector<int> PicturePages(const std::string& fileName);

// One page of PicturePages: page 0 is ReadPictureFile; a later page of a TIFF file is read
// from its directory, with the same errors.
std::unique_ptr<TGraphic> ReadPicturePage(const std::string& fileName, int page,
                                          const TDecodeLimits& limits = {});
// The same from the whole content of the file, read before (ReadPictureBytes), so that the
// readers of a multi-page file's pages read the disk once.
std::unique_ptr<TGraphic> ReadPicturePage(const std::string& fileName,
                                          const std::vector<std::uint8_t>& bytes, int page,
                                          const TDecodeLimits& limits = {});

// Whether a page looks readable, learnt cheaply: a JPEG file is read and its headers checked
// (the picture's size within the limits, data enough for it, a colour space the decoder
// takes), not decoded; other pages are read as ReadPicturePage reads them. Throws what
// reading the page would for the faults it finds.
void CheckPicturePage(const std::string& fileName, int page);
