// Gallery of the kit's styled widgets. With --screenshot <file> it saves the
// window as a PNG once it is shown, names in <file>.regions the parts of it
// that show one flat colour of the look, and quits.
#include "vyxapplication.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"
#include "vyxpreviewwidget.h"
#include "vyxtimelineview.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QImage testFrame() {
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // Integer division puts the bars at 0, 91, 182, 274, 365, 457 and 548. The extra pixel of
    // width closes the 92-pixel steps and lets the last bar end exactly at 640; where bars
    // overlap, the later one wins.
    for (int i = 0; i < 7; ++i) p.fillRect(i * 640 / 7, 0, 640 / 7 + 1, 360, bars[i]);
    return image;
}

// Installing the layout makes the box the parent of the widgets in it, which writeRegions relies
// on when it asks for the parent of the preview.
QGroupBox* group(const QString& title, QLayout* layout) {
    QGroupBox* box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

// One "name x y width height" line per region, in window coordinates: a
// group box's interior beside its widget, an item view below its rows, the
// menu bar beyond its menus.
bool writeRegions(const QString& path, QMainWindow& window, QWidget* besideInGroup, QTreeWidget* tree) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    // The rectangle comes in the widget's own coordinates. Mapping its corner is enough, as the
    // size is the same in the window.
    const auto region = [&](const char* name, QWidget* widget, const QRect& r) {
        const QPoint at = widget->mapTo(&window, r.topLeft());
        out << name << ' ' << at.x() << ' ' << at.y() << ' ' << r.width() << ' ' << r.height() << '\n';
    };
    QWidget* box = besideInGroup->parentWidget();
    const QRect beside = besideInGroup->geometry();
    // The strip keeps 12 pixels from the widget and from the right edge of the box's contents:
    // with those edges at 500 and 700 it starts at 512 and is 176 wide.
    region("group-interior", box,
           QRect(beside.right() + 12, beside.top(), box->contentsRect().right() - beside.right() - 24, beside.height()));
    // Needs at least one top-level item, and the last one must be collapsed, since rows of its
    // children would lie below the measured edge.
    QTreeWidgetItem* lastItem = tree->topLevelItem(tree->topLevelItemCount() - 1);
    const int rowsEnd = tree->visualItemRect(lastItem).bottom();
    // visualItemRect() answers in viewport coordinates, so the region is mapped from the viewport
    // and not from the tree, which also holds the header.
    QWidget* rows = tree->viewport();
    region("item-view", rows, QRect(4, rowsEnd + 4, rows->width() - 8, rows->height() - rowsEnd - 8));
    QMenuBar* bar = window.menuBar();
    // Needs at least one menu in the bar, as last() on an empty list is invalid; main adds one
    // before the window is shown.
    const int menusEnd = bar->actionGeometry(bar->actions().last()).right();
    region("menu-bar", bar, QRect(menusEnd + 10, 2, bar->width() - menusEnd - 20, bar->height() - 4));
    return out.status() == QTextStream::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    VyxApplication app(argc, argv, VyxStyleLookSlate);
    QString screenshot;
    const QStringList args = app.arguments();
    // Index 0 is the program itself, hence the test for above 0. Without a file name after the
    // option the string stays empty and the gallery runs as an ordinary window.
    const int at = args.indexOf(QStringLiteral("--screenshot"));
    if (at > 0 && at + 1 < args.size()) screenshot = args.at(at + 1);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kit gallery"));
    // The widgets below are created without a parent. They get one when group() installs their
    // layout and the box joins the grid; the window later takes over the central widget and
    // deletes them all with it.
    QWidget* central = new QWidget;
    QGridLayout* grid = new QGridLayout(central);

    // Buttons.
    QVBoxLayout* buttons = new QVBoxLayout;
    buttons->addWidget(new VyxPushButton(QStringLiteral("Push button")));
    VyxPushButton* disabled = new VyxPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    VyxColoredButton* colored = new VyxColoredButton(QStringLiteral("Coloured"));
    colored->setColorEnabled(true);
    buttons->addWidget(colored);
    VyxColoredButton* checkColored = new VyxColoredButton(QStringLiteral("Check colour"));
    checkColored->setCheckColorEnabled(true);
    checkColored->setChecked(true);
    buttons->addWidget(checkColored);
    QHBoxLayout* transport = new QHBoxLayout;
    // The object name is all that tells these buttons apart here; they are given no text.
    for (const char* name : {"backwardButton", "playButton", "pauseButton", "stopButton", "forwardButton", "recordButton",
                             "loopButton", "trashButton"}) {
        VyxPushButton* b = new VyxPushButton;
        b->setObjectName(QLatin1String(name));
        transport->addWidget(b);
    }
    VyxPushButton* plus = new VyxPushButton;
    plus->setObjectName(QStringLiteral("plusButton"));
    VyxPushButton* minus = new VyxPushButton;
    minus->setObjectName(QStringLiteral("minusButton"));
    transport->addWidget(plus);
    transport->addWidget(minus);
    buttons->addLayout(transport);
    VyxSegmentControl* segments = new VyxSegmentControl(nullptr, 110);
    segments->appendSegment(QStringLiteral("CAPTURE"));
    segments->appendSegment(QStringLiteral("PLAYBACK"));
    segments->appendSegment(QStringLiteral("EDIT TO TAPE"));
    buttons->addWidget(segments);
    grid->addWidget(group(QStringLiteral("Buttons"), buttons), 0, 0);

    // Choices.
    QVBoxLayout* choices = new QVBoxLayout;
    VyxCheckBox* check = new VyxCheckBox(QStringLiteral("Check box"));
    check->setChecked(true);
    choices->addWidget(check);
    choices->addWidget(new VyxCheckBox(QStringLiteral("Unchecked")));
    QRadioButton* radio = new QRadioButton(QStringLiteral("Radio button"));
    radio->setChecked(true);
    choices->addWidget(radio);
    VyxComboBox* combo = new VyxComboBox;
    combo->addItem(QStringLiteral("1080i 59.94"), 1);
    combo->addItem(QStringLiteral("-Heading-"), 0);
    // Index 1 is the heading just added, so this must follow the two addItem calls.
    combo->setItemEnabled(1, false);
    combo->addSeparator();
    combo->addItem(QStringLiteral("720p 59.94"), 2);
    combo->setCurrentIndex(0);
    QLabel* comboLabel = new QLabel(QStringLiteral("Format"));
    choices->addLayout(new VyxLabelAndControlLayout(comboLabel, combo, 60));
    VyxSpinBox* spin = new VyxSpinBox;
    spin->setValue(42);
    choices->addWidget(spin);
    VyxDoubleSpinBox* dspin = new VyxDoubleSpinBox;
    dspin->setValue(1.25);
    choices->addWidget(dspin);
    choices->addWidget(new VyxSearchEdit);
    grid->addWidget(group(QStringLiteral("Choices"), choices), 0, 1);

    // Sliders, progress, image well.
    QVBoxLayout* levels = new QVBoxLayout;
    VyxSlider* slider = new VyxSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(60);
    slider->setTickInterval(25);
    slider->setTickPosition(QSlider::TicksBelow);
    levels->addWidget(slider);
    VyxProgressBar* progress = new VyxProgressBar;
    progress->setMaximum(100);
    progress->setValue(70);
    levels->addWidget(progress);
    VyxProgressBar* full = new VyxProgressBar;
    full->setMaximum(100);
    full->setValue(100);
    levels->addWidget(full);
    VyxImageWell* well = new VyxImageWell;
    // scaled() ignores the aspect ratio by default, but 96 by 54 is 16:9 like the 640 by 360
    // frame, so the picture is not distorted.
    well->setPixmap(QPixmap::fromImage(testFrame().scaled(96, 54)));
    levels->addWidget(well);
    QLabel* warning = new QLabel(QStringLiteral("Warning text"));
    warning->setObjectName(QStringLiteral("warningText"));
    levels->addWidget(warning);
    QLabel* yellow = new QLabel(QStringLiteral("Yellow text"));
    yellow->setObjectName(QStringLiteral("yellowText"));
    levels->addWidget(yellow);
    grid->addWidget(group(QStringLiteral("Levels"), levels), 0, 2);

    // Preview, timeline and a tree.
    QVBoxLayout* views = new QVBoxLayout;
    VyxPreviewWidget* preview = new VyxPreviewWidget;
    // The fixed width, in a cell two columns wide, helps leave the bare strip to the right that
    // writeRegions reports as group-interior.
    preview->setFixedSize(480, 270);
    ROIStruct roi;
    roi.visible = true;
    roi.rect = QRectF(100, 60, 200, 120);
    roi.color = Qt::red;
    preview->updateFrameWithStatus(testFrame(), QStringLiteral("Preview 640x360"), true);
    preview->updateROI(ROIRectList{roi});
    views->addWidget(preview);
    VyxTimelineViewWidget* timeline = new VyxTimelineViewWidget;
    TimelineDescriptor d;
    d.totalDuration = 100;
    d.currentPosition = 30;
    d.keyFrames = {{0, 10, 1.0f, 10}, {1, 50, 0.5f, 50}, {0, 90, 2.25f, 90}};
    timeline->setTimeLineDescriptor(d);
    views->addWidget(timeline);
    grid->addWidget(group(QStringLiteral("Preview and timeline"), views), 1, 0, 1, 2);

    QTreeWidget* tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Clip"), QStringLiteral("Duration")});
    tree->setAlternatingRowColors(true);
    for (int i = 0; i < 4; ++i) {
        // Gives Clip 1 to Clip 4 with durations 00:00:10:00 to 00:00:13:00. Passing the parent to
        // the constructor adds the item to it.
        QTreeWidgetItem* item = new QTreeWidgetItem(tree, {QStringLiteral("Clip %1").arg(i + 1), QStringLiteral("00:00:1%1:00").arg(i)});
        new QTreeWidgetItem(item, {QStringLiteral("Take")});
    }
    // Expanding the first clip shows a child row while the last clip stays collapsed, as
    // writeRegions expects.
    tree->expandItem(tree->topLevelItem(0));
    tree->setCurrentItem(tree->topLevelItem(1));
    QVBoxLayout* list = new QVBoxLayout;
    list->addWidget(tree);
    grid->addWidget(group(QStringLiteral("Item view"), list), 1, 2);

    window.setCentralWidget(central);
    VyxMenu* menu = new VyxMenu(QStringLiteral("Format"), &window);
    menu->addAction(QStringLiteral("1080i"), 1);
    menu->addSeparator();
    menu->addAction(QStringLiteral("720p"), 2);
    menu->setCurrentIndex(0);
    window.menuBar()->addMenu(menu);
    window.resize(1180, 720);
    window.show();

    if (!screenshot.isEmpty()) {
        // The delay gives the event loop time to show and paint the window. Capturing by reference
        // works because main's locals live until exec() returns.
        QTimer::singleShot(500, &app, [&]() {
            QPixmap shot = window.screen() ? window.screen()->grabWindow(window.winId()) : QPixmap();
            // A screen grab can yield nothing on some platforms; the window is then rendered
            // through Qt instead.
            if (shot.isNull() || shot.width() < 100) shot = window.grab();
            // The regions are written only once the PNG is saved, and either failure makes the
            // exit code 1.
            const bool saved = shot.save(screenshot, "PNG") &&
                               writeRegions(screenshot + QStringLiteral(".regions"), window, preview, tree);
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
