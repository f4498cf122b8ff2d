// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

struct chmFile;

// One entry of a contents or index sitemap: a title, the page it opens (a path inside
// the file, without the leading slash), and its sub-entries.
struct TChmTopic {
    QString Name;
    QString Local;
    std::vector<TChmTopic> Children;
};

// One entry of a file's context map: a context number and the page path stored for it.
struct TChmContext {
    std::uint32_t Context = 0;
    QString Path;
};

// A compiled HTML help file (.chm) opened read-only through chmlib.
class TChmFile {
public:
    TChmFile() = default;
    ~TChmFile();
    TChmFile(const TChmFile&) = delete;
    TChmFile& operator=(const TChmFile&) = delete;

    bool Open(const QString& fileName);
    bool IsOpen() const { return FFile != nullptr; }

    // The bytes of an object inside the file ("accueil.html" or "/accueil.html").
    std::optional<QByteArray> Read(const QString& path) const;
    bool Contains(const QString& path) const;
    // The paths of every file the help file holds ("accueil.html", "images/principal.png"),
    // without its internal objects (those whose names begin with '#', '$' or "::").
    std::vector<QString> Objects() const;

    QString Title() const { return FTitle; }
    // The page shown when no other is asked for.
    QString DefaultTopic() const { return FDefaultTopic; }
    // The page mapped to a context number, or an empty string (no mapping, or a mapping to
    // a page the file does not hold).
    QString TopicForContext(std::uint32_t context) const;
    // The context map as stored, in its order.
    std::vector<TChmContext> ContextMap() const;

    std::vector<TChmTopic> Contents() const;
    std::vector<TChmTopic> Index() const;

private:
    void ReadSystem();

    chmFile* FFile = nullptr;
    QString FTitle, FDefaultTopic, FContentsFile, FIndexFile;
};

// Reads the entries of a sitemap (.hhc or .hhk) in their nesting.
std::vector<TChmTopic> ParseSitemap(const QByteArray& html);
