// SPDX-License-Identifier: GPL-2.0-or-later
// The batch window's pages as the user arranges them: dragged to another cell, turned, left
// out and put back in order, shown at once by the thumbnails and made exactly so by the
// export; a new folder or a clear forgets the arrangement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "BatchTestSupport.h"
#include "GreyTiff.h"
#include "TestApplication.h"
#include "app/export/FolderExport.h"
#include "controls/ImageAdapter.h"
#include "core/DateTime.h"
#include "core/Random.h"

namespace {

class BatchArrangement : public TBatchWindowFixture {
protected:
    BatchArrangement() : TBatchWindowFixture("arrangement") {}

    // count pictures named p00.png …, picture i being (40 + i) x 30 of its own colour: the
    // exported sizes tell the pages apart.
    void MakePictures(int count) {
        for (int i = 0; i < count; ++i)
            WritePicture(Dir / QStringLiteral("p%1.png").arg(i, 2, 10, QChar('0')).toStdString(),
                         40 + i, 30, Colour(i));
    }
    static std::string Size(int picture, bool turned = false) {
        return turned ? "30x" + std::to_string(40 + picture) : std::to_string(40 + picture) + "x30";
    }
    void Open() {
        ChooseFolder(Form, Dir.Path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form.PendingThumbnails() == 0; }, 20000));
    }
    TThumbnail* Cell(int i) const { return Form.Thumbnails().at(static_cast<std::size_t>(i)); }

    // The pointer on thumbnail t, sent as the desktop sends it: pressed at a point of t,
    // moved and released at points of the screen.
    static void Press(TThumbnail* t, const QPoint& at = {30, 30}) {
        QMouseEvent e(QEvent::MouseButtonPress, at, t->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
        QApplication::sendEvent(t, &e);
    }
    static void Move(TThumbnail* t, const QPoint& global) {
        QMouseEvent e(QEvent::MouseMove, t->mapFromGlobal(global), global, Qt::NoButton,
                      Qt::LeftButton, {});
        QApplication::sendEvent(t, &e);
    }
    static void Release(TThumbnail* t, const QPoint& global) {
        QMouseEvent e(QEvent::MouseButtonRelease, t->mapFromGlobal(global), global, Qt::LeftButton,
                      Qt::NoButton, {});
        QApplication::sendEvent(t, &e);
    }
    // The middle of cell i of the grid, on the screen.
    QPoint CellCentre(int i) const {
        const int columns = (Form.ScrollBox1->width() - kThumbnailGap) / kThumbnailStep;
        const QPoint inArea(kThumbnailGap + kThumbnailStep * (i % columns) + 33,
                            kThumbnailGap + kThumbnailStep * (i / columns) + 33);
        return Form.ScrollBox1->widget()->mapToGlobal(inArea);
    }
    // A key as the desktop sends it: to the widget with the window's focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = Form.focusWidget();
        QTest::keyClick(focus ? focus : &Form, static_cast<Qt::Key>(key), modifiers);
    }

    // Exports through the window's question and final message; the file's bytes, once the
    // readers have passed it with that many pages.
    std::string Export(int pages) {
        TBoxSeen question, done;
        AnswerBox(question, QMessageBox::Yes, [&] { AnswerBox(done, QMessageBox::Ok); });
        Form.Image18Click();
        EXPECT_TRUE(done.Came);
        const fs::path pdf = Dir / (Dir.Path().filename().string() + ".pdf");
        if (!fs::exists(pdf)) return {};
        EXPECT_TRUE(PassesEveryReader(pdf, pages));
        std::string bytes = ReadWholeFile(pdf);
        fs::remove(pdf);
        return bytes;
    }
};

TEST_F(BatchArrangement, DraggedThumbnailTakesTheCellItIsDroppedOnAndTheExportFollows) {
    MakePictures(6); // four columns: cells 0-3 on the first row
    Open();
    TThumbnail* first = Cell(0);
    Press(first);
    Move(first, first->mapToGlobal(QPoint(31, 31))); // within the drag distance: no drag
    EXPECT_EQ(first->pos(), QPoint(3, 3));
    Move(first, CellCentre(3));
    Move(first, CellCentre(5));
    // Mid-drag: the dragged one under the pointer, the others closed up around cell 5,
    // every one at its 67 x 70 place.
    EXPECT_EQ(first->pos(), QPoint(73, 73) + QPoint(3, 3));
    for (int i = 1; i < 6; ++i) {
        const int cell = i - 1;
        EXPECT_EQ(Cell(i)->pos(), QPoint(3 + 70 * (cell % 4), 3 + 70 * (cell / 4))) << i;
        EXPECT_EQ(Cell(i)->size(), QSize(67, 67));
    }
    Release(first, CellCentre(5));
    EXPECT_EQ(first->pos(), QPoint(73, 73));
    EXPECT_EQ(Cell(5), first);

    // Back to the front: drop on cell 0.
    TThumbnail* third = Cell(2); // picture 3
    Press(third);
    Move(third, CellCentre(1));
    Move(third, CellCentre(0));
    Release(third, CellCentre(0));

    const std::string bytes = Export(6);
    EXPECT_EQ(ImageSizes(bytes),
              (std::vector<std::string>{Size(3), Size(1), Size(2), Size(4), Size(5), Size(0)}));
}

TEST_F(BatchArrangement, TurnedAndRemovedPagesShowAtOnceAndExportSoWhileTheFilesStay) {
    MakePictures(5);
    Open();
    const QImage upright = Cell(1)->Image();
    QTest::mouseClick(Cell(1), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(Form.CurrentThumbnail(), Cell(1));
    EXPECT_EQ(Form.focusWidget(), Cell(1)); // its keys come before the scroll box's arrows
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Cell(1)->QuarterTurns(), 1);
    EXPECT_EQ(Cell(1)->Image(), upright.transformed(QTransform().rotate(90)));
    Key(Qt::Key_Left, Qt::ControlModifier);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Cell(1)->QuarterTurns(), 3);

    // The context menu of picture 3: a quarter to the right, then out of the list.
    TThumbnail* third = Cell(3);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                third->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(third, &menuEvent);
    EXPECT_TRUE(Form.isVisible());
    ASSERT_TRUE(Form.PopupMenuPages->isVisible());
    Form.PopupMenuPages->close();
    Form.ActionTurnRight->trigger();
    EXPECT_EQ(third->QuarterTurns(), 1);
    QApplication::sendEvent(third, &menuEvent);
    Form.PopupMenuPages->close();
    Form.ActionRemove->trigger();
    EXPECT_FALSE(third->isVisible());
    ASSERT_EQ(Form.Thumbnails().size(), 4u);
    EXPECT_EQ(Cell(3)->pos(), QPoint(213, 3)); // picture 4 moved into its cell
    // Delete on the current page (now picture 4, the next one), then picture 0.
    Key(Qt::Key_Delete);
    QTest::mouseClick(Cell(0), Qt::LeftButton, {}, QPoint(30, 30));
    Key(Qt::Key_Delete);
    ASSERT_EQ(Form.Thumbnails().size(), 2u);
    EXPECT_EQ(Cell(0)->pos(), QPoint(3, 3));

    const std::string bytes = Export(2);
    EXPECT_EQ(ImageSizes(bytes), (std::vector<std::string>{Size(1, true), Size(2)}));
    EXPECT_EQ(FolderEntries(Dir.Path()),
              (std::vector<std::string>{"p00.png", "p01.png", "p02.png", "p03.png", "p04.png"}));
}

TEST_F(BatchArrangement, RestoredOrderExportsTheSameBytesAsAFolderNeverArranged) {
    MakePictures(4);
    Open();
    SetClock([] { return EncodeDateTime({2024, 5, 17, 9, 30, 0, 0}); });
    RandSeed(42);
    const std::string natural = Export(4);
    ASSERT_FALSE(natural.empty());

    QTest::mouseClick(Cell(2), Qt::LeftButton, {}, QPoint(30, 30));
    Key(Qt::Key_Right, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    Press(Cell(0));
    Move(Cell(0), CellCentre(1));
    Release(Cell(0), CellCentre(1));
    ASSERT_NE(Form.Arrangement().Pages(), PageSourcesOf(Form.FilePaths()));
    Form.ActionRestore->trigger();
    EXPECT_EQ(Form.Thumbnails().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Cell(i)->Tag(), i);
        EXPECT_EQ(Cell(i)->QuarterTurns(), 0);
        EXPECT_TRUE(Cell(i)->isVisible());
    }
    RandSeed(42);
    EXPECT_TRUE(Export(4) == natural);

    TBatchLayout layout;
    RandSeed(42);
    ExportFolder(layout, Dir.Path().string(), 80);
    EXPECT_TRUE(ReadWholeFile(Dir / (Dir.Path().filename().string() + ".pdf")) == natural);
    SetClock({});
}

TEST_F(BatchArrangement, ANewFolderOrAClearForgetsTheArrangement) {
    MakePictures(3);
    for (bool clear : {false, true}) {
        Open();
        QTest::mouseClick(Cell(0), Qt::LeftButton, {}, QPoint(30, 30));
        Key(Qt::Key_Left, Qt::ControlModifier);
        Press(Cell(0));
        Move(Cell(0), CellCentre(2));
        Release(Cell(0), CellCentre(2));
        QTest::mouseClick(Cell(0), Qt::LeftButton, {}, QPoint(30, 30));
        Key(Qt::Key_Delete);
        ASSERT_EQ(Form.Arrangement().Count(), 2);
        if (clear) {
            Form.Image8Click();
            EXPECT_EQ(Form.Arrangement().Count(), 0);
            EXPECT_EQ(Form.CurrentThumbnail(), nullptr);
        }
        Open();
        EXPECT_EQ(Form.Arrangement().Pages(), PageSourcesOf(Form.FilePaths()));
        ASSERT_EQ(Form.Thumbnails().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Cell(i)->Tag(), i);
            EXPECT_EQ(Cell(i)->QuarterTurns(), 0);
        }
        EXPECT_EQ(Form.CurrentThumbnail(), nullptr);
    }
}

TEST_F(BatchArrangement, DraggingNearTheBottomEdgeScrollsTheGridAndDropsFurtherDown) {
    MakePictures(30); // eight rows in a box that shows five
    Open();
    QScrollBar* bar = Form.ScrollBox1->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    TThumbnail* first = Cell(0);
    QWidget* viewport = Form.ScrollBox1->viewport();
    const QPoint bottom = viewport->mapToGlobal(QPoint(150, viewport->height() - 4));
    Press(first);
    Move(first, CellCentre(5));
    Move(first, bottom);
    const int afterMove = bar->value();
    EXPECT_GT(afterMove, 0);
    // Held still at the edge, it goes on scrolling down to the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 20000));
    Release(first, bottom);
    const int at = Form.Arrangement().PositionOf(0);
    EXPECT_GE(at, 24); // a cell of the last rows, out of sight at the start
    EXPECT_EQ(Cell(at), first);
    EXPECT_EQ(first->pos(), QPoint(3 + 70 * (at % 4), 3 + 70 * (at / 4)));
}

TEST_F(BatchArrangement, EveryPageOfAMultiPageTiffHasItsThumbnailAndItsPage) {
    WritePicture(Dir / "a.png", 40, 30, Qt::red);
    WriteWholeFile(Dir / "b.tif", GreyTiff({{40, 20, 0}, {20, 40, 128}, {30, 30, 200}}));
    Open();
    ASSERT_EQ(Form.Thumbnails().size(), 4u);
    for (TThumbnail* t : Form.Thumbnails())
        EXPECT_EQ(t->State(), TThumbnailState::tsReady);
    // The middle of page 2's thumbnail is its grey, and a click shows that page.
    EXPECT_EQ(qGray(Cell(2)->Image().pixel(33, 33)), 128);
    EXPECT_EQ(qGray(Cell(3)->Image().pixel(33, 33)), 200);
    QTest::mouseClick(Cell(2), Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_NE(Form.Image1->Picture().Graphic(), nullptr);
    EXPECT_EQ(Form.Image1->Picture().Width(), 20);

    const std::string bytes = Export(4);
    EXPECT_EQ(ImageSizes(bytes), (std::vector<std::string>{"40x30", "40x20", "20x40", "30x30"}));
}

} // namespace
