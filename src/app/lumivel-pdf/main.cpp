// SPDX-License-Identifier: GPL-2.0-or-later
// lumivel-pdf: the windows' PDF exports for scripts.
//
//     lumivel-pdf [--keep-jpeg] PICTURE OUTPUT.pdf
//     lumivel-pdf [--list] [--quality N] [--turn DEGREES] [--keep-jpeg] PICTURE... OUTPUT.pdf
//     lumivel-pdf [--keep-jpeg] --folder FOLDER [--quality N]
//     lumivel-pdf --help | --version
//
// --keep-jpeg places JPEG files with their own bytes where they can; the others are
// encoded at the quality, and a line says how many.
//
// Status 0 on success; otherwise one French line on standard error naming the file. The
// forms, options and exit codes are spelled out in CommandHelp.cpp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include <QGuiApplication>

#include "app/export/FolderExport.h"
#include "app/export/NameList.h"
#include "app/export/PictureExport.h"
#include "app/lumivel-pdf/CommandHelp.h"
#include "app/services/ProgramVersion.h"
#include "core/Stream.h"
#include "graphics/PaintThreads.h"
#include "graphics/PictureFormats.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// The line with its control characters shown escaped (a newline in a file name as \n, others
// as \xNN), so that every message stays one line.
std::string Escaped(const std::string& line) {
    static const char hex[] = "0123456789abcdef";
    std::string result;
    for (unsigned char c : line) {
        if (c >= 0x20 && c != 0x7f) {
            result += static_cast<char>(c);
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == '\t') {
            result += "\\t";
        } else if (c == '\r') {
            result += "\\r";
        } else {
            result += "\\x";
            result += hex[c >> 4];
            result += hex[c & 15];
        }
    }
    return result;
}

void Say(const std::string& line) {
    std::fprintf(stderr, "%s\n", Escaped(line).c_str());
}

std::string Quoted(const std::string& path) {
    return "\xC2\xAB " + path + " \xC2\xBB"; // « path »
}

int Usage() {
    Say(kUsageLine);
    return kBadUsage;
}

bool ParseQuality(const std::string& text, int& quality) {
    if (text.empty() || text.size() > 3) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    quality = std::atoi(text.c_str());
    return quality <= 100;
}

// " ; aucun PDF n'a été écrit": a damaged picture stops a folder export before its file.
constexpr const char* kNothingWritten = " ; aucun PDF n'a \xC3\xA9t\xC3\xA9 \xC3\xA9"
                                        "crit";

// One line for a picture that could be read only in part: what it shows is on its page.
void Warn(const std::string& picture, const std::string& warning) {
    Say("lumivel-pdf : avertissement : image incompl\xC3\xA8te " + Quoted(picture) + " : " +
        warning);
}

// " ; illisibles aussi : « b » et « c »" for the other pictures that stop an export, the
// first five of them and how many more.
std::string OthersUnreadable(const std::vector<std::string>& fileNames) {
    if (fileNames.size() < 2) return {};
    std::vector<std::string> others;
    for (std::size_t i = 1; i < fileNames.size(); ++i)
        others.push_back(Quoted(fileNames[i]));
    return " ; illisibles aussi : " + NameList(others);
}

// Runs an export and turns its failures into the command's messages; a folder export says
// that no PDF was written when one picture stops it.
template <class TExport> int Run(const std::string& output, bool folder, TExport&& run) {
    try {
        return run();
    } catch (const EExportOverwritesInput& e) {
        Say("lumivel-pdf : impossible d'\xC3\xA9"
            "crire " +
            Quoted(output) + " : " + e.Message() +
            " ; rien n'a \xC3\xA9t\xC3\xA9 \xC3\xA9"
            "crit");
    } catch (const EExportPictureError& e) {
        Say("lumivel-pdf : image illisible " + Quoted(e.FileName()) + " : " + e.Message() +
            OthersUnreadable(e.FileNames()) + (folder ? kNothingWritten : ""));
    } catch (const std::bad_alloc&) {
        Say("lumivel-pdf : \xC3\xA9"
            "chec de l'export vers " +
            Quoted(output) + " : " + EOutOfMemory::kOutOfMemoryText);
    } catch (const EStreamError& e) {
        Say("lumivel-pdf : impossible d'\xC3\xA9"
            "crire " +
            Quoted(output) + " : " + e.Message());
    } catch (const Exception& e) {
        Say("lumivel-pdf : \xC3\xA9"
            "chec de l'export vers " +
            Quoted(output) + " : " + e.Message());
    } catch (const std::exception& e) {
        Say("lumivel-pdf : \xC3\xA9"
            "chec de l'export vers " +
            Quoted(output) + " : " + e.what());
    }
    return kFailed;
}

// The arguments the GUI application is made with, which must outlive it, and main's holder
// of the application, which goes before the program's own ending.
int gArgc = 1;
char** gArgv = nullptr;
std::unique_ptr<QGuiApplication>* gApplication = nullptr;

// Readers that draw (metafiles, layered pictures) need a GUI application, which takes a
// while to start (its platform, its fonts, and more again when it ends); JPEG files are
// read, encoded and placed without one, so it is made only when another file is to be read.
// Then Qt's painting workers start too. False, with the message said, when they cannot.
bool PreparePictures(const TPageSources& pages) {
    const bool jpegOnly = std::all_of(pages.begin(), pages.end(), [](const TPageSource& page) {
        return IsJpegFileName(page.FileName);
    });
    if (!jpegOnly && !*gApplication) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        *gApplication = std::make_unique<QGuiApplication>(gArgc, gArgv);
    }
    if (!PreparePaintThreads()) {
        Say(std::string("lumivel-pdf : ") + EOutOfMemory::kOutOfMemoryText);
        return false;
    }
    return true;
}

int ExportOne(const std::string& picture, const std::string& output, bool keepJpeg) {
    if (!PreparePictures({TPageSource{picture, 0, 0}})) return kFailed;
    return Run(output, false, [&] {
        TSinglePictureLayout layout;
        std::string warning = ExportPictureFile(layout, picture, output, keepJpeg);
        if (!warning.empty()) Warn(picture, warning);
        return 0;
    });
}

// With --keep-jpeg, the pages that could not keep their file's bytes: "2 images sur 20
// réencodées en JPEG (qualité 80)"; nothing when all could.
void SayEncoded(int pages, int kept, int quality) {
    if (kept == pages) return;
    Say("lumivel-pdf : " + std::to_string(pages - kept) + " image(s) sur " + std::to_string(pages) +
        " r\xC3\xA9"
        "encod\xC3\xA9"
        "e(s) en JPEG (qualit\xC3\xA9 " +
        std::to_string(quality) + ")");
}

// Exports the pages into output: warnings for pictures read in part, with keepJpeg how many
// pages were encoded, and progress lines on a terminal. No pages at all names the folder they
// were looked for in.
int ExportPagesCommand(const TPageSources& pages, const std::string& output, int quality,
                       bool keepJpeg, const std::string& folder = {}) {
    if (!PreparePictures(pages)) return kFailed;
    return Run(output, true, [&] {
        TBatchLayout layout;
        TPictureWarnings warnings;
        TExportOptions options;
        options.Quality = quality;
        options.Warnings = &warnings;
        int kept = 0;
        options.KeepJpeg = keepJpeg;
        options.KeptJpegPages = &kept;
        if (isatty(STDERR_FILENO))
            options.OnPage = [](int page, int count, const std::string& path) {
                Say("Page " + std::to_string(page) + "/" + std::to_string(count) + " : " +
                    std::filesystem::path(path).filename().string());
            };
        const int count = ExportPages(layout, pages, output, options);
        if (count == 0) {
            Say("lumivel-pdf : aucune image \xC3\xA0 exporter dans " + Quoted(folder));
            return kFailed;
        }
        for (const TPictureWarning& w : warnings)
            Warn(w.FileName, w.Warning);
        if (keepJpeg) SayEncoded(count, kept, quality);
        return 0;
    });
}

int ExportFolderCommand(const std::string& folder, int quality, bool keepJpeg) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        Say("lumivel-pdf : dossier introuvable " + Quoted(folder));
        return kFailed;
    }
    return ExportPagesCommand(PageSourcesOf(ExportPaths(folder)), FolderPdfPath(folder), quality,
                              keepJpeg, folder);
}

// Clockwise quarter turns from degrees: 0, 90, 180 or 270, or the same anticlockwise with a
// minus sign.
bool ParseTurn(const std::string& text, int& quarterTurns) {
    static const char* const kDegrees[] = {"0", "90", "180", "270"};
    for (int q = 0; q < 4; ++q) {
        if (text == kDegrees[q]) {
            quarterTurns = q;
            return true;
        }
        if (q > 0 && text == std::string("-") + kDegrees[q]) {
            quarterTurns = TurnedQuarters(0, -q);
            return true;
        }
    }
    return false;
}

bool EndsWithPdf(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".pdf";
}

// The list form: every page of every picture in the order given (all the pages of a
// multi-page TIFF), a --turn before a picture turning its pages. Options may come anywhere
// before "--", after which every argument is a file, whatever it starts with. The output
// must end in .pdf, so that a forgotten one never turns the last picture into a PDF.
int ListCommand(const std::vector<std::string>& args, bool keepJpeg) {
    std::vector<std::string> files;
    std::vector<int> turns;
    int quality = kExportQuality;
    int turn = 0;
    bool turnPending = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--list") {
        } else if (!optionsEnded && (arg == "--quality" || arg == "--turn")) {
            if (i + 1 == args.size()) return Usage();
            const std::string& value = args[++i];
            if (arg == "--quality" && !ParseQuality(value, quality)) {
                Say("lumivel-pdf : qualit\xC3\xA9 invalide " + Quoted(value) +
                    " (un entier de 0 \xC3\xA0 100 est attendu)");
                return kBadUsage;
            }
            if (arg == "--turn") {
                if (!ParseTurn(value, turn)) {
                    Say("lumivel-pdf : rotation invalide " + Quoted(value) +
                        " (90, 180, 270, -90, -180 ou -270 degr\xC3\xA9s est attendu)");
                    return kBadUsage;
                }
                turnPending = true;
            }
        } else if (!optionsEnded && arg.starts_with("--")) {
            return Usage();
        } else {
            files.push_back(arg);
            turns.push_back(turn);
            turn = 0;
            turnPending = false;
        }
    }
    // The last file is the output: a turn before it has no picture.
    if (files.size() < 2 || turns.back() != 0 || turnPending) return Usage();
    const std::string output = files.back();
    files.pop_back();
    turns.pop_back();
    if (!EndsWithPdf(output)) {
        Say("lumivel-pdf : la sortie " + Quoted(output) +
            " doit \xC3\xAAtre un fichier .pdf ; rien n'a \xC3\xA9t\xC3\xA9 \xC3\xA9"
            "crit");
        return kBadUsage;
    }
    TPageSources pages;
    for (std::size_t i = 0; i < files.size(); ++i)
        for (TPageSource page : PageSourcesOf({files[i]})) {
            page.QuarterTurns = turns[i];
            pages.push_back(page);
        }
    return ExportPagesCommand(pages, output, quality, keepJpeg);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version need no picture machinery.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
        const std::string text = args[0] == "--help" ? kHelpText : VersionText("lumivel-pdf");
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : kFailed;
    }
    // This command shows no window, and its standard error carries only its own lines.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    std::unique_ptr<QGuiApplication> application;
    gArgv = argv;
    gApplication = &application;

    // --keep-jpeg may stand anywhere among the options, before a "--" that ends them.
    const auto optionsEnd = std::find(args.begin(), args.end(), std::string("--"));
    const auto kept = std::remove(args.begin(), optionsEnd, std::string("--keep-jpeg"));
    const bool keepJpeg = kept != optionsEnd;
    args.erase(kept, optionsEnd);
    if (!args.empty() && args[0] == "--folder") {
        if (args.size() == 2) return ExportFolderCommand(args[1], kExportQuality, keepJpeg);
        if (args.size() == 4 && args[2] == "--quality") {
            int quality = 0;
            if (!ParseQuality(args[3], quality)) {
                Say("lumivel-pdf : qualit\xC3\xA9 invalide " + Quoted(args[3]) +
                    " (un entier de 0 \xC3\xA0 100 est attendu)");
                return kBadUsage;
            }
            return ExportFolderCommand(args[1], quality, keepJpeg);
        }
        return Usage();
    }
    if (args.size() == 2 && !args[0].starts_with("--") && !args[1].starts_with("--"))
        return ExportOne(args[0], args[1], keepJpeg);
    return ListCommand(args, keepJpeg);
}
