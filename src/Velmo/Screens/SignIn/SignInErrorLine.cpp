/*
 * Shows an optional error text beside a symbol, with the widget's own visibility recording whether
 * there is a message.
 */
#include "Screens/SignIn/SignInErrorLine.h"

#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QHBoxLayout>

namespace velmo::app {

SignInErrorLine::SignInErrorLine(QWidget* parent)
    : QWidget(parent), text_(new TextLabel(QString(), 11.5, QFont::Normal, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* symbol =
        new SymbolView(QStringLiteral("exclamationmark.circle.fill"), 11.5, Color(Theme::danger()), this);
    row->addWidget(symbol, 0, Qt::AlignTop);
    text_->setColor(Color(Theme::danger()));
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    hide();
}

void SignInErrorLine::setMessage(const std::optional<QString>& message) {
    text_->setText(message.value_or(QString()));
    // Visibility depends on the optional, not on the text, so an empty string that is present
    // still shows the row.
    setVisible(message.has_value());
}

QString SignInErrorLine::message() const {
    // Asked relative to the parent, so a message is still reported while the parent itself is
    // hidden.
    return isVisibleTo(parentWidget()) ? text_->text() : QString();
}

} // namespace velmo::app
