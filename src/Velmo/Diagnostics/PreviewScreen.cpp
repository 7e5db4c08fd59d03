/*
 * Answers a capture through a zero-delay scheduler call, with a result that holds an empty
 * optional, no bytes and the fixed editor line.
 */
#include "Diagnostics/PreviewScreen.h"

namespace velmo::app {

PreviewScreen::PreviewScreen(core::Scheduler& mainThread) : mainThread_(mainThread) {}

core::Timer PreviewScreen::capture(std::function<void(Result)> done) {
    return mainThread_.singleShot(
        0, [done = std::move(done)] { done(core::CapturedScreen(std::nullopt, QByteArray(), editorLine)); });
}

} // namespace velmo::app
