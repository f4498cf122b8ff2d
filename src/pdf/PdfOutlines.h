// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The outline tree: a root that the catalog names under "Outlines" and entries
// below it, linked in memory and written into their dictionaries by Prepare
// just before the file is saved. A root without entries is written
//
//     <<\r\n/Type /Outlines\r\n/Count 0\r\n>>
//
// and an entry (closed, three hidden descendants, a destination, a next sibling) as
//
//     <<\r\n/Count -3\r\n/Title (Chapter)\r\n/Dest [4 0 R /Fit ]\r\n/Next 9 0 R\r\n>>
//
// Root and entries belong to the document, which frees them with itself.

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/PdfDest.h"
#include "pdf/PdfWrappers.h"

class TPdfDoc;

// Something an outline entry keeps and frees with itself (the report layer's
// outline wrapper).
class TPdfOutlineAttachment {
public:
    virtual ~TPdfOutlineAttachment() = default;
};

class TPdfOutlineEntry : public TPdfDictionaryWrapper {
public:
    // A new entry of the parent's document, registered with it and owned by
    // it. Nothing is linked: the caller sets the parent's First and Last, the
    // siblings' Next and Prev, and the counts. Fails without a parent.
    static TPdfOutlineEntry* CreateEntry(TPdfOutlineEntry* parent);

    // Fills the dictionary of this entry and of every entry reached through
    // First and Next. Preparing again replaces the same keys, and removes the
    // link keys of links that are gone.
    virtual void Prepare();

    TPdfOutlineEntry* Parent() const { return FParent; }
    TPdfOutlineEntry* Next() const { return FNext; }
    TPdfOutlineEntry* Prev() const { return FPrev; }
    TPdfOutlineEntry* First() const { return FFirst; }
    TPdfOutlineEntry* Last() const { return FLast; }
    void SetNext(TPdfOutlineEntry* entry) { FNext = entry; }
    void SetPrev(TPdfOutlineEntry* entry) { FPrev = entry; }
    void SetFirst(TPdfOutlineEntry* entry) { FFirst = entry; }
    void SetLast(TPdfOutlineEntry* entry) { FLast = entry; }

    // The entry owns its destination.
    TPdfDest* Dest() const { return FDest.get(); }
    void SetDest(std::unique_ptr<TPdfDest> dest) { FDest = std::move(dest); }
    TPdfDoc* Doc() const { return FDoc; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }
    bool Opened() const { return FOpened; }
    void SetOpened(bool value) { FOpened = value; }
    std::int32_t Count() const { return FCount; }
    void SetCount(std::int32_t value) { FCount = value; }
    TPdfOutlineAttachment* Attachment() const { return FAttachment.get(); }
    void SetAttachment(std::unique_ptr<TPdfOutlineAttachment> value) {
        FAttachment = std::move(value);
    }

protected:
    TPdfOutlineEntry() = default;
    // Makes, registers and attaches the entry's empty dictionary.
    void AttachNewDictionary();
    // "Count" as viewers read it: positive when the entry is shown open.
    std::int32_t SignedCount() const { return FOpened ? FCount : -FCount; }

    TPdfOutlineEntry* FParent = nullptr;
    TPdfOutlineEntry* FNext = nullptr;
    TPdfOutlineEntry* FPrev = nullptr;
    TPdfOutlineEntry* FFirst = nullptr;
    TPdfOutlineEntry* FLast = nullptr;
    std::unique_ptr<TPdfDest> FDest;
    TPdfDoc* FDoc = nullptr;
    std::string FTitle;
    bool FOpened = false;
    std::int32_t FCount = 0;
    std::unique_ptr<TPdfOutlineAttachment> FAttachment;

private:
    // One entry's own keys, without going on to its children and siblings.
    void PrepareOwnDictionary();
};

class TPdfOutlineRoot : public TPdfOutlineEntry {
public:
    // The root of the document (opened, count 0), owned by it; its dictionary
    // is registered now with Type Outlines. The document then names it in the
    // catalog.
    static TPdfOutlineRoot* CreateRoot(TPdfDoc* doc);

    // Count, First and Last of the root, then the entries below it.
    void Prepare() override;
};
