#pragma once

#include <Models/Session.h>
#include <QString>
#include <optional>
#include <vector>

namespace velmo::app {

// The lower-cased texts a search looks in (display title, company, role), computed once per list,
// so that a keystroke only compares.
class SessionSearch {
public:
    explicit SessionSearch(const std::vector<core::Session>& sessions = {});

    // What a typed text searches for: without spaces and tabs at either end, lower-cased.
    static QString query(const QString& search);

    // The positions in the list of the sessions of the kind (any, without one) whose texts contain
    // the query, in list order.
    std::vector<int> visible(std::optional<core::SessionKind> filter, const QString& search) const;

    // Keeps the index in step with one row of the list.
    void insert(int position, const core::Session& session);
    void update(const core::Session& session);
    void remove(const QString& sessionID);

private:
    struct Entry {
        QString id;
        core::SessionKind kind;
        QString title;
        QString company;
        QString role;
    };

    static Entry entryOf(const core::Session& session);

    std::vector<Entry> entries_;
};

} // namespace velmo::app
