// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include <QString>

class QWidget;
class THelpViewer;

// The requests a program makes of the help viewer.
enum class THelpCommand {
    hhDisplayTopic = 0x0000, // show the default topic
    hhDisplayIndex = 0x0002, // show the index
    hhHelpContext = 0x000F,  // show the topic mapped to a context number
    hhCloseAll = 0x0012,     // close every viewer opened for the file
};

// Carries out a request on the help file fileName. One viewer window serves each file;
// it is created on the first request and raised by later requests. It belongs to the
// window of the latest request's owner (kept above it, centred over it when first shown
// for it); a request without an owner leaves it where it is.
// Returns the viewer that shows the request, or nullptr (close-all, or a file that cannot
// be read: the viewer then says so in its own window and nothing else happens).
THelpViewer* HtmlHelp(QWidget* owner, const QString& fileName, THelpCommand command,
                      std::uintptr_t data);

// Shows a text that is not a page of the file (a licence, say) in the viewer of fileName,
// as HtmlHelp shows a page, under the given title. Returns the viewer, or nullptr.
THelpViewer* ShowHelpText(QWidget* owner, const QString& fileName, const QString& title,
                          const QString& text);

// The open viewer windows of a file (for tests and close-all).
int OpenHelpViewerCount(const QString& fileName);
