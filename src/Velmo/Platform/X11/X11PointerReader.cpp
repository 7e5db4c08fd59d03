/*
 * Keeps the latest pointer answer in one atomic word that a worker thread refreshes, so that
 * read() usually returns without a round trip. The first read with a connection asks the server
 * itself and starts the worker; later reads set wanted_, which keeps it polling about once per
 * period. When no read came since its last round the worker pauses, and the next read asks again
 * and wakes it. mutex_ guards the flags, while last_ is read and written without it.
 */
#include "Platform/X11/X11PointerReader.h"

#include "Platform/X11/X11Connection.h"

#include <cstdlib>

namespace velmo::app {

namespace {

constexpr quint64 answered = quint64(1) << 63;
constexpr quint64 held = quint64(1) << 62;

// Bits 63 and 62 hold the flags, 31 to 16 x and 15 to 0 y. The cast through quint16 keeps a
// negative x out of the flags: -5 is stored as 65531 and read back as -5.
quint64 pack(const xcb_query_pointer_reply_t& reply) {
    constexpr quint16 buttons =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    return answered | ((reply.mask & buttons) != 0 ? held : 0) | (quint64(quint16(reply.root_x)) << 16) |
           quint64(quint16(reply.root_y));
}

} // namespace

X11PointerReader::X11PointerReader(std::chrono::milliseconds period) : period_(period) {}

X11PointerReader::~X11PointerReader() {
    if (worker_.joinable()) {
        {
            // Set under the lock, or the worker could miss it between testing its condition and
            // going to sleep.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
}

void X11PointerReader::ask() {
    // XCB is thread-safe: the worker shares the application's connection.
    xcb_generic_error_t* error = nullptr;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), &error);
    std::free(error);
    last_.store(reply != nullptr ? pack(*reply) : 0, std::memory_order_release);
    std::free(reply);
}

void X11PointerReader::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!wanted_) {
            // Nobody reads: no round trips, no wake-ups, until a read comes.
            paused_ = true;
            wake_.wait(lock, [this] { return stopping_ || !paused_; });
            continue;
        }
        wanted_ = false;
        if (wake_.wait_for(lock, period_, [this] { return stopping_; })) {
            break;
        }
        // The round trip runs unlocked so that read() need not wait for it.
        lock.unlock();
        ask();
        lock.lock();
    }
}

bool X11PointerReader::isPaused() {
    const std::lock_guard lock(mutex_);
    return paused_;
}

std::optional<X11PointerReader::Pointer> X11PointerReader::read() {
    if (connection_ == nullptr) {
        connection_ = X11Connection::get();
        if (connection_ == nullptr) {
            return std::nullopt;
        }
        root_ = X11Connection::root(connection_);
        ask();
        worker_ = std::thread([this] { run(); });
    } else {
        std::unique_lock lock(mutex_);
        wanted_ = true;
        if (paused_) {
            // The last answer is as old as the pause.
            paused_ = false;
            lock.unlock();
            ask();
            wake_.notify_all();
        }
    }
    const quint64 value = last_.load(std::memory_order_acquire);
    if ((value & answered) == 0) {
        return std::nullopt;
    }
    return Pointer{QPoint(qint16(quint16(value >> 16)), qint16(quint16(value))), (value & held) != 0};
}

} // namespace velmo::app
