// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One PDF file in memory: its registry, catalog, information dictionary, page
// tree, fonts and image XObjects, and the canvas that writes page content.
// Saving writes the whole file in one pass (finished pages may have been written
// out before, see SpillStreams).
//
// A new document without outlines numbers its objects
//     1 catalog, 2 information, 3 page tree,
// and each AddPage adds the page and its content stream (4 and 5 for the first
// page); the first font asked for (the canvas selects "Arial" on every new
// page) comes next (6).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfSpill.h"
#include "pdf/PdfTypes.h"
#include "pdf/PdfWrappers.h"
#include "pdf/PdfXref.h"

class TPdfOutlineRoot;

class TPdfDoc {
public:
    TPdfDoc();
    ~TPdfDoc();
    TPdfDoc(const TPdfDoc&) = delete;
    TPdfDoc& operator=(const TPdfDoc&) = delete;

    // Settings for the next StartDocument.
    bool UseOutlines() const { return FUseOutlines; }
    void SetUseOutlines(bool value) { FUseOutlines = value; }
    TPdfCompressionMethod CompressionMethod() const { return FCompressionMethod; }
    void SetCompressionMethod(TPdfCompressionMethod value) { FCompressionMethod = value; }

    bool HasDocument() const { return FHasDocument; }
    // Discards any document and builds a new one: catalog, [outline root,]
    // information dictionary with Producer and CreationDate, empty page tree.
    void StartDocument();
    // StartDocument and AddPage, with a silent canvas: a private document for measuring.
    void StartScratchDocument();
    // Frees the document in memory; nothing happens without one.
    void DiscardDocument();
    // Adds a page of the default size to the page tree and makes it the canvas's page.
    void AddPage();

    TPdfCanvas* GetCanvas();
    TPdfInfo* GetInfo();
    TPdfCatalog* GetRoot();
    TPdfOutlineRoot* GetOutlineRoot();
    // The document's font of that name, created through its kind on first use.
    TPdfFont* GetFont(const std::string& name);
    // Used by GetFont only.
    TPdfFont* CreateFont(const std::string& name);

    // Lists the XObject under the name (its "Name" entry), registering it first
    // when it is not registered yet (the registry then owns it).
    void RegisterXObject(TPdfXObject* AObject, const std::string& name);
    // Registers the image under the name. The document takes the image; when
    // the call fails before registering it, the image is freed.
    void AddImage(const std::string& name, std::unique_ptr<TPdfImage> image);
    // The XObject whose "Name" entry is the name, or nullptr.
    TPdfStream* FindXObject(const std::string& name);
    // How many XObjects the document lists.
    std::size_t XObjectCount() const { return FXObjectIndex.size(); }

    // Header, every registered object, cross-reference table and trailer, from
    // position 0 of the stream. The document stays in memory.
    void SaveToStream(TStream& stream);

    // Moves the data of the XObjects registered since the last call, from minSize bytes
    // up, out of memory into a spill file beside fileName (made on the first call, and
    // freed with the document). Without a spill file (the folder cannot take one, is held
    // in memory, or the disk is full) the data stay in memory. The pages before the
    // canvas's page are finished: each one, its content stream and (into a spill file
    // only) the XObjects registered up to the canvas's page are written out early, into
    // the spill file or else into memory, as the bytes they make instead of their objects.
    // XObjects whose data stay in their own file (TPdfStream::SetFileData) are left as they
    // are, and pages that drew only such ones are written out into memory unless a spill
    // file is open already. The saved file is the same either way.
    void SpillStreams(const std::string& fileName, std::size_t minSize = kSpillMinSize);
    // Bytes of stream data held in the spill file.
    std::int64_t SpilledBytes() const;
    static constexpr std::size_t kSpillMinSize = 64 * 1024;

    // The registry (nullptr without a document).
    TPdfXref* ObjectMgr() const { return FXref.get(); }
    // Adds a wrapper that the document frees with itself, last created first
    // (outline entries are kept this way).
    TPdfDictionaryWrapper* AddWrapper(std::unique_ptr<TPdfDictionaryWrapper> wrapper);

    std::uint16_t DefaultPageWidth() const { return FDefaultPageWidth; }
    std::uint16_t DefaultPageHeight() const { return FDefaultPageHeight; }

private:
    void MakeCatalog();
    void MakeOutlineRoot();
    void MakeInfo();
    void MakePageTree();
    void PrepareOutlineRoot();
    // The spill file beside fileName, made when there is none yet; false when the folder
    // cannot take one.
    bool OpenSpillFile(const std::string& fileName);
    void WriteOutFinishedPages(const std::string& fileName);
    void RequireDocument(const char* message) const;

    TPdfCatalog* FCatalog = nullptr;
    TPdfDictionary* FPageTree = nullptr;
    std::unique_ptr<TPdfCanvas> FCanvas;
    std::unique_ptr<TPdfHeader> FHeader;
    std::unique_ptr<TPdfTrailer> FTrailer;
    std::unique_ptr<TPdfXref> FXref;
    TPdfInfo* FInfo = nullptr;
    bool FHasDocument = false;
    std::vector<std::unique_ptr<TPdfFont>> FFonts;
    // Name lookups in constant time; the lists beside them keep the order.
    std::unordered_map<std::string, TPdfFont*> FFontIndex;
    std::unordered_map<std::string, TPdfStream*> FXObjectIndex;
    std::unique_ptr<TPdfSpillFile> FSpillFile;
    bool FSpillRefused = false;
    int FSpillScanned = 0; // registry entries below this number were looked at
    // Pages not written out yet, in order; the canvas's page is the last.
    std::vector<TPdfDictionary*> FPagesInMemory;
    int FWrittenOutScanned = 0; // XObjects below this number were written out
    std::vector<std::unique_ptr<TPdfDictionaryWrapper>> FWrappers;
    TPdfOutlineRoot* FOutlineRoot = nullptr;
    std::unique_ptr<TPdfArray> FXObjects;
    std::uint16_t FDefaultPageWidth = 596;
    std::uint16_t FDefaultPageHeight = 842;
    TPdfCompressionMethod FCompressionMethod = cmNone;
    bool FUseOutlines = false;
};

// Appends the kid to the node's Kids and sets Count to the number of kids.
void AddToPageTree(TPdfDictionary* pagesNode, TPdfDictionary* kid);
// The page's Resources sub-dictionary of that name ("Font", "XObject"),
// made when the page has none.
TPdfDictionary* PageResource(TPdfDictionary* page, const std::string& name);
