/*
 * Shows a sessions page over a given model and reads back its row widgets, which exist only for
 * the rows in view.
 */
#pragma once

#include "../App/AppModelFixture.h"
#include "FakeDeletePrompt.h"
#include "Screens/Sessions/SessionRow.h"
#include "Screens/Sessions/SessionRowList.h"
#include "Screens/Sessions/SessionsListView.h"

#include <QStringList>

namespace velmo::test {

// The sessions list page over the application model, at the main window's smallest page size.
class SessionsListFixture : public AppModelFixture {
protected:
    std::unique_ptr<app::SessionsListView> makePage(app::AppModel& model, QSize size = {683, 620}) {
        auto page = std::make_unique<app::SessionsListView>(model, prompt);
        page->resize(size);
        page->show();
        return page;
    }

    static QStringList rowTitles(const app::SessionsListView& page) {
        QStringList titles;
        for (app::SessionRow* row : page.rowList()->rowsInView()) {
            titles.append(row->state().title);
        }
        return titles;
    }

    // Null when the session is filtered out or scrolled out of view, not just when it doesn't
    // exist. Look the row up again after the list has changed.
    static app::SessionRow* rowOf(const app::SessionsListView& page, const QString& id) {
        for (app::SessionRow* row : page.rowList()->rowsInView()) {
            if (row->session().id == id) {
                return row;
            }
        }
        return nullptr;
    }

    // Pages from makePage ask through this one prompt, so a test can read the question and answer
    // it here.
    FakeDeletePrompt prompt;
};

} // namespace velmo::test
