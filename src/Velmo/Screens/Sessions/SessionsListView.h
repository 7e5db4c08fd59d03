#pragma once

#include "Screens/Sessions/SessionSearch.h"

#include <Models/Session.h>
#include <QWidget>
#include <optional>
#include <vector>

class QLineEdit;

namespace velmo::app {

class AppModel;
class DeletePrompt;
class EmptyStateView;
class FilterChip;
class SessionRowList;
class TextLabel;

// The page of every stored session: the title with the count and the search field, the kind
// filters, and the rows of the sessions that pass both, or one of the two empty states. It holds
// only the filter, the search text and the session awaiting a delete confirmation; the list
// follows the model.
class SessionsListView : public QWidget {
    Q_OBJECT

public:
    SessionsListView(AppModel& model, DeletePrompt& deletePrompt, QWidget* parent = nullptr);

    const std::optional<core::SessionKind>& filter() const { return filter_; }
    void setFilter(std::optional<core::SessionKind> filter);
    // Positions in the model's list of the sessions shown.
    const std::vector<int>& visible() const { return visible_; }
    const std::optional<core::Session>& pendingDelete() const { return pendingDelete_; }

    TextLabel* countLabel() const { return count_; }
    QLineEdit* searchField() const { return search_; }
    // "All", then one per kind.
    const std::vector<FilterChip*>& chips() const { return chips_; }
    SessionRowList* rowList() const { return rows_; }
    // The empty state shown, if any.
    EmptyStateView* emptyState() const;

private:
    QWidget* makeHeader();
    void reload();
    void insertRow(const QString& sessionID);
    void updateRow(const QString& sessionID);
    void removeRow(const QString& sessionID);
    void showCount();
    void updateVisible();
    // The positions shown; the search index is built for the first text searched for, as a list
    // without one needs none.
    std::vector<int> shownPositions();
    void requestDelete(const core::Session& session);

    AppModel& model_;
    DeletePrompt& deletePrompt_;
    std::optional<core::SessionKind> filter_;
    std::optional<core::Session> pendingDelete_;
    std::optional<SessionSearch> searchIndex_;
    std::vector<int> visible_;

    TextLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    std::vector<FilterChip*> chips_;
    EmptyStateView* noSessions_ = nullptr;
    EmptyStateView* noMatches_ = nullptr;
    SessionRowList* rows_ = nullptr;
};

} // namespace velmo::app
