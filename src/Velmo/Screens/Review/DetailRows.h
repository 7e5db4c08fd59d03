#pragma once

#include <Models/Session.h>
#include <QList>
#include <QString>

namespace velmo::app {

// The contents of the review's details tab: the labelled rows of the card, then the titled long
// texts. A text counts as missing only when it has no characters at all.
class DetailRows {
public:
    DetailRows() = delete;

    struct Row {
        QString label;
        QString value;
        bool operator==(const Row&) const = default;
    };

    static QList<Row> rows(const core::Session& session);
    static QList<Row> longFields(const core::Session& session);
    // "Script + bullets · Balanced · Simple", with " · STAR" when STAR is on.
    static QString answersValue(const core::Session& session);
};

} // namespace velmo::app
