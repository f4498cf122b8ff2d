// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>

#include "core/Processors.h"
#include "graphics/PaintThreads.h"

// The painter's workers start once, no more of them than the processors the process may
// use, and stay: large drawings, conversions and scalings that Qt splits among them
// afterwards come out whole.
TEST(PaintThreads, StartOnceWithinTheProcessorsAndServeLargeDrawings) {
    ASSERT_TRUE(PreparePaintThreads(4));
    QThreadPool* pool = QThreadPool::globalInstance();
    const int workers = std::min(4, UsableProcessors());
    EXPECT_EQ(pool->maxThreadCount(), workers);
    EXPECT_EQ(pool->expiryTimeout(), -1);
    // A later call answers as the first and changes nothing.
    EXPECT_TRUE(PreparePaintThreads(1));
    EXPECT_EQ(pool->maxThreadCount(), workers);

    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, image.height());
        gradient.setColorAt(0, QColor(0, 0, 0));
        gradient.setColorAt(1, QColor(0, 0, 255));
        painter.fillRect(image.rect(), gradient);
    }
    // Converted and scaled with the workers' help too.
    image = image.convertToFormat(QImage::Format_RGB888)
                .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(2000, 1500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    for (int y : {0, 700, 1499})
        for (int x : {0, 1000, 1999}) {
            const QColor c = image.pixelColor(x, y);
            EXPECT_EQ(c.red(), 0) << x << "," << y;
            EXPECT_NEAR(c.blue(), 255 * y / 1499, 2) << x << "," << y;
        }
}
