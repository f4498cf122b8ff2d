// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"

// Holds one graphic of any format, or none. Pictures are exchanged by copying: assigning
// a picture or a graphic stores a copy of it. Every change raises OnChange.
class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture& other);
    TPicture& operator=(const TPicture& other);
    ~TPicture();

    // The graphic held, or nullptr.
    TGraphic* Graphic() const { return FGraphic.get(); }
    // Stores a copy of the graphic (nullptr clears).
    void SetGraphic(const TGraphic* graphic);
    // Takes ownership of the graphic itself (nullptr clears).
    void AdoptGraphic(std::unique_ptr<TGraphic> graphic);
    void Assign(const TPicture* other) { SetGraphic(other ? other->Graphic() : nullptr); }
    void Clear() { AdoptGraphic(nullptr); }

    bool Empty() const { return !FGraphic || FGraphic->Empty(); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // The graphic as a bitmap. When the picture holds another kind (or nothing), its
    // graphic is first replaced by a bitmap copy of it (an empty bitmap for nothing).
    TBitmap& Bitmap();

    // Loads a file through the reader of its extension; throws EInvalidGraphic and keeps
    // the current graphic when the file cannot be read. fileName is UTF-8.
    void LoadFromFile(const std::string& fileName);

    // Raised after every change of the picture or of its graphic.
    std::function<void(TPicture&)> OnChange;
    // Relays the graphic's progress notifications.
    TProgressEvent OnProgress;

    // Tells listeners that the graphic was changed in place.
    void Changed();

private:
    void Hook();

    std::unique_ptr<TGraphic> FGraphic;
};
