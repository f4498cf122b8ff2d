// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>

// The print report: one picture on one A4 portrait sheet, sent straight to the printer.
// It is never shown.
class TQuickReportImage : public QObject {
    Q_OBJECT
public:
    explicit TQuickReportImage(QObject* parent = nullptr);
};
