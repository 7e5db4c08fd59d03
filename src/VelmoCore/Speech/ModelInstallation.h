#pragma once

#include "Runtime/Expected.h"
#include "Speech/RecognizerError.h"

#include <functional>

namespace velmo::core {

// A pending installation of the model a locale needs.
class ModelInstallation {
public:
    virtual ~ModelInstallation() = default;

    // Blocks until the model is installed or the installation failed. `onProgress` gets each
    // change of the completed fraction (0 to 1), on whatever thread the installation reports it;
    // never the starting value.
    virtual Expected<void, RecognizerError>
    downloadAndInstall(const std::function<void(double)>& onProgress) = 0;
};

} // namespace velmo::core
