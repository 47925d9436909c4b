/*
 * Runs the calculator tests inside one QApplication and answers the modal windows they raise. A
 * global test environment creates the application and a 5 ms timer before the first test. Tests
 * queue answers beforehand; when a modal window blocks the test in its own event loop, the timer
 * still fires, takes the oldest answer and runs it on that window. The functions at the end build
 * such answers for naming panels and alerts.
 */
#include "calctestenv.h"

#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <memory>

namespace calctest {
namespace {

std::deque<std::function<void(QWidget*)>> gAnswers;
int gAnswered = 0;
QTimer* gWatcher = nullptr;

class Environment : public ::testing::Environment {
public:
    // The order matters: QApplication picks its platform plugin while it is constructed, so the
    // variable is set first. Without XDG_CONFIG_HOME, QSettings falls back to a directory under
    // HOME.
    void SetUp() override {
        unsetenv("XDG_CONFIG_HOME");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "calc_test";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        // A default-constructed QSettings finds its store by these two names, so they must be set
        // before a test touches the settings.
        QCoreApplication::setOrganizationName(QStringLiteral("Vyx"));
        QCoreApplication::setApplicationName(QStringLiteral("PelmDataRateCalculatorTest"));
        // Modal windows run their own event loop: look for them from a timer.
        gWatcher = new QTimer;
        gWatcher->setInterval(5);
        QObject::connect(gWatcher, &QTimer::timeout, []() {
            QWidget* modal = QApplication::activeModalWidget();
            // An answer stays queued until a modal window is really visible.
            if (!modal || gAnswers.empty() || !modal->isVisible()) return;
            // Taken off the queue and counted before it runs, so an answer may itself call
            // AnswerNextModal without disturbing the front entry.
            auto answer = std::move(gAnswers.front());
            gAnswers.pop_front();
            ++gAnswered;
            answer(modal);
        });
        gWatcher->start();
    }
    void TearDown() override {
        // The timer goes before the application whose event loop drives it.
        delete gWatcher;
        app.reset();
    }
    std::unique_ptr<QApplication> app;
};

// The initializer runs before main, which registers the environment in time for the test run.
// GoogleTest owns the object and deletes it.
const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new Environment);
    return true;
}();

}  // namespace

void ClearSettings() {
    QSettings settings;
    settings.clear();
    settings.sync();
}

void AnswerNextModal(std::function<void(QWidget*)> answer) { gAnswers.push_back(std::move(answer)); }

int TakeAnsweredCount() {
    const int n = gAnswered;
    gAnswered = 0;
    return n;
}

int PendingAnswers() { return static_cast<int>(gAnswers.size()); }

// Enters the name and presses the button whose "tag" property is 1.
std::function<void(QWidget*)> TypeName(const QString& name) {
    return [name](QWidget* modal) {
        QLineEdit* field = modal->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr) << "expected the naming panel";
        field->setText(name);
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->property("tag").toInt() == 1) {
                // A name the panel refuses leaves the button disabled, and a click would do
                // nothing; ending the dialog with 0, the value of QDialog::Rejected, lets the
                // blocked test continue.
                if (button->isEnabled()) button->click();
                else static_cast<QDialog*>(modal)->done(0);
                return;
            }
    };
}

std::function<void(QWidget*)> CancelPanel() {
    return [](QWidget* modal) {
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Cancel")) {
                button->click();
                return;
            }
    };
}

// The label must match exactly; a missing button is reported as a test failure.
std::function<void(QWidget*)> PressButton(const QString& text) {
    return [text](QWidget* modal) {
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    };
}

// Both pointers are written when the alert comes up, so the strings must outlive that moment. They
// are filled before the click, which closes the box.
std::function<void(QWidget*)> ReadAlert(QString* text, QString* info) {
    return [text, info](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "expected an alert";
        *text = box->text();
        *info = box->informativeText();
        box->defaultButton()->click();
    };
}

}  // namespace calctest
