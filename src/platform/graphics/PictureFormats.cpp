// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PictureFormats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

std::vector<TPictureFormat>& Registry() {
    static std::vector<TPictureFormat> formats;
    return formats;
}

std::string Normalised(std::string ext) {
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Pictures larger than this are refused before they are read into memory.
constexpr std::uintmax_t kMaxPictureFileBytes = 1ULL << 30;

} // namespace

void RegisterPictureFormat(const std::string& extension, const std::string& description,
                           TPictureReader reader) {
    std::string ext = Normalised(extension);
    for (auto& f : Registry())
        if (f.Extension == ext) {
            f.Description = description;
            f.Reader = std::move(reader);
            return;
        }
    Registry().push_back({ext, description, std::move(reader)});
}

const TPictureFormat* FindPictureFormat(const std::string& extension) {
    std::string ext = Normalised(extension);
    for (const auto& f : Registry())
        if (f.Extension == ext) return &f;
    return nullptr;
}

std::vector<TPictureFormat> PictureFormats() { return Registry(); }

std::unique_ptr<TGraphic> ReadPictureFile(const std::string& fileName) {
    std::filesystem::path path(fileName);
    std::string ext = path.extension().string();
    const TPictureFormat* format = FindPictureFormat(ext);
    if (!format || !format->Reader)
        throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec))
        throw EInvalidGraphic("Cannot open file \"" + fileName + "\"");
    if (size > kMaxPictureFileBytes) throw EInvalidGraphic("Picture file too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw EInvalidGraphic("Cannot open file \"" + fileName + "\"");
    std::unique_ptr<TGraphic> graphic = format->Reader(bytes.data(), bytes.size());
    if (!graphic) throw EInvalidGraphic("Bitmap image is not valid");
    return graphic;
}
