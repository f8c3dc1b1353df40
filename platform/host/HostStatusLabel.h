#pragma once
// The status bar's text: one line that never widens the window. A text longer
// than the room it has is cut with "…", and the whole text is its tool tip.
// User-interface thread.
#include <QLabel>
#include <QString>

namespace tollan_host {

class HostStatusLabel : public QLabel {
public:
    explicit HostStatusLabel(QWidget* parent = nullptr);

    // The whole text; what is shown follows the label's width.
    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }

    // No wider than the room it is given.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString m_full;
};

} // namespace tollan_host
