/*
 * Turns recognised lines into plain text in three steps: drop doubtful lines, gather the rest into
 * rows from the top down, then order each row from left to right. Gathering looks only at the
 * latest row, which works because the lines are sorted by height first.
 */
#include "Services/RecognizedTextLayout.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace velmo::app {

namespace {

double middle(const RecognizedLine& line) {
    return line.box.y() + line.box.height() / 2;
}

} // namespace

QString RecognizedTextLayout::text(std::vector<RecognizedLine> lines) {
    // Written as a negated comparison so that a confidence that is not a number is dropped too.
    std::erase_if(lines, [](const RecognizedLine& line) { return !(line.confidence > minimumConfidence); });
    // y grows upward: the highest line has the greatest middle.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RecognizedLine& a, const RecognizedLine& b) { return middle(a) > middle(b); });

    std::vector<std::vector<RecognizedLine>> rows;
    for (auto& line : lines) {
        if (!rows.empty()) {
            // Compared with the row's first line, so that a slanted run of lines cannot creep on.
            const RecognizedLine& first = rows.back().front();
            // For heights of 0.05 and 0.04 the tolerance is 0.6 * 0.05 = 0.03: middles 0.02 apart
            // share a row, 0.04 apart do not.
            const double tolerance = rowTolerance * std::max(first.box.height(), line.box.height());
            if (std::abs(middle(first) - middle(line)) < tolerance) {
                rows.back().push_back(std::move(line));
                continue;
            }
        }
        rows.push_back({std::move(line)});
    }

    QStringList texts;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const RecognizedLine& a, const RecognizedLine& b) {
            return a.box.left() < b.box.left();
        });
        QStringList pieces;
        for (const auto& line : row) {
            pieces.append(line.text);
        }
        texts.append(pieces.join(QStringLiteral("  ")));
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace velmo::app
