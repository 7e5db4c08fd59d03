#pragma once

#include <QString>

namespace velmo::app {

// A tool tip that shows `text` exactly as written: Qt would otherwise read text that looks like
// markup (an error message from a server, a file name) as rich text.
QString plainToolTip(const QString& text);

} // namespace velmo::app
