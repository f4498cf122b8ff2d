// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfOutlines.h"

#include <unordered_set>
#include <vector>

#include "pdf/PdfDoc.h"

namespace {

// A missing target removes the key, so preparing again after the tree has changed leaves no link
// to an entry that is no longer there. A target without a dictionary counts as missing.
void SetLink(TPdfDictionary* dict, const char* key, TPdfOutlineEntry* target) {
    if (target && target->Data())
        dict->SetReference(key, target->Data());
    else
        dict->RemoveEntry(key);
}

} // namespace

// Shared by entries and the root. FDoc must be set before the call, since the dictionary is
// created in and added to that document's object manager.
void TPdfOutlineEntry::AttachNewDictionary() {
    auto* dict = new TPdfDictionary(FDoc->ObjectMgr());
    FDoc->ObjectMgr()->AddObject(dict);
    SetData(dict);
}

// Sets only the new entry's own side, its parent and document; the parent's first and last links
// are not changed here.
TPdfOutlineEntry* TPdfOutlineEntry::CreateEntry(TPdfOutlineEntry* parent) {
    if (!parent || !parent->FDoc || !parent->FDoc->ObjectMgr())
        throw Exception("CreateEntry --invalid parent.");
    std::unique_ptr<TPdfOutlineEntry> entry(new TPdfOutlineEntry());
    entry->FParent = parent;
    entry->FCount = 0;
    entry->FDoc = parent->FDoc;
    entry->FOpened = false;
    entry->AttachNewDictionary();
    TPdfDoc* doc = entry->FDoc;
    // The unique_ptr goes to the document, so the caller gets a plain pointer and must not delete
    // it.
    return static_cast<TPdfOutlineEntry*>(doc->AddWrapper(std::move(entry)));
}

void TPdfOutlineEntry::PrepareOwnDictionary() {
    FData->SetEntry("Count", std::make_unique<TPdfNumber>(SignedCount()));
    FData->SetEntry("Title", std::make_unique<TPdfText>(FTitle));
    if (FDest)
        FData->SetEntry("Dest", FDest->BuildArray());
    else
        FData->RemoveEntry("Dest");
    SetLink(FData, "First", FFirst);
    SetLink(FData, "Last", FLast);
    SetLink(FData, "Prev", FPrev);
    SetLink(FData, "Next", FNext);
}

void TPdfOutlineEntry::Prepare() {
    // Walks First and Next with a list instead of recursion, so that a long
    // run of siblings cannot exhaust the stack, and skips an entry already
    // prepared, so that a badly linked tree (a loop) still ends.
    std::vector<TPdfOutlineEntry*> pending{this};
    std::unordered_set<TPdfOutlineEntry*> done;
    while (!pending.empty()) {
        TPdfOutlineEntry* entry = pending.back();
        pending.pop_back();
        // An entry without a dictionary ends its branch: neither its children nor the siblings
        // after it are reached through it.
        if (!entry->FData || !done.insert(entry).second) continue;
        entry->PrepareOwnDictionary();
        // Next is pushed before First because the list is taken from the back, so children come
        // before siblings: A with child B and next sibling C is handled as A, B, C.
        if (entry->FNext) pending.push_back(entry->FNext);
        if (entry->FFirst) pending.push_back(entry->FFirst);
    }
}

TPdfOutlineRoot* TPdfOutlineRoot::CreateRoot(TPdfDoc* doc) {
    if (!doc || !doc->ObjectMgr()) throw EPdfInvalidOperation("CreateRoot --document is null.");
    std::unique_ptr<TPdfOutlineRoot> root(new TPdfOutlineRoot());
    root->FCount = 0;
    root->FDoc = doc;
    root->FOpened = true;
    root->AttachNewDictionary();
    // Set once at creation; Prepare rewrites only Count, First and Last.
    root->FData->SetEntry("Type", std::make_unique<TPdfName>("Outlines"));
    return static_cast<TPdfOutlineRoot*>(doc->AddWrapper(std::move(root)));
}

void TPdfOutlineRoot::Prepare() {
    FData->SetEntry("Count", std::make_unique<TPdfNumber>(SignedCount()));
    SetLink(FData, "First", FFirst);
    SetLink(FData, "Last", FLast);
    // One call reaches the whole tree, because the entry's Prepare follows Next as well as First.
    if (FFirst) FFirst->Prepare();
}
