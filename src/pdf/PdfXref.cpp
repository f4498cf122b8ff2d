// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfXref.h"

namespace {

// Keeps the numbered objects of a PDF file and writes the parts around them: header,
// cross-reference table and trailer. An object's position in the entry list is its number, and its
// entry yields its bytes either from the live object or from a copy made early by WriteOut. Byte
// offsets and the table's address must be set before the table and trailer are written; the
// counting stream supplies such positions without seeking.
std::string ZeroFilled(std::int64_t value, std::size_t width) {
    std::string text = IntegerText(value);
    // 17 at width 10 becomes 0000000017; text already wide enough is left whole.
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// The table gives each offset ten digits.
constexpr std::int64_t kLargestOffset = 9999999999;

} // namespace

// The type and generation read the object before it is moved from, which relies on FObject being
// declared after them in the class.
TPdfXrefEntry::TPdfXrefEntry(std::unique_ptr<TPdfObject> object)
    : FEntryType(object ? "n" : "f"), FGeneration(object ? object->GenerationNumber() : 65535),
      FObject(std::move(object)) {}

void TPdfXrefEntry::WriteOut(TPdfSpillFile* file) {
    // A second call must stop here, since the object's contents are already released.
    if (!FObject || FWrittenOut) return;
    auto out = std::make_unique<TWrittenOut>();
    if (file) {
        TPdfSpillPieces pieces(*file);
        FObject->WriteIndirect(pieces);
        // A full disk: the object stays in memory, whole.
        if (!pieces.Finish(out->Pieces)) return;
        // Only the pointer is kept, so the spill file must outlive any later WriteObject.
        out->File = file;
    } else {
        TMemoryStream bytes;
        FObject->WriteIndirect(bytes);
        out->Bytes = bytes.Bytes();
    }
    // Contents go only once the bytes are held elsewhere. The object itself stays, so Object()
    // still finds it.
    FObject->ReleaseContents();
    FWrittenOut = std::move(out);
}

// Needs an entry with an object; entry 0 has none.
void TPdfXrefEntry::WriteObject(TStream& stream) const {
    if (!FWrittenOut)
        FObject->WriteIndirect(stream);
    else if (FWrittenOut->File)
        FWrittenOut->File->CopyTo(FWrittenOut->Pieces, stream);
    else
        stream.Write(FWrittenOut->Bytes.data(), FWrittenOut->Bytes.size());
}

TPdfXref::TPdfXref() {
    // Takes up index 0, so the first object added gets number 1.
    FEntries.push_back(std::make_unique<TPdfXrefEntry>(nullptr));
}

void TPdfXref::AddObject(TPdfObject* object) {
    // Checked before the entry takes ownership, so a refused object still belongs to the caller.
    if (!object || object->Kind() != okDirect)
        throw EPdfInvalidOperation("AddObject --wrong object type.");
    FEntries.push_back(std::make_unique<TPdfXrefEntry>(std::unique_ptr<TPdfObject>(object)));
    object->SetObjectNumber(EntryCount() - 1);
}

TPdfObject* TPdfXref::ObjectByNumber(int number) {
    TPdfXrefEntry* entry = Entry(number);
    return entry ? entry->Object() : nullptr;
}

TPdfXrefEntry* TPdfXref::Entry(int index) const {
    if (index < 0 || index >= EntryCount()) return nullptr;
    return FEntries[static_cast<std::size_t>(index)].get();
}

void TPdfXref::WriteTable(TStream& stream) const {
    std::string text = "xref\r\n0 ";
    text += IntegerText(EntryCount());
    text += "\r\n";
    for (auto& entry : FEntries) {
        std::int64_t offset = entry->ByteOffset() < 0 ? 0 : entry->ByteOffset();
        // An eleventh digit would break the fixed line length: 10 + 1 + 5 + 1 + 1 + 2 = 20 bytes.
        if (offset > kLargestOffset)
            throw EPdfInvalidOperation("WriteTable --file too large for the cross-reference table");
        text += ZeroFilled(offset, 10);
        text += ' ';
        text += ZeroFilled(entry->GenerationNumber(), 5);
        text += ' ';
        text += entry->EntryType();
        text += "\r\n";
    }
    WriteBytes(text, stream);
}

void TPdfHeader::WriteHeader(TStream& stream) const {
    WriteBytes("%PDF-1.2 \r\n", stream);
}

TPdfTrailer::TPdfTrailer(TPdfObjectMgr* registry)
    : FAttributes(std::make_unique<TPdfDictionary>(registry)) {
    FAttributes->SetEntry("Size", std::make_unique<TPdfNumber>(0));
}

void TPdfTrailer::WriteTrailer(TStream& stream) const {
    WriteBytes("trailer\r\n", stream);
    FAttributes->WriteValue(stream);
    std::string tail = "\r\nstartxref\r\n";
    tail += IntegerText(FXrefAddress);
    tail += "\r\n%%EOF\r\n";
    WriteBytes(tail, stream);
}

void TPdfByteCounter::Write(const void* buffer, std::size_t count) {
    // Counted after the write, so a write that throws adds nothing.
    FTarget.Write(buffer, count);
    FCount += static_cast<std::int64_t>(count);
}

std::int64_t TPdfByteCounter::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Seek(0, soCurrent), the usual way to ask for the position, is the one call accepted.
    if (offset != 0 || origin != TSeekOrigin::soCurrent)
        throw EStreamError("TPdfByteCounter --the writer cannot seek");
    return FCount;
}
