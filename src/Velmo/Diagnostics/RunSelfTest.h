#pragma once

namespace velmo::app {

struct SelfTestOptions {
    // Also play a sound on the default output and listen for it on its monitor.
    bool includeAudio = false;
};

// The "--selftest" mode: runs every check on the machine's real services and prints the report
// to standard output. Needs the application object; shows no window, reads and writes no
// preference and leaves the user's database alone. The exit status, whatever the checks found.
int runSelfTest(const SelfTestOptions& options);

} // namespace velmo::app
