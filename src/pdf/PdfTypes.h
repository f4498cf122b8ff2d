// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The PDF object model: values, containers, streams and references, and the
// byte-exact syntax each of them writes. The whole file is built as a graph of
// these objects and written out in one pass by TPdfDoc; objects that no longer
// change may be written out earlier (TPdfXrefEntry::WriteOut), their bytes kept
// for that pass.
//
// Worked example. A page dictionary built as
//
//     auto* page = new TPdfDictionary(&xref);
//     xref.AddObject(page);                                  // becomes object 4
//     page->SetEntry("Type", std::make_unique<TPdfName>("Page"));
//     page->SetReference("Parent", pages);                   // pages is object 3
//     page->SetEntry("MediaBox", TPdfArray::CreateNumbers(&xref, {0, 0, 596, 842}));
//     page->SetEntry("Note", std::make_unique<TPdfText>("a(b)c"));
//     page->SetHiddenEntry("_Font", std::make_unique<TPdfName>("Arial")); // in memory only
//     page->WriteIndirect(out);
//
// writes (CR LF shown as \r\n):
//
//     4 0 obj\r\n
//     <<\r\n
//     /Type /Page\r\n
//     /Parent 3 0 R\r\n
//     /MediaBox [0 0 596 842 ]\r\n
//     /Note (a\(b\)c)\r\n
//     >>\r\n
//     endobj\r\n
//
// and a stream holding the ten bytes "/F0 10 Tf\n" writes as its value
//
//     <<\r\n/Length 10\r\n/Filter []\r\n>>\r\nstream\r\n/F0 10 Tf\n\nendstream
//
// Ownership. A container (array, dictionary, stream) owns the direct objects it
// holds. A registered (indirect) object is owned by the registry, and a
// container never holds it: AppendReference and SetReference store a new
// TPdfVirtualObject with its number instead, which the container owns. So every
// object has exactly one owner: Append and SetEntry adopt a direct object through
// std::unique_ptr, the Reference calls take a registered one without owning it.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Stream.h"

// A bad argument given to the engine.
class EPdfInvalidValue : public Exception {
public:
    using Exception::Exception;
};

// An operation the current state of an object or document does not allow.
class EPdfInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A bitmap that cannot be described as a PDF image.
class EPdfInvalidImageFormat : public Exception {
public:
    using Exception::Exception;
};

enum TPdfObjectKind : std::uint8_t {
    okDirect = 0,   // written in place by its container, which owns it
    okIndirect = 1, // registered and numbered, written once as "n 0 obj", owned by the registry
    okVirtual = 2,  // a reference "n 0 R" standing for a registered object
};

class TPdfObject;
class TPdfSpillFile;
class TFileBytes;

// The registry that numbers indirect objects (TPdfXref is the implementation).
class TPdfObjectMgr {
public:
    virtual ~TPdfObjectMgr() = default;
    // Adopts a direct object and gives it the next object number.
    virtual void AddObject(TPdfObject* object) = 0;
    // The registered object with that number, or nullptr.
    virtual TPdfObject* ObjectByNumber(int number) = 0;
};

class TPdfObject {
public:
    TPdfObject() = default;
    virtual ~TPdfObject() = default;
    TPdfObject(const TPdfObject&) = delete;
    TPdfObject& operator=(const TPdfObject&) = delete;

    // The object's own syntax; the base class writes nothing.
    virtual void WriteValue(TStream& stream);
    // In place: the value for a direct object, "n g R" for any other.
    void WriteTo(TStream& stream);
    // "n g obj" CR LF, the value, CR LF "endobj" CR LF; only for registered objects.
    void WriteIndirect(TStream& stream);
    // Used by the registry: a number above 0 makes the object indirect.
    void SetObjectNumber(int value);
    // Frees what the object holds, once the registry keeps its written bytes (an object
    // that never changes again, written out early). The object stays, with its number, for
    // those that refer to it; containers and streams are empty from then on.
    virtual void ReleaseContents() {}

    TPdfObjectKind Kind() const { return FKind; }
    int ObjectNumber() const { return FNumber; }
    int GenerationNumber() const { return FGeneration; }

protected:
    TPdfObjectKind FKind = okDirect;
    std::int32_t FNumber = -1;
    std::int32_t FGeneration = 0;
};

// A reference to a registered object, made only by CreateVirtual.
class TPdfVirtualObject : public TPdfObject {
public:
    // Always fails: a reference without a number would write "-1 0 R".
    TPdfVirtualObject();
    static std::unique_ptr<TPdfVirtualObject> CreateVirtual(int number);

private:
    struct TNumbered {};
    TPdfVirtualObject(TNumbered, int number);
};

class TPdfNull : public TPdfObject {
public:
    void WriteValue(TStream& stream) override; // "null"
};

class TPdfBoolean : public TPdfObject {
public:
    explicit TPdfBoolean(bool value = false) : FValue(value) {}
    void WriteValue(TStream& stream) override; // "true" / "false"
    bool Value() const { return FValue; }
    void SetValue(bool value) { FValue = value; }

private:
    bool FValue;
};

class TPdfNumber : public TPdfObject {
public:
    explicit TPdfNumber(std::int32_t value = 0) : FValue(value) {}
    void WriteValue(TStream& stream) override; // "-5"
    std::int32_t Value() const { return FValue; }
    void SetValue(std::int32_t value) { FValue = value; }

private:
    std::int32_t FValue;
};

class TPdfReal : public TPdfObject {
public:
    explicit TPdfReal(double value = 0) : FValue(value) {}
    void WriteValue(TStream& stream) override; // DecimalText: "1.5"
    double Value() const { return FValue; }
    void SetValue(double value) { FValue = value; }

private:
    double FValue;
};

// A text string; the value holds the bytes without delimiters or escapes.
class TPdfText : public TPdfObject {
public:
    explicit TPdfText(std::string value = {}) : FValue(std::move(value)) {}
    void WriteValue(TStream& stream) override; // "(a\(b\)c)"
    const std::string& Value() const { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }

private:
    std::string FValue;
};

// A name; the value holds it without its "/" and without escapes.
class TPdfName : public TPdfObject {
public:
    explicit TPdfName(std::string value = {}) : FValue(std::move(value)) {}
    void WriteValue(TStream& stream) override; // "/A#20B"
    const std::string& Value() const { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }

private:
    std::string FValue;
};

// "[" each item and a blank "]": "[0 0 596 842 ]", "[]".
class TPdfArray : public TPdfObject {
public:
    explicit TPdfArray(TPdfObjectMgr* registry = nullptr) : FRegistry(registry) {}
    static std::unique_ptr<TPdfArray> CreateNumbers(TPdfObjectMgr* registry,
                                                    std::initializer_list<std::int32_t> values);

    void WriteValue(TStream& stream) override;

    // Adopts a direct object as the last item and returns it (nullptr: nothing).
    template <class T> T* Append(std::unique_ptr<T> object) {
        T* raw = object.get();
        return AppendOwned(std::move(object)) ? raw : nullptr;
    }
    // Appends a new reference to a registered object (or to the target of a reference),
    // which stays its registry's (nullptr: nothing). A direct object fails with
    // EPdfInvalidValue: it is adopted through Append.
    void AppendReference(const TPdfObject* registered);

    // The item with references resolved; nullptr past the end or for a dangling reference.
    TPdfObject* ItemAt(int index) const;
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    // The first item that resolves to a name with exactly that text.
    TPdfName* FindNameItem(const std::string& name) const;
    // Takes out and frees the item FindNameItem finds; false when there is none.
    bool RemoveNameItem(const std::string& name);

    TPdfObjectMgr* Registry() const { return FRegistry; }

private:
    int IndexOfNameItem(const std::string& name) const;
    // True when the object was direct and is now an item; a registered object handed
    // here is its registry's still, and becomes a reference.
    bool AppendOwned(std::unique_ptr<TPdfObject> object);

    std::vector<std::unique_ptr<TPdfObject>> FItems;
    TPdfObjectMgr* FRegistry;
};

// One entry of a dictionary: its key, its value (a reference for a registered
// object) and whether it is kept out of the file.
class TPdfDictionaryElement {
public:
    TPdfDictionaryElement(const std::string& key, std::unique_ptr<TPdfObject> value, bool hidden);

    const std::string& Key() const { return FKey->Value(); }
    TPdfName* KeyName() const { return FKey.get(); }
    // The stored value, not resolved: a TPdfVirtualObject for a registered object.
    TPdfObject* Value() const { return FValue.get(); }
    bool IsHidden() const { return FHidden; }

private:
    std::unique_ptr<TPdfName> FKey;
    std::unique_ptr<TPdfObject> FValue;
    bool FHidden;
};

// "<<" CR LF, "/Key value" CR LF for each written entry in insertion order, ">>".
class TPdfDictionary : public TPdfObject {
public:
    explicit TPdfDictionary(TPdfObjectMgr* registry = nullptr) : FRegistry(registry) {}

    void WriteValue(TStream& stream) override;

    // Replaces any entry with that key and appends the new one at the end, adopting the
    // direct value and returning it. Fails with EPdfInvalidValue for a null value (after
    // removing the old entry).
    template <class T> T* SetEntry(const std::string& key, std::unique_ptr<T> value) {
        return Adopt(key, std::move(value), false);
    }
    // The same, for an entry that lives in memory but is never written.
    template <class T> T* SetHiddenEntry(const std::string& key, std::unique_ptr<T> value) {
        return Adopt(key, std::move(value), true);
    }
    // The same with a reference to a registered object (or to the target of a
    // reference) as the value, which stays its registry's. A direct object fails with
    // EPdfInvalidValue: it is adopted through SetEntry.
    void SetReference(const std::string& key, const TPdfObject* registered);
    // Frees the first entry with that key (exact, case-sensitive); no entry: nothing.
    void RemoveEntry(const std::string& key);

    // The value of the first entry with that key, hidden ones included, a
    // reference resolved through the registry; nullptr when there is none.
    TPdfObject* Lookup(const std::string& key) const;
    // Lookup typed as the class asked for; nullptr when the value is of another class.
    TPdfNumber* LookupNumber(const std::string& key) const;
    TPdfReal* LookupReal(const std::string& key) const;
    TPdfName* LookupName(const std::string& key) const;
    TPdfText* LookupText(const std::string& key) const;
    TPdfBoolean* LookupBoolean(const std::string& key) const;
    TPdfDictionary* LookupDictionary(const std::string& key) const;
    TPdfArray* LookupArray(const std::string& key) const;

    TPdfDictionaryElement* EntryAt(int index) const;
    int EntryCount() const { return static_cast<int>(FEntries.size()); }
    void ReleaseContents() override;
    // Frees every entry but those with the keys.
    void KeepOnlyEntries(std::initializer_list<const char*> keys);

    TPdfObjectMgr* Registry() const { return FRegistry; }

private:
    void PutEntry(const std::string& key, std::unique_ptr<TPdfObject> held, bool hidden);
    // A registered value handed here is its registry's still, and becomes a reference.
    bool PutOwned(const std::string& key, std::unique_ptr<TPdfObject> value, bool hidden);
    template <class T> T* Adopt(const std::string& key, std::unique_ptr<T> value, bool hidden) {
        T* raw = value.get();
        return PutOwned(key, std::move(value), hidden) ? raw : nullptr;
    }

    std::vector<std::unique_ptr<TPdfDictionaryElement>> FEntries;
    TPdfObjectMgr* FRegistry;
};

// A dictionary with data. Writing sets its Length, drops FlateDecode from its
// Filter (the engine never compresses) and writes the bytes straight from the buffer.
class TPdfStream : public TPdfObject {
public:
    // The dictionary starts with "Length" 0 and an empty "Filter" array.
    explicit TPdfStream(TPdfObjectMgr* registry = nullptr);

    void WriteValue(TStream& stream) override;

    TPdfDictionary* StreamDict() const { return FStreamDict.get(); }
    // The data in memory; empty once spilled.
    TMemoryStream* StreamData() const { return FStreamData.get(); }

    // Moves the data into the spill file, which must outlive the stream; writing copies
    // them back into place, so the file is the same byte for byte. False, with the data
    // still in memory, when the spill file cannot take them.
    bool SpillData(TPdfSpillFile& file);
    bool IsSpilled() const { return FSpillFile != nullptr; }
    // Takes the data as the whole content of a file that stays where it is: writing copies
    // them from there into place (see TFileBytes), and nothing of them is held in memory.
    void SetFileData(std::shared_ptr<const TFileBytes> file);
    bool HasFileData() const { return FFileData != nullptr; }
    // The length of the data, in memory, spilled or in their file.
    std::size_t DataSize() const;
    // An XObject keeps what is looked up on it when it is drawn again: its Type, Subtype,
    // Name, Width and Height.
    void ReleaseContents() override;

private:
    std::unique_ptr<TPdfDictionary> FStreamDict;
    std::unique_ptr<TMemoryStream> FStreamData;
    TPdfSpillFile* FSpillFile = nullptr;
    std::int64_t FSpillOffset = 0;
    std::size_t FSpillSize = 0;
    std::shared_ptr<const TFileBytes> FFileData;
};

// A stream that is an external object (Type XObject).
class TPdfXObject : public TPdfStream {
public:
    using TPdfStream::TPdfStream;
};

// An image XObject, as the picture converters build it.
class TPdfImage : public TPdfXObject {
public:
    using TPdfXObject::TPdfXObject;
};

// Bytes written unchanged.
class TPdfBinary : public TPdfObject {
public:
    TPdfBinary();
    void WriteValue(TStream& stream) override;
    TMemoryStream* Bytes() const { return FBytes.get(); }

private:
    std::unique_ptr<TMemoryStream> FBytes;
};

// Appends the bytes of the text (nothing for an empty text).
void WriteBytes(const std::string& text, TStream& stream);
// Literal-string escaping: ( ) \ CR LF TAB BS FF get a backslash form, all else is copied.
std::string EscapeText(const std::string& text);
// "#XX" for # % ( ) / < > [ ] { }, bytes below 0x21 and above 0x7E.
std::string EscapeName(const std::string& text);
// True when a byte belongs to a double-byte character; never, in Windows-1252.
bool HasMultiByteChar(const std::string& text);
// The text as UTF-16 code units, four upper-case hex digits each, high byte first.
std::string UnicodeTextHex(const std::string& text);
// Each byte as two upper-case hex digits.
std::string AnsiHex(const std::string& text);
// "FEFF001B656E001B": byte-order mark, escape, "en", escape.
std::string UnicodeTextPrefix();
// "D:YYYYMMDDHHMMSS" of the moment of the call (from the program's clock); the
// argument is not used.
std::string DateText(TDateTime dateTime);
// A number of page content: rounded to two decimals, full stop, no exponent.
std::string FormatOperand(float value);
// The general decimal form of real numbers (see PdfNumberText.cpp for the grammar).
std::string DecimalText(double value);
// Signed decimal integer without plus sign or leading zeros.
std::string IntegerText(std::int64_t value);
// The text of the dictionary's "Type" name; empty when it has none (or no dictionary).
std::string DictionaryType(const TPdfDictionary* dictionary);
