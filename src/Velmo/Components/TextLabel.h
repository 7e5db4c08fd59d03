#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QLabel>
#include <optional>

namespace velmo::app {

// A label of the kit: plain text only (whatever the text looks like), the system font at a size
// and weight in points, and a hierarchical tone or a colour of its own that follows the scheme.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    enum class Tone { primary, secondary, tertiary };

    explicit TextLabel(const QString& text, qreal points, QFont::Weight weight = QFont::Normal,
                       QWidget* parent = nullptr);

    void setTone(Tone tone);
    // A colour in place of the tone.
    void setColor(const Color& color);
    void setMetrics(const Metrics& metrics);
    const Metrics& metrics() const { return metrics_; }

protected:
    void changeEvent(QEvent* event) override;
    // The font at the current metrics; subclasses adjust it (letter spacing, say).
    virtual QFont labelFont() const;

    qreal points() const { return points_; }
    QFont::Weight weight() const { return weight_; }
    void refreshFont();

private:
    void applyColor();

    qreal points_;
    QFont::Weight weight_;
    Metrics metrics_;
    Tone tone_ = Tone::primary;
    std::optional<Color> color_;
};

} // namespace velmo::app
