#pragma once

#include "Components/Metrics.h"
#include "Models/AIMessage.h"

#include <QWidget>
#include <functional>

namespace velmo::app {

class BlockColumnLayout;
class CopyButton;
class GlassButton;
class LineLimitedLabel;
class MarkdownView;
class ProgressSpinner;
class TextLabel;

// The card of one answer: who asked what (the question cut to four lines), "You could say" above
// an answer, the answer drawn from its Markdown, "Thinking…" while nothing has arrived yet, the
// error with "Try again" when it failed (under the text that came before), and, once complete, a
// footer with a copy button, its kind, time and engine. Shared by the overlay's answer panel and the
// session review; `retry` is left out where no answer can be asked for again.
class AnswerContent : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal spacing = 12;
    static constexpr qreal captionPoints = 11;
    static constexpr int questionLines = 4;

    AnswerContent(const core::AIMessage& message, double fontSize, std::function<void()> retry = {},
                  QWidget* parent = nullptr);

    const core::AIMessage& message() const { return message_; }
    // A new state of the message; text streaming in only updates the answer's last blocks.
    void setMessage(const core::AIMessage& message);
    // Text streamed in at the end of the message's content: only the blocks it can change are
    // parsed and laid out again.
    void appendContent(const QString& tail);
    void setFontSize(double fontSize);
    void setMetrics(const Metrics& metrics);

    // The line above the question: "They asked", "On screen", "You asked", or none.
    static QString kindLabel(core::AIMessageKind kind);
    // The size of the question's text, in points.
    static qreal questionPoints(double fontSize);
    // "Answer · 14:05 · engine", the time in the locale's short format.
    static QString footerText(const core::AIMessage& message);

    // The parts shown now; absent ones are null.
    TextLabel* kindLabelView() const { return kind_; }
    LineLimitedLabel* questionView() const { return question_; }
    TextLabel* couldSayView() const { return couldSay_; }
    MarkdownView* markdownView() const { return markdown_; }
    ProgressSpinner* thinkingSpinner() const { return spinner_; }
    TextLabel* errorView() const { return error_; }
    GlassButton* retryButton() const { return retryButton_; }
    CopyButton* copyButton() const { return copy_; }
    LineLimitedLabel* footerView() const { return footer_; }

private:
    void rebuild();
    void clear();
    void addQuestion();
    void addBody(BlockColumnLayout* answer);
    void addFooter();
    // The fields whose change needs more than new answer text.
    static bool sameShape(const core::AIMessage& a, const core::AIMessage& b);

    core::AIMessage message_;
    double fontSize_;
    std::function<void()> retry_;
    Metrics metrics_;
    BlockColumnLayout* column_;
    TextLabel* kind_ = nullptr;
    LineLimitedLabel* question_ = nullptr;
    TextLabel* couldSay_ = nullptr;
    MarkdownView* markdown_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    TextLabel* error_ = nullptr;
    GlassButton* retryButton_ = nullptr;
    CopyButton* copy_ = nullptr;
    LineLimitedLabel* footer_ = nullptr;
};

} // namespace velmo::app
