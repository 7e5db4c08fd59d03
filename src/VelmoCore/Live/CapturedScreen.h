#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUuid>
#include <optional>

namespace velmo::core {

// One screenshot taken for a prompt or a chat message. Every value made by the constructor has an
// id of its own; copies keep it.
struct CapturedScreen {
    CapturedScreen(std::optional<QImage> image, QByteArray jpeg, QString recognizedText);

    QUuid id;
    // For thumbnails.
    std::optional<QImage> image;
    // What goes to engines that accept images.
    QByteArray jpeg;
    // May be empty.
    QString recognizedText;

    bool operator==(const CapturedScreen&) const = default;
};

} // namespace velmo::core
