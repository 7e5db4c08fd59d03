#pragma once

#include <QString>

namespace velmo::app {

// The "--ui-test REPORT" mode: the whole application on an in-memory database and preferences,
// driven by the scripted test once the main loop runs. It never hands over to a running
// TalkZaffo. Needs the application object; returns the exit status once the test has finished.
int runUITest(const QString& reportPath);

} // namespace velmo::app
