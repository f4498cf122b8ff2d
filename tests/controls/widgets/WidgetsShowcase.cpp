// SPDX-License-Identifier: GPL-2.0-or-later
// A window holding the picture viewer with a photo, the main window's brightness slider
// and the batch window's quality slider, as the windows set them up, and beside it the help
// viewer showing the help file's index; it photographs the screen (so under a real X
// server, such as Xvfb) and quits.
//
//   widgets_showcase OUTPUT.png PHOTO [HELPFILE]
#include <cstdio>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include "controls/ExTrackBar.h"
#include "controls/ImageAdapter.h"
#include "controls/TitleBar.h"
#include "graphics/Bitmap.h"
#include "graphics/PictureFormats.h"
#include "help/HelpViewer.h"
#include "help/HtmlHelp.h"

namespace {

QFont DialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

QWidget* Panel(QWidget* parent, const QRect& geometry) {
    auto* panel = new QWidget(parent);
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    panel->setPalette(palette);
    return panel;
}

QLabel* Caption(QWidget* parent, const QString& text, const QRect& geometry,
                Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setFont(DialogFont());
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

void LoadPhoto(TImageAdapter& viewer, const QString& path) {
    RegisterStandardPictureFormats();
    try {
        viewer.Picture().LoadFromFile(path.toStdString());
        return;
    } catch (const EInvalidGraphic&) {
        // No reader of ours for it yet: Qt's own decoder serves for the picture.
    }
    const QImage image(path);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return;
    }
    viewer.Picture().AdoptGraphic(std::make_unique<TBitmap>(image));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png PHOTO\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    QWidget window;
    window.setFont(DialogFont());
    window.resize(770, 520);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(148, 39, 48));
    window.setPalette(palette);
    TTitlebar titlebar(&window);
    titlebar.SetVisible(false);

    // The right pane of the main window.
    auto* viewer = new TImageAdapter(&window);
    viewer->setGeometry(409, 16, 321, 321);
    LoadPhoto(*viewer, QString::fromLocal8Bit(argv[2]));

    // A brightness slider of the main window, in its panel.
    QWidget* mainPanel = Panel(&window, QRect(16, 352, 360, 73));
    Caption(mainPanel, QStringLiteral("Luminosité"), QRect(26, 8, 120, 13));
    Caption(mainPanel, QStringLiteral("0"), QRect(196, 8, 50, 13), Qt::AlignRight);
    auto* brightness = new TExTrackBar(mainPanel);
    brightness->setGeometry(16, 22, 241, 41);
    brightness->setRange(-255, 255);
    brightness->setValue(0);
    brightness->setTickPosition(QSlider::TicksBelow);
    brightness->setTickInterval(51);
    brightness->setSingleStep(10);
    brightness->setPageStep(2);
    brightness->SetLabelsInterval(255);

    // The quality slider of the batch window, in its panel.
    QWidget* batchPanel = Panel(&window, QRect(16, 435, 684, 73));
    Caption(batchPanel, QStringLiteral("Pourcentage de compression"), QRect(26, 8, 159, 13));
    Caption(batchPanel, QStringLiteral("80 %"), QRect(533, 8, 123, 13), Qt::AlignRight);
    auto* quality = new TExTrackBar(batchPanel);
    quality->setGeometry(16, 22, 652, 41);
    quality->setRange(0, 100);
    quality->setValue(80);
    quality->setSingleStep(10);
    quality->setTickPosition(QSlider::TicksBelow);
    quality->setTickInterval(10);
    quality->SetLabelsInterval(10);

    // A disabled copy of the brightness slider shows the embossed labels.
    QWidget* disabledPanel = Panel(&window, QRect(16, 16, 360, 73));
    Caption(disabledPanel, QStringLiteral("Désactivé"), QRect(26, 8, 120, 13));
    auto* disabled = new TExTrackBar(disabledPanel);
    disabled->setGeometry(16, 22, 241, 41);
    disabled->setRange(-255, 255);
    disabled->setTickPosition(QSlider::TicksBelow);
    disabled->setTickInterval(51);
    disabled->SetLabelsInterval(255);
    disabled->setEnabled(false);

    window.move(40, 40);
    window.show();
    QRect shown = window.frameGeometry();
    if (argc > 3) {
        if (THelpViewer* help = HtmlHelp(nullptr, QString::fromLocal8Bit(argv[3]),
                                         THelpCommand::hhDisplayIndex, 0)) {
            help->setGeometry(840, 40, 720, 520);
            shown = shown.united(help->frameGeometry());
        }
    }
    int status = 1;
    QTimer::singleShot(500, [&] {
        const QPixmap shot =
            window.screen()->grabWindow(0, 0, 0, shown.right() + 40, shown.bottom() + 40);
        status = shot.save(output) ? 0 : 1;
        if (status) std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        app.quit();
    });
    app.exec();
    return status;
}
