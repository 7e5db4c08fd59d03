#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace velmo::bench {

// Where `window` shows its lowest button filled with one of `fills`: the lowest run of such pixels
// at least `minimumWidth` wide right of the window's first quarter (the sidebar), and as high as the
// fill goes above it. Read from the window's contents on the X server (24-bit, BGRX pixels).
inline std::optional<QRect> lowestFilledButton(xcb_connection_t* connection, xcb_window_t window,
                                               const QList<QColor>& fills, int minimumWidth) {
    using Reply = std::unique_ptr<void, decltype(&std::free)>;
    Reply geometryReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
                        &std::free);
    const auto* geometry = static_cast<xcb_get_geometry_reply_t*>(geometryReply.get());
    if (!geometry)
        return std::nullopt;
    const int width = geometry->width;
    const int height = geometry->height;
    Reply imageReply(xcb_get_image_reply(connection,
                                         xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                       uint16_t(width), uint16_t(height), ~0u),
                                         nullptr),
                     &std::free);
    auto* image = static_cast<xcb_get_image_reply_t*>(imageReply.get());
    if (!image || xcb_get_image_data_length(image) < width * height * 4)
        return std::nullopt;
    const uint8_t* pixels = xcb_get_image_data(image);
    auto isFill = [&](int x, int y) {
        const uint8_t* pixel = pixels + (y * width + x) * 4;
        for (const QColor& fill : fills) {
            if (std::abs(pixel[2] - fill.red()) <= 6 && std::abs(pixel[1] - fill.green()) <= 6 &&
                std::abs(pixel[0] - fill.blue()) <= 6)
                return true;
        }
        return false;
    };
    for (int y = height - 1; y >= 0; --y) {
        int runStart = -1;
        for (int x = width / 4; x <= width; ++x) {
            const bool filled = x < width && isFill(x, y);
            if (filled && runStart < 0)
                runStart = x;
            if (filled || runStart < 0)
                continue;
            if (x - runStart >= minimumWidth) {
                const int column = runStart + 4;
                int top = y;
                while (top > 0 && isFill(column, top - 1))
                    --top;
                return QRect(QPoint(runStart, top), QPoint(x - 1, y));
            }
            runStart = -1;
        }
    }
    return std::nullopt;
}

} // namespace velmo::bench
