#include "Screens/Sessions/SessionSearch.h"

namespace velmo::app {

SessionSearch::SessionSearch(const std::vector<core::Session>& sessions) {
    entries_.reserve(sessions.size());
    for (const core::Session& session : sessions) {
        entries_.push_back({session.kind, session.displayTitle().toLower(), session.company.toLower(),
                            session.role.toLower()});
    }
}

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
        if (wanted.isEmpty() || entry.title.contains(wanted) || entry.company.contains(wanted) ||
            entry.role.contains(wanted)) {
            kept.push_back(index);
        }
    }
    return kept;
}

} // namespace velmo::app
