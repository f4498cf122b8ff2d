// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/PageSource.h"

#include "graphics/PictureFormats.h"

// Expands picture files into unturned page entries, does the arithmetic for turning them, and
// reduces entries back to file names, index for index.
TPageSources PageSourcesOf(const std::vector<std::string>& fileNames) {
    TPageSources sources;
    // A lower guess: a multi-page file makes the vector grow past it.
    sources.reserve(fileNames.size());
    for (const std::string& fileName : fileNames)
        for (int page : PicturePages(fileName))
            sources.push_back({fileName, page, 0});
    return sources;
}

int TurnedQuarters(int quarterTurns, int delta) {
    // C++ % keeps the dividend's sign, hence the second round: 0 turned by -1 gives -1, then 3.
    return (((quarterTurns + delta) % 4) + 4) % 4;
}

std::vector<std::string> PageFileNames(const TPageSources& sources) {
    std::vector<std::string> names;
    names.reserve(sources.size());
    for (const TPageSource& source : sources)
        names.push_back(source.FileName);
    return names;
}
