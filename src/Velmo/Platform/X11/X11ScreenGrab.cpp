#include "Platform/X11/X11ScreenGrab.h"

#include "Platform/X11/X11Connection.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace velmo::app {

namespace {

// Bits per pixel of a depth, from the server's list of pixmap formats; 0 when it has none.
int bitsPerPixel(const xcb_setup_t* setup, int depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            return formats.data->bits_per_pixel;
        }
    }
    return 0;
}

} // namespace

X11ScreenGrab::X11ScreenGrab(X11ScreenGrab&& other) noexcept
    : connection_(other.connection_), cookie_(other.cookie_), size_(other.size_),
      pending_(std::exchange(other.pending_, false)) {}

X11ScreenGrab& X11ScreenGrab::operator=(X11ScreenGrab&& other) noexcept {
    if (this != &other) {
        discard();
        connection_ = other.connection_;
        cookie_ = other.cookie_;
        size_ = other.size_;
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

X11ScreenGrab::~X11ScreenGrab() {
    discard();
}

void X11ScreenGrab::discard() {
    if (pending_) {
        xcb_discard_reply(connection_, cookie_.sequence);
        pending_ = false;
    }
}

X11ScreenGrab X11ScreenGrab::request(const QRect& area) {
    X11ScreenGrab grab;
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || area.isEmpty()) {
        return grab;
    }
    grab.connection_ = connection;
    grab.size_ = area.size();
    grab.cookie_ =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, X11Connection::root(connection),
                      qint16(area.x()), qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u);
    grab.pending_ = true;
    xcb_flush(connection);
    return grab;
}

QImage X11ScreenGrab::take() {
    if (!pending_) {
        return {};
    }
    pending_ = false;
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie_, &error);
    std::free(error);
    if (reply == nullptr) {
        return {};
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const qsizetype rowBytes = qsizetype(size_.width()) * 4;
    QImage image;
    // True colour 24 or 32 bits deep in 32-bit pixels, rows padded to 32 bits: what X servers use
    // for screens. The reply does not repeat the size; it is the one asked for.
    if ((reply->depth == 24 || reply->depth == 32) && bitsPerPixel(setup, reply->depth) == 32 &&
        xcb_get_image_data_length(reply) == rowBytes * size_.height()) {
        image = QImage(size_, QImage::Format_RGB32);
        const uint8_t* data = xcb_get_image_data(reply);
        const bool bigEndian = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        for (int y = 0; y < size_.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
            std::memcpy(row, data + y * rowBytes, size_t(rowBytes));
            for (int x = 0; x < size_.width(); ++x) {
                // Format_RGB32 is 0xffRRGGBB; a depth-32 screen may leave the top byte zero.
                row[x] = (bigEndian ? qFromBigEndian(row[x]) : qFromLittleEndian(row[x])) | 0xff000000u;
            }
        }
    }
    std::free(reply);
    return image;
}

} // namespace velmo::app
