#pragma once

#include <QLabel>

namespace app {

// A one-line label for a status bar panel: a text wider than the panel ends in "…" rather than
// being cut off unseen, and its tooltip then holds the whole text (otherwise it has none).
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is shown shortened at the panel's width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace app
