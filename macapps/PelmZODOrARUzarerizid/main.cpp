// PelmZODOrARUzarerizid: DPX and Cineon sequences to movies.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>

#include "DPXMovieWindow.h"
#include "MyAppController.h"
#include "MyTranslatorShell.h"

namespace {

// The preferences: movie extension, suggested movie name and source name.
void ShowPreferences(MyAppController* controller, QWidget* parent) {
    QDialog* dialog = new QDialog(parent);
    // The dialog is modeless, so this function returns while it is still open; closing it frees it
    // together with its controls.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Preferences");
    QFormLayout* form = new QFormLayout(dialog);
    QCheckBox* extension = new QCheckBox("Give movies the extension \"mov\"");
    extension->setChecked(controller->defaultQTFileExtension());
    // With the dialog as context the connection ends when the dialog is deleted. The controller is
    // held as a bare pointer and has to outlive the dialog.
    QObject::connect(extension, &QCheckBox::toggled, dialog,
                     [controller](bool on) { controller->defaultQTFileExtensionButton(on); });
    // The position of each text is the tag handed to the controller, so reordering the list would
    // change what stored preferences mean.
    const char* rules[] = {"None", "Sequence name", "First frame's name", "Folder name", "Last movie name"};
    QComboBox* movieName = new QComboBox;
    QComboBox* sourceName = new QComboBox;
    for (int tag = 0; tag < 5; ++tag) {
        movieName->addItem(rules[tag], tag);
        sourceName->addItem(rules[tag], tag);
    }
    // Changes the text alone; the item keeps 4 as its data.
    sourceName->setItemText(4, "Last source name");
    // findData gives -1 for a stored tag that is not in the list, which would leave the box blank.
    // A stored 7, for example, becomes index 0, "None".
    movieName->setCurrentIndex(std::max(0, movieName->findData(controller->defaultQTFileNameType())));
    sourceName->setCurrentIndex(std::max(0, sourceName->findData(controller->defaultSourceIDType())));
    // activated fires on a choice by the user and not on setCurrentIndex, so the selection made
    // above isn't written back.
    QObject::connect(movieName, QOverload<int>::of(&QComboBox::activated), dialog,
                     [controller, movieName] { controller->defaultQTFileNamePopup(movieName->currentData().toInt()); });
    QObject::connect(sourceName, QOverload<int>::of(&QComboBox::activated), dialog, [controller, sourceName] {
        controller->defaultSourceIDNamePopup(sourceName->currentData().toInt());
    });
    form->addRow(extension);
    form->addRow("Movie name:", movieName);
    form->addRow("Source name:", sourceName);
    dialog->show();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    MyTranslatorShell shell("PelmZODOrARUzarerizid", ":/PelmDPXToQTHelp.html", QSize(520, 480),
                            "DPX and Cineon (*.dpx *.cin);;All (*)");
    MyAppController controller;
    VideoOutFramePreview previewOut(shell.videoOut());
    // Without a video output the windows get a null preview, though previewOut itself is
    // constructed either way.
    DPXFramePreview* preview = shell.videoOut() != nullptr ? &previewOut : nullptr;
    // shell.front() is evaluated when the menu item is chosen, so the dialog's parent is the
    // window in front at that moment.
    shell.addFileMenuItem("Preferences...", [&] { ShowPreferences(&controller, shell.front()); });
    QObject::connect(&app, &QApplication::aboutToQuit, [&] { controller.applicationWillTerminate(); });
    // Makes one window per path. The windows keep pointers to objects local to main, which stay
    // alive for as long as exec runs.
    return shell.exec([&controller, preview](const QString& path) {
        DPXMovieWindow* window = new DPXMovieWindow(&controller, preview);
        window->openFile(path);
        window->setWindowTitle(QFileInfo(path).fileName());
        window->show();
        return window;
    });
}
