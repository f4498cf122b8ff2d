// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include <QMessageBox>
#include <QWidget>

class QLabel;
class QFileDialog;
class TArtwork;
class TExTrackBar;
class TLinkLabel;
class TPictureOpenDialog;
class THHComp;
class TImageAdapter;
class TImageColorizer;
class TPdfCommands;
class TPictureButton;
class TTitlebar;
class TMultipleForm;
class TQuickReportImage;
class TInformationForm;
class TViewForm;
class TProposForm;

// The windows the main window opens. They are its children, so they are made after it and
// handed to it then; a window it was not given (nullptr) is not opened.
struct TPrincipalPeers {
    TMultipleForm* Batch = nullptr;
    TQuickReportImage* PrintReport = nullptr;
    TInformationForm* Information = nullptr;
    TViewForm* View = nullptr;
    TProposForm* About = nullptr;
};

// The main window: two square panes (the adjustable picture on the left, the converted JPEG
// on the right), the three sliders and the command buttons.
//
// Its command handlers are grouped by what they do, one source file each:
//   Principal.cpp            building the window, open, sliders, reset, clear, help, quit
//   PrincipalConvert.cpp     convert, save as PDF, export, and the clipboard of both panes
//   PrincipalPrint.cpp       printing either pane
//   PrincipalWindows.cpp     the information, batch, zoom and about windows
class TPrincipalForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 770;
    static constexpr int kClientHeight = 568;
    // Where the open dialog's top-left corner goes, from this window's outer top-left corner.
    static constexpr QPoint kOpenDialogOffset{51, 40};

    explicit TPrincipalForm(QWidget* parent = nullptr);
    ~TPrincipalForm() override;

    // The windows this one opens.
    void SetPeers(const TPrincipalPeers& peers) { FPeers = peers; }
    const TPrincipalPeers& Peers() const { return FPeers; }

    // A message box centred over this window; all of the window's own questions use it.
    QMessageBox::StandardButton ShowCenteredDialog(const QString& message, QMessageBox::Icon kind,
                                                   QMessageBox::StandardButtons buttons,
                                                   int helpContext = 0);

    // The panes.
    TImageColorizer* Image1 = nullptr;
    TImageAdapter* Image2 = nullptr;

    // The sliders and their value labels.
    QWidget* Panel1 = nullptr;
    TExTrackBar* TrackBarLUMINOSITE = nullptr;
    TExTrackBar* TrackBarCONTRASTE = nullptr;
    TExTrackBar* TrackBarSATURATION = nullptr;
    QLabel* LabelLUMINOSITE = nullptr;
    QLabel* LabelCONTRASTE = nullptr;
    QLabel* LabelSATURATION = nullptr;
    QLabel* Label4 = nullptr; // "Luminosité"
    QLabel* Label3 = nullptr; // "Contraste"
    QLabel* Label2 = nullptr; // "Saturation"

    // The bottom band and its artwork.
    QLabel* Label5 = nullptr;
    TArtwork* Image3 = nullptr;        // banner with the program's name
    TArtwork* Image11 = nullptr;       // left bar
    TArtwork* Image12 = nullptr;       // right bar
    TArtwork* Image24 = nullptr;       // PDF emblem
    TPictureButton* Image21 = nullptr; // six decorative icons, no command
    TPictureButton* Image19 = nullptr;
    TPictureButton* Image13 = nullptr;
    TPictureButton* Image15 = nullptr;
    TPictureButton* Image25 = nullptr;
    TPictureButton* Image27 = nullptr;
    QLabel* Label38 = nullptr;         // the credit line
    TLinkLabel* AsUrlLabel3 = nullptr; // opens the help

    // The command buttons, left column.
    TPictureButton* Image6 = nullptr;  // clear the left pane
    TPictureButton* Image31 = nullptr; // reset the sliders
    TPictureButton* Image4 = nullptr;  // cut the left pane
    TPictureButton* Image32 = nullptr; // copy the left pane
    TPictureButton* Image5 = nullptr;  // paste into the left pane
    TPictureButton* Image14 = nullptr; // print the left pane
    TPictureButton* Image26 = nullptr; // zoom window
    // Middle column.
    TPictureButton* Image8 = nullptr;  // open
    TPictureButton* Image20 = nullptr; // convert
    TPictureButton* Image23 = nullptr; // save as PDF
    TPictureButton* Image29 = nullptr; // information
    TPictureButton* Image30 = nullptr; // batch window
    TPictureButton* Image33 = nullptr; // help
    TPictureButton* Image18 = nullptr; // about
    TPictureButton* Image28 = nullptr; // quit
    // Right column.
    TPictureButton* Image17 = nullptr; // clear the right pane
    TPictureButton* Image16 = nullptr; // export
    TPictureButton* Image7 = nullptr;  // cut the right pane
    TPictureButton* Image9 = nullptr;  // copy the right pane
    TPictureButton* Image10 = nullptr; // paste into the right pane
    TPictureButton* Image22 = nullptr; // print the right pane

    TTitlebar* Titlebar1 = nullptr;
    THHComp* HHComp1 = nullptr;
    TPictureOpenDialog* OpenDialog1 = nullptr;

    // The file the open dialog last returned (UTF-8 path as the user chose it); empty until
    // the first file is opened. Clearing, cutting and pasting leave it alone.
    QString CurrentFileName() const { return FCurrentFileName; }

    // Commands (the click handlers of the buttons).
    void Image8Click();     // open
    void Image31Click();    // reset
    void Image6Click();     // clear left
    void Image17Click();    // clear right
    void Image33Click();    // help
    void PopupMenu1Popup(); // quit, after the question

    // Slider changes and focus.
    void TrackBarLUMINOSITEChange();
    void TrackBarCONTRASTEChange();
    void TrackBarSATURATIONChange();
    void TrackBarLUMINOSITEEnter();
    void TrackBarCONTRASTEEnter();
    void TrackBarSATURATIONEnter();
    // Places the open dialog once it has come up.
    void OpenDialog1Show();

    // Loads a picture file into the left pane as the open command does after its dialog, and
    // makes it the current file. A file that cannot be read (damaged, empty, of a kind the
    // program does not read, too large, or that cannot be opened) changes nothing: a message
    // box names the file and says why, and false is returned. Used for the file named on
    // the command line and for files dropped onto the window.
    bool OpenPictureFile(const QString& fileName);

    // What the confirmed quit command runs: ends the event loop. Tests may replace it.
    std::function<void()> OnTerminate;

    void Image20Click(); // convert
    void Image23Click(); // save as PDF
    void Image16Click(); // export
    void Image4Click();  // cut left
    void Image32Click(); // copy left
    void Image5Click();  // paste left
    void Image7Click();  // cut right
    void Image9Click();  // copy right
    void Image10Click(); // paste right

    void Image14Click(); // print left
    void Image22Click(); // print right

    void Image29Click(); // information
    void Image30Click(); // batch window
    void Image26Click(); // zoom window
    void Image18Click(); // about window

    // The conversion and PDF commands with their single-picture layout (PReport1, PRPage1,
    // PRJpegImage1) and their save dialog SaveDialogPDF; made on first use.
    TPdfCommands& PdfCommands();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreatePanes();
    void CreateSliders();
    void CreateButtons();
    void CreateFooter();
    void ConnectCommands();

    TPrincipalPeers FPeers;
    QString FCurrentFileName;
    bool FCentred = false;
    TPdfCommands* FPdfCommands = nullptr; // a child object
};
