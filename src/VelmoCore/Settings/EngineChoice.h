#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// Which answer engine produces answers: the on-device model, an OpenAI-compatible model server, or
// the product's cloud service.
enum class EngineChoice { onDevice, server, cloud };

template <> struct EnumTable<EngineChoice> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<EngineChoice> cases[] = {
        {EngineChoice::onDevice, "onDevice"},
        {EngineChoice::server, "server"},
        {EngineChoice::cloud, "cloud"},
    };
};

QString title(EngineChoice engine);
// True for the cloud only: a model server counts as the user's own, whatever its address.
bool sendsDataOffDevice(EngineChoice engine);

} // namespace velmo::core
