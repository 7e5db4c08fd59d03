#pragma once

#include "Model/Banner.h"

#include <QObject>
#include <QString>
#include <Runtime/Scheduler.h>
#include <Runtime/Timer.h>
#include <optional>

namespace velmo::app {

// The one banner the main window shows, taken down after a while. Main thread only.
class BannerBoard final : public QObject {
    Q_OBJECT

public:
    static constexpr double bannerDuration = 3.0;
    static constexpr double errorBannerDuration = 6.0;

    explicit BannerBoard(core::Scheduler& scheduler, QObject* parent = nullptr);

    const std::optional<Banner>& banner() const { return banner_; }
    // Replaces the banner shown; errors stay longer.
    void show(const QString& text, bool isError = false);

signals:
    void bannerChanged();

private:
    void setBanner(std::optional<Banner> banner);

    core::Scheduler& scheduler_;
    std::optional<Banner> banner_;
    core::Timer timer_;
};

} // namespace velmo::app
