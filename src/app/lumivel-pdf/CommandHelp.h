// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The command's own texts, in one place: the usage line of a wrong call and the page that
// "--help" prints (the forms, every option, the exit codes). An option the command learns
// is added to both; its manual page and its bash completion list the same options.

// The one line a wrong call gets on standard error.
extern const char* const kUsageLine;

// What "lumivel-pdf --help" prints on standard output.
extern const char* const kHelpText;
