#include "Live/LiveSession.h"
#include "Settings/AppSettings.h"

namespace velmo::core {

void LiveSession::scheduleAutoAnswer() {}

void LiveSession::settleAutoAnswer() {
    state_->setAutoAnswer(settings_.autoAnswer() ? AutoAnswerStatus::waiting : AutoAnswerStatus::off);
}

} // namespace velmo::core
