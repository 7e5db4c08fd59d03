/*
 * Ties a search field and a row of kind chips to the list of rows and keeps them in step with the
 * session library. Library signals bring the search index up to date, if there is one, and then
 * end in updateVisible(), as do typing and clicks on the chips. That method works out the
 * positions to show, marks the selected chip and picks the list or one of the two empty states.
 * Deletion waits for the answer to a prompt, with the session kept in pendingDelete_ meanwhile.
 */
#include "Screens/Sessions/SessionsListView.h"

#include "Components/EmptyStateView.h"
#include "Components/FlowLayout.h"
#include "Components/Metrics.h"
#include "Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Screens/Sessions/DeletePrompt.h"
#include "Screens/Sessions/FilterChip.h"
#include "Screens/Sessions/SessionRowList.h"

#include <Models/SessionKind.h>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace velmo::app {

SessionsListView::SessionsListView(AppModel& model, DeletePrompt& deletePrompt, QWidget* parent)
    : QWidget(parent), model_(model), deletePrompt_(deletePrompt) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());

    noSessions_ = new EmptyStateView(
        QStringLiteral("waveform.and.person.filled"), QStringLiteral("No sessions yet"),
        QStringLiteral("Create a session with your background and what the conversation is about. TalkZaffo "
                       "then listens along, transcribes the call and suggests what to say."),
        QStringLiteral("Create session"),
        [this] { model_.beginNewSession(core::SessionKind::interview, QString()); }, this);
    noMatches_ =
        new EmptyStateView(QStringLiteral("magnifyingglass"), QStringLiteral("No matching sessions"),
                           QStringLiteral("Try a different search or filter."), std::nullopt, nullptr, this);
    rows_ = new SessionRowList(model_, this);
    // All three take the full remaining height, as updateVisible() shows one of them at a time.
    for (QWidget* body : {static_cast<QWidget*>(noSessions_), static_cast<QWidget*>(noMatches_),
                          static_cast<QWidget*>(rows_)}) {
        column->addWidget(body, 1);
    }
    connect(rows_, &SessionRowList::deleteRequested, this, &SessionsListView::requestDelete);

    auto& library = model_.library();
    connect(&library, &SessionLibrary::sessionsReset, this, &SessionsListView::reload);
    connect(&library, &SessionLibrary::sessionInserted, this, &SessionsListView::insertRow);
    connect(&library, &SessionLibrary::sessionUpdated, this, &SessionsListView::updateRow);
    connect(&library, &SessionLibrary::sessionRemoved, this, &SessionsListView::removeRow);
    // Goes straight to the rows: a change of the live session alters what they display, but not
    // which positions are listed.
    connect(&model_, &AppModel::liveChanged, rows_, &SessionRowList::refreshRows);
    // Comes last, because updateVisible() touches the header's widgets, both empty states and the
    // rows.
    reload();
}

QWidget* SessionsListView::makeHeader() {
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(24, 22, 24, 14);
    column->setSpacing(12);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto* title = new TextLabel(QStringLiteral("Sessions"), 22, QFont::DemiBold, header);
    count_ = new TextLabel(QString(), 13, QFont::Normal, header);
    count_->setTone(TextLabel::Tone::secondary);
    search_ = new QLineEdit(header);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setAccessibleName(QStringLiteral("Search sessions"));
    search_->setClearButtonEnabled(false);
    search_->setFixedWidth(200);
    search_->setFont(Metrics().font(13));
    titleLine->addWidget(title, 0, Qt::AlignBaseline);
    titleLine->addWidget(count_, 0, Qt::AlignBaseline);
    titleLine->addStretch(1);
    titleLine->addWidget(search_, 0, Qt::AlignVCenter);
    column->addLayout(titleLine);
    connect(search_, &QLineEdit::textChanged, this, &SessionsListView::updateVisible);

    // The chips go on to a second row where the page is too narrow for all of them.
    auto* chipRow = new QWidget(header);
    auto* chips = new FlowLayout(6, chipRow);
    auto addChip = [&](const QString& title, std::optional<core::SessionKind> kind) {
        auto* chip = new FilterChip(title, chipRow);
        chips->addWidget(chip);
        chips_.push_back(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { setFilter(kind); });
    };
    // The order of the chips matters: "All" first, then the kinds as allCases() lists them,
    // because updateVisible() finds a chip's kind by its index.
    addChip(QStringLiteral("All"), std::nullopt);
    for (const core::SessionKind kind : core::allCases<core::SessionKind>()) {
        addChip(core::title(kind), kind);
    }
    column->addWidget(chipRow);
    return header;
}

void SessionsListView::setFilter(std::optional<core::SessionKind> filter) {
    filter_ = filter;
    updateVisible();
}

// isVisibleTo() gives the right answer even while the page itself is hidden, when isVisible()
// would be false for both.
EmptyStateView* SessionsListView::emptyState() const {
    if (noSessions_->isVisibleTo(this)) {
        return noSessions_;
    }
    return noMatches_->isVisibleTo(this) ? noMatches_ : nullptr;
}

void SessionsListView::reload() {
    // The index is only dropped here; the next search builds a new one from the new list.
    searchIndex_.reset();
    showCount();
}

// The position is looked up by id, and the index receives the entry at that same place, so that
// its results still point at the right sessions. Without an index there is nothing to adjust,
// since a later search reads the whole list.
void SessionsListView::insertRow(const QString& sessionID) {
    if (const auto position = model_.library().indexOf(sessionID); position && searchIndex_) {
        searchIndex_->insert(*position, model_.sessions()[static_cast<size_t>(*position)]);
    }
    showCount();
}

void SessionsListView::updateRow(const QString& sessionID) {
    if (const auto position = model_.library().indexOf(sessionID); position && searchIndex_) {
        searchIndex_->update(model_.sessions()[static_cast<size_t>(*position)]);
    }
    // The number of sessions is unchanged, but a new title, company, role or kind can make the
    // session enter or leave the current results.
    updateVisible();
}

// Removes by id, so it needs no position in the library's list.
void SessionsListView::removeRow(const QString& sessionID) {
    if (searchIndex_) {
        searchIndex_->remove(sessionID);
    }
    showCount();
}

void SessionsListView::showCount() {
    count_->setText(QString::number(model_.library().sessionCount()));
    updateVisible();
}

void SessionsListView::updateVisible() {
    // A search or a filter looks at every session: the rest of a list still being read is waited
    // for, and its reset comes back here.
    if ((filter_ || !SessionSearch::query(search_->text()).isEmpty()) && !model_.library().isComplete()) {
        // Chips, rows and empty states stay as they were until that reset. The filter and the
        // search text are already stored, so the later pass applies them.
        model_.library().completeList();
        return;
    }
    const auto kinds = core::allCases<core::SessionKind>();
    for (size_t index = 0; index < chips_.size(); ++index) {
        // Chip 0 is "All" and is selected when there is no filter; chip 1 stands for kinds[0], and
        // so on.
        chips_[index]->setSelected(index == 0 ? !filter_ : filter_ == kinds[index - 1]);
    }
    visible_ = shownPositions();
    const bool none = model_.sessions().empty();
    noSessions_->setVisible(none);
    // An empty library and a search without results are told apart here, so a filter on an empty
    // library still shows the invitation to create a session.
    noMatches_->setVisible(!none && visible_.empty());
    rows_->setVisible(!visible_.empty());
    // The rows get the address of the model's own list but a copy of the positions. After the list
    // changes, those positions may be off, which is why each library handler ends in this method.
    rows_->setRows(&model_.sessions(), visible_);
}

// Builds the index on the first search, so a page that is never searched does not pay for the
// lower-cased copies. Without a query the sessions are scanned directly, and with no filter
// either, all positions are returned in order.
std::vector<int> SessionsListView::shownPositions() {
    if (!SessionSearch::query(search_->text()).isEmpty()) {
        if (!searchIndex_) {
            searchIndex_.emplace(model_.sessions());
        }
        return searchIndex_->visible(filter_, search_->text());
    }
    const auto& sessions = model_.sessions();
    std::vector<int> kept;
    kept.reserve(sessions.size());
    for (int index = 0; index < static_cast<int>(sessions.size()); ++index) {
        if (!filter_ || sessions[static_cast<size_t>(index)].kind == *filter_) {
            kept.push_back(index);
        }
    }
    return kept;
}

void SessionsListView::requestDelete(const core::Session& session) {
    pendingDelete_ = session;
    // The answer may arrive after the page is gone; the QPointer is then null and the callback
    // does nothing.
    deletePrompt_.ask(this, session.displayTitle(),
                      QStringLiteral("Its transcript and answers are removed permanently."),
                      QStringLiteral("Delete session"), [page = QPointer(this)](bool confirmed) {
                          if (!page || !page->pendingDelete_) {
                              return;
                          }
                          // The session is copied out and pendingDelete_ emptied before the model
                          // is called, so the pending request is used up whether the answer was
                          // yes or no, and a repeated answer finds nothing to delete.
                          const core::Session session = *page->pendingDelete_;
                          page->pendingDelete_.reset();
                          if (confirmed) {
                              page->model_.deleteSession(session);
                          }
                      });
}

} // namespace velmo::app
