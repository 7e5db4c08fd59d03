#pragma once

#include "Components/ColorScheme.h"
#include "Components/GlassButtonStyle.h"
#include "Components/Metrics.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

class QVariantAnimation;

namespace velmo::app {

// A button drawn with GlassButtonStyle. Its label is a row of an optional symbol, the text and an
// optional shortcut chip, 6 points apart, in the style's foreground colour; or a widget of the
// caller's (setContent) for labels the row cannot express. The whole plate takes clicks.
class GlassButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal labelSpacing = 6;

    GlassButton(GlassButtonStyle::Kind kind, qreal height, QWidget* parent = nullptr);
    GlassButton(const QString& text, GlassButtonStyle::Kind kind, qreal height, QWidget* parent = nullptr);
    ~GlassButton() override;

    const GlassButtonStyle& buttonStyle() const { return style_; }
    void setKind(GlassButtonStyle::Kind kind);
    void setButtonHeight(qreal height);

    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    void setTextWeight(QFont::Weight weight);
    // Key glyphs shown on a chip at the end of the label; empty for none.
    void setShortcutKeys(const QString& keys);
    const QString& shortcutKeys() const { return shortcutKeys_; }
    // The hover help text, which is also the accessibility label.
    void setHelp(const QString& help);
    // A label of the caller's in place of the row; it is given the button's clicks.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    void setMetrics(const Metrics& metrics);
    const Metrics& metrics() const { return metrics_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The label's size in pixels, and its drawing into `rect` in `ink`.
    virtual QSizeF labelSize() const;
    virtual void paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const;

    qreal symbolPoints() const { return symbolPoints_; }
    void setSymbolPoints(qreal points);

private:
    QFont labelFont() const;
    // Drops the drawn label after anything it shows changed.
    void invalidateLabel();
    void followPress();
    void placeContent();
    void drawLabel(QPainter& painter, ColorScheme scheme);

    GlassButtonStyle style_;
    Metrics metrics_;
    QString symbol_;
    QString shortcutKeys_;
    QFont::Weight textWeight_ = QFont::Medium;
    qreal symbolPoints_ = GlassButtonStyle::fontPoints;
    QPointer<QWidget> content_;
    QVariantAnimation* pressAnimation_;
    qreal pressProgress_ = 0;
    bool pressTarget_ = false;
    // The label is drawn once for its look and composed on the plate at every repaint.
    QPixmap labelImage_;
    ColorScheme labelScheme_ = ColorScheme::light;
    qreal labelRatio_ = 0;
    QString labelText_;
};

} // namespace velmo::app
