#pragma once

#include "Components/Metrics.h"

#include <QString>
#include <QWidget>

class QFontMetricsF;

namespace velmo::app {

// One line of text in two colour runs, a lead in the secondary colour ("Them: ") and a body in
// the primary one, cut at its head when it is too long: the beginning gives way to "…" so that
// the newest words stay visible. The whole line can be dimmed.
class TranscriptLine : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal fontPoints = 12;

    // The two runs as drawn.
    struct Runs {
        QString lead;
        QString body;
        bool operator==(const Runs&) const = default;
    };

    explicit TranscriptLine(QWidget* parent = nullptr);

    void setText(const QString& lead, const QString& body, qreal opacity = 1.0);
    void setMetrics(const Metrics& metrics);
    const QString& lead() const { return lead_; }
    const QString& body() const { return body_; }
    qreal textOpacity() const { return opacity_; }
    // What is drawn at the current width.
    const Runs& shownRuns() const;

    // The runs that fit in `width`: both whole when they fit, else the end of their joined text
    // after "…", cut between user-perceived characters and split again where the lead ends.
    // Line breaks are shown as spaces.
    static Runs elided(const QFontMetricsF& font, const QString& lead, const QString& body, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString lead_;
    QString body_;
    qreal opacity_ = 1.0;
    Metrics metrics_;
    mutable Runs runs_;
    mutable int runsWidth_ = -1;
};

} // namespace velmo::app
