#pragma once

#include "Components/Metrics.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace velmo::app {

class CopyButton;
class SidewaysScrollArea;
class TextLabel;

// A fenced code block: a caption with the language (or "code") and a "Copy code" button above
// the code, which keeps its lines as written and scrolls sideways instead of wrapping. It lies on
// a rounded, slightly darkened plate with a hairline border.
class CodeBlockView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 9;
    static constexpr qreal captionPoints = 10.5;
    static constexpr qreal codePadding = 10;

    CodeBlockView(const std::optional<QString>& language, const QString& code, qreal fontSize,
                  QWidget* parent = nullptr);

    const QString& code() const { return code_; }
    // The caption shown for a fence's language word.
    static QString caption(const std::optional<QString>& language);
    void setCode(const std::optional<QString>& language, const QString& code);
    void setMetrics(const Metrics& metrics);

    TextLabel* captionLabel() const { return caption_; }
    CopyButton* copyButton() const { return copy_; }
    SidewaysScrollArea* codeArea() const { return scroller_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderCode();
    void applyMetrics();

    QString code_;
    qreal fontSize_;
    Metrics metrics_;
    QWidget* header_;
    TextLabel* caption_;
    CopyButton* copy_;
    SidewaysScrollArea* scroller_;
    QLabel* codeLabel_;
};

} // namespace velmo::app
