#pragma once

#include <QPoint>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <xcb/xcb.h>

namespace velmo::app {

// Reads the pointer from the X server without a request on the reading thread: a worker thread
// asks the server every `period` and keeps the answer, which a read takes. The X round trip and
// its system calls thus stay off the main thread, and a position is at most one period old. The
// worker pauses once a period has passed without a read; the first read, and the first after a
// pause, asks the server itself and sets the worker going. Reads on one thread at a time; nothing
// without an X connection.
class X11PointerReader {
public:
    struct Pointer {
        QPoint position;
        bool buttonsDown = false;
    };

    // The overlay checks the pointer thirty times a second.
    explicit X11PointerReader(std::chrono::milliseconds period = std::chrono::milliseconds(1000 / 30));
    X11PointerReader(const X11PointerReader&) = delete;
    X11PointerReader& operator=(const X11PointerReader&) = delete;
    ~X11PointerReader();

    std::optional<Pointer> read();
    // Whether the worker has paused for want of reads.
    bool isPaused();

private:
    void ask();
    void run();

    std::chrono::milliseconds period_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    // The last answer packed in one word (x, y, buttons, whether there is one).
    std::atomic<quint64> last_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // A read came since the worker last looked.
    bool wanted_ = true;
    bool paused_ = false;
    std::thread worker_;
};

} // namespace velmo::app
