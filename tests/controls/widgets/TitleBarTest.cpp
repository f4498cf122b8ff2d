// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "WidgetTestApp.h"
#include "controls/TitleBar.h"

namespace {

// A shown window of the main window's client size, counting how often it was hidden
// (every change of its frame hides and re-shows it).
class TWindow : public QWidget {
public:
    // The comma operator runs WidgetTestApp() and then yields the null parent. It has to happen in
    // this initialiser, because the QWidget base is built before the constructor's body runs.
    explicit TWindow(Qt::WindowFlags flags = {})
        : QWidget((WidgetTestApp(), nullptr), flags) { // the application comes first
        // resize() sets the client area without the frame, which is why the tests can compare
        // size() with this value whether or not there is a caption.
        resize(770, 568);
    }
    void ShowNow() {
        show();
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this
        // function, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    bool Frameless() const { return windowFlags() & Qt::FramelessWindowHint; }
    int Hides = 0;

protected:
    void hideEvent(QHideEvent*) override { ++Hides; }
};

} // namespace

TEST(Titlebar, HiddenBeforeTheFirstShowTheWindowAppearsWithoutCaptionAndSameClientArea) {
    TWindow window;
    TTitlebar titlebar(&window);
    EXPECT_TRUE(titlebar.Visible());
    titlebar.SetVisible(false); // as a window's constructor does
    window.ShowNow();
    EXPECT_TRUE(window.Frameless());
    EXPECT_EQ(window.size(), QSize(770, 568));
    EXPECT_FALSE(titlebar.Visible());
}

TEST(Titlebar, HidingAShownWindowsCaptionKeepsItShownWithItsClientArea) {
    TWindow window;
    window.ShowNow();
    // Taken before the frame changes, since the window is hidden and shown again and could come
    // back elsewhere.
    const QPoint position = window.pos();
    TTitlebar titlebar(&window);
    titlebar.SetVisible(false);
    EXPECT_TRUE(window.Frameless());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(770, 568));
    EXPECT_EQ(window.pos(), position);
}

// The second object still has Visible true, so it must look at the window's actual state and not
// just at its own.
TEST(Titlebar, TwoHidersRemoveTheCaptionOnce) {
    TWindow window;
    window.ShowNow();
    TTitlebar first(&window);
    TTitlebar second(&window);
    first.SetVisible(false);
    EXPECT_EQ(window.Hides, 1);
    second.SetVisible(false); // finds no caption and stops
    EXPECT_EQ(window.Hides, 1);
    EXPECT_TRUE(window.Frameless());
    EXPECT_EQ(window.size(), QSize(770, 568));
}

TEST(Titlebar, WritingFalseAgainChangesNothing) {
    TWindow window;
    window.ShowNow();
    TTitlebar titlebar(&window);
    titlebar.SetVisible(false);
    // Compared with the count after the first call, as that call hides the window once by itself.
    const int hides = window.Hides;
    titlebar.SetVisible(false);
    EXPECT_EQ(window.Hides, hides);
    EXPECT_TRUE(window.Frameless());
    EXPECT_EQ(window.size(), QSize(770, 568));
}

TEST(Titlebar, TrueAfterFalseRestoresTheCaptionAndKeepsTheClientArea) {
    TWindow window;
    window.ShowNow();
    TTitlebar titlebar(&window);
    titlebar.SetVisible(false);
    titlebar.SetVisible(true);
    EXPECT_FALSE(window.Frameless());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(770, 568));
    EXPECT_TRUE(titlebar.Visible());

    const int hides = window.Hides;
    titlebar.SetVisible(true); // already shown
    EXPECT_EQ(window.Hides, hides);
}

TEST(Titlebar, AHiderAlreadyFalseKeepsTheOuterHeightSoTheClientGrows) {
    TWindow window;
    window.ShowNow();
    // Measured while the caption is still there. A height of zero would make the final size check
    // pass without proving anything.
    const int caption = TTitlebar::CaptionHeight(&window);
    ASSERT_GT(caption, 0);
    TTitlebar first(&window);
    TTitlebar second(&window);
    first.SetVisible(false);
    second.SetVisible(false); // nothing to hide
    // The first object restores the caption while the second one's Visible stays false, the state
    // this test is about.
    first.SetVisible(true);   // caption back
    ASSERT_FALSE(window.Frameless());
    second.SetVisible(false); // hides with its Visible already false
    EXPECT_TRUE(window.Frameless());
    // The client area takes over the caption's height: 568 plus the caption, where an ordinary
    // hide keeps 568.
    EXPECT_EQ(window.size(), QSize(770, 568 + caption));
}

// Three kinds of window must stay as they are. A hide count of 0 shows that the frame was not even
// changed and put back.
TEST(Titlebar, LeavesFramelessByDesignToolAndChildWindowsAlone) {
    TWindow frameless(Qt::FramelessWindowHint);
    frameless.ShowNow();
    TTitlebar onFrameless(&frameless);
    onFrameless.SetVisible(false);
    onFrameless.SetVisible(true); // no caption of a hider's to restore
    EXPECT_TRUE(frameless.Frameless());
    EXPECT_EQ(frameless.Hides, 0);

    TWindow tool(Qt::Tool);
    tool.ShowNow();
    TTitlebar onTool(&tool);
    onTool.SetVisible(false);
    EXPECT_FALSE(tool.Frameless());
    EXPECT_EQ(tool.Hides, 0);

    TWindow window;
    auto* child = new QWidget(&window);
    window.ShowNow();
    // The owner here is not a top-level window, so neither the child nor the window around it may
    // change.
    TTitlebar onChild(child);
    onChild.SetVisible(false);
    EXPECT_FALSE(window.Frameless());
    EXPECT_FALSE(child->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.Hides, 0);
}
