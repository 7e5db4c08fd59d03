#pragma once

#include "Live/CapturedScreen.h"
#include "Live/ScreenCaptureError.h"
#include "Runtime/Expected.h"
#include "Runtime/Timer.h"

#include <functional>

namespace velmo::core {

// Takes a screenshot with its recognised text for the live session. Called on the main thread;
// `done` runs once on the main thread, never inside the call, with the screenshot or why it could
// not be taken. Destroying or cancelling the handle drops the report.
class ScreenCapturing {
public:
    using Result = Expected<CapturedScreen, ScreenCaptureError>;

    virtual ~ScreenCapturing() = default;

    [[nodiscard]] virtual Timer capture(std::function<void(Result)> done) = 0;
};

} // namespace velmo::core
