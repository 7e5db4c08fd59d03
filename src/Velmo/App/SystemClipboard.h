#pragma once

#include "Model/TextClipboard.h"

namespace velmo::app {

// The application's clipboard; needs a QGuiApplication.
class SystemClipboard final : public TextClipboard {
public:
    void setText(const QString& text) override;
};

} // namespace velmo::app
