/*
 * Lays out a two-step sign-in form, an email address and then a code, as a front for the account
 * model. Requests go to the model through sendCode() and verify(), and the model answers with
 * signals: a new step swaps the visible half of the card, while a change of working state or error
 * runs refreshState(). Both halves exist for the whole life of the view, so refreshState() updates
 * them together without asking which is shown. shownStep_ holds the step on display and is
 * compared with the model's to notice a real change.
 */
#include "Screens/SignIn/SignInView.h"

#include "Components/BrandMark.h"
#include "Components/Card.h"
#include "Components/Metrics.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/Wordmark.h"
#include "Model/AccountModel.h"
#include "Screens/SignIn/ButtonSpinner.h"
#include "Screens/SignIn/SignInCode.h"
#include "Screens/SignIn/SignInErrorLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

// A borderless button drawn as a link in the accent colour.
QPushButton* makeLink(const QString& text, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(Metrics().font(12));
    return link;
}

// The colours are written into the style sheet as fixed names, so this has to run again for each
// link when the scheme changes; applyColors() does that.
void colorLink(QPushButton* link, ColorScheme scheme) {
    link->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(Theme::accent().resolved(scheme).name(), Theme::tertiary().resolved(scheme).name()));
}

ProminentButton* makeMainButton(const QString& text, QWidget* parent) {
    auto* button = new ProminentButton(text, Theme::accent(), ProminentButton::Size::large, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QVBoxLayout* stepColumn(QWidget* step) {
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return column;
}

} // namespace

SignInView::SignInView(AccountModel& account, QWidget* parent)
    : QWidget(parent), account_(account), shownStep_(account.step()) {
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(0);
    column->addSpacing(24);
    column->addStretch(1);

    auto* brand = new QVBoxLayout;
    brand->setSpacing(12);
    brand->addWidget(new BrandMark(72, this), 0, Qt::AlignHCenter);
    brand->addWidget(new Wordmark(28, this), 0, Qt::AlignHCenter);
    auto* tagline = new TextLabel(QStringLiteral("Your friendly companion for interviews and live calls."),
                                  13, QFont::Normal, this);
    tagline->setTone(TextLabel::Tone::secondary);
    brand->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addLayout(brand);
    column->addSpacing(22);

    auto* card = new Card(22, this);
    card->setFixedWidth(380);
    // Both steps sit in the card's column, one hidden, so that wrapped texts get their height.
    emailStep_ = makeEmailStep();
    codeStep_ = makeCodeStep();
    card->addWidget(emailStep_);
    card->addWidget(codeStep_);
    // Stretches rather than an alignment centre the card: an aligned item loses its height for width.
    auto* cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card);
    cardRow->addStretch(1);
    column->addLayout(cardRow);

    column->addSpacing(24);
    column->addStretch(1);
    auto* footer = new TextLabel(QStringLiteral("Sessions, transcripts and notes stay on this computer."), 11,
                                 QFont::Normal, this);
    footer->setTone(TextLabel::Tone::tertiary);
    column->addWidget(footer, 0, Qt::AlignHCenter);

    // A signal that brings an equal step is ignored, which keeps the typed code and the focus. On
    // a real change shownStep_ is updated first, because showStep() and focusStep() read it, and
    // the field is cleared so that an old code does not carry over.
    connect(&account_, &AccountModel::stepChanged, this, [this] {
        if (account_.step() == shownStep_)
            return;
        shownStep_ = account_.step();
        codeField_->clear();
        showStep();
        focusStep();
    });
    connect(&account_, &AccountModel::isWorkingChanged, this, &SignInView::refreshState);
    connect(&account_, &AccountModel::errorMessageChanged, this, &SignInView::refreshState);
    // The first refresh has to wait until both steps are built, since refreshState() touches the
    // fields, buttons, spinners and error lines of each.
    showStep();
    refreshState();
    applyColors();
}

QWidget* SignInView::makeEmailStep() {
    auto* step = new QWidget;
    auto* column = stepColumn(step);
    column->addWidget(
        new TextLabel(QStringLiteral("Sign in or create your account"), 15, QFont::DemiBold, step));

    emailField_ = new QLineEdit(step);
    emailField_->setPlaceholderText(QStringLiteral("you@example.com"));
    emailField_->setAccessibleName(QStringLiteral("Email address"));
    emailField_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    emailField_->setFont(Metrics().font(13));
    emailField_->setMinimumHeight(30);
    connect(emailField_, &QLineEdit::textChanged, this, &SignInView::refreshState);
    // Return does not pass through the button, so its disabled state does not hold this back;
    // sendCode() repeats the conditions itself.
    connect(emailField_, &QLineEdit::returnPressed, this, &SignInView::sendCode);
    column->addWidget(emailField_);

    emailError_ = new SignInErrorLine(step);
    column->addWidget(emailError_);

    sendButton_ = makeMainButton(QStringLiteral("Email me a code"), step);
    sendSpinner_ = new ButtonSpinner(sendButton_);
    connect(sendButton_, &QPushButton::clicked, this, &SignInView::sendCode);
    column->addWidget(sendButton_);

    auto* note =
        new TextLabel(QStringLiteral("No password: we email you a 6-digit code each time you sign in."), 11,
                      QFont::Normal, step);
    note->setTone(TextLabel::Tone::secondary);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);
    return step;
}

QWidget* SignInView::makeCodeStep() {
    auto* step = new QWidget;
    auto* column = stepColumn(step);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(new TextLabel(QStringLiteral("Check your email"), 15, QFont::DemiBold, step));
    sentTo_ = new TextLabel(QString(), 12, QFont::Normal, step);
    sentTo_->setTone(TextLabel::Tone::secondary);
    // Rich text is needed for the span that showStep() puts around the address.
    sentTo_->setTextFormat(Qt::RichText);
    sentTo_->setWordWrap(true);
    heading->addWidget(sentTo_);
    column->addLayout(heading);

    codeField_ = new QLineEdit(step);
    codeField_->setPlaceholderText(QStringLiteral("123456"));
    codeField_->setAccessibleName(QStringLiteral("Sign-in code"));
    codeField_->setInputMethodHints(Qt::ImhDigitsOnly);
    codeField_->setFont(Metrics().monospacedFont(22, QFont::DemiBold));
    codeField_->setAlignment(Qt::AlignCenter);
    connect(codeField_, &QLineEdit::textChanged, this, &SignInView::codeEdited);
    connect(codeField_, &QLineEdit::returnPressed, this, &SignInView::verify);
    column->addWidget(codeField_);

    codeError_ = new SignInErrorLine(step);
    column->addWidget(codeError_);

    signInButton_ = makeMainButton(QStringLiteral("Sign in"), step);
    signInSpinner_ = new ButtonSpinner(signInButton_);
    connect(signInButton_, &QPushButton::clicked, this, &SignInView::verify);
    column->addWidget(signInButton_);

    auto* links = new QHBoxLayout;
    otherEmailButton_ = makeLink(QStringLiteral("Use another email"), step);
    connect(otherEmailButton_, &QPushButton::clicked, this, [this] {
        // Both error lines show the model's one message, so it is cleared here; otherwise a
        // failure from the code step would appear under the email field.
        account_.setStep(SignInStep::enterEmail());
        account_.setErrorMessage(std::nullopt);
    });
    newCodeButton_ = makeLink(QStringLiteral("Send a new code"), step);
    connect(newCodeButton_, &QPushButton::clicked, this, [this] {
        if (account_.isWorking())
            return;
        // The address comes from the step, which is the one named on this screen, and not from the
        // email field.
        account_.sendCode(account_.step().email);
    });
    links->addWidget(otherEmailButton_);
    links->addStretch(1);
    links->addWidget(newCodeButton_);
    column->addLayout(links);
    column->addStretch(1);
    return step;
}

QString SignInView::email() const {
    return emailField_->text();
}

QString SignInView::code() const {
    return codeField_->text();
}

void SignInView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is set here as well as on a step change, so the field of the current step is ready for
    // typing whenever the view appears.
    focusStep();
}

void SignInView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The scheme is read from the palette, so a palette change is the moment to colour the
    // background and the links again.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void SignInView::applyColors() {
    const ColorScheme scheme = SchemePalette::schemeOf(palette());
    SchemePalette::fillWindowBackground(this);
    colorLink(otherEmailButton_, scheme);
    colorLink(newCodeButton_, scheme);
}

void SignInView::sendCode() {
    // The button, the Return key and any other caller meet the same check: no request while one is
    // running, and at least an @ in the text. The address is passed on as typed.
    if (account_.isWorking() || !emailField_->text().contains(u'@'))
        return;
    account_.sendCode(emailField_->text());
}

void SignInView::verify() {
    // Counts characters rather than QString units: six digits from a script outside the basic
    // plane take 12 units but still count as 6.
    if (account_.isWorking() || signInCodeCharacters(codeField_->text()) != signInCodeLength)
        return;
    account_.verify(codeField_->text());
}

// Filters the field on each edit and submits a complete code without a click. Pasting "12 34-56"
// gives "123456", which differs, so the field is rewritten and this slot runs again; the second
// time nothing is filtered out and the code goes to verify(). Filtering text that is already
// filtered changes nothing, so the rewriting stops after one round.
void SignInView::codeEdited(const QString& typed) {
    const QString kept = filteredSignInCode(typed);
    if (kept != typed) {
        // The rewritten text comes back through this slot, which submits it when complete.
        codeField_->setText(kept);
        return;
    }
    refreshState();
    // A code completed while a request is running is not sent by itself later; the button or
    // Return submits it once the model is idle.
    if (signInCodeCharacters(kept) == signInCodeLength && !account_.isWorking())
        verify();
}

// Shows one half of the card and hides the other according to shownStep_, which the caller must
// have updated. The address is escaped because it goes into rich text, where a character such as <
// or & would be read as markup.
void SignInView::showStep() {
    const bool codeStep = shownStep_.kind == SignInStep::Kind::code;
    emailStep_->setVisible(!codeStep);
    codeStep_->setVisible(codeStep);
    if (codeStep)
        sentTo_->setText(
            QStringLiteral("We sent a 6-digit code to <span style=\"font-weight:600\">%1</span>. "
                           "It works for 10 minutes.")
                .arg(shownStep_.email.toHtmlEscaped()));
}

void SignInView::focusStep() {
    if (shownStep_.kind == SignInStep::Kind::code)
        codeField_->setFocus();
    else
        emailField_->setFocus();
}

// Brings the controls of both steps in line with the model and the typed text. It runs on each
// edit and on the model's working and error signals, so no other method enables a button or sets a
// message.
void SignInView::refreshState() {
    const bool working = account_.isWorking();
    sendButton_->setEnabled(!working && emailField_->text().contains(u'@'));
    signInButton_->setEnabled(!working && signInCodeCharacters(codeField_->text()) >= signInCodeLength);
    newCodeButton_->setEnabled(!working);
    // Both spinners are switched, but the one in the hidden step gets no show event and so runs no
    // timer until its step is shown.
    sendSpinner_->setVisible(working);
    signInSpinner_->setVisible(working);
    emailError_->setMessage(account_.errorMessage());
    codeError_->setMessage(account_.errorMessage());
}

} // namespace velmo::app
