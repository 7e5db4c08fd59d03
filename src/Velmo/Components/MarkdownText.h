#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QLabel>
#include <array>

namespace velmo::app {

// The text of one Markdown block with its inline markup drawn (InlineMarkdown): wrapped at the
// width it is given, white space and line breaks kept, selectable, with `lineSpacing` points
// between its lines. Its links open through the desktop, and only those InlineMarkdown allows.
// Colours follow the scheme of the window it is shown in.
class MarkdownText : public QLabel {
    Q_OBJECT

public:
    MarkdownText(const QString& markdown, qreal points, QFont::Weight weight = QFont::Normal,
                 QWidget* parent = nullptr);

    const QString& markdown() const { return markdown_; }
    void setMarkdown(const QString& markdown);
    void setColor(const Color& color);
    void setLineSpacing(qreal points);
    void setMetrics(const Metrics& metrics);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void openLink(const QString& address);

    QString markdown_;
    qreal points_;
    QFont::Weight weight_;
    Color color_;
    qreal lineSpacing_ = 0;
    Metrics metrics_;
    // QLabel lays its whole text out again for every height it is asked for, and layouts ask for
    // the height of every block, at a few widths, whenever any one changed: the answers are kept
    // until the text, the font or the margins change.
    struct Measure {
        int width = -1;
        int height = -1;
    };
    void forgetMeasures() const;
    mutable std::array<Measure, 4> measures_;
    mutable std::size_t nextMeasure_ = 0;
};

} // namespace velmo::app
