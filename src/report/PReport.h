// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The report: turns page layouts into one PDF file. A window sets FileName, calls
// BeginDocument, PrintPage once per page to produce (the same layout may print many
// times, its items changed in between) and EndDocument, which writes the file.
// Between BeginDocument and EndDocument the report owns the document in memory
// ("Printing"); the information and viewer properties are frozen then.
//
// EndDocument writes the file under a temporary name beside it and puts it in place
// only once it is complete, so a failed write leaves any earlier file of that name as
// it was; the report then stays Printing with its document.
//
// Memory stays flat however many pages print: after each page the large picture data
// move to a nameless spill file beside FileName (see TPdfSpillFile), from which
// EndDocument copies them into place; the file written is the same byte for byte.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/DateTime.h"
#include "pdf/PdfOutlines.h"
#include "pdf/PdfWrappers.h"

class TPdfCanvas;
class TPdfDoc;
class TPRPage;

// The base that reports share.
class TAbstractPReport : public TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TAbstractPReport"; }
};

// What a page layout draws through while it prints: the document's canvas, which
// draws on the page added last. It does not own the canvas.
class TPRCanvas {
public:
    TPdfCanvas* PdfCanvas() const { return FPdfCanvas; }
    void SetPdfCanvas(TPdfCanvas* value) { FPdfCanvas = value; }

private:
    TPdfCanvas* FPdfCanvas = nullptr;
};

// Refers to an outline entry of a document.
class TPROutlineEntry : public TPdfOutlineAttachment {
public:
    TPdfOutlineEntry* Data() const { return FData; }

protected:
    TPdfOutlineEntry* FData = nullptr;
};

class TPROutlineRoot : public TPROutlineEntry {
public:
    // Made for the document's outline root and kept by it as its attachment, so it
    // goes with the document.
    static TPROutlineRoot* CreateRoot(TPdfDoc* doc);
};

class TPReport : public TAbstractPReport {
public:
    // FileName "default.pdf", CreationDate now, no document.
    explicit TPReport(TComponent* owner = nullptr);
    ~TPReport() override;
    const char* ClassName() const override { return "TPReport"; }

    // Discards an open document and starts a new one from the properties.
    void BeginDocument();
    // Adds one PDF page and lets the layout draw on it. Fails with EInvalidOperation
    // while no document is open.
    void PrintPage(TPRPage* page);
    // Writes the document to FileName and discards it. Fails with EInvalidOperation
    // "document is null.." while no document is open.
    void EndDocument();
    // Discards the document without writing; nothing happens without one.
    void AbortDocument();

    // Called every 8 MiB while EndDocument writes the file, with the bytes written so
    // far, on the thread that calls EndDocument; an exception thrown from it stops the
    // write and leaves any earlier file as it was (the report stays Printing).
    std::function<void(std::int64_t written)> OnWriteProgress;

    bool Printing() const { return FDoc != nullptr; }
    // The document while Printing, or nullptr.
    TPdfDoc* Doc() const { return FDoc.get(); }
    TPRCanvas* Canvas() const { return FCanvas.get(); }
    // Present while printing a document with outlines.
    TPROutlineRoot* OutlineRoot() const { return FOutlineRoot; }
    int PageNumber() const { return FPageNumber; }

    // Can be set at any time: FileName is read by EndDocument, CompressionMethod by
    // BeginDocument.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& value) { FFileName = value; }
    TPdfCompressionMethod CompressionMethod() const { return FCompressionMethod; }
    void SetCompressionMethod(TPdfCompressionMethod value) { FCompressionMethod = value; }

    // These fail with EPdfInvalidOperation "Set<Name> --invalid operation." while
    // Printing, and keep their value then. Texts are Windows-1252.
    const std::string& Author() const { return FAuthor; }
    void SetAuthor(const std::string& value);
    TDateTime CreationDate() const { return FCreationDate; }
    void SetCreationDate(TDateTime value);
    const std::string& Creator() const { return FCreator; }
    void SetCreator(const std::string& value);
    const std::string& Keywords() const { return FKeywords; }
    void SetKeywords(const std::string& value);
    TDateTime ModDate() const { return FModDate; }
    void SetModDate(TDateTime value);
    const std::string& Subject() const { return FSubject; }
    void SetSubject(const std::string& value);
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value);
    TPdfPageMode PageMode() const { return FPageMode; }
    void SetPageMode(TPdfPageMode value);
    // pmFullScreen is stored as pmUseNone.
    TPdfPageMode NonFullScreenPageMode() const { return FNonFullScreenPageMode; }
    void SetNonFullScreenPageMode(TPdfPageMode value);
    TPdfPageLayout PageLayout() const { return FPageLayout; }
    void SetPageLayout(TPdfPageLayout value);
    bool UseOutlines() const { return FUseOutlines; }
    void SetUseOutlines(bool value);
    TPdfViewerPreferences ViewerPreference() const { return FViewerPreference; }
    void SetViewerPreference(TPdfViewerPreferences value);

private:
    void RequireIdle(const char* setter) const;

    std::string FFileName;
    int FPageNumber = 0;
    std::string FAuthor;
    TDateTime FCreationDate = 0;
    std::string FCreator;
    std::string FKeywords;
    TDateTime FModDate = 0;
    std::string FSubject;
    std::string FTitle;
    std::unique_ptr<TPRCanvas> FCanvas;
    std::unique_ptr<TPdfDoc> FDoc;
    TPdfPageMode FPageMode = pmUseNone;
    TPdfPageMode FNonFullScreenPageMode = pmUseNone;
    TPdfPageLayout FPageLayout = plSinglePage;
    TPdfCompressionMethod FCompressionMethod = cmNone;
    bool FUseOutlines = false;
    TPROutlineRoot* FOutlineRoot = nullptr;
    TPdfViewerPreferences FViewerPreference;
};
