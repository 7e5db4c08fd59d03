#pragma once

#include "Model/SignInStep.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace velmo::app {

class AccountModel;
class ButtonSpinner;
class ProminentButton;
class SignInErrorLine;
class TextLabel;

// The password-less sign-in: an address to which a code is sent, then the six-digit code, sent the
// moment it is complete. Requests, their errors and the step all live in the account model.
class SignInView final : public QWidget {
    Q_OBJECT

public:
    explicit SignInView(AccountModel& account, QWidget* parent = nullptr);

    QString email() const;
    QString code() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeEmailStep();
    QWidget* makeCodeStep();
    void sendCode();
    void verify();
    void codeEdited(const QString& typed);
    void showStep();
    void focusStep();
    void refreshState();
    void applyColors();

    AccountModel& account_;
    SignInStep shownStep_;
    QWidget* emailStep_ = nullptr;
    QWidget* codeStep_ = nullptr;
    QLineEdit* emailField_ = nullptr;
    QLineEdit* codeField_ = nullptr;
    ProminentButton* sendButton_ = nullptr;
    ProminentButton* signInButton_ = nullptr;
    ButtonSpinner* sendSpinner_ = nullptr;
    ButtonSpinner* signInSpinner_ = nullptr;
    QPushButton* otherEmailButton_ = nullptr;
    QPushButton* newCodeButton_ = nullptr;
    TextLabel* sentTo_ = nullptr;
    SignInErrorLine* emailError_ = nullptr;
    SignInErrorLine* codeError_ = nullptr;
};

} // namespace velmo::app
