#pragma once

#include "AI/OnDeviceModel.h"

namespace velmo::core {

// The on-device model of a computer that has none installed: it is never available.
class NoOnDeviceModel final : public OnDeviceModel {
public:
    Availability availability() const override { return Availability::notInstalled; }
    std::optional<int> contextSize() const override { return std::nullopt; }
    bool acceptsImages() const override { return false; }
    Expected<void, Error> respond(const QString& instructions, const QString& prompt,
                                  const std::optional<QImage>& image, const Options& options,
                                  const std::function<bool(const QString& snapshot)>& snapshot) override;
};

} // namespace velmo::core
