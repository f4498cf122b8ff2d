// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfTypes.h"

#include <algorithm>

#include "core/FileBytes.h"
#include "pdf/PdfSpill.h"

namespace {

// N counts the literal's closing zero, so N - 1 leaves it out: "null" has N = 5 and writes 4
// bytes. Meant for literals only; a full char buffer would lose its last byte.
template <std::size_t N> void Put(TStream& stream, const char (&bytes)[N]) {
    stream.Write(bytes, N - 1);
}

// Direct and registered objects come back as they are; only a reference is looked up by number.
// Without a registry a container can still write its references, but looking one up gives nullptr.
TPdfObject* Resolve(TPdfObject* object, TPdfObjectMgr* registry) {
    if (!object || object->Kind() != okVirtual) return object;
    return registry ? registry->ObjectByNumber(object->ObjectNumber()) : nullptr;
}

} // namespace

// ---- TPdfObject ----

void TPdfObject::WriteValue(TStream&) {}

// Containers write their items through here. A registered object met inside another is written as
// a reference, not followed, so a page and its parent can name each other without endless
// recursion.
void TPdfObject::WriteTo(TStream& stream) {
    if (FKind == okDirect) {
        WriteValue(stream);
        return;
    }
    WriteBytes(IntegerText(FNumber) + " " + IntegerText(FGeneration) + " R", stream);
}

void TPdfObject::WriteIndirect(TStream& stream) {
    if (FKind != okIndirect) throw EPdfInvalidOperation("internal error wrong object type");
    WriteBytes(IntegerText(FNumber) + " " + IntegerText(FGeneration) + " obj\r\n", stream);
    // WriteTo would be wrong here: for a registered object it writes only "4 0 R", not the value.
    WriteValue(stream);
    Put(stream, "\r\nendobj\r\n");
}

void TPdfObject::SetObjectNumber(int value) {
    FNumber = value;
    // The kind follows the number: 4 makes the object indirect, while 0 or a negative number makes
    // it direct again.
    FKind = value > 0 ? okIndirect : okDirect;
}

// ---- TPdfVirtualObject ----

TPdfVirtualObject::TPdfVirtualObject() {
    throw Exception("virtualObject must be create by CreateVirtual method.");
}

TPdfVirtualObject::TPdfVirtualObject(TNumbered, int number) {
    // Set by hand, because SetObjectNumber would make a reference with a positive number
    // okIndirect.
    FKind = okVirtual;
    FNumber = number;
}

std::unique_ptr<TPdfVirtualObject> TPdfVirtualObject::CreateVirtual(int number) {
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<TPdfVirtualObject>(new TPdfVirtualObject(TNumbered{}, number));
}

// ---- values ----

void TPdfNull::WriteValue(TStream& stream) {
    Put(stream, "null");
}

void TPdfBoolean::WriteValue(TStream& stream) {
    if (FValue)
        Put(stream, "true");
    else
        Put(stream, "false");
}

void TPdfNumber::WriteValue(TStream& stream) {
    WriteBytes(IntegerText(FValue), stream);
}

void TPdfReal::WriteValue(TStream& stream) {
    WriteBytes(DecimalText(FValue), stream);
}

void TPdfText::WriteValue(TStream& stream) {
    // Text with double-byte characters goes out as a hexadecimal string, which needs no escapes;
    // other text keeps the literal form with its bytes escaped.
    if (HasMultiByteChar(FValue)) {
        Put(stream, "<");
        WriteBytes(UnicodeTextPrefix(), stream);
        WriteBytes(UnicodeTextHex(FValue), stream);
        Put(stream, ">");
    } else {
        Put(stream, "(");
        WriteBytes(EscapeText(FValue), stream);
        Put(stream, ")");
    }
}

void TPdfName::WriteValue(TStream& stream) {
    Put(stream, "/");
    WriteBytes(EscapeName(FValue), stream);
}

// ---- TPdfArray ----

std::unique_ptr<TPdfArray> TPdfArray::CreateNumbers(TPdfObjectMgr* registry,
                                                    std::initializer_list<std::int32_t> values) {
    auto array = std::make_unique<TPdfArray>(registry);
    for (std::int32_t v : values)
        array->Append(std::make_unique<TPdfNumber>(v));
    return array;
}

void TPdfArray::WriteValue(TStream& stream) {
    Put(stream, "[");
    for (auto& item : FItems) {
        // WriteTo, not WriteValue, so that an item held as a reference comes out as "3 0 R".
        item->WriteTo(stream);
        Put(stream, " ");
    }
    Put(stream, "]");
}

bool TPdfArray::AppendOwned(std::unique_ptr<TPdfObject> object) {
    if (!object) return false;
    if (object->Kind() != okDirect) {
        // A registered object still belongs to its registry, so the pointer is released rather
        // than freed here. The false result makes Append return nullptr, although a reference was
        // added.
        AppendReference(object.release());
        return false;
    }
    FItems.push_back(std::move(object));
    return true;
}

// A registered object is held by a new reference each time, so long lists (page kids,
// images) grow in constant time.
void TPdfArray::AppendReference(const TPdfObject* registered) {
    if (!registered) return;
    if (registered->Kind() == okDirect) throw EPdfInvalidValue("internal error. wrong object.");
    // Only the number is taken. A reference carries the number of its target, so passing one in
    // gives a second reference to the same target, not a reference to a reference.
    FItems.push_back(TPdfVirtualObject::CreateVirtual(registered->ObjectNumber()));
}

TPdfObject* TPdfArray::ItemAt(int index) const {
    if (index < 0 || index >= ItemCount()) return nullptr;
    return Resolve(FItems[static_cast<std::size_t>(index)].get(), FRegistry);
}

int TPdfArray::IndexOfNameItem(const std::string& name) const {
    for (int i = 0; i < ItemCount(); ++i) {
        // ItemAt resolves references, so a registered name matches as well as a direct one.
        auto* item = dynamic_cast<TPdfName*>(ItemAt(i));
        if (item && item->Value() == name) return i;
    }
    return -1;
}

TPdfName* TPdfArray::FindNameItem(const std::string& name) const {
    int i = IndexOfNameItem(name);
    // The cast needs no check: IndexOfNameItem returns an index only after finding a name there.
    return i < 0 ? nullptr : static_cast<TPdfName*>(ItemAt(i));
}

bool TPdfArray::RemoveNameItem(const std::string& name) {
    int i = IndexOfNameItem(name);
    if (i < 0) return false;
    // If the item is a reference, only the reference is freed; the registered name stays with its
    // registry.
    FItems.erase(FItems.begin() + i);
    return true;
}

// ---- TPdfDictionary ----

TPdfDictionaryElement::TPdfDictionaryElement(const std::string& key,
                                             std::unique_ptr<TPdfObject> value, bool hidden)
    : FKey(std::make_unique<TPdfName>(key)), FValue(std::move(value)), FHidden(hidden) {}

void TPdfDictionary::WriteValue(TStream& stream) {
    Put(stream, "<<\r\n");
    for (auto& entry : FEntries) {
        if (entry->IsHidden()) continue;
        entry->KeyName()->WriteTo(stream);
        Put(stream, " ");
        entry->Value()->WriteTo(stream);
        Put(stream, "\r\n");
    }
    Put(stream, ">>");
}

// Every new entry passes through here, which keeps keys unique. A replaced entry moves to the end:
// setting Type again in Type, Parent gives Parent, Type. Its old value is freed, unless a registry
// owns it, so pointers to it must not be kept. To keep the position, change the value object
// itself, as TPdfStream does with Length.
void TPdfDictionary::PutEntry(const std::string& key, std::unique_ptr<TPdfObject> held,
                              bool hidden) {
    RemoveEntry(key);
    if (!held) throw EPdfInvalidValue("internal error. wrong object.");
    FEntries.push_back(std::make_unique<TPdfDictionaryElement>(key, std::move(held), hidden));
}

bool TPdfDictionary::PutOwned(const std::string& key, std::unique_ptr<TPdfObject> value,
                              bool hidden) {
    if (value && value->Kind() != okDirect) {
        PutEntry(key, TPdfVirtualObject::CreateVirtual(value.release()->ObjectNumber()), hidden);
        return false;
    }
    PutEntry(key, std::move(value), hidden);
    return true;
}

void TPdfDictionary::SetReference(const std::string& key, const TPdfObject* registered) {
    if (registered && registered->Kind() == okDirect) {
        // The old entry goes before the throw, as in PutEntry for a null value, so a failed call
        // leaves the key absent in both cases.
        RemoveEntry(key);
        throw EPdfInvalidValue("internal error. wrong object.");
    }
    PutEntry(key,
             registered ? TPdfVirtualObject::CreateVirtual(registered->ObjectNumber()) : nullptr,
             false);
}

void TPdfDictionary::RemoveEntry(const std::string& key) {
    auto it = std::find_if(FEntries.begin(), FEntries.end(),
                           [&](const auto& entry) { return entry->Key() == key; });
    if (it != FEntries.end()) FEntries.erase(it);
}

void TPdfDictionary::ReleaseContents() {
    // Swapping with an empty vector frees the vector's own memory too; clear() would keep its
    // capacity.
    std::vector<std::unique_ptr<TPdfDictionaryElement>>().swap(FEntries);
}

void TPdfDictionary::KeepOnlyEntries(std::initializer_list<const char*> keys) {
    std::erase_if(FEntries, [&](const auto& entry) {
        // A std::string is compared with each key here, so the text counts, not the pointer. Kept
        // entries stay in order and their value objects do not move.
        return std::none_of(keys.begin(), keys.end(),
                            [&](const char* key) { return entry->Key() == key; });
    });
    FEntries.shrink_to_fit();
}

TPdfObject* TPdfDictionary::Lookup(const std::string& key) const {
    for (auto& entry : FEntries)
        if (entry->Key() == key) return Resolve(entry->Value(), FRegistry);
    return nullptr;
}

TPdfNumber* TPdfDictionary::LookupNumber(const std::string& key) const {
    // A missing key and a value of another class both give nullptr. Classes are not converted: an
    // integer stored as TPdfNumber is not found by LookupReal.
    return dynamic_cast<TPdfNumber*>(Lookup(key));
}
TPdfReal* TPdfDictionary::LookupReal(const std::string& key) const {
    return dynamic_cast<TPdfReal*>(Lookup(key));
}
TPdfName* TPdfDictionary::LookupName(const std::string& key) const {
    return dynamic_cast<TPdfName*>(Lookup(key));
}
TPdfText* TPdfDictionary::LookupText(const std::string& key) const {
    return dynamic_cast<TPdfText*>(Lookup(key));
}
TPdfBoolean* TPdfDictionary::LookupBoolean(const std::string& key) const {
    return dynamic_cast<TPdfBoolean*>(Lookup(key));
}
TPdfDictionary* TPdfDictionary::LookupDictionary(const std::string& key) const {
    return dynamic_cast<TPdfDictionary*>(Lookup(key));
}
TPdfArray* TPdfDictionary::LookupArray(const std::string& key) const {
    return dynamic_cast<TPdfArray*>(Lookup(key));
}

TPdfDictionaryElement* TPdfDictionary::EntryAt(int index) const {
    if (index < 0 || index >= EntryCount()) return nullptr;
    return FEntries[static_cast<std::size_t>(index)].get();
}

// ---- TPdfStream ----

TPdfStream::TPdfStream(TPdfObjectMgr* registry)
    : FStreamDict(std::make_unique<TPdfDictionary>(registry)),
      FStreamData(std::make_unique<TMemoryStream>()) {
    // Length and Filter are made first so that they lead the dictionary; WriteValue later changes
    // both in place.
    FStreamDict->SetEntry("Length", std::make_unique<TPdfNumber>(0));
    FStreamDict->SetEntry("Filter", std::make_unique<TPdfArray>(registry));
}

void TPdfStream::WriteValue(TStream& stream) {
    // The data go out as they are held, so a FlateDecode left in Filter would make a reader
    // inflate bytes that were never deflated. Other filter names stay.
    if (TPdfArray* filter = FStreamDict->LookupArray("Filter"))
        filter->RemoveNameItem("FlateDecode");

    const std::vector<std::uint8_t>& data = FStreamData->Bytes();
    // Length is a 32-bit number in the file; a larger stream cannot be described.
    if (DataSize() > static_cast<std::size_t>(INT32_MAX))
        throw EPdfInvalidValue("WriteValue --stream too large");
    auto length = static_cast<std::int32_t>(DataSize());
    if (TPdfNumber* number = FStreamDict->LookupNumber("Length"))
        number->SetValue(length);
    else
        FStreamDict->SetEntry("Length", std::make_unique<TPdfNumber>(length));

    FStreamDict->WriteValue(stream);
    Put(stream, "\r\nstream\r\n");
    // Straight from the buffer: image data is never copied on its way out. Written out
    // early into the spill file that holds them, spilled data are only referred to.
    auto* pieces = dynamic_cast<TPdfSpillPieces*>(&stream);
    // An offset has meaning only in its own spill file, so the short way needs the very same file.
    // For any other target the bytes are copied.
    if (FSpillFile && pieces && &pieces->File() == FSpillFile)
        pieces->AddSpilled(FSpillOffset, FSpillSize);
    else if (FSpillFile)
        FSpillFile->CopyTo(FSpillOffset, FSpillSize, stream);
    else if (FFileData)
        FFileData->CopyTo(stream);
    else
        stream.Write(data.data(), data.size());
    // This line feed separates the data from the keyword and is not counted in Length.
    Put(stream, "\nendstream");
}

// At most one of spill file and own file is set, so the order of the tests here and in WriteValue
// does not matter. While either is set, bytes put into StreamData are neither counted nor written.
std::size_t TPdfStream::DataSize() const {
    if (FFileData) return static_cast<std::size_t>(FFileData->Size());
    return FSpillFile ? FSpillSize : FStreamData->Bytes().size();
}

void TPdfStream::SetFileData(std::shared_ptr<const TFileBytes> file) {
    *FStreamData = TMemoryStream();
    // Bytes already spilled stay in the spill file, which only grows; the stream just forgets
    // them.
    FSpillFile = nullptr;
    FSpillSize = 0;
    FFileData = std::move(file);
}

void TPdfStream::ReleaseContents() {
    // Call this only after the object has been written: a later WriteValue would give an empty
    // stream with Length 0.
    if (dynamic_cast<TPdfXObject*>(this))
        FStreamDict->KeepOnlyEntries({"Type", "Subtype", "Name", "Width", "Height"});
    else
        FStreamDict->ReleaseContents();
    *FStreamData = TMemoryStream();
    FSpillFile = nullptr;
    FSpillSize = 0;
    FFileData.reset();
}

bool TPdfStream::SpillData(TPdfSpillFile& file) {
    // Data left in their own file take no memory already.
    if (FSpillFile || FFileData) return true;
    const std::vector<std::uint8_t>& data = FStreamData->Bytes();
    std::int64_t offset = file.Append(data.data(), data.size());
    // Nothing has been changed yet, so after a failure the stream still writes from memory.
    if (offset < 0) return false;
    FSpillFile = &file;
    FSpillOffset = offset;
    // Read before the memory is replaced, since data refers to that buffer. Spilling 500 bytes
    // into a file of 1200 sets offset 1200 and size 500.
    FSpillSize = data.size();
    // The memory itself goes, not only the length.
    *FStreamData = TMemoryStream();
    return true;
}

// ---- TPdfBinary ----

TPdfBinary::TPdfBinary() : FBytes(std::make_unique<TMemoryStream>()) {}

// Neither delimiters nor a length are added, so the bytes must already be valid syntax where they
// are placed.
void TPdfBinary::WriteValue(TStream& stream) {
    const std::vector<std::uint8_t>& bytes = FBytes->Bytes();
    stream.Write(bytes.data(), bytes.size());
}

// ---- free functions ----

void WriteBytes(const std::string& text, TStream& stream) {
    if (!text.empty()) stream.Write(text.data(), text.size());
}

std::string DictionaryType(const TPdfDictionary* dictionary) {
    if (!dictionary) return {};
    // The lookup resolves references, so a registered Type name is read too. A Type that is not a
    // name counts as none.
    TPdfName* type = dictionary->LookupName("Type");
    return type ? type->Value() : std::string();
}
