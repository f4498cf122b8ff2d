// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/ChmFile.h"

#include <chm_lib.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Objects larger than this are not help pages; refuse them rather than allocate.
constexpr LONGUINT64 kMaxObjectBytes = 64ULL << 20;

// The caller must make sure that four bytes are there from at on. Going through unsigned char
// stops a byte such as 0xFF from being sign-extended over the higher ones. Bytes 10 02 00 00 (hex)
// give 0x210.
std::uint32_t Le32(const QByteArray& b, qsizetype at) {
    auto u = [&](qsizetype i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i]));
    };
    return u(at) | u(at + 1) << 8 | u(at + 2) << 16 | u(at + 3) << 24;
}

QString Decode(const QByteArray& bytes) {
    // Pages of this program are UTF-8; older files may be Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works only when its result is converted to QString, so the explicit type
    // matters: with auto, hasError() would be asked before any byte was decoded.
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder ansi("windows-1252");
    // Qt may lack a Windows-1252 converter, depending on how it was built. Latin-1 accepts any
    // byte and differs only in 0x80 to 0x9F.
    return ansi.isValid() ? QString(ansi(bytes)) : QString::fromLatin1(bytes);
}

} // namespace

TChmFile::~TChmFile() {
    if (FFile) chm_close(FFile);
}

bool TChmFile::Open(const QString& fileName) {
    // The old handle is closed and cleared first, so a failed reopening leaves the object closed.
    if (FFile) {
        chm_close(FFile);
        FFile = nullptr;
    }
    FFile = chm_open(QFile::encodeName(fileName).constData());
    // ReadSystem goes through Read, which needs FFile to be set already.
    if (FFile) ReadSystem();
    return FFile != nullptr;
}

std::optional<QByteArray> TChmFile::Read(const QString& path) const {
    if (!FFile) return std::nullopt;
    // chmlib names objects by absolute path, so "accueil.html" is looked up as "/accueil.html".
    QString full = path.startsWith('/') ? path : QLatin1Char('/') + path;
    chmUnitInfo ui{};
    QByteArray name = full.toUtf8();
    if (chm_resolve_object(FFile, name.constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The length comes from the file's own directory and is checked before the buffer is
    // allocated.
    if (ui.length > kMaxObjectBytes) return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(ui.length), '\0');
    LONGINT64 got = chm_retrieve_object(FFile, &ui, reinterpret_cast<unsigned char*>(bytes.data()),
                                        0, static_cast<LONGINT64>(ui.length));
    if (got < 0) return std::nullopt;
    // Fewer bytes than announced may arrive; cutting the buffer keeps the zero filling out of the
    // result.
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}

// Only the directory is consulted and nothing is unpacked, so an object above Read's size limit
// still counts as contained.
bool TChmFile::Contains(const QString& path) const {
    if (!FFile) return false;
    QString full = path.startsWith('/') ? path : QLatin1Char('/') + path;
    chmUnitInfo ui{};
    return chm_resolve_object(FFile, full.toUtf8().constData(), &ui) == CHM_RESOLVE_SUCCESS;
}

std::vector<QString> TChmFile::Objects() const {
    std::vector<QString> paths;
    if (!FFile) return paths;
    // The lambda captures nothing so that it can serve as chmlib's C callback; the result vector
    // travels through the context pointer instead.
    auto collect = [](chmFile*, chmUnitInfo* ui, void* context) -> int {
        QString path = QString::fromUtf8(ui->path);
        // A final slash marks a directory, and names without a leading slash, such as "::", are
        // internal.
        if (path.startsWith('/') && !path.endsWith('/')) {
            path.remove(0, 1);
            if (!path.startsWith('#') && !path.startsWith('$'))
                static_cast<std::vector<QString>*>(context)->push_back(path);
        }
        return CHM_ENUMERATOR_CONTINUE;
    };
    chm_enumerate(FFile, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &paths);
    return paths;
}

// The #SYSTEM object: a version word, then records of (code, length, data).
void TChmFile::ReadSystem() {
    auto system = Read(QStringLiteral("/#SYSTEM"));
    if (!system) return;
    const QByteArray& b = *system;
    qsizetype pos = 4;
    // The loop needs a whole 4-byte record header. For code 3, length 6 and the data "Guide" with
    // its zero byte, the title becomes "Guide" and pos moves on by 4 + 6 = 10.
    while (pos + 4 <= b.size()) {
        int code = static_cast<unsigned char>(b[pos]) | static_cast<unsigned char>(b[pos + 1]) << 8;
        int len = static_cast<unsigned char>(b[pos + 2]) | static_cast<unsigned char>(b[pos + 3])
                                                               << 8;
        pos += 4;
        // A record that runs past the end stops the reading; values from earlier records stay.
        if (pos + len > b.size()) break;
        QByteArray data = b.mid(pos, len);
        if (int nul = data.indexOf('\0'); nul >= 0) data.truncate(nul);
        switch (code) {
        case 0:
            FContentsFile = QString::fromUtf8(data);
            break;
        case 1:
            FIndexFile = QString::fromUtf8(data);
            break;
        case 2:
            FDefaultTopic = QString::fromUtf8(data);
            break;
        case 3:
            // Only the title gets Decode's Windows-1252 fallback; the paths above are taken as
            // UTF-8.
            FTitle = Decode(data);
            break;
        default:
            break;
        }
        // The stored length is used, not that of the cut string, so unknown codes and text after a
        // zero byte are stepped over.
        pos += len;
    }
}

// The #IVB object maps context numbers to offsets of page paths in #STRINGS:
// a byte count, then pairs of (context, offset), all 32-bit little-endian.
std::vector<TChmContext> TChmFile::ContextMap() const {
    std::vector<TChmContext> map;
    auto ivb = Read(QStringLiteral("/#IVB"));
    auto strings = Read(QStringLiteral("/#STRINGS"));
    if (!ivb || !strings || ivb->size() < 4) return map;
    // The stored byte count is capped by the real size. A count of 16 gives end 20 and entries at
    // 4 and 12; an incomplete last pair is ignored.
    qsizetype end = std::min<qsizetype>(ivb->size(), 4 + static_cast<qsizetype>(Le32(*ivb, 0)));
    for (qsizetype pos = 4; pos + 8 <= end; pos += 8) {
        std::uint32_t offset = Le32(*ivb, pos + 4);
        QByteArray path;
        // An offset outside #STRINGS keeps its entry, with an empty path, so the map still shows
        // that the number exists.
        if (offset < static_cast<std::uint32_t>(strings->size())) {
            path = strings->mid(offset);
            if (int nul = path.indexOf('\0'); nul >= 0) path.truncate(nul);
        }
        map.push_back({Le32(*ivb, pos), QString::fromUtf8(path)});
    }
    return map;
}

// The map is read again from the file on each call. The first entry with the number decides: if
// its page is missing, later duplicates are not tried.
QString TChmFile::TopicForContext(std::uint32_t context) const {
    for (const TChmContext& entry : ContextMap()) {
        if (entry.Context != context) continue;
        // Paths name the file's own pages, with or without the leading slash.
        QString page = entry.Path;
        while (page.startsWith('/'))
            page.remove(0, 1);
        return !page.isEmpty() && Contains(page) ? page : QString();
    }
    return {};
}

// Gives an empty list when #SYSTEM named no contents file or when that file cannot be read.
std::vector<TChmTopic> TChmFile::Contents() const {
    auto bytes = FContentsFile.isEmpty() ? std::nullopt : Read(FContentsFile);
    return bytes ? ParseSitemap(*bytes) : std::vector<TChmTopic>{};
}

std::vector<TChmTopic> TChmFile::Index() const {
    auto bytes = FIndexFile.isEmpty() ? std::nullopt : Read(FIndexFile);
    return bytes ? ParseSitemap(*bytes) : std::vector<TChmTopic>{};
}

// Scans for list, object and param tags only, and ignores other markup. The top of the stack is
// the list that receives new entries. For a list holding A, a nested list with B, then C, B goes
// into A's Children and C into root.
std::vector<TChmTopic> ParseSitemap(const QByteArray& html) {
    static const QRegularExpression token(
        QStringLiteral(
            R"re(<\s*(/?)\s*(ul|object)\b[^>]*>|<\s*param\s+name\s*=\s*"([^"]*)"\s+value\s*=\s*"([^"]*)")re"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<TChmTopic> root;
    // These pointers lead into vectors that may move when they grow. That holds up because only
    // the top list receives entries: a parent list cannot grow until the lists inside it are
    // popped.
    std::vector<std::vector<TChmTopic>*> stack{&root};
    int depth = 0; // <ul> nesting; the outermost list holds the top entries
    TChmTopic current;
    bool inObject = false;
    QString text = Decode(html);
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        auto m = it.next();
        QString tag = m.captured(2).toLower();
        bool closing = !m.captured(1).isEmpty();
        if (tag == QLatin1String("ul")) {
            if (!closing) {
                ++depth;
                if (depth > 1 && !stack.back()->empty())
                    stack.push_back(&stack.back()->back().Children);
                else if (depth > 1)
                    stack.push_back(stack.back());
            } else if (depth > 0) {
                if (depth > 1 && stack.size() > 1) stack.pop_back();
                --depth;
            }
        } else if (tag == QLatin1String("object")) {
            if (!closing) {
                inObject = true;
                current = {};
            } else if (inObject) {
                inObject = false;
                // An object without a name, such as one holding only settings, makes no entry.
                if (!current.Name.isEmpty()) stack.back()->push_back(current);
            }
        } else if (inObject) {
            QString key = m.captured(3).toLower();
            // The first name and the first local win; later ones in the same object are ignored.
            if (key == QLatin1String("name") && current.Name.isEmpty())
                current.Name = m.captured(4);
            else if (key == QLatin1String("local") && current.Local.isEmpty())
                current.Local = m.captured(4);
        }
    }
    return root;
}
