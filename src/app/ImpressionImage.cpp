// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ImpressionImage.h"

TQuickReportImage::TQuickReportImage(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("QuickReportImage"));
}
