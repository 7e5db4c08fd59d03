#pragma once

#include "Components/ColorScheme.h"
#include "Components/SchemePalette.h"
#include "LivePanelFixture.h"
#include "Support/WidgetImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QWidget>

namespace velmo::test {

// An overlay piece in a dark window over a live session. The piece is laid out at its own size,
// as the overlay places it; with VELMO_RENDER_DIR set, save() keeps renderings there to look at.
class OverlayPieceFixture : public LivePanelFixture {
protected:
    template <typename Piece, typename... Args> Piece& place(Args&&... args) {
        app::SchemePalette::apply(&window, app::ColorScheme::dark);
        window.resize(1400, 900);
        auto* piece = new Piece(std::forward<Args>(args)..., &window);
        piece_ = piece;
        window.show();
        piece->show();
        layOut();
        return *piece;
    }

    void layOut() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            if (QLayout* layout = piece_->layout()) {
                layout->activate();
            }
            piece_->resize(piece_->sizeHint().expandedTo(piece_->minimumSize()));
        }
    }

    QImage image() {
        layOut();
        return renderWidget(*piece_);
    }

    void save(const QString& name, app::ColorScheme scheme = app::ColorScheme::dark) {
        const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
        if (folder.isEmpty()) {
            return;
        }
        app::SchemePalette::apply(&window, scheme);
        QDir().mkpath(folder);
        const QString suffix =
            scheme == app::ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        image().save(QDir(folder).filePath(name + suffix));
        app::SchemePalette::apply(&window, app::ColorScheme::dark);
    }

    // A window of its own (a menu), as it would show.
    static void saveWindow(QWidget& widget, const QString& name) {
        const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        widget.adjustSize();
        renderWidget(widget).save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // The child with this accessibility label, when it is shown.
    template <typename T = QWidget> T* shown(const QString& name) const {
        for (T* widget : piece_->findChildren<T*>()) {
            if (widget->accessibleName() == name && widget->isVisibleTo(piece_)) {
                return widget;
            }
        }
        return nullptr;
    }

    QWidget window;
    QWidget* piece_ = nullptr;
};

} // namespace velmo::test
