// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The file skeleton around the objects: the header line, the object registry
// that numbers every indirect object and writes the cross-reference table, and
// the trailer.
//
//     %PDF-1.2 \r\n                 header, 11 bytes
//     1 0 obj\r\n ... endobj\r\n    each registered object, in number order
//     xref\r\n0 7\r\n               one subsection from object 0
//     0000000000 65535 f\r\n        entry 0, always free
//     0000000011 00000 n\r\n        20 bytes per entry: offset, generation, type
//     trailer\r\n<<\r\n/Size 7\r\n/Root 1 0 R\r\n/Info 2 0 R\r\n>>\r\n
//     startxref\r\n<offset of "xref">\r\n%%EOF\r\n

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PdfSpill.h"
#include "pdf/PdfTypes.h"

// One line of the cross-reference table. An entry in use ("n") owns its object.
class TPdfXrefEntry {
public:
    // A free entry ("f", generation 65535) without object, or an entry in use for the object.
    explicit TPdfXrefEntry(std::unique_ptr<TPdfObject> object);

    const std::string& EntryType() const { return FEntryType; }
    // -1 until the object is written.
    std::int64_t ByteOffset() const { return FByteOffset; }
    void SetByteOffset(std::int64_t offset) { FByteOffset = offset; }
    int GenerationNumber() const { return FGeneration; }
    TPdfObject* Object() const { return FObject.get(); }

    // Writes the object ("n g obj" to "endobj") now, into the spill file when one is given
    // (data it holds already are not copied again), else into memory, and frees what the
    // object holds. When the spill file cannot take the bytes, the object stays as it is.
    // Only for an object that never changes again: the document writer copies these bytes
    // in its place.
    void WriteOut(TPdfSpillFile* file);
    bool IsWrittenOut() const { return FWrittenOut != nullptr; }
    // The object's "n g obj" to "endobj": the bytes written out early, or the object's own.
    void WriteObject(TStream& stream) const;

private:
    struct TWrittenOut {
        const TPdfSpillFile* File = nullptr; // holds the pieces, when there is one
        std::vector<TPdfSpillPiece> Pieces;
        std::vector<std::uint8_t> Bytes; // in memory, without a spill file
    };

    std::string FEntryType;
    std::int64_t FByteOffset = -1;
    std::int32_t FGeneration;
    std::unique_ptr<TPdfObject> FObject;
    std::unique_ptr<TWrittenOut> FWrittenOut;
};

// The registry of a document: object n is entry n, numbered in registration order.
class TPdfXref : public TPdfObjectMgr {
public:
    TPdfXref(); // entry 0 only

    // Adopts a direct object as the next entry and gives it that entry's number;
    // fails with EPdfInvalidOperation for any other object.
    void AddObject(TPdfObject* object) override;
    TPdfObject* ObjectByNumber(int number) override;

    TPdfXrefEntry* Entry(int index) const;
    int EntryCount() const { return static_cast<int>(FEntries.size()); }
    // "xref" CR LF "0 n" CR LF, then one 20-byte line per entry.
    void WriteTable(TStream& stream) const;

private:
    std::vector<std::unique_ptr<TPdfXrefEntry>> FEntries;
};

class TPdfHeader {
public:
    void WriteHeader(TStream& stream) const; // "%PDF-1.2 " CR LF
};

class TPdfTrailer {
public:
    // The trailer dictionary starts with "Size" 0.
    explicit TPdfTrailer(TPdfObjectMgr* registry);

    void WriteTrailer(TStream& stream) const;

    TPdfDictionary* Attributes() const { return FAttributes.get(); }
    std::int64_t XrefAddress() const { return FXrefAddress; }
    void SetXrefAddress(std::int64_t address) { FXrefAddress = address; }

private:
    std::unique_ptr<TPdfDictionary> FAttributes;
    std::int64_t FXrefAddress = 0;
};

// The output sink of the writer: passes every byte on to the target stream and
// counts it, so offsets in the table are the bytes actually written.
class TPdfByteCounter : public TStream {
public:
    explicit TPdfByteCounter(TStream& target) : FTarget(target) {}

    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override;
    using TStream::Write;
    bool CopyFromFile(int fd, std::int64_t offset, std::size_t size) override {
        if (!FTarget.CopyFromFile(fd, offset, size)) return false;
        FCount += static_cast<std::int64_t>(size);
        return true;
    }
    // Only reports the count; the writer never moves backwards.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return FCount; }

    std::int64_t Count() const { return FCount; }

private:
    TStream& FTarget;
    std::int64_t FCount = 0;
};
