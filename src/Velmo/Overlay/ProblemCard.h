#pragma once

#include "Components/GlassBackground.h"
#include "Components/Metrics.h"

#include <QString>

class QScrollArea;

namespace velmo::app {

class IconButton;
class MarkdownView;

// The coding problem of a practice interview, 830 points wide on glass: a header that folds the
// card, and the problem's Markdown scrolling in an area as tall as the text, between 40 and 300
// points. An interactive piece.
class ProblemCard : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal cardWidth = 830;
    static constexpr qreal minBodyHeight = 40;
    static constexpr qreal maxBodyHeight = 300;

    ProblemCard(const QString& problem, qreal fontSize, int opacity, const Metrics& metrics,
                QWidget* parent = nullptr);

    const QString& problem() const { return problem_; }
    bool isCollapsed() const { return isCollapsed_; }
    void setCollapsed(bool collapsed);
    IconButton* toggle() const { return toggle_; }
    QScrollArea* body() const { return body_; }

private:
    void fitBody();

    QString problem_;
    Metrics metrics_;
    bool isCollapsed_ = false;
    IconButton* toggle_;
    QWidget* divider_;
    QScrollArea* body_;
    MarkdownView* markdown_;
};

} // namespace velmo::app
