/*
 * Lets the session's end and a time limit race: whichever calls `finish` first emits `finished`,
 * and `finished_` silences the other.
 */
#include "App/Termination.h"

#include "Model/AppModel.h"

#include <QPointer>
#include <Runtime/Scheduler.h>

namespace velmo::app {

Termination::Termination(AppModel& model, core::Scheduler& scheduler, QObject* parent)
    : QObject(parent), model_(model), scheduler_(scheduler) {}

void Termination::request() {
    if (!model_.live() || isTerminating_) {
        finish();
        return;
    }
    isTerminating_ = true;
    // Either callback may run after this object is gone; the pointer is null by then.
    QPointer self(this);
    // Set before the end is asked for, so an end that reports back at once finds the timer to
    // cancel.
    deadline_ = scheduler_.singleShot(endWaitLimit, [self] {
        if (self)
            self->finish();
    });
    model_.endLive([self] {
        if (self)
            self->finish();
    });
}

void Termination::finish() {
    deadline_.cancel();
    if (finished_)
        return;
    finished_ = true;
    emit finished();
}

} // namespace velmo::app
