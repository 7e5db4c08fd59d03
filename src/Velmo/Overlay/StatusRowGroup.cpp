/*
 * Turns the session's state into a column of row widgets. Change signals from the session,
 * settings and overlay context lead to scheduleRebuild, which gathers them into one rebuild on the
 * next pass of the event loop. The rebuild compares the new row specs with the last ones, reuses
 * widgets that still fit and makes the others with makeRow. A notice that goes away outlives its
 * spec: it stays in the column as leavingNotice_ until its fade ends and noticeLeft removes it.
 */
#include "Overlay/StatusRowGroup.h"

#include "Components/Metrics.h"
#include "Components/Theme.h"
#include "Live/LiveSession.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/PieceFade.h"
#include "Overlay/PracticeBar.h"
#include "Overlay/ProblemCard.h"
#include "Overlay/StatusRow.h"
#include "Overlay/StatusRowList.h"
#include "Settings/AppSettings.h"

#include <QHash>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::app {

StatusRowGroup::StatusRowGroup(core::LiveSession& live, OverlayContext& context, QWidget* parent)
    : QWidget(parent), live_(live), context_(context), settings_(context.settings()),
      column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    // Ties the group's size to the layout's size hint, so it grows and shrinks with its rows.
    column_->setSizeConstraint(QLayout::SetFixedSize);

    const core::LiveState& state = live.state();
    connect(&state, &core::LiveState::practiceChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&state, &core::LiveState::isSharingScreenWithInterviewerChanged, this,
            &StatusRowGroup::scheduleRebuild);
    connect(&state, &core::LiveState::practiceProblemChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&state, &core::LiveState::modelDownloadProgressChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&state, &core::LiveState::noticeChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&state, &core::LiveState::systemAudioChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&state, &core::LiveState::microphoneChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&state, &core::LiveState::practiceProgressChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&settings_, &core::AppSettings::overlayOpacityChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&context, &OverlayContext::metricsChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&settings_, &core::AppSettings::fontSizeIndexChanged, this, &StatusRowGroup::scheduleRebuild);
    connect(&settings_, &core::AppSettings::anchorChanged, this, &StatusRowGroup::scheduleRebuild);
    // Run directly, so the rows are there when the constructor returns.
    rebuild();
}

Qt::Alignment StatusRowGroup::columnAlignment() const {
    switch (core::horizontal(settings_.anchor())) {
    case -1:
        return Qt::AlignLeft;
    case 0:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignRight;
    }
}

// Several changes of one turn (a source failing while a notice appears) rebuild once.
void StatusRowGroup::scheduleRebuild() {
    if (rebuildPending_) {
        return;
    }
    rebuildPending_ = true;
    // With the group as context, the call is dropped if the group is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_) {
            rebuild();
        }
    });
}

void StatusRowGroup::rebuild() {
    // Cleared first, so a change arriving during the rebuild schedules another one.
    rebuildPending_ = false;
    const core::LiveState& state = live_.state();
    const QList<StatusRowList::Row> specs = StatusRowList::rows(state);
    // Everything besides the specs that shapes a row. If one part differs, such as the zoom, no
    // old row is kept.
    const Look look{int(settings_.overlayOpacity()), context_.metrics().zoom(), settings_.fontSize(),
                    columnAlignment()};
    std::optional<bool> problemCollapsed;
    QString oldProblem;
    // Held here because notice_ is reset before the new rows are made, and the old notice's fate
    // depends on whether there is a new one.
    QWidget* oldNotice = notice_;
    QHash<qsizetype, QWidget*> kept;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        QWidget* row = rows_.at(i);
        if (auto* card = qobject_cast<ProblemCard*>(row)) {
            problemCollapsed = card->isCollapsed();
            oldProblem = card->problem();
        }
        column_->removeWidget(row);
        // rows_ and specs_ run in parallel, so the same index gives a widget and what it shows.
        const StatusRowList::Row& spec = specs_.at(i);
        const qsizetype again = specs.indexOf(spec);
        // Each new position takes at most one old widget: of two equal old rows, the first is kept
        // and the second goes, since indexOf finds the same position for both. The practice bar
        // and the notice are made anew in every rebuild.
        const bool keeps = look == look_ && again >= 0 && !kept.contains(again) &&
                           spec.kind != StatusRowList::Kind::practiceBar &&
                           spec.kind != StatusRowList::Kind::notice;
        if (keeps) {
            // The old notice is neither kept nor deleted here; it is dealt with once the new rows
            // are known.
            kept.insert(again, row);
        } else if (row != oldNotice) {
            row->hide();
            row->deleteLater();
        }
    }
    rows_.clear();
    specs_ = specs;
    look_ = look;
    notice_ = nullptr;
    // Taken out so that it can be added again below the new rows.
    if (leavingNotice_) {
        column_->removeWidget(leavingNotice_);
    }

    const Metrics metrics = context_.metrics();
    column_->setSpacing(metrics.pixels(6));
    const int opacity = look.opacity;
    for (qsizetype index = 0; index < specs.size(); ++index) {
        const StatusRowList::Row& spec = specs.at(index);
        QWidget* row = kept.value(index);
        if (!row) {
            // A new card for the same problem, after a font size change for example, stays folded
            // if it was; a different problem starts unfolded.
            row = makeRow(spec, opacity, metrics,
                          problemCollapsed && oldProblem == spec.text ? problemCollapsed : std::nullopt);
        }
        column_->addWidget(row, 0, columnAlignment());
        rows_.append(row);
        if (spec.kind == StatusRowList::Kind::notice) {
            notice_ = row;
            // The fade is a direct child of the row, which is how it is found again when the
            // notice leaves.
            auto* fade = new PieceFade(row);
            // A notice that only changes its text is already there.
            if (oldNotice) {
                row->show();
            } else {
                fade->fadeIn();
            }
        }
    }

    PieceFade* leaving = nullptr;
    // Three cases: a notice replaced by another goes at once; one without a successor starts to
    // leave; with no old notice there is nothing to do, and an earlier one may still be fading
    // below a new one.
    if (oldNotice && notice_) {
        oldNotice->hide();
        oldNotice->deleteLater();
    } else if (oldNotice) {
        // Only one notice leaves at a time, so one still fading is cut short. The QPointer may be
        // null, which delete accepts.
        delete leavingNotice_;
        leavingNotice_ = oldNotice;
        leaving = oldNotice->findChild<PieceFade*>(QString(), Qt::FindDirectChildrenOnly);
        connect(leaving, &PieceFade::fadedOut, this, &StatusRowGroup::noticeLeft);
    }
    if (leavingNotice_) {
        column_->addWidget(leavingNotice_, 0, columnAlignment());
    }
    setVisible(hasContent());
    emit rowsChanged();
    // Started last, when the column is complete and rowsChanged has gone out, so noticeLeft finds
    // the group in its final state.
    if (leaving) {
        leaving->fadeOut();
    }
}

QWidget* StatusRowGroup::makeRow(const StatusRowList::Row& spec, int opacity, const Metrics& metrics,
                                 std::optional<bool> collapsed) {
    switch (spec.kind) {
    case StatusRowList::Kind::practiceBar:
        // Needs a state that holds a practice, because the value is dereferenced here.
        return new PracticeBar(live_, *live_.state().practice(), opacity, metrics, this);
    case StatusRowList::Kind::problem: {
        auto* card = new ProblemCard(spec.text, settings_.fontSize(), opacity, metrics, this);
        if (collapsed) {
            card->setCollapsed(*collapsed);
        }
        return card;
    }
    default: {
        // Stays empty for the kinds not named below, and StatusRow then shows no button, even if
        // the spec has an action title.
        std::function<void()> action;
        if (spec.kind == StatusRowList::Kind::sharingScreen) {
            action = [this] { live_.stopSharingScreen(); };
        } else if (spec.kind == StatusRowList::Kind::systemAudio) {
            action = [this] { live_.toggleSystemAudio(); };
        } else if (spec.kind == StatusRowList::Kind::microphone) {
            action = [this] { live_.toggleMicrophone(); };
        }
        const Color tint =
            spec.tint == StatusRowList::Tint::danger ? Color(Theme::danger()) : Theme::secondary();
        return new StatusRow(spec.symbol, spec.text, tint, opacity, metrics, spec.action.value_or(QString()),
                             std::move(action), this);
    }
    }
}

// Emits rowsChanged a second time for the same notice, as the group's size changes again when the
// faded row goes. Without other rows the group is now hidden.
void StatusRowGroup::noticeLeft() {
    if (!leavingNotice_) {
        return;
    }
    column_->removeWidget(leavingNotice_);
    // Deferred, because this runs within a signal of the fade, which is a child of the row and
    // would be destroyed with it.
    leavingNotice_->deleteLater();
    leavingNotice_ = nullptr;
    setVisible(hasContent());
    emit rowsChanged();
}

} // namespace velmo::app
