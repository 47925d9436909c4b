// A small area that opens the maker's web site when clicked.
#pragma once

#include <QLabel>
#include <QUrl>

class VyxClickURLView : public QLabel {
    Q_OBJECT
public:
    explicit VyxClickURLView(const QUrl& url, QWidget* parent = nullptr);
    QUrl url() const { return m_url; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_url;
};
