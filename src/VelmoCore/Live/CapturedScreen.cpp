/*
 * Gives each newly constructed screenshot a random UUID, so two built from equal data compare
 * unequal.
 */
#include "Live/CapturedScreen.h"

namespace velmo::core {

CapturedScreen::CapturedScreen(std::optional<QImage> image, QByteArray jpeg, QString recognizedText)
    : id(QUuid::createUuid()), image(std::move(image)), jpeg(std::move(jpeg)),
      recognizedText(std::move(recognizedText)) {}

} // namespace velmo::core
