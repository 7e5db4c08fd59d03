#pragma once

#include "Components/Metrics.h"

#include <QImage>
#include <QUuid>
#include <QWidget>
#include <optional>

namespace velmo::core {
struct CapturedScreen;
}

namespace velmo::app {

class SymbolButton;

// A screenshot waiting to go with the next chat message: the picture 52 points high (or the
// "photo" symbol in an 84-point frame when it has none) in a rounded, bordered frame, and a
// remove button on its top-trailing corner.
class ScreenThumbnail : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal pictureHeight = 52;
    static constexpr qreal placeholderWidth = 84;
    static constexpr qreal cornerRadius = 6;

    explicit ScreenThumbnail(const core::CapturedScreen& screen, QWidget* parent = nullptr);

    const QUuid& screenID() const { return id_; }
    bool hasPicture() const { return image_.has_value(); }
    SymbolButton* removeButton() const { return remove_; }
    void setMetrics(const Metrics& metrics);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void removeRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF picturePoints() const;

    QUuid id_;
    std::optional<QImage> image_;
    SymbolButton* remove_;
    Metrics metrics_;
};

} // namespace velmo::app
