/*
 * Answers each request with one of three fixed interviewer texts, chosen by looking for marker
 * phrases in the request's instructions. It keeps no count of steps, so the course of the
 * interview depends entirely on the instructions it is sent. Readiness and streaming go through
 * PreviewEngine's static helpers, using the scheduler given at construction.
 */
#include "Diagnostics/PracticePreviewEngine.h"

#include "Diagnostics/DemoData.h"
#include "Diagnostics/PreviewEngine.h"

namespace velmo::app {

// The example in the text works out: at 0.6 s the last second already holds three accepted
// requests, while at 1.1 s the one at 0.0 has dropped out and two remain.
const QString PracticePreviewEngine::problemReply =
    QStringLiteral("SAY: Let's build a small rate limiter. The problem is on your screen; talk me through "
                   "your approach first.\n"
                   "PROBLEM:\n"
                   "**Sliding-window rate limiter**\n\n"
                   "Implement `Allow(clientID string, now time.Time) bool` so that it allows at most `limit` "
                   "requests per client "
                   "in any rolling `window`.\n\n"
                   "**Example:** limit 3, window 1 s: requests at 0.0, 0.2 and 0.4 s pass, 0.6 s is "
                   "rejected, 1.1 s passes.\n\n"
                   "**Constraints:** up to 10⁵ clients; calls arrive in time order.");

const QString PracticePreviewEngine::shareScreenReply =
    QStringLiteral("Thanks, that's helpful. Let's do a short coding exercise: could you share your screen "
                   "and open a Go editor?");

// Both names are inline variables defined in the included header, which ensures they are
// initialised before this string. The DemoData strings defined in its .cpp file have no such order
// and could still be empty here.
const QString PracticePreviewEngine::greetingReply =
    QStringLiteral("Hi, I'm %1, an engineering manager at %2. Thanks for making the time. Could you briefly "
                   "introduce yourself?")
        .arg(DemoData::interviewerName, DemoData::hiringCompany);

PracticePreviewEngine::PracticePreviewEngine(core::Scheduler& mainThread) : mainThread_(mainThread) {}

QString PracticePreviewEngine::name() const {
    return QStringLiteral("Preview");
}

core::Timer PracticePreviewEngine::availability(std::function<void(core::EngineAvailability)> done) {
    return PreviewEngine::readyAtOnce(mainThread_, std::move(done));
}

core::AnswerStream PracticePreviewEngine::streamAnswer(const core::AnswerRequest& request,
                                                       core::AnswerStream::Handlers handlers) {
    return PreviewEngine::streamText(mainThread_, reply(request), std::move(handlers));
}

// The first match wins, so instructions containing both phrases get the problem. The search is
// case-sensitive, and instructions with neither phrase, including empty ones, get the greeting.
// The returned reference is to a static string, so it does not depend on the request's lifetime.
const QString& PracticePreviewEngine::reply(const core::AnswerRequest& request) {
    if (request.instructions.contains(u"PROBLEM:")) {
        return problemReply;
    }
    if (request.instructions.contains(u"share their screen")) {
        return shareScreenReply;
    }
    return greetingReply;
}

} // namespace velmo::app
