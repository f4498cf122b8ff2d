// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MessageText.h"

// Converts UTF-8 messages to Qt strings and tidies them into sentences: "fichier absent" becomes
// "Fichier absent."
QString MessageText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString AsSentence(const QString& text) {
    QString sentence = text.trimmed();
    // The indexing below needs at least one character.
    if (sentence.isEmpty()) return sentence;
    sentence[0] = sentence[0].toUpper();
    const QChar last = sentence.back();
    if (last != QLatin1Char('.') && last != QLatin1Char('!') && last != QLatin1Char('?') &&
        last != QChar(0x2026))
        sentence += QLatin1Char('.');
    // Only a plain blank next to a guillemet is replaced; other blanks can still break.
    sentence.replace(QStringLiteral("\u00AB "), QStringLiteral("\u00AB\u00A0"));
    sentence.replace(QStringLiteral(" \u00BB"), QStringLiteral("\u00A0\u00BB"));
    return sentence;
}
