// SPDX-License-Identifier: GPL-2.0-or-later
#include <clocale>
#include <cmath>
#include <limits>

#include "PdfTestSupport.h"

namespace {

// Every test of this program runs in the locale of its environment (ctest
// sets a comma-decimal one), so locale-dependent formatting would show.
class UserLocale : public ::testing::Environment {
public:
    // A C++ program starts in the "C" locale whatever the environment says. Without this call the
    // comma would not be in force, and the number tests would pass for the wrong reason.
    void SetUp() override { std::setlocale(LC_ALL, ""); }
};
// GoogleTest takes ownership of the environment and deletes it. The initializer of this constant
// does the registering, so it happens during start-up, before the tests run.
const auto* const kUserLocale = ::testing::AddGlobalTestEnvironment(new UserLocale);

// make is a factory rather than a ready object, so the table can be a plain const array and each
// object is built when its turn comes.
struct ValueCase {
    const char* what;
    std::function<std::unique_ptr<TPdfObject>()> make;
    std::string bytes;
};

std::unique_ptr<TPdfObject> Text(std::string s) {
    return std::make_unique<TPdfText>(std::move(s));
}
std::unique_ptr<TPdfObject> Name(std::string s) {
    return std::make_unique<TPdfName>(std::move(s));
}

TEST(PdfObjectValue, WritesEachClassByteForByte) {
    // The expected bytes are C++ literals, so their backslashes are doubled once more:
    // "(a\\(b\\)c\\\\d)" stands for the bytes (a\(b\)c\\d). In names an escaped byte becomes # and
    // two upper-case hex digits, and # itself becomes #23, or a reader could not tell it from an
    // escape.
    const ValueCase cases[] = {
        {"null", [] { return std::make_unique<TPdfNull>(); }, "null"},
        {"true", [] { return std::make_unique<TPdfBoolean>(true); }, "true"},
        {"false", [] { return std::make_unique<TPdfBoolean>(false); }, "false"},
        {"negative number", [] { return std::make_unique<TPdfNumber>(-5); }, "-5"},
        {"zero", [] { return std::make_unique<TPdfNumber>(0); }, "0"},
        {"real", [] { return std::make_unique<TPdfReal>(1.5); }, "1.5"},
        {"parentheses and backslash", [] { return Text("a(b)c\\d"); }, "(a\\(b\\)c\\\\d)"},
        {"control bytes", [] { return Text("\r\n\t\b\f"); }, "(\\r\\n\\t\\b\\f)"},
        {"other bytes unchanged", [] { return Text("\xE9\x01\x7F"); }, "(\xE9\x01\x7F)"},
        {"empty text", [] { return Text(""); }, "()"},
        {"name with blank", [] { return Name("A B"); }, "/A#20B"},
        {"name with high byte", [] { return Name("caf\xE9"); }, "/caf#E9"},
        {"name with delimiters", [] { return Name("x#y%()/<>[]{}"); },
         "/x#23y#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
        {"plain name", [] { return Name("Type"); }, "/Type"},
        {"empty name", [] { return Name(""); }, "/"},
        {"empty array", [] { return std::make_unique<TPdfArray>(); }, "[]"},
        {"numbers array",
         [] {
             // A blank follows each item, the last one included, hence "842 ]". An empty array has
             // no blank and stays "[]".
             return TPdfArray::CreateNumbers(nullptr, {0, 0, 596, 842});
         },
         "[0 0 596 842 ]"},
        {"empty dictionary", [] { return std::make_unique<TPdfDictionary>(); }, "<<\r\n>>"},
        {"nested dictionary",
         [] {
             // Neither dictionary is registered, so the inner one is written out in place with its
             // own line breaks instead of as a reference. Entries keep the order in which they
             // were set.
             auto d = std::make_unique<TPdfDictionary>();
             d->SetEntry("Type", std::make_unique<TPdfName>("Page"));
             d->SetEntry("XObject", std::make_unique<TPdfDictionary>());
             return d;
         },
         "<<\r\n/Type /Page\r\n/XObject <<\r\n>>\r\n>>"},
        {"dictionary key escaped",
         [] {
             // Keys go through the same escaping as name values: the blank in "A B" becomes #20.
             auto d = std::make_unique<TPdfDictionary>();
             d->SetEntry("A B", std::make_unique<TPdfNull>());
             return d;
         },
         "<<\r\n/A#20B null\r\n>>"},
        {"binary",
         [] {
             // The angle brackets belong to the bytes put in here. The object writes its buffer as
             // it stands and adds no delimiters, so whoever fills it must supply them.
             auto b = std::make_unique<TPdfBinary>();
             b->Bytes()->Write(std::string("<FF0000 >"));
             return b;
         },
         "<FF0000 >"},
    };
    for (const auto& c : cases) {
        auto object = c.make();
        EXPECT_EQ(ValueBytes(*object), c.bytes) << c.what;
    }
}

TEST(PdfObjectValue, HexFormOfTextUsesUtf16AfterLanguagePrefix) {
    // FEFF is the UTF-16 byte order mark. The language code follows as the two bytes 65 6E, "en",
    // between two escape characters 001B.
    EXPECT_EQ(UnicodeTextPrefix(), "FEFF001B656E001B");
    // Each character gives four hex digits, high byte first: 0041, 00E9, 20AC.
    EXPECT_EQ(UnicodeTextHex("A\xE9\x80"), "004100E920AC"); // euro is U+20AC in Windows-1252
    // Here each byte gives two digits and nothing is converted: 65, 6E, FF.
    EXPECT_EQ(AnsiHex("en\xFF"), "656EFF");
    // In Shift-JIS the bytes 81 40 would form one character, so a check that followed such a code
    // page would answer true here.
    EXPECT_FALSE(HasMultiByteChar("\x81\x40\xE9")); // Windows-1252 has no double-byte characters
}

// The same object has three written forms: WriteTo gives the reference once it is registered,
// WriteValue the bare value, and WriteIndirect the value between its obj and endobj lines. The
// first object added to a new registry gets number 1.
TEST(PdfObjectReference, RegisteredObjectWritesReferenceInPlaceAndObjectIndirectly) {
    TPdfXref xref;
    auto* dict = new TPdfDictionary(&xref);
    xref.AddObject(dict);
    EXPECT_EQ(dict->Kind(), okIndirect);
    EXPECT_EQ(InPlaceBytes(*dict), "1 0 R");
    TMemoryStream out;
    dict->WriteIndirect(out);
    EXPECT_EQ(out.Text(), "1 0 obj\r\n<<\r\n>>\r\nendobj\r\n");

    // A virtual object is just a number to refer to. It needs no registry, nothing checks here
    // that object 12 exists, and its own value is empty.
    auto ref = TPdfVirtualObject::CreateVirtual(12);
    EXPECT_EQ(ref->Kind(), okVirtual);
    EXPECT_EQ(InPlaceBytes(*ref), "12 0 R");
    EXPECT_EQ(ValueBytes(*ref), "");
}

TEST(PdfObjectReference, MisuseFailsWithItsMessage) {
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>(
        [] {
            TPdfNull direct;
            TMemoryStream out;
            direct.WriteIndirect(out);
        },
        "internal error wrong object type"));
    // The constructor itself throws, so a virtual object without a number cannot come into being
    // by default construction.
    EXPECT_TRUE(FailsWith<Exception>([] { TPdfVirtualObject v; },
                                     "virtualObject must be create by CreateVirtual method."));
    EXPECT_TRUE(FailsWith<EPdfInvalidValue>(
        [] {
            TPdfDictionary d;
            d.SetEntry("A", std::unique_ptr<TPdfObject>());
        },
        "internal error. wrong object."));
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>(
        [] {
            TPdfXref xref;
            // The test keeps ownership and passes a bare pointer, because the call is expected to
            // fail. A reference cannot be registered as an object of its own.
            auto ref = TPdfVirtualObject::CreateVirtual(1);
            xref.AddObject(ref.get());
        },
        "AddObject --wrong object type."));
}

TEST(PdfDictionary, NullValueRemovesOldEntryBeforeFailing) {
    TPdfDictionary d;
    d.SetEntry("A", std::make_unique<TPdfNumber>(1));
    // The old entry goes before the null is refused, so the count drops from 1 to 0. A caller that
    // catches the exception must not expect the former value to be there still.
    EXPECT_THROW(d.SetHiddenEntry("A", std::unique_ptr<TPdfObject>()), EPdfInvalidValue);
    EXPECT_EQ(d.EntryCount(), 0);
}

TEST(PdfDictionary, ResettingAKeyMovesItToTheEnd) {
    TPdfDictionary d;
    d.SetEntry("A", std::make_unique<TPdfNumber>(1));
    d.SetEntry("B", std::make_unique<TPdfNumber>(2));
    // Setting a key again removes the old entry and appends the new one, so A 1, B 2, A 3 is
    // written as B 2, A 3. Code that compares written bytes depends on this order.
    d.SetEntry("A", std::make_unique<TPdfNumber>(3));
    EXPECT_EQ(ValueBytes(d), "<<\r\n/B 2\r\n/A 3\r\n>>");
    d.RemoveEntry("a"); // keys are case-sensitive
    // Removing a key that is not there does nothing and raises no error, so both entries remain
    // after these two calls.
    d.RemoveEntry("Missing");
    EXPECT_EQ(d.EntryCount(), 2);
    d.RemoveEntry("B");
    EXPECT_EQ(ValueBytes(d), "<<\r\n/A 3\r\n>>");
}

TEST(PdfDictionary, HiddenEntryIsFoundButNeverWritten) {
    TPdfDictionary d;
    d.SetHiddenEntry("_Font", std::make_unique<TPdfName>("Arial"));
    d.SetEntry("Type", std::make_unique<TPdfName>("Page"));
    // The hidden entry is reached by the ordinary lookup. ASSERT stops the test here if it is
    // missing, since the next line reads through the pointer.
    ASSERT_NE(d.LookupName("_Font"), nullptr);
    EXPECT_EQ(d.LookupName("_Font")->Value(), "Arial");
    EXPECT_EQ(ValueBytes(d), "<<\r\n/Type /Page\r\n>>");
}

TEST(PdfDictionary, RegisteredValueIsStoredAsReferenceAndResolvedByLookup) {
    TPdfXref xref;
    // Two fillers take numbers 1 and 2, so the reference must carry the font's own number, 3, to
    // pass.
    for (int i = 0; i < 2; ++i)
        xref.AddObject(new TPdfNull());
    auto* font = new TPdfDictionary(&xref);
    xref.AddObject(font); // number 3
    TPdfDictionary d(&xref);
    d.SetReference("F0", font);
    EXPECT_EQ(ValueBytes(d), "<<\r\n/F0 3 0 R\r\n>>");
    EXPECT_EQ(d.Lookup("F0"), font);
    EXPECT_EQ(d.LookupDictionary("F0"), font);
    EXPECT_EQ(d.LookupNumber("F0"), nullptr); // typed lookups never mistake a class
    // The entry itself holds a virtual object with the number 3. The lookups above return the font
    // because they follow that number through the registry.
    EXPECT_EQ(d.EntryAt(0)->Value()->Kind(), okVirtual);

    // Without a registry the reference can be stored but not followed, and the lookup answers null
    // instead of failing.
    TPdfDictionary withoutRegistry;
    withoutRegistry.SetReference("F0", font);
    EXPECT_EQ(withoutRegistry.Lookup("F0"), nullptr);
    EXPECT_EQ(d.Lookup("Missing"), nullptr);
}

TEST(PdfArray, AdoptsDirectObjectsAndRefersToRegisteredOnesAsOftenAsAsked) {
    TPdfXref xref;
    for (int i = 0; i < 3; ++i)
        xref.AddObject(new TPdfNull());
    auto* registered = new TPdfNull();
    xref.AddObject(registered); // number 4

    TPdfArray refs(&xref);
    refs.AppendReference(registered);
    // A reference does not own its target, so the same object may appear twice in one array.
    refs.AppendReference(registered);
    EXPECT_EQ(ValueBytes(refs), "[4 0 R 4 0 R ]");
    EXPECT_EQ(refs.ItemAt(1), registered);
    // An index past the end gives null rather than an exception.
    EXPECT_EQ(refs.ItemAt(2), nullptr);

    TPdfArray direct;
    TPdfNumber* n = direct.Append(std::make_unique<TPdfNumber>(7));
    EXPECT_EQ(direct.ItemAt(0), n);
    EXPECT_EQ(ValueBytes(direct), "[7 ]");
    // A direct object is only ever adopted, never referred to; a dictionary says the same.
    EXPECT_THROW(direct.AppendReference(n), EPdfInvalidValue);
    TPdfDictionary d;
    EXPECT_THROW(d.SetReference("N", n), EPdfInvalidValue);
    // The refused reference left the array as it was, unlike a null value in a dictionary, which
    // costs the old entry.
    EXPECT_EQ(ValueBytes(direct), "[7 ]");
}

TEST(PdfArray, FindsAndRemovesNames) {
    TPdfArray filters;
    // The number in front shows that the search by name passes over items of another class.
    filters.Append(std::make_unique<TPdfNumber>(1));
    filters.Append(std::make_unique<TPdfName>("FlateDecode"));
    filters.Append(std::make_unique<TPdfName>("DCTDecode"));
    EXPECT_EQ(filters.FindNameItem("DCTDecode"), filters.ItemAt(2));
    EXPECT_EQ(filters.FindNameItem("dctdecode"), nullptr);
    EXPECT_TRUE(filters.RemoveNameItem("FlateDecode"));
    EXPECT_FALSE(filters.RemoveNameItem("FlateDecode"));
    EXPECT_EQ(ValueBytes(filters), "[1 /DCTDecode ]");
}

TEST(PdfStream, WritesLengthFilterAndDataUnchanged) {
    TPdfStream s;
    // The text is 10 bytes with its line feed, which is the Length written. The further line feed
    // before endstream is not counted.
    s.StreamData()->Write(std::string("/F0 10 Tf\n"));
    EXPECT_EQ(ValueBytes(s),
              "<<\r\n/Length 10\r\n/Filter []\r\n>>\r\nstream\r\n/F0 10 Tf\n\nendstream");

    TPdfStream empty;
    EXPECT_EQ(ValueBytes(empty), "<<\r\n/Length 0\r\n/Filter []\r\n>>\r\nstream\r\n\nendstream");
}

TEST(PdfStream, FlateDecodeIsDroppedSinceNothingIsCompressed) {
    TPdfImage image;
    image.StreamDict()->LookupArray("Filter")->Append(std::make_unique<TPdfName>("FlateDecode"));
    image.StreamDict()->LookupArray("Filter")->Append(std::make_unique<TPdfName>("DCTDecode"));
    // The explicit size is needed because the third byte is zero: a plain C string would end
    // there, after two of the seven bytes.
    const std::string data("\xFF\xD8\x00\r\n\xFF\xD9", 7);
    image.StreamData()->Write(data);
    // Data is written from the start of the buffer, wherever its position is.
    image.StreamData()->SetPosition(3);
    EXPECT_EQ(ValueBytes(image), "<<\r\n/Length 7\r\n/Filter [/DCTDecode ]\r\n>>\r\nstream\r\n" +
                                     data + "\nendstream");
}

struct NumberCase {
    double value;
    const char* text;
};

TEST(PdfNumberText, GeneralDecimalForm) {
    // Values are cut to 15 significant digits and padded with zeros: 1234567890123456789 keeps
    // 123456789012346 and gets four zeros. Negative zero loses its sign, and values that are not
    // finite become 0, since PDF has no notation for them.
    const NumberCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-1.5, "-1.5"},
        {596, "596"},
        {123456789012345, "123456789012345"},
        {0.00001, "0.00001"},
        {-0.000012345, "-0.000012345"},
        // Outside the usual range the form stays a plain PDF number, never an exponent.
        {1e-7, "0.0000001"},
        {1.25e20, "125000000000000000000"},
        {1234567890123456789.0, "1234567890123460000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
        TPdfReal real(c.value);
        EXPECT_EQ(ValueBytes(real), c.text) << c.value;
    }
}

TEST(PdfNumberText, OperandsRoundToTwoDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // Rounding works on the value the float really holds: 12.345f is stored as about 12.3450003,
    // just above the half, and gives 12.35. A negative value that rounds to nothing is written as
    // 0, without a sign.
    const Case cases[] = {
        {596, "596"},
        {0.5f, "0.5"},
        {595.28f, "595.28"},
        {100.125f, "100.13"},
        {12.345f, "12.35"},
        {2.674f, "2.67"},
        {0.004f, "0"},
        {0.375f, "0.38"}, // an exact half rounds up
        {0.005f, "0"},    // its single-precision value lies just below the half
        // Negative values mirror the positive ones.
        {-12.345f, "-12.35"},
        {-0.5f, "-0.5"},
        {-596, "-596"},
        {-0.004f, "0"},
        {1e20f, "100000002004088000000"}, // 15 significant digits, no exponent
        {-1e-10f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatOperand(c.value), c.text) << c.value;
}

TEST(PdfNumberText, CommaLocaleNeverReachesTheFile) {
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr) << "fr_FR.UTF-8 must be installed";
    // Proves that the comma is really in force; otherwise the checks below would show nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FormatOperand(0.5f), "0.5");
    TPdfReal real(1.5);
    EXPECT_EQ(ValueBytes(real), "1.5");
    EXPECT_EQ(DecimalText(1234.25), "1234.25");
    // The locale belongs to the whole process, so the one from the environment is put back for the
    // tests that follow.
    std::setlocale(LC_ALL, "");
}

TEST(PdfDateText, ShowsTheMomentOfTheCallWhateverIsPassed) {
    SetClock([] { return PinnedMoment(); });
    EXPECT_EQ(DateText(0), "D:20240131090507");
    // The argument has no influence: a moment in 1999 still gives the pinned one in 2024.
    EXPECT_EQ(DateText(EncodeDateTime({1999, 12, 31, 23, 59, 59, 0})), "D:20240131090507");
    // The year is padded to four digits, 987 to 0987, and the 999 milliseconds are dropped, not
    // rounded up to the next second.
    SetClock([] { return EncodeDateTime({987, 2, 3, 0, 0, 0, 999}); });
    EXPECT_EQ(DateText(0), "D:09870203000000");
    SetClock({});
}

TEST(PdfDictionaryType, NamesTheTypeOrNothing) {
    TPdfDictionary d;
    EXPECT_EQ(DictionaryType(&d), "");
    // This entry and the missing one before it both give an empty string, so a caller cannot tell
    // the two apart.
    d.SetEntry("Type", std::make_unique<TPdfText>("XObject")); // a text is not a name
    EXPECT_EQ(DictionaryType(&d), "");
    d.SetEntry("Type", std::make_unique<TPdfName>("XObject"));
    EXPECT_EQ(DictionaryType(&d), "XObject");
    EXPECT_EQ(DictionaryType(nullptr), "");
}

} // namespace

namespace {

// The worked example at the top of PdfTypes.h, kept true.
TEST(PdfObjectExample, HeaderExampleWritesAsShown) {
    TPdfXref xref;
    // The fillers take numbers 1 and 2, which gives pages number 3 and page number 4, the numbers
    // in the expected text.
    for (int i = 0; i < 2; ++i)
        xref.AddObject(new TPdfNull());
    auto* pages = new TPdfDictionary(&xref);
    xref.AddObject(pages);

    auto* page = new TPdfDictionary(&xref);
    xref.AddObject(page);
    page->SetEntry("Type", std::make_unique<TPdfName>("Page"));
    page->SetReference("Parent", pages);
    page->SetEntry("MediaBox", TPdfArray::CreateNumbers(&xref, {0, 0, 596, 842}));
    page->SetEntry("Note", std::make_unique<TPdfText>("a(b)c"));
    // Set like the others but absent from the expected bytes, because hidden entries are not
    // written.
    page->SetHiddenEntry("_Font", std::make_unique<TPdfName>("Arial"));
    TMemoryStream out;
    page->WriteIndirect(out);
    EXPECT_EQ(out.Text(), "4 0 obj\r\n"
                          "<<\r\n"
                          "/Type /Page\r\n"
                          "/Parent 3 0 R\r\n"
                          "/MediaBox [0 0 596 842 ]\r\n"
                          "/Note (a\\(b\\)c)\r\n"
                          ">>\r\n"
                          "endobj\r\n");
}

} // namespace
