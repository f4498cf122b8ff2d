// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Picture.h"

#include "graphics/PictureFormats.h"

// Keeps one graphic and forwards its change and progress notifications to the picture's own
// handlers. The graphic's callbacks capture this, so a copy clones the graphic and hooks the clone
// to itself, and a graphic is unhooked before it is let go. Replacements pass through
// AdoptGraphic, which ends by raising OnChange. Copying a picture leaves the handlers behind.
TPicture::TPicture(const TPicture& other) {
    if (other.FGraphic) FGraphic = other.FGraphic->Clone();
    Hook();
}

TPicture& TPicture::operator=(const TPicture& other) {
    if (this != &other) SetGraphic(other.Graphic());
    return *this;
}

TPicture::~TPicture() {
    // The graphic must not call back into a picture that is going away.
    if (FGraphic) {
        FGraphic->OnChange = nullptr;
        FGraphic->OnProgress = nullptr;
    }
}

void TPicture::Hook() {
    if (!FGraphic) return;
    FGraphic->OnChange = [this] { Changed(); };
    FGraphic->OnProgress = [this](TProgressStage stage, int percent, bool redraw, const QRect& r,
                                  const QString& msg) {
        if (OnProgress) OnProgress(stage, percent, redraw, r, msg);
    };
}

void TPicture::SetGraphic(const TGraphic* graphic) {
    // Setting the graphic already held does nothing and raises no OnChange; clearing an empty
    // picture still raises it.
    if (graphic == FGraphic.get() && graphic) return;
    AdoptGraphic(graphic ? graphic->Clone() : std::unique_ptr<TGraphic>());
}

void TPicture::AdoptGraphic(std::unique_ptr<TGraphic> graphic) {
    if (FGraphic) {
        FGraphic->OnChange = nullptr;
        FGraphic->OnProgress = nullptr;
    }
    FGraphic = std::move(graphic);
    if (FGraphic) {
        FGraphic->OnChange = nullptr;
        FGraphic->OnProgress = nullptr;
    }
    Hook();
    Changed();
}

TBitmap& TPicture::Bitmap() {
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) return *bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    if (FGraphic) bitmap->Assign(*FGraphic);
    // The reference outlives the move below: ownership changes hands, the bitmap stays in place.
    TBitmap& result = *bitmap;
    AdoptGraphic(std::move(bitmap));
    return result;
}

void TPicture::LoadFromFile(const std::string& fileName) {
    // Reading finishes before the old graphic is touched, so a throw leaves it in place.
    AdoptGraphic(ReadPictureFile(fileName));
}

void TPicture::Changed() {
    if (OnChange) OnChange(*this);
}
