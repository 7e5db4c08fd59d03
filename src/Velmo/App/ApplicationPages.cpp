#include "App/ApplicationPages.h"

#include "Screens/SignIn/SignInView.h"

#include <QWidget>

namespace velmo::app {

QWidget* ApplicationPages::signIn(AccountModel& account) {
    return new SignInView(account);
}

// The pages below are the screens of their own folders; until they are built in, each is empty.
QWidget* ApplicationPages::connect(const core::Session&) {
    return new QWidget;
}

QWidget* ApplicationPages::review(const core::Session&) {
    return new QWidget;
}

QWidget* ApplicationPages::sessions() {
    return new QWidget;
}

QWidget* ApplicationPages::editor() {
    return new QWidget;
}

QWidget* ApplicationPages::backgrounds() {
    return new QWidget;
}

QWidget* ApplicationPages::settings() {
    return new QWidget;
}

} // namespace velmo::app
