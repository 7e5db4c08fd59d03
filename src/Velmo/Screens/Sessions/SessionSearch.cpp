/*
 * Keeps lower-cased copies of the searchable texts, one entry per session in list order, and
 * answers a search with the indexes of the matching entries. Callers use these indexes as
 * positions in the session list, so an insertion or removal there has to be repeated here before
 * the next search.
 */
#include "Screens/Sessions/SessionSearch.h"

#include <algorithm>

namespace velmo::app {

SessionSearch::SessionSearch(const std::vector<core::Session>& sessions) {
    entries_.reserve(sessions.size());
    for (const core::Session& session : sessions) {
        entries_.push_back(entryOf(session));
    }
}

SessionSearch::Entry SessionSearch::entryOf(const core::Session& session) {
    return {session.id, session.kind, session.displayTitle().toLower(), session.company.toLower(),
            session.role.toLower()};
}

void SessionSearch::insert(int position, const core::Session& session) {
    // Out-of-range positions are clamped: with three entries, -1 inserts at the front and 9
    // appends.
    const auto at = std::min(static_cast<size_t>(std::max(position, 0)), entries_.size());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), entryOf(session));
}

// The entry keeps its place; an unknown id changes nothing.
void SessionSearch::update(const core::Session& session) {
    for (Entry& entry : entries_) {
        if (entry.id == session.id) {
            entry = entryOf(session);
            return;
        }
    }
}

void SessionSearch::remove(const QString& sessionID) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.id == sessionID; });
}

// "  Acme Corp\t" becomes "acme corp": blanks inside the text stay. A text of blanks alone gives
// an empty query, as `begin` runs up to `end`.
QString SessionSearch::query(const QString& search) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = search.size();
    while (begin < end && blank(search[begin])) {
        ++begin;
    }
    while (end > begin && blank(search[end - 1])) {
        --end;
    }
    return search.mid(begin, end - begin).toLower();
}

std::vector<int> SessionSearch::visible(std::optional<core::SessionKind> filter,
                                        const QString& search) const {
    const QString wanted = query(search);
    std::vector<int> kept;
    for (int index = 0; index < static_cast<int>(entries_.size()); ++index) {
        const Entry& entry = entries_[static_cast<size_t>(index)];
        if (filter && entry.kind != *filter) {
            continue;
        }
        // The query has to occur as a whole within one text: "acme engineer" does not find a
        // session with the company "Acme" and the role "Engineer". An empty query leaves only the
        // filter to decide.
        if (wanted.isEmpty() || entry.title.contains(wanted) || entry.company.contains(wanted) ||
            entry.role.contains(wanted)) {
            kept.push_back(index);
        }
    }
    return kept;
}

} // namespace velmo::app
