/*
 * Builds an answer card as a column of blocks: question and divider, answer body, footer. The
 * message, font size and metrics are the whole state, and rebuild() throws the blocks away and
 * makes them again from it. Text that streams in takes a shorter path: while a Markdown view
 * exists, setMessage() and appendContent() change that view in place, and they rebuild only when
 * other parts of the card must change. The part pointers are null whenever their part is not
 * shown, which is how these methods choose their path.
 */
#include "Components/AnswerContent.h"

#include "Components/BlockColumnLayout.h"
#include "Components/CopyButton.h"
#include "Components/Divider.h"
#include "Components/GlassButton.h"
#include "Components/LineLimitedLabel.h"
#include "Components/LocaleDates.h"
#include "Components/MarkdownView.h"
#include "Components/PlainToolTip.h"
#include "Components/ProgressSpinner.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Markdown/MarkdownParser.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

using core::AIMessageKind;
using core::AIMessageStatus;

bool answersAQuestion(AIMessageKind kind) {
    return kind == AIMessageKind::answer || kind == AIMessageKind::followUp;
}

} // namespace

AnswerContent::AnswerContent(const core::AIMessage& message, double fontSize, std::function<void()> retry,
                             QWidget* parent)
    : QWidget(parent), message_(message), fontSize_(fontSize), retry_(std::move(retry)),
      column_(new BlockColumnLayout(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Growing as the answer streams in repaints only what is new.
    setAttribute(Qt::WA_StaticContents);
    // The blocks bring their own spacing, so the card's outer edge is left to whoever places it.
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString AnswerContent::kindLabel(AIMessageKind kind) {
    switch (kind) {
    case AIMessageKind::answer:
    case AIMessageKind::followUp:
        return QStringLiteral("They asked");
    case AIMessageKind::screen:
        return QStringLiteral("On screen");
    case AIMessageKind::chat:
        return QStringLiteral("You asked");
    case AIMessageKind::summary:
        return QString();
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can point out a kind that was added but not handled.
    return QString();
}

qreal AnswerContent::questionPoints(double fontSize) {
    // One and a half points below the answer's size, but at least 11.5: 16 gives 14.5, while 12
    // would give 10.5 and is raised to 11.5.
    return std::max(fontSize - 1.5, 11.5);
}

QString AnswerContent::footerText(const core::AIMessage& message) {
    return core::title(message.kind) + QStringLiteral(" \u00B7 ") +
           LocaleDates::shortTime(message.createdAt) + QStringLiteral(" \u00B7 ") + message.engineName;
}

bool AnswerContent::sameShape(const core::AIMessage& a, const core::AIMessage& b) {
    // Content is compared only for being empty or not, since the first text swaps the "Thinking…"
    // row for a Markdown view. A field newly added to the message and drawn on the card must be
    // compared here too, or its change would not show while a Markdown view exists.
    return a.id == b.id && a.kind == b.kind && a.question == b.question && a.status == b.status &&
           a.engineName == b.engineName && a.errorText == b.errorText && a.createdAt == b.createdAt &&
           a.content.isEmpty() == b.content.isEmpty();
}

void AnswerContent::setMessage(const core::AIMessage& message) {
    if (message == message_) {
        return;
    }
    // Compared before message_ is overwritten, as the old state is needed for it.
    const bool contentOnly = sameShape(message, message_);
    message_ = message;
    // markdown_ is null while the card shows "Thinking…" or a failure without text; then there is
    // nothing to update in place.
    if (contentOnly && markdown_) {
        markdown_->setMarkdown(message_.content);
        return;
    }
    rebuild();
}

void AnswerContent::appendContent(const QString& tail) {
    if (tail.isEmpty()) {
        return;
    }
    // message_ grows along with the view, because the copy button and a later rebuild read the
    // text from it, and setMessage() compares against it.
    message_.content += tail;
    // No Markdown view while nothing had arrived: "Thinking…" gives way to one.
    if (markdown_) {
        markdown_->appendMarkdown(tail);
        return;
    }
    rebuild();
}

void AnswerContent::setFontSize(double fontSize) {
    if (fontSize == fontSize_) {
        return;
    }
    fontSize_ = fontSize;
    // The question, the answer and the error all take their sizes from fontSize_, so the blocks
    // are made anew.
    rebuild();
}

void AnswerContent::setMetrics(const Metrics& metrics) {
    if (metrics == metrics_) {
        return;
    }
    metrics_ = metrics;
    rebuild();
}

void AnswerContent::clear() {
    // Each item is taken out of the layout before it and its widget are deleted, so the layout
    // keeps no pointer to either. The layout item does not own its widget, hence the two deletes.
    // The loop ends when takeAt() finds nothing at index 0.
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These parts were children of the deleted blocks. They must be null before rebuild() goes on,
    // as it sets only those that the new state shows.
    kind_ = nullptr;
    question_ = nullptr;
    couldSay_ = nullptr;
    markdown_ = nullptr;
    spinner_ = nullptr;
    error_ = nullptr;
    retryButton_ = nullptr;
    copy_ = nullptr;
    footer_ = nullptr;
}

void AnswerContent::rebuild() {
    clear();
    // Set on every rebuild, since the metrics may have changed since the last one.
    column_->setSpacing(metrics_.pixels(spacing));
    if (!message_.question.isEmpty()) {
        addQuestion();
    }
    auto* answer = new QWidget(this);
    answer->setAttribute(Qt::WA_StaticContents);
    auto* answerColumn = new BlockColumnLayout(answer);
    answerColumn->setContentsMargins(0, 0, 0, 0);
    // "You could say" sits closer to the answer than the card's spacing.
    answerColumn->setSpacing(metrics_.pixels(spacing - 6));
    // The caption also stands above "Thinking…" and a cancelled answer; only a failed one goes
    // without it, so that it does not introduce an error.
    if (answersAQuestion(message_.kind) && message_.status != AIMessageStatus::failed) {
        couldSay_ = new TextLabel(QStringLiteral("You could say"), captionPoints, QFont::DemiBold, answer);
        couldSay_->setMetrics(metrics_);
        couldSay_->setColor(Theme::accent());
        answerColumn->addWidget(couldSay_);
    }
    addBody(answerColumn);
    column_->addWidget(answer);
    // A streaming, cancelled or failed message gets no footer, and so no copy button.
    if (message_.status == AIMessageStatus::complete) {
        addFooter();
    }
}

void AnswerContent::addQuestion() {
    auto* block = new QWidget(this);
    auto* blockColumn = new BlockColumnLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    // Label and question share a block of their own so that they sit closer together than the
    // card's spacing.
    blockColumn->setSpacing(metrics_.pixels(3));
    const QString label = kindLabel(message_.kind);
    // A summary has no label, so kind_ stays null even when it has a question.
    if (!label.isEmpty()) {
        kind_ = new TextLabel(label, captionPoints, QFont::DemiBold, block);
        kind_->setMetrics(metrics_);
        kind_->setColor(Theme::coral());
        blockColumn->addWidget(kind_);
    }
    question_ = new LineLimitedLabel(message_.question, questionPoints(fontSize_), QFont::Medium,
                                     questionLines, block);
    question_->setMetrics(metrics_);
    question_->setColor(Theme::secondary());
    blockColumn->addWidget(question_);
    column_->addWidget(block);
    // The divider goes into the card's column and not into the block, which gives it the card's
    // full spacing on both sides.
    column_->addWidget(new Divider(0.5, this));
}

void AnswerContent::addBody(BlockColumnLayout* answer) {
    // The widget that rebuild() made for this column; parts parented to it are deleted with it in
    // clear().
    QWidget* parent = answer->parentWidget();
    switch (message_.status) {
    case AIMessageStatus::streaming:
        // Only streaming without text shows the spinner. Once there is text, streaming shares the
        // Markdown view with the finished states.
        if (message_.content.isEmpty()) {
            auto* row = new QWidget(parent);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, metrics_.pixels(6), 0, metrics_.pixels(6));
            rowLayout->setSpacing(metrics_.pixels(8));
            spinner_ = new ProgressSpinner(ProgressSpinner::smallDiameter, row);
            spinner_->setMetrics(metrics_);
            auto* thinking = new TextLabel(QStringLiteral("Thinking\u2026"), fontSize_, QFont::Normal, row);
            thinking->setMetrics(metrics_);
            thinking->setTone(TextLabel::Tone::secondary);
            rowLayout->addWidget(spinner_);
            rowLayout->addWidget(thinking);
            rowLayout->addStretch(1);
            answer->addWidget(row);
            return;
        }
        [[fallthrough]];
    case AIMessageStatus::complete:
    case AIMessageStatus::cancelled:
        // A complete or cancelled message without content still gets a view, an empty one, so
        // later text can be added in place.
        markdown_ = new MarkdownView(message_.content, fontSize_, parent);
        markdown_->setMetrics(metrics_);
        answer->addWidget(markdown_);
        return;
    case AIMessageStatus::failed: {
        // What arrived before the failure stays readable above the error.
        if (!message_.content.isEmpty()) {
            markdown_ = new MarkdownView(message_.content, fontSize_, parent);
            markdown_->setMetrics(metrics_);
            answer->addWidget(markdown_);
        }
        auto* failure = new QWidget(parent);
        auto* failureColumn = new QVBoxLayout(failure);
        failureColumn->setContentsMargins(0, 0, 0, 0);
        failureColumn->setSpacing(metrics_.pixels(8));
        auto* row = new QHBoxLayout;
        row->setSpacing(metrics_.pixels(6));
        auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), fontSize_ - 1,
                                      Theme::danger(), failure);
        symbol->setMetrics(metrics_);
        // The general sentence is used only when errorText holds no value.
        error_ =
            new TextLabel(message_.errorText.value_or(QStringLiteral("The answer could not be generated.")),
                          fontSize_ - 1, QFont::Normal, failure);
        error_->setMetrics(metrics_);
        error_->setColor(Theme::danger());
        error_->setWordWrap(true);
        // Aligned to the top so that the symbol stays beside the first line when the error wraps.
        row->addWidget(symbol, 0, Qt::AlignTop);
        row->addWidget(error_, 1);
        failureColumn->addLayout(row);
        // Without a callback there is no button, so the click handler never calls an empty
        // function.
        if (retry_) {
            retryButton_ =
                new GlassButton(QStringLiteral("Try again"), GlassButtonStyle::Kind::filled, 26, failure);
            retryButton_->setMetrics(metrics_);
            connect(retryButton_, &QAbstractButton::clicked, this, [this] { retry_(); });
            failureColumn->addWidget(retryButton_, 0, Qt::AlignLeft);
        }
        answer->addWidget(failure);
        return;
    }
    }
}

void AnswerContent::addFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, metrics_.pixels(2), 0, 0);
    row->setSpacing(metrics_.pixels(8));
    // The text is read from message_ when the button asks for it, not when the footer is built, so
    // it follows content that setMessage() changed in place. Capturing this is sound because the
    // button is a descendant of the card and is destroyed with it.
    copy_ = new CopyButton(
        QStringLiteral("Copy"), captionPoints,
        [this] { return core::MarkdownParser::plainText(message_.content); }, footer);
    copy_->setMetrics(metrics_);
    copy_->setToolTip(plainToolTip(QStringLiteral("Copy this answer")));
    footer_ = new LineLimitedLabel(footerText(message_), 10.5, QFont::Normal, 1, footer);
    footer_->setMetrics(metrics_);
    footer_->setColor(Theme::tertiary());
    row->addWidget(copy_, 0, Qt::AlignVCenter);
    // The stretch gives the footer text all the width the copy button leaves, and its limit of one
    // line keeps the row from growing.
    row->addWidget(footer_, 1, Qt::AlignVCenter);
    column_->addWidget(footer);
}

} // namespace velmo::app
