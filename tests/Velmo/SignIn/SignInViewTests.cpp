/*
 * Exercises the sign-in view on top of a real account model whose requests end in a fake
 * transport. A test types or clicks, looks at the recorded request, answers it with a reply or an
 * offline failure, and then checks the fields, buttons and error line. Time is virtual, so nothing
 * waits for a clock. Widgets are found by accessible name or by visible text, so changing those
 * strings breaks the lookups. The finders search the current view, which therefore has to be
 * created first.
 */
#include "App/FakeAccountTransport.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Model/AccountModel.h"
#include "Screens/SignIn/ButtonSpinner.h"
#include "Screens/SignIn/SignInErrorLine.h"
#include "Screens/SignIn/SignInView.h"
#include "Support/KeyPresses.h"
#include "Support/WidgetImage.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <Account/MemoryAuthSessionStore.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using test::FakeAccountTransport;
using test::press;
using test::type;

namespace {

class SignInViewTest : public ::testing::Test {
protected:
    SignInViewTest()
        : account(core::ServerEndpoints(u"https://cloud.example.com", u"publishable"),
                  std::make_shared<core::MemoryAuthSessionStore>(std::nullopt, time), time, time, transport) {
        // Runs whatever is already queued on the virtual clock, so that each test starts from a
        // settled account model.
        time.runPending();
    }

    void show() {
        view = std::make_unique<SignInView>(account);
        view->resize(720, 640);
        view->show();
        // A widget has focus only inside the active window, so the focus checks need the window
        // activated and the resulting events handled.
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
    }

    // A missing field is recorded as a failure and returned as null, because gtest's fatal
    // assertions can be used only in functions that return void.
    QLineEdit* field(const QString& name) const {
        for (auto* edit : view->findChildren<QLineEdit*>())
            if (edit->accessibleName() == name)
                return edit;
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    QLineEdit* emailField() const { return field(u"Email address"_s); }
    QLineEdit* codeField() const { return field(u"Sign-in code"_s); }

    // The text has to match exactly and the first match wins. The type parameter is for tests that
    // need a more specific button class than QPushButton.
    template <typename Button = QPushButton> Button* button(const QString& text) const {
        for (auto* candidate : view->findChildren<Button*>())
            if (candidate->text() == text)
                return candidate;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // Asks whether the spinner would show if the button did, so the answer does not depend on the
    // window. The button must have a spinner child.
    static bool spinning(QPushButton* button) {
        return button->findChild<ButtonSpinner*>()->isVisibleTo(button);
    }

    // The view can hold more than one error line, and those on a step that is not showing are
    // skipped. Empty means that no error is visible.
    QString shownError() const {
        for (auto* line : view->findChildren<SignInErrorLine*>())
            if (line->isVisibleTo(view.get()))
                return line->message();
        return {};
    }

    // Returns the label's source text, markup included, so callers can check the bold span and the
    // escaping.
    QString sentToText() const {
        for (auto* label : view->findChildren<QLabel*>())
            if (label->text().startsWith(u"We sent"_s))
                return label->text();
        return {};
    }

    // Requests accumulate over a test, so the expected counts are totals since the start or since
    // transport->exchanges was last cleared.
    std::vector<std::shared_ptr<FakeAccountTransport::Exchange>> codeRequests() const {
        return transport->to(u"auth/v1/otp"_s);
    }
    std::vector<std::shared_ptr<FakeAccountTransport::Exchange>> verifyRequests() const {
        return transport->to(u"auth/v1/verify"_s);
    }

    static nlohmann::json body(const std::shared_ptr<FakeAccountTransport::Exchange>& exchange) {
        return nlohmann::json::parse(exchange->request.body.toStdString());
    }

    // The step is set before the view is built, so the view has to take it from the model's
    // current state and not from a change signal.
    void atCodeStep(const QString& address = u"me@example.com"_s) {
        account.setStep(SignInStep::enterCode(address));
        show();
    }

    // The order of these members matters: the account is constructed from the clock and the
    // transport, so both come before it. The view comes last and is destroyed first, while the
    // account it uses still exists.
    test::VirtualTime time;
    std::shared_ptr<FakeAccountTransport> transport = std::make_shared<FakeAccountTransport>();
    AccountModel account;
    std::unique_ptr<SignInView> view;
};

TEST_F(SignInViewTest, OnlyAnAtSignEnablesSending) {
    show();
    auto* send = button(u"Email me a code"_s);
    EXPECT_TRUE(emailField()->hasFocus());
    const struct {
        QString typed;
        bool sendable;
    } cases[] = {{QString(), false}, {u"m"_s, false}, {u"me.example.com"_s, false},
                 {u"@"_s, true},     {u"m@"_s, true}, {u"  Me@Example.COM "_s, true}};
    for (const auto& c : cases) {
        emailField()->setText(c.typed);
        EXPECT_EQ(send->isEnabled(), c.sendable) << c.typed.toStdString();
    }

    // Return in the field has to obey the same rule as the disabled button, or an address without
    // an at sign could still be sent.
    emailField()->setText(u"m"_s);
    press(emailField(), Qt::Key_Return);
    EXPECT_TRUE(codeRequests().empty());
}

TEST_F(SignInViewTest, ReturnSendsTheAddressAndTheCodeStepNamesItInBold) {
    show();
    type(emailField(), u"  Me@Example.COM "_s);
    press(emailField(), Qt::Key_Return);
    ASSERT_EQ(codeRequests().size(), 1u);
    // The request carries the address trimmed and in lower case, while the field keeps it as
    // typed, as the last check of this test shows.
    EXPECT_EQ(body(codeRequests().front())["email"], "me@example.com");

    FakeAccountTransport::reply(codeRequests().front(), 200, "{}");
    QApplication::processEvents();
    EXPECT_TRUE(codeField()->isVisible());
    EXPECT_TRUE(codeField()->hasFocus());
    EXPECT_EQ(sentToText(),
              u"We sent a 6-digit code to <span style=\"font-weight:600\">me@example.com</span>. "
              u"It works for 10 minutes."_s);
    EXPECT_EQ(view->email(), u"  Me@Example.COM "_s);
}

TEST_F(SignInViewTest, TheAddressInTheCodeTextIsNotMarkup) {
    // The label's text contains markup for the bold address, so an address with tags of its own
    // has to be escaped to appear literally.
    atCodeStep(u"<i>x</i>@example.com"_s);
    EXPECT_TRUE(sentToText().contains(u"&lt;i&gt;x&lt;/i&gt;@example.com"_s));
}

TEST_F(SignInViewTest, WhileARequestRunsTheButtonsWaitAndNothingMoreIsSent) {
    show();
    emailField()->setText(u"me@example.com"_s);
    auto* send = button(u"Email me a code"_s);
    send->click();
    ASSERT_EQ(codeRequests().size(), 1u);
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(spinning(send));
    // The field stays enabled during the request, so Return still arrives there and has to be
    // refused because a request is running.
    press(emailField(), Qt::Key_Return);
    EXPECT_EQ(codeRequests().size(), 1u);
    EXPECT_TRUE(emailField()->isEnabled());

    // A failure has to undo the waiting state: the button works again, the spinner goes, an error
    // appears and the view stays at the email step.
    FakeAccountTransport::failOffline(codeRequests().front());
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(spinning(send));
    EXPECT_FALSE(shownError().isEmpty());
    EXPECT_FALSE(codeField()->isVisible());
}

TEST_F(SignInViewTest, TheCodeIsFilteredAndSubmittedOnceWhenComplete) {
    const struct {
        QString pasted;
        QString kept;
        bool submitted;
    } cases[] = {
        {u"123 456"_s, u"123456"_s, true},
        {u"1234567"_s, u"123456"_s, true},
        {u"12345"_s, u"12345"_s, false},
        {u"12-ab-3"_s, u"123"_s, false},
        {u"\u0661\u0662\u0663\u0664\u0665\u0666"_s, u"\u0661\u0662\u0663\u0664\u0665\u0666"_s, true},
    };
    for (const auto& c : cases) {
        transport->exchanges.clear();
        // Builds a new view for each case, so the code field starts empty, and the cleared log
        // lets the count start from zero.
        atCodeStep();
        codeField()->setFocus();
        // insert() delivers the text in one edit, as a paste does, so separators and surplus
        // digits arrive together: 1234567 is cut to 123456 and sent once.
        codeField()->insert(c.pasted);
        EXPECT_EQ(view->code(), c.kept) << c.pasted.toStdString();
        ASSERT_EQ(verifyRequests().size(), c.submitted ? 1u : 0u) << c.pasted.toStdString();
        EXPECT_EQ(account.isWorking(), c.submitted);
        if (c.submitted) {
            // The token is the filtered code in the script it was typed in: Arabic-Indic digits
            // are not turned into ASCII ones.
            EXPECT_EQ(body(verifyRequests().front())["token"], c.kept.toStdString());
            // Ends the request, since an account still working would hold back the submission of
            // the next case.
            FakeAccountTransport::failOffline(verifyRequests().front());
        }
    }
}

TEST_F(SignInViewTest, FiveDigitsWaitForTheSixthAndACompleteCodeWaitsForTheRequestInFlight) {
    atCodeStep();
    auto* signIn = button(u"Sign in"_s);
    type(codeField(), u"12345"_s);
    EXPECT_FALSE(signIn->isEnabled());
    press(codeField(), Qt::Key_Return);
    EXPECT_TRUE(verifyRequests().empty());

    // The sixth digit submits the code by itself, with no Return or click.
    type(codeField(), u"6"_s);
    ASSERT_EQ(verifyRequests().size(), 1u);
    EXPECT_FALSE(signIn->isEnabled());
    EXPECT_TRUE(spinning(signIn));
    EXPECT_FALSE(button(u"Send a new code"_s)->isEnabled());

    // A changed complete code while the first is checked is not sent.
    press(codeField(), Qt::Key_Backspace);
    // Backspace left 12345, so this makes 123457, which is complete and would be sent if no
    // request were running. Return must not send it either.
    type(codeField(), u"7"_s);
    press(codeField(), Qt::Key_Return);
    EXPECT_EQ(verifyRequests().size(), 1u);

    // The rejection concerns the old 123456. The newer 123457 stays in the field and is not sent
    // automatically, but the button now allows it.
    FakeAccountTransport::reply(verifyRequests().front(), 403, R"({"error_code":"otp_expired"})");
    EXPECT_FALSE(shownError().isEmpty());
    EXPECT_EQ(view->code(), u"123457"_s);
    EXPECT_TRUE(signIn->isEnabled());

    // Correcting the code again to six numbers submits it at once.
    press(codeField(), Qt::Key_Backspace);
    type(codeField(), u"6"_s);
    // The field went from 123457 to 12345 to 123456. Sending it also removes the error left by the
    // previous attempt.
    ASSERT_EQ(verifyRequests().size(), 2u);
    EXPECT_TRUE(shownError().isEmpty());
    FakeAccountTransport::reply(verifyRequests().back(), 200,
                                FakeAccountTransport::sessionReply(u"a"_s, u"u"_s));
    EXPECT_TRUE(account.isSignedIn());
    // A successful sign-in empties the code field, unlike the rejection above, which kept the
    // digits.
    EXPECT_TRUE(view->code().isEmpty());
}

TEST_F(SignInViewTest, UseAnotherEmailGoesBackWithTheOldAddress) {
    show();
    emailField()->setText(u"old@example.com"_s);
    account.setStep(SignInStep::enterCode(u"old@example.com"_s));
    type(codeField(), u"12"_s);
    // The message is set on the model directly, so no request is needed to get an error on show.
    account.setErrorMessage(u"That code has expired."_s);
    EXPECT_EQ(shownError(), u"That code has expired."_s);

    button(u"Use another email"_s)->click();
    EXPECT_EQ(account.step(), SignInStep::enterEmail());
    // Going back has to clear the error in the model as well as on screen, and drop the partial
    // code, while the address stays for editing.
    EXPECT_FALSE(account.errorMessage());
    EXPECT_TRUE(shownError().isEmpty());
    EXPECT_TRUE(view->code().isEmpty());
    EXPECT_TRUE(emailField()->hasFocus());
    EXPECT_EQ(view->email(), u"old@example.com"_s);
}

TEST_F(SignInViewTest, ShownAtTheCodeStepTheCodeFieldHasFocusAndANewStepEmptiesIt) {
    atCodeStep(u"me@example.com"_s);
    EXPECT_TRUE(codeField()->hasFocus());
    type(codeField(), u"12"_s);
    emailField()->setFocus();

    // The same step again changes nothing; another one empties the code and focuses it.
    account.setStep(SignInStep::enterCode(u"me@example.com"_s));
    EXPECT_EQ(view->code(), u"12"_s);
    // Only the address differs from the step before, and that alone makes it a new step.
    account.setStep(SignInStep::enterCode(u"other@example.com"_s));
    EXPECT_TRUE(view->code().isEmpty());
    EXPECT_TRUE(codeField()->hasFocus());
    EXPECT_TRUE(sentToText().contains(u"other@example.com"_s));
}

TEST_F(SignInViewTest, SendANewCodeKeepsTheDigitsAndUsesTheStepsAddress) {
    atCodeStep(u"me@example.com"_s);
    type(codeField(), u"123"_s);
    button(u"Send a new code"_s)->click();
    // The email field was not filled in this test, so the address in the request can only come
    // from the step.
    ASSERT_EQ(codeRequests().size(), 1u);
    EXPECT_EQ(body(codeRequests().front())["email"], "me@example.com");
    EXPECT_FALSE(button(u"Send a new code"_s)->isEnabled());

    FakeAccountTransport::reply(codeRequests().front(), 200, "{}");
    // The reply leads to a code step for the same address, which must not empty what was already
    // typed.
    EXPECT_EQ(view->code(), u"123"_s);
    EXPECT_TRUE(codeField()->isVisible());
}

TEST_F(SignInViewTest, RendersBothStepsInBothSchemes) {
    const QString folder = QDir::temp().filePath(u"velmo-signin"_s);
    // QImage::save() does not create folders, so the folder has to exist before the first picture
    // is written.
    QDir().mkpath(folder);
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool codeStep : {false, true}) {
            // Puts the step and its message into the model directly, so the error line is part of
            // the code pictures without any request.
            account.preview(codeStep ? SignInStep::enterCode(u"someone.with.a.long.name@example.com"_s)
                                     : SignInStep::enterEmail(),
                            codeStep ? std::optional(u"That code is not right. Check it and try again."_s)
                                     : std::nullopt);
            view = std::make_unique<SignInView>(account);
            SignInView& shown = *view;
            // No shell surrounds the view here to set the scheme, so it is applied to the view
            // itself before rendering.
            SchemePalette::apply(&shown, scheme);
            shown.resize(720, 640);
            const QImage image = test::renderWidget(shown);
            image.save(QDir(folder).filePath(u"%1-%2.png"_s.arg(
                codeStep ? u"code"_s : u"email"_s, scheme == ColorScheme::dark ? u"dark"_s : u"light"_s)));
            // A point two pixels in from the corner lies in the margin, so it shows the plain
            // window background.
            EXPECT_TRUE(test::colorsNear(image.pixelColor(2, 2), Theme::windowBackground().resolved(scheme)));
        }
    }
}

TEST_F(SignInViewTest, TheBusyButtonDrawsItsSpinnerBeforeTheText) {
    show();
    emailField()->setText(u"me@example.com"_s);
    auto* send = button<ProminentButton>(u"Email me a code"_s);
    // The request is left unanswered, so the button is still busy when the picture is taken.
    send->click();
    const QImage image = test::renderWidget(*view);
    image.save(QDir::temp().filePath(u"velmo-signin/email-busy.png"_s));
    const QPoint buttonAt = send->mapTo(view.get(), QPoint(0, 0));
    // The spinner's geometry is relative to the button. Adding the button's position in the view
    // gives coordinates that fit the rendered image.
    const QRect spinner(send->findChild<ButtonSpinner*>()->geometry().translated(buttonAt));
    // Works out where centred text lies: in a button 200 wide with text 120 wide, it starts 40
    // from the left edge. The spinner has to end before that.
    const QRect text(buttonAt.x() + (send->width() - send->fontMetrics().horizontalAdvance(send->text())) / 2,
                     buttonAt.y(), send->fontMetrics().horizontalAdvance(send->text()), send->height());
    EXPECT_LT(spinner.right(), text.left());
    // At least five light pixels have to lie inside the spinner's rectangle, which shows that it
    // was really painted and not just given a place.
    EXPECT_GT(test::countOf(image.copy(spinner), [](const QColor& c) { return c.lightness() > 200; }), 4);
}

} // namespace
