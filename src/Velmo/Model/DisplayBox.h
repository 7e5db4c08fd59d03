#pragma once

#include <QtGlobal>
#include <mutex>
#include <optional>

namespace velmo::app {

// The display number of the screen the overlay is on: written on the main thread, read by the
// screen capturer from any thread.
class DisplayBox {
public:
    std::optional<quint32> value() const;
    void setValue(std::optional<quint32> value);

private:
    mutable std::mutex lock_;
    std::optional<quint32> value_;
};

} // namespace velmo::app
