#include "App/LiveSessionExitHook.h"

#include <Live/LiveSession.h>
#include <cassert>
#include <cstdlib>
#include <memory>
#include <thread>

namespace velmo::app {

namespace {

struct Installed {
    std::function<core::LiveSession*()> running;
    std::thread::id mainThread;
};

// Read by the exit hook, which runs on the thread that called exit; written on the main thread.
std::unique_ptr<Installed> installed;

} // namespace

LiveSessionExitHook::LiveSessionExitHook(std::function<core::LiveSession*()> running) {
    assert(!installed && "one exit hook at a time");
    static const bool registered = std::atexit(&LiveSessionExitHook::endRunningSession) == 0;
    if (registered)
        installed = std::make_unique<Installed>(Installed{std::move(running), std::this_thread::get_id()});
}

LiveSessionExitHook::~LiveSessionExitHook() {
    installed.reset();
}

void LiveSessionExitHook::endRunningSession() {
    // Another thread may not touch the session, and cannot stop the main thread that uses it.
    if (!installed || std::this_thread::get_id() != installed->mainThread)
        return;
    if (core::LiveSession* live = installed->running ? installed->running() : nullptr)
        live->endNow();
}

} // namespace velmo::app
