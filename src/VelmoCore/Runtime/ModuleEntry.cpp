/*
 * Loads a shared library and looks up one symbol, logging a warning and returning null if either
 * fails. The library stays loaded, keeping the returned pointer usable.
 */
#include "Runtime/ModuleEntry.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace velmo::core {

void* moduleEntry(const char* module, const char* entry) {
    void* loaded = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
        qWarning("%s is unavailable: %s", module, dlerror());
        return nullptr;
    }
    void* found = dlsym(loaded, entry);
    if (!found)
        qWarning("%s is unavailable: %s", module, dlerror());
    return found;
}

} // namespace velmo::core
