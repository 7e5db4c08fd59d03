/*
 * Assembles the settings page: a scroll area around one column of limited width, holding a heading
 * and the sections. The constructor builds everything once and hands each section the model,
 * settings or callbacks it works with. What can change outside the page, the microphones and the
 * permissions, is read again in showEvent. Erasing data takes a detour: the data section calls
 * back into confirmErase, and the model erases only after the dialog's confirmed signal.
 */
#include "Screens/Settings/SettingsView.h"

#include "Components/ConfirmationDialog.h"
#include "Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Screens/Settings/AboutSection.h"
#include "Screens/Settings/AccountSection.h"
#include "Screens/Settings/AnswersSection.h"
#include "Screens/Settings/AudioSection.h"
#include "Screens/Settings/DataSection.h"
#include "Screens/Settings/GeneralSection.h"
#include "Screens/Settings/OverlaySection.h"
#include "Screens/Settings/PracticeSection.h"
#include "Screens/Settings/ShortcutsSection.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmo::app {

// The environment parameter is moved into the member, so the body has to read environment_; the
// parameter's own contents are gone by then.
SettingsView::SettingsView(AppModel& model, core::AppSettings& settings, Permissions& permissions,
                           SettingsEnvironment environment, QWidget* parent)
    : QWidget(parent), model_(model), permissions_(permissions), environment_(std::move(environment)),
      scroll_(new QScrollArea(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is there at all times keeps the viewport's width the same whether or not the
    // sections overflow it.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* pinned = new QHBoxLayout(page);
    pinned->setContentsMargins(inset, inset, inset, inset);
    auto* columnHolder = new QWidget(page);
    columnHolder->setMaximumWidth(maximumColumnWidth);
    // Stretch 1 against 0 gives the column all the width up to its maximum. A viewport of 1000
    // leaves 944 inside the insets: 700 for the column and 244 empty. At 600 the column takes all
    // 544.
    pinned->addWidget(columnHolder, 1);
    // What the column does not take stays empty to its right.
    pinned->addStretch(0);
    auto* column = new QVBoxLayout(columnHolder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    column->addWidget(new TextLabel(QStringLiteral("Settings"), 22, QFont::DemiBold, columnHolder));

    // Kept apart from the list because showEvent needs the concrete type to hand it the devices.
    audio_ = new AudioSection(settings, permissions_);
    // The sections start without a parent; adding them to the column below gives them to
    // columnHolder. The callbacks capture this view, which outlives them as the owner of that
    // widget tree.
    sections_ = {
        new AccountSection(model_),
        new GeneralSection(settings, environment_.trayAvailable, environment_.quit),
        audio_,
        new AnswersSection(model_, settings),
        new PracticeSection(settings),
        new OverlaySection(settings),
        new ShortcutsSection(model_, settings),
        new DataSection(
            environment_.folders, [this] { confirmErase(); },
            [this](const QString& reason) { model_.show(reason, true); }),
        new AboutSection(settings, environment_.version),
    };
    for (SettingsSection* section : sections_)
        column->addWidget(section);
    column->addStretch(1);
    // Done last: the scroll area expects the page to have its layout already when it takes the
    // page over.
    scroll_->setWidget(page);
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Only a show made by the application reads the devices and permissions again.
    if (event->spontaneous())
        return;
    // Calling an empty std::function throws, so an environment without a device reader yields an
    // empty list instead.
    audio_->setDevices(environment_.inputDevices ? environment_.inputDevices()
                                                 : std::vector<core::AudioInputDevice>());
    permissions_.refresh();
}

void SettingsView::confirmErase() {
    // The QPointer clears itself when the dialog is destroyed, so a second request does nothing
    // for as long as the first dialog exists.
    if (confirmation_)
        return;
    confirmation_ = new ConfirmationDialog(
        QStringLiteral("Erase all data"), QStringLiteral("Erase all sessions and saved backgrounds?"),
        QStringLiteral("Transcripts, answers and saved backgrounds are removed from "
                       "this computer. This cannot be undone."),
        QStringLiteral("Erase everything"), this);
    connect(confirmation_, &ConfirmationDialog::confirmed, this, [this] { model_.eraseAllData(); });
    confirmation_->open();
}

} // namespace velmo::app
