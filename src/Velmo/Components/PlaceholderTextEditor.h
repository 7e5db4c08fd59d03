#pragma once

#include "Components/Metrics.h"

#include <QWidget>
#include <optional>

namespace velmo::app {

class LimitedTextEdit;
class TextLabel;

// A multi-line plain-text editor on a rounded text background, with a placeholder while it is
// empty. With a limit it counts user-perceived characters (grapheme clusters, so an emoji with a
// skin tone or a letter with combining marks is one), shows "count / limit" below, and keeps only
// the first `limit` characters whenever the text changes after the editor was first shown; the
// text it was shown with is kept as it is until then. It grows with its text from `minHeight`.
class PlaceholderTextEditor : public QWidget {
    Q_OBJECT

public:
    PlaceholderTextEditor(const QString& placeholder, qreal minHeight,
                          std::optional<int> limit = std::nullopt, QWidget* parent = nullptr);

    QString text() const;
    // The bound text changed elsewhere (an import, a chosen background): shown, and cut like an edit.
    void setText(const QString& text);
    std::optional<int> limit() const { return limit_; }
    void setLimit(std::optional<int> limit);
    // "1,234 / 3,000"; empty without a limit.
    QString counterText() const;

    LimitedTextEdit* editor() const { return editor_; }
    TextLabel* counter() const { return counter_; }
    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onContentsChanged();
    void updateCounter(const QString& text);
    void applyMetrics();
    QRectF areaRect() const;
    int areaHeightHint() const;

    qreal minHeight_;
    std::optional<int> limit_;
    Metrics metrics_;
    LimitedTextEdit* editor_;
    TextLabel* counter_;
    QString lastText_;
    bool shown_ = false;
};

} // namespace velmo::app
