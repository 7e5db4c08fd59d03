#pragma once

#include "Components/ColorScheme.h"
#include "Components/Metrics.h"

#include <QWidget>

namespace velmo::app {

// A small rounded chip showing a key combination ("Ctrl+Alt+↵"). It only displays the keys;
// nothing is registered. `onAccent` picks colours for an accent-coloured plate behind it.
class ShortcutChip : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal fontPoints = 10.5;

    explicit ShortcutChip(const QString& keys, bool onAccent = false, QWidget* parent = nullptr);

    const QString& keys() const { return keys_; }
    void setKeys(const QString& keys);
    bool onAccent() const { return onAccent_; }
    void setOnAccent(bool onAccent);
    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;

    // The chip's size in pixels at `metrics`.
    static QSizeF size(const QString& keys, const Metrics& metrics);
    static void paint(QPainter& painter, const QRectF& rect, const QString& keys, bool onAccent,
                      ColorScheme scheme, const Metrics& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString keys_;
    bool onAccent_;
    Metrics metrics_;
};

} // namespace velmo::app
