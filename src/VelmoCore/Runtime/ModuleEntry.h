#pragma once

namespace velmo::core {

// The function `entry` exported by the module file `module` (a bare file name, found through the
// program's run path), which stays loaded for the rest of the run. The programs keep libraries
// that only some uses need in such modules, so that their start does not load them. Null, with a
// warning, when the module or its entry is missing.
void* moduleEntry(const char* module, const char* entry);

} // namespace velmo::core
