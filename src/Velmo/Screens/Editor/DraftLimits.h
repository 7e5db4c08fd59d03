#pragma once

#include <QString>
#include <QStringView>

namespace velmo::app {

// How many user-perceived characters the long texts of a session may hold, on every path into
// them: typing, pasting, importing and choosing a saved background.
class DraftLimits {
public:
    static constexpr int background = 20000;
    static constexpr int briefing = 10000;
    static constexpr int extraInstructions = 4000;

    DraftLimits() = delete;

    // The first `limit` user-perceived characters; a text no longer than the limit in UTF-16 code
    // units is returned as it is without being counted.
    static QString cut(const QString& text, int limit);
    // Whether the text has more than `limit` user-perceived characters.
    static bool exceeds(const QString& text, int limit);
    // The whole number with the user's locale's digit grouping ("20,000").
    static QString grouped(int number);
};

} // namespace velmo::app
