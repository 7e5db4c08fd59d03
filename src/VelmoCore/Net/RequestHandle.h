#pragma once

#include <memory>

namespace velmo::core {

// The owner's hold on a running asynchronous request. Destroying the handle, or calling cancel(),
// stops the request and guarantees that none of its callbacks runs afterwards; it may be done from
// inside one of those callbacks. Handles are used on the main thread.
class RequestHandle {
public:
    class Operation {
    public:
        virtual ~Operation() = default;
    };

    RequestHandle() = default;
    explicit RequestHandle(std::unique_ptr<Operation> operation) : operation_(std::move(operation)) {}

    void cancel() { operation_.reset(); }

private:
    std::unique_ptr<Operation> operation_;
};

} // namespace velmo::core
