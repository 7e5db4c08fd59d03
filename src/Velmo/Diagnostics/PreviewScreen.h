#pragma once

#include <Live/ScreenCapturing.h>
#include <Runtime/Scheduler.h>

namespace velmo::app {

// The demo screen of the snapshots: the candidate's editor, as recognised text only.
class PreviewScreen final : public core::ScreenCapturing {
public:
    static inline const QString editorLine =
        QStringLiteral("func Allow(clientID string, now time.Time) bool {");

    explicit PreviewScreen(core::Scheduler& mainThread);

    [[nodiscard]] core::Timer capture(std::function<void(Result)> done) override;

private:
    core::Scheduler& mainThread_;
};

} // namespace velmo::app
