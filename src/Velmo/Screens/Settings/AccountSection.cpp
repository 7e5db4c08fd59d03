/*
 * Shows the signed-in address with a button that signs out through the model's account. Account
 * and live-session changes both lead to refresh(), which derives visibility, title and button
 * state from the model again, so the section keeps no state of its own.
 */
#include "Screens/Settings/AccountSection.h"

#include "Components/SettingRow.h"
#include "Model/AccountModel.h"
#include "Model/AppModel.h"

#include <QPushButton>

namespace velmo::app {

AccountSection::AccountSection(AppModel& model, QWidget* parent)
    : SettingsSection(QStringLiteral("Account"), parent), model_(model),
      signOut_(makeButton(QStringLiteral("Sign out"))) {
    row_ = addSettingRow(QStringLiteral("person.crop.circle"), QString(), std::nullopt, signOut_);
    // Looks the account up at click time, since it can be null and may have changed since
    // construction.
    connect(signOut_, &QPushButton::clicked, this, [this] {
        if (AccountModel* account = model_.account())
            account->signOut();
    });
    connect(&model_, &AppModel::accountChanged, this, &AccountSection::refresh);
    connect(&model_, &AppModel::liveChanged, this, &AccountSection::refresh);
    refresh();
}

void AccountSection::refresh() {
    const AccountModel* account = model_.account();
    setVisible(account && account->isSignedIn());
    // A null account or missing auth data falls back to a neutral title, so the row is never given
    // an address that is not there.
    row_->setTitle(account && account->auth() ? account->auth()->email : QStringLiteral("Signed in"));
    const bool live = model_.live() != nullptr;
    signOut_->setEnabled(!live);
    signOut_->setToolTip(live ? QStringLiteral("End the live session first.")
                              : QStringLiteral("Sign out of TalkZaffo on this computer."));
}

} // namespace velmo::app
