// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "LayeredSupport.h"
#include "Samples.h"
#include "graphics/PictureFormats.h"

using namespace layeredtest;

// The lookup part needs no sample files and runs first. Extensions are tried with and without a
// leading dot.
TEST(LayeredFormats, AreRegisteredByExtensionWithoutRegardToCase) {
    RegisterStandardPictureFormats();
    for (const char* ext :
         {"psd", "PSD", ".Psd", "psp", "PSP", "pspimage", "PspImage", "pcd", ".PCD"})
        EXPECT_NE(FindPictureFormat(ext), nullptr) << ext;
    auto dir = SamplesDir();
    if (dir.empty()) SAMPLES_MISSING("MANIFEST.tsv");
    struct TCase {
        const char* Sample;
        const char* CopyAs;
        int Width, Height;
    } cases[] = {{"psd/valid/rgba.psd", "x.PSD", 100, 100},
                 {"psp/valid/th_goldhill.pspimage", "x.PSP", 100, 100},
                 {"psp/valid/th_goldhill.pspimage", "x.PspImage", 100, 100},
                 {"pcd/valid/hopper.pcd", "x.Pcd", 768, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CopyAs);
        // The sample is copied under a new name so that the extension in mixed case has to select
        // the reader. The pspimage sample goes through both of its extensions.
        auto path = WriteTemp(c.CopyAs, ReadWholeFileBytes(dir / c.Sample));
        auto graphic = ReadPictureFile(path.string());
        EXPECT_EQ(graphic->Width(), c.Width);
        EXPECT_EQ(graphic->Height(), c.Height);
    }
    // A file of one of these formats under another's extension is refused, not misread.
    auto path = WriteTemp("wrong.psd", ReadWholeFileBytes(dir / "pcd/valid/hopper.pcd"));
    // The extension alone picks the reader, so the Photoshop one is handed Photo CD data and has
    // to reject it by its contents.
    EXPECT_THROW(ReadPictureFile(path.string()), EInvalidGraphic);
}
