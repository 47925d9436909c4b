// The diagram of the simulated driver's default devices, two of different
// families: a picture of each kept as a test artifact, and the redraw when
// the simulator tool changes what an input carries.
#include "diagrampane.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>

#include <cstdlib>

#include "devicestate.h"
#include "diagramtestapp.h"
#include "zkr4devicescanner.h"

namespace {

struct LiveDevice {
    DeviceState state;
    ZKR4DeviceInfo info;
    VirtualRegisterModel model;
    // The window behind the diagram, dark as the application's backdrop.
    QWidget backdrop;
    std::unique_ptr<DiagramPane> pane;

    explicit LiveDevice(int index) {
        ClearDeviceState(state);
        CZKR4DeviceScanner scanner;
        EXPECT_TRUE(scanner.GetDeviceInfo(uint32_t(index), info, false));
        model.SetCard(new CZKR4VidProc(), info.deviceID, index, DEVICETYPE_ZKR4);
        QPalette dark = backdrop.palette();
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        backdrop.setPalette(dark);
        backdrop.setAutoFillBackground(true);
        pane = std::make_unique<DiagramPane>(&backdrop, state, info, model);
        pane->resize(540, 210 + HeightDelta());
        backdrop.resize(pane->size());
        pane->InitUi();
        Tick();
    }
    // The main window grows the diagram with the frame buffer of the device.
    int HeightDelta() const {
        switch (CpSupport::GetFrameBufferSizeType(info.deviceID)) {
        case 1: return 21;
        case 2: return 50;
        case 3: return 70;
        case 4: return 148;
        case 6: return -50;
        default: return 0;
        }
    }
    bool Tick() {
        const bool changed = TakeDeviceState(*pane, false);
        if (changed) pane->UpdateStatus(kStatusUpdatePeriodic);
        return changed;
    }
};

int Sim(const QStringList& args) {
    QProcess p;
    p.start(ZKR4SIM_TOOL, args);
    if (!p.waitForFinished(30000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString Artifact(const QString& name) {
    QDir().mkpath(VYX_ARTIFACTS_DIR);
    return QString(VYX_ARTIFACTS_DIR) + "/" + name;
}

// True when the rectangle holds a pixel within a few steps of that colour
// (text is antialiased into what lies behind it).
bool HasColour(const QImage& image, const QRect& rect, QColor colour, int slack = 6) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (!image.valid(x, y)) continue;
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - colour.red()) <= slack && std::abs(c.green() - colour.green()) <= slack &&
                std::abs(c.blue() - colour.blue()) <= slack)
                return true;
        }
    return false;
}

class DiagramLive : public ::testing::Test {
protected:
    void SetUp() override {
        diagramtest::App();
        ASSERT_EQ(Sim({"reset"}), 0);
    }
};

TEST_F(DiagramLive, PicturesOfTwoFamilies) {
    CZKR4DeviceScanner scanner;
    ASSERT_GE(scanner.GetNumDevices(), 2u);
    for (int index = 0; index < 2; ++index) {
        LiveDevice d(index);
        ASSERT_TRUE(d.state.online) << index;
        DiagramPane& pane = *d.pane;
        const QImage shot = d.backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString file = Artifact(QString("dialvo-diagram-%1.png").arg(index));
        ASSERT_TRUE(shot.save(file));

        // The frame buffer box is 89 pixels wide and centred at the top.
        const DiagramItem* fb = pane.FrameBufferItem();
        EXPECT_EQ(fb->geometry().topLeft(), QPoint(225, 20));
        EXPECT_EQ(fb->width(), 89);
        // The selected first input is joined to it by the pen of its state.
        const DiagramItem* in = pane.SdiInputItems().value(0);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->size(), QSize(45, 42));
        const QColor pen = in->m_connectionState == 2 ? QColor(128, 86, 86) : QColor(93, 108, 120);
        EXPECT_EQ(QColor(shot.pixel(140, in->m_rightAnchor.y())), pen) << file.toStdString();
        // Its format label is drawn in the colour of its state.
        const QLabel* format = in->Label(0);
        const QString style = format->styleSheet();
        const QColor want = style == "color: rgb(72,147,189)"    ? QColor(72, 147, 189)
                            : style == "color: rgb(148,208,154)" ? QColor(148, 208, 154)
                            : style == "color: rgb(100,100,100)" ? QColor(100, 100, 100)
                                                                 : QColor(165, 80, 80);
        EXPECT_TRUE(HasColour(shot, format->geometry(), want)) << style.toStdString() << " " << file.toStdString();
        EXPECT_FALSE(format->text().isEmpty());
        // The frame buffer's notes are light grey on the box.
        EXPECT_TRUE(HasColour(shot, fb->Label(2)->geometry().translated(fb->pos()), QColor(200, 200, 200)));
    }
}

TEST_F(DiagramLive, InputChangeRedrawsTheDiagram) {
    CZKR4DeviceScanner scanner;
    ZKR4DeviceInfo info;
    ASSERT_TRUE(scanner.GetDeviceInfo(1, info, false));
    LiveDevice d(1);
    QLabel* format = d.pane->SdiInputItems()[0]->Label(0);
    const QString before = format->text();
    EXPECT_EQ(before, "720p59.94");
    EXPECT_FALSE(d.Tick());  // nothing changed, nothing redrawn

    ASSERT_EQ(Sim({"input", "sim1", "1", "1080i5994"}), 0);
    EXPECT_TRUE(d.Tick());
    EXPECT_EQ(format->text(), "1080i29.97");

    ASSERT_EQ(Sim({"input", "sim1", "1", "none"}), 0);
    EXPECT_TRUE(d.Tick());
    EXPECT_NE(format->text(), "1080i29.97");
}

}  // namespace
