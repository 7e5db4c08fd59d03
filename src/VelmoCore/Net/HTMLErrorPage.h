#pragma once

#include <QString>
#include <optional>

namespace velmo::core {

// An HTTP error body that is a web page (a proxy's or gateway's "502 Bad Gateway", say) read for
// the short reason it gives: its title, else its first heading, as plain text on one line. The
// page source itself is no message for the user.
class HTMLErrorPage {
public:
    HTMLErrorPage() = delete;

    // Whether `body` is a web page: it starts, after white space, with a doctype or an <html> tag.
    static bool isPage(const QString& body);
    // The page's reason; empty text when it names none, nothing when `body` is no page.
    static std::optional<QString> reason(const QString& body);
};

} // namespace velmo::core
