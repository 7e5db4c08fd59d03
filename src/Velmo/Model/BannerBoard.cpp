#include "Model/BannerBoard.h"

#include <QUuid>

namespace velmo::app {

BannerBoard::BannerBoard(core::Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {}

void BannerBoard::show(const QString& text, bool isError) {
    setBanner(Banner{QUuid::createUuid(), text, isError});
    // The timer is cancelled when it is replaced or the board goes.
    timer_ = scheduler_.singleShot(isError ? errorBannerDuration : bannerDuration,
                                   [this] { setBanner(std::nullopt); });
}

void BannerBoard::setBanner(std::optional<Banner> banner) {
    if (banner_ == banner)
        return;
    banner_ = std::move(banner);
    emit bannerChanged();
}

} // namespace velmo::app
