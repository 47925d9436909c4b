// One application object per test process, and a catcher of debug lines.
#pragma once

#include <QString>
#include <QStringList>

namespace diagramtest {

void App();

// Collects the debug lines written while it lives.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    int count(const QString& text) const;
    const QStringList& lines() const { return m_lines; }
    void Add(const QString& line) { m_lines.append(line); }

private:
    QStringList m_lines;
};

}  // namespace diagramtest
