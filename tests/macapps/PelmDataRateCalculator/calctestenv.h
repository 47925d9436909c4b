// Calculator tests: one offscreen application, settings in the test's own
// HOME, and helpers that answer the modal panels the window poses.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace calctest {

// Empties the settings store.
void ClearSettings();

// Runs `answer` on the next modal window that comes up (panel or alert) and
// counts it. Answers queue up in order.
void AnswerNextModal(std::function<void(QWidget*)> answer);
// Modal windows answered since the last call; pending answers left over.
int TakeAnsweredCount();
int PendingAnswers();

// Answers for the naming panel and alerts.
std::function<void(QWidget*)> TypeName(const QString& name);
std::function<void(QWidget*)> CancelPanel();
std::function<void(QWidget*)> PressButton(const QString& text);
// Remembers the alert's texts, then presses its default button.
std::function<void(QWidget*)> ReadAlert(QString* text, QString* info);

}  // namespace calctest
