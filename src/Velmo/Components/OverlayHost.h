#pragma once

#include "Components/LanguageOption.h"

#include <QList>
#include <functional>

namespace velmo::app {

// What the owner of a live session does for its overlay. Owners that may go away before the
// overlay is closed capture themselves weakly.
struct OverlayHost {
    std::function<void()> endSession = [] {};
    std::function<void()> openMainWindow = [] {};
    std::function<void()> moveToNextScreen = [] {};
    std::function<QList<LanguageOption>()> languages = [] { return QList<LanguageOption>(); };
};

} // namespace velmo::app
