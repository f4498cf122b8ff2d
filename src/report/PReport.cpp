// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/PReport.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/ReplacingFile.h"
#include "core/Stream.h"
#include "pdf/PdfDoc.h"
#include "report/PRPages.h"

// Carries one PDF document from the report's properties to a finished file. BeginDocument copies
// the properties into a new document, PrintPage adds a page and lets the layout draw on it through
// the shared canvas, and EndDocument streams the result to disk, through a counting stream when
// progress is wanted. FDoc is the state: while it is set, the setters that call RequireIdle throw.
// FCanvas and FOutlineRoot point into the document without owning anything there, so they are
// cleared whenever it goes.
TPROutlineRoot* TPROutlineRoot::CreateRoot(TPdfDoc* doc) {
    TPdfOutlineRoot* root = doc->GetOutlineRoot();
    auto wrapper = std::make_unique<TPROutlineRoot>();
    wrapper->FData = root;
    TPROutlineRoot* result = wrapper.get();
    root->SetAttachment(std::move(wrapper));
    return result;
}

// Now() is read once, here, so every document of this report carries that creation date until
// SetCreationDate changes it.
TPReport::TPReport(TComponent* owner)
    : TAbstractPReport(owner), FFileName("default.pdf"), FCreationDate(Now()),
      FCanvas(std::make_unique<TPRCanvas>()) {}

TPReport::~TPReport() {
    AbortDocument();
}

void TPReport::RequireIdle(const char* setter) const {
    if (FDoc) throw EPdfInvalidOperation(std::string(setter) + " --invalid operation.");
}

void TPReport::BeginDocument() {
    AbortDocument();
    // Held locally until it is fully set up: if a step throws, the report is left without a
    // document rather than with a half-prepared one.
    auto doc = std::make_unique<TPdfDoc>();
    doc->SetUseOutlines(FUseOutlines);
    doc->SetCompressionMethod(FCompressionMethod);
    doc->StartDocument();
    TPROutlineRoot* outlineRoot = nullptr;
    if (doc->UseOutlines()) outlineRoot = TPROutlineRoot::CreateRoot(doc.get());

    TPdfCatalog* catalog = doc->GetRoot();
    catalog->SetPageMode(FPageMode);
    catalog->SetPageLayout(FPageLayout);
    if (FNonFullScreenPageMode != pmUseNone)
        catalog->SetNonFullScreenPageMode(FNonFullScreenPageMode);
    if (!FViewerPreference.Empty()) catalog->SetViewerPreference(FViewerPreference);

    TPdfInfo* info = doc->GetInfo();
    info->SetAuthor(FAuthor);
    info->SetCreationDate(FCreationDate);
    info->SetCreator(FCreator);
    info->SetKeywords(FKeywords);
    info->SetModDate(FModDate);
    info->SetSubject(FSubject);
    info->SetTitle(FTitle);

    // From here on the report counts as Printing. The page number restarts here only, so after
    // EndDocument or AbortDocument it still tells how many pages were begun.
    FDoc = std::move(doc);
    FOutlineRoot = outlineRoot;
    FPageNumber = 0;
}

void TPReport::PrintPage(TPRPage* page) {
    if (!FDoc) throw EInvalidOperation("PrintPage --document is null..");
    if (!page) throw EPdfInvalidValue("PrintPage --page is null..");
    FDoc->AddPage();
    ++FPageNumber;
    // Set again for each page, after AddPage, because the canvas draws on the page added last.
    FCanvas->SetPdfCanvas(FDoc->GetCanvas());
    page->Print(FCanvas.get());
    // The page is done: its pictures' data wait on disk, beside the file, until EndDocument.
    FDoc->SpillStreams(FFileName);
}

namespace {

// Passes the bytes on and reports every kProgressStep of them.
class TProgressStream : public TStream {
public:
    // Target, name and callback are kept by reference, so all three must outlive this stream.
    TProgressStream(TStream& target, const std::string& fileName,
                    const std::function<void(std::int64_t)>& onProgress)
        : FTarget(target), FFileName(fileName), FOnProgress(onProgress) {}

    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override {
        FTarget.Write(buffer, count);
        Counted(count);
    }
    bool CopyFromFile(int fd, std::int64_t offset, std::size_t size) override {
        // In steps, so that progress is still reported every kProgressStep bytes.
        bool first = true;
        // 20 MiB goes out as steps of 8, 8 and 4 MiB; a size of 0 returns true without touching
        // the target.
        while (size > 0) {
            const std::size_t step =
                std::min<std::size_t>(size, static_cast<std::size_t>(kProgressStep));
            if (!FTarget.CopyFromFile(fd, offset, step)) {
                // False can only be passed on while nothing has been copied. After a successful
                // step part of the data is already in the target, so a refusal has to be an error.
                if (first) return false;
                throw EStreamError(StreamWriteErrorText(FFileName, "copie interrompue"));
            }
            first = false;
            Counted(step);
            offset += static_cast<std::int64_t>(step);
            size -= step;
        }
        return true;
    }
    using TStream::Write;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        return FTarget.Seek(offset, origin);
    }
    std::int64_t Size() const override { return FTarget.Size(); }

private:
    void Counted(std::size_t count) {
        FWritten += static_cast<std::int64_t>(count);
        if (FWritten >= FNextReport) {
            // Counted from the bytes written, not from the old threshold: with writes of 5 MiB,
            // reports come at 10, 20 and 30 MiB. A file under 8 MiB gives none.
            FNextReport = FWritten + kProgressStep;
            FOnProgress(FWritten);
        }
    }

    static constexpr std::int64_t kProgressStep = 8 * 1024 * 1024;
    TStream& FTarget;
    const std::string& FFileName;
    const std::function<void(std::int64_t)>& FOnProgress;
    std::int64_t FWritten = 0;
    std::int64_t FNextReport = kProgressStep;
};

} // namespace

void TPReport::EndDocument() {
    if (!FDoc) throw EInvalidOperation("document is null..");
    // Nothing on disk changes unless the whole file could be written.
    WriteFileReplacing(FFileName, [this](TStream& stream) {
        if (!OnWriteProgress) return FDoc->SaveToStream(stream);
        TProgressStream watched(stream, FFileName, OnWriteProgress);
        FDoc->SaveToStream(watched);
    });
    // Reached only after a successful write; an exception skips the clean-up, so document, canvas
    // and outline root stay usable. Pointers into the document are cleared before it is destroyed.
    FCanvas->SetPdfCanvas(nullptr);
    FOutlineRoot = nullptr;
    FDoc.reset();
}

void TPReport::AbortDocument() {
    if (!FDoc) return;
    FCanvas->SetPdfCanvas(nullptr);
    FOutlineRoot = nullptr;
    FDoc.reset();
}

void TPReport::SetAuthor(const std::string& value) {
    RequireIdle("SetAuthor");
    FAuthor = value;
}

void TPReport::SetCreationDate(TDateTime value) {
    RequireIdle("SetCreationDate");
    FCreationDate = value;
}

void TPReport::SetCreator(const std::string& value) {
    RequireIdle("SetCreator");
    FCreator = value;
}

void TPReport::SetKeywords(const std::string& value) {
    RequireIdle("SetKeyWords");
    FKeywords = value;
}

void TPReport::SetModDate(TDateTime value) {
    RequireIdle("SetModDate");
    FModDate = value;
}

void TPReport::SetSubject(const std::string& value) {
    RequireIdle("SetSubject");
    FSubject = value;
}

void TPReport::SetTitle(const std::string& value) {
    RequireIdle("SetTitle");
    FTitle = value;
}

void TPReport::SetPageMode(TPdfPageMode value) {
    RequireIdle("SetPageMode");
    FPageMode = value;
}

void TPReport::SetNonFullScreenPageMode(TPdfPageMode value) {
    RequireIdle("SetNonFullScreenPageMode");
    // Since BeginDocument passes this mode on only when it differs from pmUseNone, asking for
    // pmFullScreen leaves the document's entry unset.
    FNonFullScreenPageMode = value == pmFullScreen ? pmUseNone : value;
}

void TPReport::SetPageLayout(TPdfPageLayout value) {
    RequireIdle("SetPageLayout");
    FPageLayout = value;
}

void TPReport::SetUseOutlines(bool value) {
    RequireIdle("SetUseOutlines");
    FUseOutlines = value;
}

void TPReport::SetViewerPreference(TPdfViewerPreferences value) {
    RequireIdle("SetViewerPreference");
    // Takes effect at the next BeginDocument, which skips an empty set.
    FViewerPreference = value;
}
