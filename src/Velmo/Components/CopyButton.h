#pragma once

#include "Components/Metrics.h"

#include <QAbstractButton>
#include <functional>

namespace velmo::app {

// A plain button in the secondary colour that puts text on the clipboard: the symbol "doc.on.doc"
// and its label, which read "Copied" beside a check mark for a while after each press. The text
// is asked for at the press. Each press holds "Copied" for its own while; the first one to end
// turns the label back, so pressing again does not lengthen it.
class CopyButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal symbolSpacing = 4;

    CopyButton(const QString& label, qreal points, std::function<QString()> text, QWidget* parent = nullptr);

    bool showsCopied() const { return copied_; }
    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void copiedChanged(bool copied);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void copy();
    void setCopied(bool copied);
    QString shownText() const;
    QFont labelFont() const { return metrics_.font(points_, QFont::Medium); }

    QString label_;
    qreal points_;
    std::function<QString()> text_;
    bool copied_ = false;
    Metrics metrics_;
};

} // namespace velmo::app
