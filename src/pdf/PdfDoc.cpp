// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfDoc.h"

#include <utility>

// Builds a PDF document in memory as numbered objects in a registry, then writes them out in one
// pass. StartDocument creates the registry and the objects each file needs, AddPage hangs pages on
// the page tree and points the canvas at them, and fonts and XObjects join the registry as they
// are asked for. FXref owns the registered objects, so the raw pointers kept here (catalog, page
// tree, pages) last no longer than it does. SpillStreams may move finished data out of memory
// between pages, and SaveToStream can follow at the end.
TPdfDoc::TPdfDoc() : FCanvas(std::make_unique<TPdfCanvas>(this)) {}

TPdfDoc::~TPdfDoc() {
    // Explicit, because the members alone would be destroyed in reverse order of declaration,
    // which frees FSpillFile before FXref while streams in the registry may still point into the
    // file.
    DiscardDocument();
}

void TPdfDoc::RequireDocument(const char* message) const {
    if (!FHasDocument) throw EPdfInvalidOperation(message);
}

// ---- building ----

void TPdfDoc::StartDocument() {
    DiscardDocument();
    // The registry comes first: the trailer, the XObject list and every dictionary made below take
    // a pointer to it.
    FXref = std::make_unique<TPdfXref>();
    FHeader = std::make_unique<TPdfHeader>();
    FTrailer = std::make_unique<TPdfTrailer>(FXref.get());
    FXObjects = std::make_unique<TPdfArray>(FXref.get());
    // Counts as a document from here, so that a failure below is discarded with it.
    FHasDocument = true;

    // The order of these calls fixes the object numbers, and each step leans on an earlier one:
    // MakeInfo needs the trailer, MakePageTree needs FCatalog.
    MakeCatalog();
    if (FUseOutlines) MakeOutlineRoot();
    MakeInfo();
    FInfo->SetCreationDate(Now());
    MakePageTree();
    FCatalog->SetPages(FPageTree);
}

void TPdfDoc::MakeCatalog() {
    auto* dict = new TPdfDictionary(FXref.get());
    // The registry takes over the raw pointer here and gives the object its number, which the
    // reference stored in the trailer relies on. FCatalog is only a view of this dictionary, owned
    // by FWrappers.
    FXref->AddObject(dict);
    dict->SetEntry("Type", std::make_unique<TPdfName>("Catalog"));
    FTrailer->Attributes()->SetReference("Root", dict);
    auto catalog = std::make_unique<TPdfCatalog>();
    catalog->SetData(dict);
    FCatalog = static_cast<TPdfCatalog*>(AddWrapper(std::move(catalog)));
}

void TPdfDoc::MakeInfo() {
    auto* dict = new TPdfDictionary(FXref.get());
    FXref->AddObject(dict);
    dict->SetEntry("Producer", std::make_unique<TPdfText>("Vellumor version 0.9"));
    FTrailer->Attributes()->SetReference("Info", dict);
    auto info = std::make_unique<TPdfInfo>();
    info->SetData(dict);
    FInfo = static_cast<TPdfInfo*>(AddWrapper(std::move(info)));
}

void TPdfDoc::MakePageTree() {
    auto* node = new TPdfDictionary(FXref.get());
    FXref->AddObject(node);
    node->SetEntry("Type", std::make_unique<TPdfName>("Pages"));
    node->SetEntry("Kids", std::make_unique<TPdfArray>(FXref.get()));
    // Count starts at 0 with an empty Kids array, and AddToPageTree keeps the two in step from
    // then on.
    node->SetEntry("Count", std::make_unique<TPdfNumber>(0));
    FCatalog->SetPages(node);
    FPageTree = node;
}

void TPdfDoc::StartScratchDocument() {
    StartDocument();
    AddPage();
    FCanvas->SetSilent(true);
}

void TPdfDoc::DiscardDocument() {
    if (!FHasDocument) return;
    // Everything that refers to registered objects goes before the registry: the list, the two
    // indexes, the fonts and the wrappers. Fonts and wrappers are popped from the back so that the
    // last created is freed first.
    FXObjects.reset();
    FXObjectIndex.clear();
    FFontIndex.clear();
    while (!FFonts.empty())
        FFonts.pop_back();
    while (!FWrappers.empty())
        FWrappers.pop_back();
    FXref.reset();
    // After the streams that point into it.
    FSpillFile.reset();
    // The spill state belongs to one document: a refusal or a scan position carried over would
    // make the next document skip its own objects.
    FSpillRefused = false;
    FSpillScanned = 0;
    FPagesInMemory.clear();
    FWrittenOutScanned = 0;
    FHeader.reset();
    FTrailer.reset();
    FInfo = nullptr;
    FCatalog = nullptr;
    FOutlineRoot = nullptr;
    FPageTree = nullptr;
    // The canvas outlives the document, and its page is already freed here, so it must drop the
    // pointer without storing text state in the page.
    FCanvas->Detach();
    FHasDocument = false;
}

TPdfDictionaryWrapper* TPdfDoc::AddWrapper(std::unique_ptr<TPdfDictionaryWrapper> wrapper) {
    FWrappers.push_back(std::move(wrapper));
    // The returned pointer stays valid when the vector grows, since only the unique_ptr moves and
    // not the wrapper.
    return FWrappers.back().get();
}

void TPdfDoc::AddPage() {
    if (!FPageTree) throw EPdfInvalidOperation("AddPage --current pages null.");
    TPdfXref* xref = FXref.get();
    auto* page = new TPdfDictionary(xref);
    xref->AddObject(page);
    AddToPageTree(FPageTree, page);

    page->SetEntry("Type", std::make_unique<TPdfName>("Page"));
    page->SetReference("Parent", FPageTree);
    page->SetEntry("MediaBox",
                   TPdfArray::CreateNumbers(xref, {0, 0, FDefaultPageWidth, FDefaultPageHeight}));
    // Font and XObject start empty and are filled as the canvas uses names; SetPage below already
    // selects the default font, so they must exist by then.
    auto* resources = page->SetEntry("Resources", std::make_unique<TPdfDictionary>(xref));
    resources->SetEntry("Font", std::make_unique<TPdfDictionary>(xref));
    resources->SetEntry("XObject", std::make_unique<TPdfDictionary>(xref));
    auto* procSet = resources->SetEntry("ProcSet", std::make_unique<TPdfArray>(xref));
    for (const char* name : {"PDF", "Text", "ImageC"})
        procSet->Append(std::make_unique<TPdfName>(name));
    auto* contents = new TPdfStream(xref);
    xref->AddObject(contents);
    page->SetReference("Contents", contents);

    // Pushed at the back, because WriteOutFinishedPages takes the last entry for the page still
    // being drawn and all before it for finished.
    FPagesInMemory.push_back(page);
    FCanvas->SetPage(page);
}

// ---- access ----

TPdfCanvas* TPdfDoc::GetCanvas() {
    RequireDocument("GetCanvas --Document is null");
    return FCanvas.get();
}

TPdfInfo* TPdfDoc::GetInfo() {
    RequireDocument("GetInfo --this method can not use this state..");
    return FInfo;
}

TPdfCatalog* TPdfDoc::GetRoot() {
    RequireDocument("GetRoot --this method can not use this state..");
    return FCatalog;
}

TPdfOutlineRoot* TPdfDoc::GetOutlineRoot() {
    RequireDocument("GetOutlineRoot --document is null..");
    // The root exists exactly when outlines were asked for at StartDocument.
    if (!FOutlineRoot) throw EPdfInvalidOperation("GetOutlineRoot --not use outline mode..");
    return FOutlineRoot;
}

// ---- fonts ----

TPdfFont* TPdfDoc::GetFont(const std::string& name) {
    RequireDocument("GetFont --document is null.");
    if (auto found = FFontIndex.find(name); found != FFontIndex.end()) return found->second;
    return CreateFont(name);
}

TPdfFont* TPdfDoc::CreateFont(const std::string& name) {
    RequireDocument("GetFont --document is null.");
    TPdfFontClass kind = FindFontClass(name);
    if (!kind) throw Exception("CreateFont --InvalidFontName:" + name);
    std::unique_ptr<TPdfFont> font = kind(FXref.get(), name);
    if (!font || !font->Data())
        throw EPdfInvalidOperation("CreateFont --the font kind made no dictionary:" + name);
    // The resource name follows creation order: F0, F1, ...
    std::string resourceName = "F";
    // The number is the count before the push, so the first font is F0 and the second F1.
    resourceName += IntegerText(static_cast<std::int64_t>(FFonts.size()));
    font->Data()->SetEntry("Name", std::make_unique<TPdfName>(resourceName));
    FFonts.push_back(std::move(font));
    // The first font of a name is the one found, as a search of the list would.
    FFontIndex.emplace(FFonts.back()->Name(), FFonts.back().get());
    return FFonts.back().get();
}

// ---- XObjects ----

TPdfStream* TPdfDoc::FindXObject(const std::string& name) {
    auto found = FXObjectIndex.find(name);
    return found == FXObjectIndex.end() ? nullptr : found->second;
}

void TPdfDoc::RegisterXObject(TPdfXObject* AObject, const std::string& name) {
    if (!AObject) throw EPdfInvalidValue("RegisterXObject --AObject is null");
    if (DictionaryType(AObject->StreamDict()) != "XObject")
        throw EPdfInvalidValue("RegisterXObject --not XObject");
    RequireDocument("RegisterXObject --document is null.");
    // Registration precedes the name checks, so the registry already owns the object when the
    // duplicate test below throws; the caller must not free it then.
    if (AObject->Kind() == okDirect) FXref->AddObject(AObject);
    // An object that already carries a Name is left as it is, neither renamed nor listed again.
    if (AObject->StreamDict()->Lookup("Name")) return;
    if (FindXObject(name)) throw EPdfInvalidValue("RegisterXObject --dupulicate name: " + name);
    FXObjects->AppendReference(AObject);
    AObject->StreamDict()->SetEntry("Name", std::make_unique<TPdfName>(name));
    FXObjectIndex.emplace(name, AObject);
}

void TPdfDoc::AddImage(const std::string& name, std::unique_ptr<TPdfImage> image) {
    if (FindXObject(name))
        throw Exception("AddImage --the image named " + name + " is already exists..");
    TPdfDictionary* dict = image ? image->StreamDict() : nullptr;
    TPdfName* subtype = dict ? dict->LookupName("Subtype") : nullptr;
    if (!dict || DictionaryType(dict) != "XObject" || !subtype || subtype->Value() != "Image")
        throw Exception("AddImage --the image is not valid TPdfImage..");
    RequireDocument("AddImage --document is null.");
    // Until this release the unique_ptr frees the image on every throw above. Afterwards the
    // registry is the owner, which is why all checks, including the one for a document, come
    // first.
    TPdfImage* raw = image.release();
    FXref->AddObject(raw);
    RegisterXObject(raw, name);
}

// ---- saving ----

void TPdfDoc::SaveToStream(TStream& stream) {
    RequireDocument("SaveToStream --there is no document to save.");
    FCanvas->GetPage();
    // These steps change objects, so they must run before the first byte is written.
    FInfo->SetModDate(Now());
    FCatalog->PrepareOpenAction();
    PrepareOutlineRoot();

    stream.SetPosition(0);
    TPdfByteCounter out(stream);
    FHeader->WriteHeader(out);
    // Entry 0 heads the free list in a PDF cross-reference table and has no object to write. Each
    // offset is taken just before its object, as the table must point at the object's first byte.
    for (int i = 1; i < FXref->EntryCount(); ++i) {
        TPdfXrefEntry* entry = FXref->Entry(i);
        entry->SetByteOffset(out.Count());
        entry->WriteObject(out);
    }
    // Taken before the table is written, since the trailer must give the position where the table
    // starts.
    FTrailer->SetXrefAddress(out.Count());
    FXref->WriteTable(out);
    // Size is the highest object number plus one: with objects 1 to 6, EntryCount is 7 because it
    // includes entry 0.
    FTrailer->Attributes()->LookupNumber("Size")->SetValue(FXref->EntryCount());
    FTrailer->WriteTrailer(out);
}

// ---- spilling ----

void TPdfDoc::SpillStreams(const std::string& fileName, std::size_t minSize) {
    if (!FHasDocument) return;
    // The scan resumes where the last call stopped, so an XObject passed over as too small is not
    // looked at again, even with a lower minSize. After a refusal the loop stays off until the
    // document is discarded.
    for (; !FSpillRefused && FSpillScanned < FXref->EntryCount(); ++FSpillScanned) {
        // Only XObjects: their data are complete once registered, while a page's content
        // stream may still grow.
        auto* xobject = dynamic_cast<TPdfXObject*>(FXref->ObjectByNumber(FSpillScanned));
        // The limit is inclusive: with the default of 65536, data of 65535 bytes stay and 65536
        // are moved.
        if (!xobject || xobject->IsSpilled() || xobject->HasFileData() ||
            xobject->DataSize() < minSize)
            continue;
        if (!OpenSpillFile(fileName) || !xobject->SpillData(*FSpillFile)) FSpillRefused = true;
    }
    WriteOutFinishedPages(fileName);
}

bool TPdfDoc::OpenSpillFile(const std::string& fileName) {
    if (!FSpillFile && !FSpillRefused) {
        FSpillFile = TPdfSpillFile::CreateBeside(fileName);
        if (!FSpillFile) FSpillRefused = true;
    }
    // A file that was opened stays usable after a failed SpillData set FSpillRefused, so this can
    // still return true then. Once it is open, fileName no longer matters.
    return FSpillFile != nullptr;
}

void TPdfDoc::WriteOutFinishedPages(const std::string& fileName) {
    if (FPagesInMemory.size() < 2) return;
    // A page is finished once the canvas has moved on: AddPage has stored its text state
    // (hidden entries, never written), and nothing draws on it again.
    TPdfDictionary* current = FPagesInMemory.back();
    FPagesInMemory.pop_back();
    // The XObjects drawn on them are complete too; one drawn again later keeps what the
    // drawing looks up. Without a spill file they stay as they are: written into memory
    // they would only trade their data for a copy of the same bytes. So do those whose
    // data stay in their own file, which writing copies from there; when only such ones
    // were drawn, the pages need no spill file of their own and go into memory.
    const auto writtenOut = [this](int number) {
        auto* xobject = dynamic_cast<TPdfXObject*>(FXref->ObjectByNumber(number));
        return xobject && !xobject->HasFileData();
    };
    bool anyWrittenOut = false;
    // Only a probe: it runs on its own counter, so if no spill file is opened FWrittenOutScanned
    // stays put and the same entries are tried again next time. If page 1 is object 4 and page 2
    // is object 8, it looks at numbers below 8.
    for (int number = FWrittenOutScanned; number < current->ObjectNumber() && !anyWrittenOut;
         ++number)
        anyWrittenOut = writtenOut(number);
    if (anyWrittenOut && OpenSpillFile(fileName))
        for (; FWrittenOutScanned < current->ObjectNumber(); ++FWrittenOutScanned)
            if (writtenOut(FWrittenOutScanned))
                FXref->Entry(FWrittenOutScanned)->WriteOut(FSpillFile.get());
    for (TPdfDictionary* page : FPagesInMemory) {
        TPdfXrefEntry* contents = nullptr;
        // The content stream is looked up before the page is written out, because afterwards the
        // page's dictionary is replaced by its bytes and can't be asked.
        if (TPdfObject* stream = page->Lookup("Contents"); stream && stream->Kind() == okIndirect)
            contents = FXref->Entry(stream->ObjectNumber());
        // A null spill file here means the bytes are kept in memory.
        FXref->Entry(page->ObjectNumber())->WriteOut(FSpillFile.get());
        if (contents) contents->WriteOut(FSpillFile.get());
    }
    // The pages written out must leave the list, as their objects are gone; only the canvas's page
    // remains.
    FPagesInMemory.assign(1, current);
}

std::int64_t TPdfDoc::SpilledBytes() const {
    return FSpillFile ? FSpillFile->Size() : 0;
}

// ---- page tree ----

void AddToPageTree(TPdfDictionary* pagesNode, TPdfDictionary* kid) {
    TPdfArray* kids = pagesNode->LookupArray("Kids");
    if (!kids)
        kids = pagesNode->SetEntry("Kids", std::make_unique<TPdfArray>(pagesNode->Registry()));
    kids->AppendReference(kid);
    if (TPdfNumber* count = pagesNode->LookupNumber("Count"))
        count->SetValue(kids->ItemCount());
    else
        pagesNode->SetEntry("Count", std::make_unique<TPdfNumber>(kids->ItemCount()));
}

// Either missing level is created and attached to the page, so the result is never null and
// belongs to the page; entries added to it show up in the page's Resources.
TPdfDictionary* PageResource(TPdfDictionary* page, const std::string& name) {
    TPdfDictionary* resources = page->LookupDictionary("Resources");
    if (!resources)
        resources = page->SetEntry("Resources", std::make_unique<TPdfDictionary>(page->Registry()));
    TPdfDictionary* resource = resources->LookupDictionary(name);
    if (!resource)
        resource = resources->SetEntry(name, std::make_unique<TPdfDictionary>(page->Registry()));
    return resource;
}
