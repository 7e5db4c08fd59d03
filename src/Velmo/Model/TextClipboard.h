#pragma once

#include <QString>

namespace velmo::app {

// The desktop's clipboard, for plain text.
class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    // Replaces whatever the clipboard held.
    virtual void setText(const QString& text) = 0;
};

} // namespace velmo::app
