// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/FolderExport.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/export/NaturalOrder.h"
#include "graphics/PictureFormats.h"

namespace {

// Turns a folder into a sorted list of pictures and the path of one PDF. Names from a single pass
// over the folder, without its subfolders, are filtered by a mask built from the format table,
// sorted, then prefixed with the folder; ExportFolder passes that list and the PDF path to
// ExportPictureFiles. Only the mask is kept between calls, so each listing reads the folder again
// and may find other files. Case is ignored for ASCII letters only.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchesPattern(const char* name, const char* pattern) {
    // Backtracking over the last '*' keeps this linear in practice.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern && (*pattern == '?' || Lower(*pattern) == Lower(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // The last star takes one more character and the rest of the pattern is tried again:
            // with "a.b.jpg" and "*.JPG", the first dot matches, 'b' fails against 'J', and
            // matching resumes at 'b' with the pattern back at its dot.
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // A used-up name still matches when only stars remain, as "a" does with "a*".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

} // namespace

const std::string& ExportMask() {
    static const std::string mask = [] {
        std::string patterns;
        for (const TStandardPictureFormat& format : StandardPictureFormats()) {
            if (!format.Exported) continue;
            for (const TFormatExtension& name : format.Extensions) {
                if (!name.Listed) continue;
                patterns += "*.";
                for (const char* c = name.Name; *c; ++c)
                    patterns +=
                        c[0] >= 'a' && c[0] <= 'z' ? static_cast<char>(c[0] - 'a' + 'A') : c[0];
                patterns += ';';
            }
        }
        return patterns;
    }();
    return mask;
}

bool MatchesFileMask(const std::string& name, const std::string& mask) {
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string::npos) end = mask.size();
        std::string pattern = mask.substr(start, end - start);
        // ExportMask ends in ';', which leaves an empty last piece to skip here.
        if (!pattern.empty() && MatchesPattern(name.c_str(), pattern.c_str())) return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> ExportList(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    if (error) return names;
    // An error midway ends the walk but keeps the names found so far; one at opening gives an
    // empty list.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code statError;
        // The check follows symbolic links, so a link to a normal file is listed; an entry whose
        // status cannot be read is skipped.
        if (!it->is_regular_file(statError)) continue;
        if (MatchesFileMask(name, ExportMask())) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

namespace {

std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() != '/' ? folder + '/' : folder;
}

} // namespace

std::vector<std::string> ExportPaths(const std::string& folder) {
    const std::string base = WithSlash(folder);
    std::vector<std::string> paths;
    for (const std::string& name : ExportList(folder))
        paths.push_back(base + name);
    return paths;
}

std::string FolderOwnName(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(fs::path(folder), error);
    if (error) path = fs::path(folder);
    path = path.lexically_normal();
    // A trailing slash leaves no file name: "/photos/Plage/" becomes "/photos/Plage" here, while
    // "/" is its own parent and so ends up with an empty name.
    if (!path.has_filename()) path = path.parent_path();
    return path.filename().string();
}

std::string FolderPdfName(const std::string& folder) {
    std::string name = FolderOwnName(folder);
    return (name.empty() ? "racine" : name) + ".pdf";
}

std::string FolderPdfPath(const std::string& folder) {
    return WithSlash(folder) + FolderPdfName(folder);
}

int ExportFolder(TBatchLayout& layout, const std::string& folder, const TExportOptions& options) {
    return ExportPictureFiles(layout, ExportPaths(folder), FolderPdfPath(folder), options);
}

int ExportFolder(TBatchLayout& layout, const std::string& folder, int quality,
                 const TExportProgress& onPage) {
    TExportOptions options;
    options.Quality = quality;
    options.OnPage = onPage;
    return ExportFolder(layout, folder, options);
}
