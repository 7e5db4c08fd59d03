/*
 * Checks the application model from the outside: a typical test fills the in-memory database and
 * settings, makes a model, calls one action, then compares route, banner, lists and database rows.
 * The model reads its lists when it is made, so rows a test writes directly afterwards reach them
 * only through a reload. Table tests make a new model for each case, and some replace the
 * fixture's `database` first so that no rows or triggers carry over. Time moves only by hand,
 * which makes time stamps and banner lifetimes exact.
 */
#include "AppModelFixture.h"

#include <Models/AnswerFormat.h>
#include <Models/AnswerTone.h>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using core::SessionStatus;
using test::AppModelFixture;

namespace {

using AppModelTest = AppModelFixture;

TEST_F(AppModelTest, StartsOnTheSessionsListWithADefaultDraft) {
    // Set before the model is made, yet the first draft below keeps en-US and balanced. The
    // preferences take effect when a new session is begun, not in this placeholder.
    settings.setDefaultLanguage(u"fr-FR"_s);
    settings.setDefaultAnswerLength(core::AnswerLength::detailed);
    const auto model = makeModel();

    EXPECT_EQ(model->route(), AppRoute{route::Sessions{}});
    EXPECT_FALSE(model->banner());
    EXPECT_FALSE(model->engineStatus());
    EXPECT_TRUE(model->draftIsNew());
    const auto& draft = model->draft();
    EXPECT_FALSE(draft.id.isEmpty());
    EXPECT_EQ(draft.title, QString());
    EXPECT_EQ(draft.kind, core::SessionKind::interview);
    EXPECT_EQ(draft.languageIdentifier, u"en-US"_s);
    EXPECT_EQ(draft.answerLength, core::AnswerLength::balanced);
    EXPECT_EQ(draft.answerFormat, core::AnswerFormat::scriptAndBullets);
    EXPECT_EQ(draft.answerTone, core::AnswerTone::simple);
    EXPECT_FALSE(draft.useSTAR);
    EXPECT_TRUE(draft.saveTranscript);
    EXPECT_EQ(draft.status, SessionStatus::ready);
    EXPECT_EQ(draft.createdAt, time.now());
    EXPECT_FALSE(draft.startedAt || draft.endedAt);
}

TEST_F(AppModelTest, ConstructionEndsSessionsLeftLiveAndLoadsTheLists) {
    auto open = storedSession(u"open"_s, SessionStatus::live);
    auto closed = storedSession(u"closed"_s, SessionStatus::live);
    // Still marked live, but with its end already recorded. Construction gives `open` the current
    // time as its end and must leave this earlier one alone.
    closed.endedAt = time.now() - 5;
    ASSERT_TRUE(database->saveSession(closed));
    core::SavedBackground background{u"bg"_s, u"CV"_s, u"text"_s, time.now()};
    ASSERT_TRUE(database->saveBackground(background));

    const auto model = makeModel();

    ASSERT_EQ(model->sessions().size(), 2u);
    EXPECT_EQ(model->session(u"open"_s)->status, SessionStatus::ended);
    EXPECT_EQ(model->session(u"open"_s)->endedAt, time.now());
    EXPECT_EQ(model->session(u"closed"_s)->endedAt, time.now() - 5);
    ASSERT_EQ(model->backgrounds().size(), 1u);
    // An unknown id gives an empty optional, not a default record.
    EXPECT_FALSE(model->session(u"unknown"_s));
}

TEST_F(AppModelTest, AnEmptyDirectKeyCountsAsNone) {
    // The configuration asks for the cloud engine. No account is made here, so the key decides:
    // without one, or with an empty one, the engine falls back to on-device.
    config.engine = core::EngineChoice::cloud;
    const struct {
        std::optional<QString> key;
        bool kept;
        core::EngineChoice engine;
    } cases[] = {
        {std::nullopt, false, core::EngineChoice::onDevice},
        {QString(), false, core::EngineChoice::onDevice},
        {u"sk-direct"_s, true, core::EngineChoice::cloud},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.value_or(u"<none>"_s).toStdString());
        // The settings outlive each model, so the last case also shows that the on-device result
        // of the case before does not stick.
        const auto model = makeModel(c.key);
        EXPECT_EQ(model->directKey().has_value(), c.kept);
        EXPECT_EQ(settings.engine(), c.engine);
    }
}

// The parameter is the banner's isError: notices and errors go through the same steps, each with
// its own duration.
class AppModelBannerTest : public AppModelFixture, public testing::WithParamInterface<bool> {};

TEST_P(AppModelBannerTest, TheNewestBannerWinsAndLeavesAfterItsTime) {
    const bool isError = GetParam();
    const double lasts = isError ? AppModel::errorBannerDuration : AppModel::bannerDuration;
    const auto model = makeModel();
    model->show(u"one"_s, isError);
    time.advance(1);
    model->show(u"two"_s, isError);
    time.advance(1);
    model->show(u"three"_s, isError);
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->text, u"three"_s);
    EXPECT_EQ(model->banner()->isError, isError);

    // The third banner went up at second 2, so its time ends at lasts + 2. This stops at lasts +
    // 1.99, after the first two would have ended (lasts and lasts + 1), and shows that their
    // timers do not take the newer banner down. The next step reaches lasts + 2.01.
    time.advance(lasts - 0.01);
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->text, u"three"_s);
    time.advance(0.02);
    EXPECT_FALSE(model->banner());
}

INSTANTIATE_TEST_SUITE_P(NoticeAndError, AppModelBannerTest, testing::Bool());

TEST_F(AppModelTest, TheSameTextTwiceIsANewBanner) {
    const auto model = makeModel();
    model->show(u"Saved"_s);
    // Each show gives a new id, so a repeated message still differs from the one before, although
    // text and kind are equal.
    const auto first = model->banner()->id;
    model->show(u"Saved"_s);
    EXPECT_NE(model->banner()->id, first);
}

TEST_F(AppModelTest, ANewSessionTakesTheDefaultsAndSavingOpensItsConnectStep) {
    settings.setDefaultLanguage(u"fr-FR"_s);
    settings.setDefaultAnswerLength(core::AnswerLength::brief);
    const auto model = makeModel();
    // The id of the placeholder draft, kept to prove that a new session does not take it over.
    const auto before = model->draft().id;

    model->beginNewSession(core::SessionKind::meeting, u"Weekly"_s);
    EXPECT_EQ(model->route(), AppRoute{route::Editor{}});
    EXPECT_TRUE(model->draftIsNew());
    EXPECT_NE(model->draft().id, before);
    EXPECT_EQ(model->draft().title, u"Weekly"_s);
    EXPECT_EQ(model->draft().kind, core::SessionKind::meeting);
    EXPECT_EQ(model->draft().languageIdentifier, u"fr-FR"_s);
    EXPECT_EQ(model->draft().answerLength, core::AnswerLength::brief);

    model->saveDraft();
    EXPECT_EQ(model->route(), AppRoute{route::Connect{model->draft().id}});
    ASSERT_EQ(model->sessions().size(), 1u);
    EXPECT_EQ(model->session(model->draft().id), model->draft());
    // The flag stays set after the save: saving does not turn the new draft into one opened for
    // editing.
    EXPECT_TRUE(model->draftIsNew());
}

TEST_F(AppModelTest, LeavingTheEditorGoesToThePageOfTheSession) {
    // An existing session leads to Connect when ready and to Review when ended, whether the edit
    // is saved or cancelled. A cancelled new session has no page of its own, so it leads back to
    // the list.
    const struct {
        SessionStatus status;
        bool isNew;
        bool save;
        std::function<AppRoute(const QString& id)> page;
    } cases[] = {
        {SessionStatus::ready, false, true, [](const QString& id) { return AppRoute{route::Connect{id}}; }},
        {SessionStatus::ended, false, true, [](const QString& id) { return AppRoute{route::Review{id}}; }},
        {SessionStatus::ready, false, false, [](const QString& id) { return AppRoute{route::Connect{id}}; }},
        {SessionStatus::ended, false, false, [](const QString& id) { return AppRoute{route::Review{id}}; }},
        {SessionStatus::ready, true, false, [](const QString&) { return AppRoute{route::Sessions{}}; }},
    };
    const auto stored = storedSession(u"s"_s);
    for (const auto& c : cases) {
        auto session = stored;
        session.status = c.status;
        // Writes the untouched record back with this case's status, so the title is "Stored" again
        // even if the case before saved "Edited".
        ASSERT_TRUE(database->saveSession(session));
        const auto model = makeModel();
        if (c.isNew)
            model->beginNewSession(core::SessionKind::general, QString());
        else
            model->beginEditing(session);
        EXPECT_EQ(model->draftIsNew(), c.isNew);
        auto edited = model->draft();
        edited.title = u"Edited"_s;
        model->setDraft(edited);
        if (c.save)
            model->saveDraft();
        else
            model->cancelEditing();
        EXPECT_EQ(model->route(), c.page(edited.id));
        // Cancelling does not restore the draft either. Whether the edit was kept shows only in
        // the database row, checked next.
        EXPECT_EQ(model->draft().title, u"Edited"_s);
        EXPECT_EQ(database->session(u"s"_s).value()->title, c.save ? u"Edited"_s : u"Stored"_s);
    }
}

TEST_F(AppModelTest, TheListLeavesOutTheLongTextsButEditingWorksOnTheWholeRecord) {
    const auto stored = storedSession(u"s"_s);
    const auto model = makeModel();
    ASSERT_EQ(model->sessions().size(), 1u);
    const auto listed = model->sessions().front();
    EXPECT_TRUE(listed.background.isEmpty() && listed.briefing.isEmpty() &&
                listed.extraInstructions.isEmpty());
    EXPECT_EQ(model->session(u"s"_s), stored);

    // The draft is opened from a list row, which lacks the long texts. The model has to fetch the
    // whole record by its id first, or the save below would write empty texts over the stored
    // ones.
    model->beginEditing(listed);
    EXPECT_EQ(model->draft(), stored);
    model->saveDraft();
    EXPECT_EQ(database->session(u"s"_s).value(), stored);
}

TEST_F(AppModelTest, OpenChoosesConnectForReadySessionsAndReviewOtherwise) {
    const auto model = makeModel();
    // Stored after the model read its lists, so opening a session must not depend on finding it
    // there.
    model->open(storedSession(u"r"_s, SessionStatus::ready));
    EXPECT_EQ(model->route(), AppRoute{route::Connect{u"r"_s}});
    model->open(storedSession(u"e"_s, SessionStatus::ended));
    EXPECT_EQ(model->route(), AppRoute{route::Review{u"e"_s}});
}

TEST_F(AppModelTest, AFailedSaveKeepsTheEditorOpenWithTheDraft) {
    const auto model = makeModel();
    model->beginNewSession(core::SessionKind::interview, u"Draft"_s);
    const auto draft = model->draft();
    // Placed after the draft has begun, so that the save is the step that fails.
    refuse(u"INSERT"_s, u"sessions"_s);

    model->saveDraft();

    EXPECT_EQ(model->route(), AppRoute{route::Editor{}});
    // Nothing reached the database, so the draft is the only copy of what was typed and has to
    // survive unchanged.
    EXPECT_EQ(model->draft(), draft);
    ASSERT_TRUE(model->banner());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith(u"The session could not be saved: SQLite error"_s))
        << model->banner()->text.toStdString();
}

TEST_F(AppModelTest, SavingTheLiveSessionKeepsItsStatusAndTimes) {
    const auto stored = storedSession(u"s"_s);
    const auto model = makeModel();
    const auto live = liveOf(stored);
    model->setLive(live);
    // Remembered from the live record, because the stored session is ready and has no start time
    // to compare with.
    const auto startedAt = live->state().session().startedAt;

    model->beginEditing(stored);
    auto edited = model->draft();
    edited.title = u"Renamed"_s;
    edited.company = u"Other"_s;
    // Makes the draft stale on purpose, like an editor opened before the session started. The text
    // edits have to reach the live record, while status and start time stay as the live session
    // has them.
    edited.status = SessionStatus::ready;
    edited.startedAt.reset();
    model->setDraft(edited);
    model->saveDraft();

    const auto record = live->state().session();
    EXPECT_EQ(record.title, u"Renamed"_s);
    EXPECT_EQ(record.company, u"Other"_s);
    EXPECT_EQ(record.status, SessionStatus::live);
    EXPECT_EQ(record.startedAt, startedAt);
    // The database must hold no competing version for readers: asking the model for this id gives
    // the live record, edits included.
    EXPECT_EQ(model->session(u"s"_s), record);
}

TEST_F(AppModelTest, TheLiveCopyIsTheFreshestSession) {
    const auto stored = storedSession(u"s"_s);
    const auto model = makeModel();
    model->setLive(liveOf(stored));
    auto changed = stored;
    changed.title = u"Changed elsewhere"_s;
    // Changed behind the model and then reloaded. session() still has to answer from the live
    // copy, with its own title, for as long as the session is live.
    ASSERT_TRUE(database->saveSession(changed));
    model->reload();

    EXPECT_EQ(model->session(u"s"_s)->status, SessionStatus::live);
    EXPECT_EQ(model->session(u"s"_s)->title, u"Stored"_s);
}

TEST_F(AppModelTest, TheDataRevisionRisesWithEveryStoreAndEveryLiveChange) {
    const auto stored = storedSession(u"s"_s);
    const auto model = makeModel();
    int notices = 0;
    QObject::connect(model.get(), &AppModel::dataRevisionChanged, [&] { ++notices; });
    auto revision = model->dataRevision();
    // True only if the revision rose with exactly one notice since the last check, so a second
    // notice for one action fails as well. It then takes the new value as its baseline, and so has
    // to be called once after each action.
    const auto rose = [&] {
        const bool moved = model->dataRevision() > revision && notices == 1;
        revision = model->dataRevision();
        notices = 0;
        return moved;
    };

    model->reload();
    EXPECT_TRUE(rose()) << "reload";
    model->duplicate(stored);
    EXPECT_TRUE(rose()) << "duplicate";
    model->setLive(liveOf(stored));
    EXPECT_TRUE(rose()) << "live started";
    // Ending counts as a change of its own, because readers go back from the live copy to the
    // stored one.
    model->setLive(nullptr);
    EXPECT_TRUE(rose()) << "live ended";
    // Route and banner are not session data, so neither the revision nor the number of notices may
    // move.
    model->setRoute(route::Settings{});
    model->show(u"Hello"_s);
    EXPECT_EQ(model->dataRevision(), revision);
    EXPECT_EQ(notices, 0);
}

TEST_F(AppModelTest, DeletingReturnsToTheListOnlyFromThePageOfTheDeletedSession) {
    // Session `a` is the one deleted. Its own Review and Connect pages would have nothing left to
    // show, so they give way to the list, while the page of `b` and the settings stay open.
    const struct {
        AppRoute shown;
        AppRoute after;
    } cases[] = {
        {route::Review{u"a"_s}, route::Sessions{}},
        {route::Connect{u"a"_s}, route::Sessions{}},
        {route::Review{u"b"_s}, route::Review{u"b"_s}},
        {route::Settings{}, route::Settings{}},
    };
    for (const auto& c : cases) {
        // The database is shared by all cases and the case before deleted `a`, so it has to be
        // stored again each time.
        const auto a = storedSession(u"a"_s, SessionStatus::ended);
        storedSession(u"b"_s, SessionStatus::ended);
        const auto model = makeModel();
        model->setRoute(c.shown);

        model->deleteSession(a);

        EXPECT_EQ(model->route(), c.after);
        ASSERT_TRUE(model->banner());
        // The id cannot be known beforehand and is copied from the banner itself, so the
        // comparison really covers text and kind.
        EXPECT_EQ(*model->banner(), (Banner{model->banner()->id, u"Session deleted"_s, false}));
        EXPECT_FALSE(model->session(u"a"_s));
        EXPECT_TRUE(model->session(u"b"_s));
    }
}

TEST_F(AppModelTest, TheLiveSessionCannotBeDeletedAndNothingCanBeErasedWhileLive) {
    const auto stored = storedSession(u"s"_s);
    const auto model = makeModel();
    model->setLive(liveOf(stored));
    // From this page a successful delete would return to the list, so the unchanged route at the
    // end shows that the delete was refused.
    model->setRoute(route::Review{u"s"_s});

    model->deleteSession(stored);
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->text, u"End the session before deleting it."_s);
    EXPECT_TRUE(model->banner()->isError);

    // Erasing is refused as a whole while any session is live, and its message replaces the banner
    // of the refused delete.
    model->eraseAllData();
    EXPECT_EQ(model->banner()->text, u"End the live session before erasing data."_s);
    EXPECT_TRUE(model->banner()->isError);

    EXPECT_TRUE(database->session(u"s"_s).value());
    EXPECT_EQ(model->route(), AppRoute{route::Review{u"s"_s}});
}

TEST_F(AppModelTest, ADuplicateIsAFreshCopyOpenedOnItsConnectStep) {
    // Without a title the copy is named after role and company of the stored record: `Buyer` and
    // `Acme` give "Buyer at Acme (copy)".
    const struct {
        QString title;
        QString copyTitle;
    } cases[] = {
        {u"Pitch"_s, u"Pitch (copy)"_s},
        {QString(), u"Buyer at Acme (copy)"_s},
    };
    for (const auto& c : cases) {
        // A new database for each case, so that the list holds exactly the original and its copy.
        database = core::Database::inMemory().value();
        const auto original = storedSession(u"o"_s, SessionStatus::ended, c.title);
        const auto model = makeModel();
        // Puts a minute between the two records, so a copy that kept the original's creation time
        // would be noticed.
        time.advance(60);

        // Passes the list row, which has no long texts. The comparison with the full original
        // below holds only if the copy is made from the stored record.
        model->duplicate(model->sessions().front());

        ASSERT_EQ(model->sessions().size(), 2u);
        // Takes no order of the list for granted: the copy is the row whose id is not the
        // original's.
        const auto* listed = &model->sessions()[0];
        if (listed->id == original.id)
            listed = &model->sessions()[1];
        const auto whole = model->session(listed->id);
        ASSERT_TRUE(whole);
        const auto* copy = &*whole;
        EXPECT_EQ(model->route(), AppRoute{route::Connect{copy->id}});
        EXPECT_EQ(copy->title, c.copyTitle);
        EXPECT_EQ(copy->status, SessionStatus::ready);
        EXPECT_EQ(copy->createdAt, time.now());
        EXPECT_FALSE(copy->startedAt || copy->endedAt);
        // Sets the six fields that a copy may change back to the original's values, so that one
        // comparison covers the rest of the record.
        auto rest = *copy;
        rest.id = original.id;
        rest.title = original.title;
        rest.status = original.status;
        rest.createdAt = original.createdAt;
        rest.startedAt = original.startedAt;
        rest.endedAt = original.endedAt;
        EXPECT_EQ(rest, original);
        // Duplicating must leave the original as it was, still ended and with its times.
        EXPECT_EQ(database->session(original.id).value(), original);
        EXPECT_FALSE(model->banner());
    }
}

TEST_F(AppModelTest, ErasingEmptiesBothListsAndReturnsToTheList) {
    storedSession(u"s"_s);
    ASSERT_TRUE(database->saveBackground({u"bg"_s, u"CV"_s, u"text"_s, time.now()}));
    const auto model = makeModel();
    // Starts away from the sessions list, so that the return to it is a real change of route.
    model->setRoute(route::Backgrounds{});

    model->eraseAllData();

    EXPECT_TRUE(model->sessions().empty());
    EXPECT_TRUE(model->backgrounds().empty());
    EXPECT_EQ(model->route(), AppRoute{route::Sessions{}});
    EXPECT_EQ(model->banner()->text, u"All sessions and saved backgrounds were erased"_s);
    EXPECT_FALSE(model->banner()->isError);
}

TEST_F(AppModelTest, ABackgroundWithoutAnIdentifierIsStoredAsANewRecordAndAnEditedOneInPlace) {
    ASSERT_TRUE(database->saveBackground({u"old"_s, u"CV"_s, u"old text"_s, time.now() - 60}));
    const auto model = makeModel();

    // An empty id asks for a new record. Two calls with the same title and text therefore give two
    // records, and the time of 0 passed in is replaced by the current one.
    const auto first = model->saveBackground({QString(), u"CV"_s, u"new text"_s, 0});
    const auto second = model->saveBackground({QString(), u"CV"_s, u"new text"_s, 0});

    ASSERT_TRUE(first.hasValue());
    ASSERT_TRUE(second.hasValue());
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->updatedAt, time.now());
    ASSERT_EQ(model->backgrounds().size(), 3u);
    // The newest background comes first: `old` was stored with a time 60 seconds back, so it
    // stands behind the two new ones.
    EXPECT_EQ(model->backgrounds().back().id, u"old"_s);
    // The outcome is returned to the caller, and a successful save raises no banner.
    EXPECT_EQ(model->banner(), std::nullopt);

    // Without this step the edited record would share its time with the two new ones, and standing
    // first in the list would prove nothing. The count stays at 3 because a known id is replaced,
    // not added.
    time.advance(5);
    const auto edited = model->saveBackground({u"old"_s, u"CV 2"_s, u"edited"_s, 0});
    ASSERT_TRUE(edited.hasValue());
    ASSERT_EQ(model->backgrounds().size(), 3u);
    EXPECT_EQ(model->backgrounds().front(),
              (core::SavedBackground{u"old"_s, u"CV 2"_s, u"edited"_s, time.now()}));
}

TEST_F(AppModelTest, AFailedBackgroundStoreReportsItsErrorAndStillReloads) {
    const auto model = makeModel();
    // Written past the model after it read its lists, so it can appear below only if the failed
    // save still reloads them.
    ASSERT_TRUE(database->saveBackground({u"other"_s, u"Pitch"_s, u"text"_s, time.now()}));
    refuse(u"INSERT"_s, u"saved_backgrounds"_s);

    const auto added = model->saveBackground({QString(), u"CV"_s, u"text"_s, 0});

    ASSERT_FALSE(added.hasValue());
    // The database's own message has to reach the caller through the returned error.
    EXPECT_TRUE(added.error().description().contains(u"disk refused"_s));
    ASSERT_EQ(model->backgrounds().size(), 1u);
    EXPECT_EQ(model->backgrounds().front().id, u"other"_s);
}

TEST_F(AppModelTest, FailedDeletesDuplicatesAndErasesReportTheDatabaseError) {
    // `refused` is the operation blocked on the sessions table while `act` runs, and `prefix` is
    // how the banner has to begin. The rest of the banner comes from the database.
    const struct {
        const char* name;
        QString refused;
        std::function<void(AppModel&, const core::Session&)> act;
        QString prefix;
    } cases[] = {
        {"delete", u"DELETE"_s, [](AppModel& m, const core::Session& s) { m.deleteSession(s); },
         u"The session could not be deleted: SQLite error"_s},
        {"duplicate", u"INSERT"_s, [](AppModel& m, const core::Session& s) { m.duplicate(s); },
         u"The session could not be duplicated: SQLite error"_s},
        {"erase", u"DELETE"_s, [](AppModel& m, const core::Session&) { m.eraseAllData(); },
         u"The data could not be erased: SQLite error"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database also drops the trigger of the case before. The first and third case both
        // refuse DELETE on sessions, and creating a trigger of the same name twice would fail.
        database = core::Database::inMemory().value();
        const auto session = storedSession(u"s"_s, SessionStatus::ended);
        const auto model = makeModel();
        model->setRoute(route::Review{u"s"_s});
        // Has to come after the session is stored, since the duplicate case refuses every INSERT
        // from here on.
        refuse(c.refused, u"sessions"_s);

        c.act(*model, session);

        ASSERT_TRUE(model->banner());
        EXPECT_TRUE(model->banner()->isError);
        EXPECT_TRUE(model->banner()->text.startsWith(c.prefix)) << model->banner()->text.toStdString();
        EXPECT_TRUE(model->banner()->text.contains(u"disk refused"_s)) << model->banner()->text.toStdString();
        // A failed action leaves the user where they were: the page stays, and the list still
        // holds its one session.
        EXPECT_EQ(model->route(), AppRoute{route::Review{u"s"_s}});
        EXPECT_EQ(model->sessions().size(), 1u);
    }
}

TEST_F(AppModelTest, PrivacyIsReappliedAfterEachChangeButNotAtStart) {
    const auto model = makeModel();
    // Runs whatever the start has scheduled, so the zero below also rules out a delayed signal.
    time.runPending();
    EXPECT_EQ(privacyApplied, 0);

    settings.setHideFromScreenShare(false);
    // The setter only schedules the work. The signal comes with the next run of the scheduler,
    // which is why the count is still 0 here and 1 after runPending.
    EXPECT_EQ(privacyApplied, 0);
    time.runPending();
    EXPECT_EQ(privacyApplied, 1);
}

TEST_F(AppModelTest, MeetingDetectionFollowsThePreferenceFromTheStart) {
    settings.setDetectMeetings(true);
    const auto model = makeModel();
    // Even with the preference on beforehand, the monitor is not started by the constructor itself
    // but by the first run of the scheduler.
    EXPECT_FALSE(model->meetingMonitor().isRunning());
    time.runPending();
    EXPECT_TRUE(model->meetingMonitor().isRunning());

    model->handle(core::MeetingDetectionEvent::started(u"Zoom"_s));
    EXPECT_EQ(model->detectedMeetingApp(), u"Zoom"_s);
    // Switching detection off has to stop the monitor and also withdraw the open prompt, which
    // shows as the empty entry after Zoom.
    settings.setDetectMeetings(false);
    time.runPending();
    EXPECT_FALSE(model->meetingMonitor().isRunning());
    EXPECT_FALSE(model->detectedMeetingApp());
    EXPECT_EQ(prompts, (std::vector<std::optional<QString>>{u"Zoom"_s, std::nullopt}));
}

TEST_F(AppModelTest, AMeetingStartIsIgnoredWhileLiveAndItsEndBecomesALiveNotice) {
    const auto model = makeModel();
    const auto live = liveOf(storedSession(u"s"_s));
    // From here on meeting events belong to the live session: a start opens no prompt, and an end
    // becomes a notice inside the session.
    model->setLive(live);

    model->handle(core::MeetingDetectionEvent::started(u"Zoom"_s));
    EXPECT_FALSE(model->detectedMeetingApp());
    model->handle(core::MeetingDetectionEvent::ended(u"Zoom"_s));

    // No signal at all, not even a closing one, since no prompt was ever open.
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(live->state().notice(),
              u"Zoom stopped using the microphone. End the session when you are done."_s);
}

TEST_F(AppModelTest, AnEndedMeetingClosesItsPrompt) {
    const auto model = makeModel();
    model->handle(core::MeetingDetectionEvent::started(u"Teams"_s));
    model->handle(core::MeetingDetectionEvent::ended(u"Teams"_s));
    // The name is cleared along with the prompt, so a session started later would not be named
    // after a call that is over.
    EXPECT_FALSE(model->detectedMeetingApp());
    EXPECT_EQ(prompts, (std::vector<std::optional<QString>>{u"Teams"_s, std::nullopt}));
}

TEST_F(AppModelTest, ADetectedMeetingBecomesACallSession) {
    // A session can also be started with nothing detected. The title then says "Meeting" where the
    // name of the app would stand.
    const struct {
        std::optional<QString> detected;
        QString title;
    } cases[] = {{u"Zoom"_s, u"Zoom call"_s}, {std::nullopt, u"Meeting call"_s}};
    for (const auto& c : cases) {
        database = core::Database::inMemory().value();
        settings.setDefaultLanguage(u"es-ES"_s);
        const auto model = makeModel();
        if (c.detected)
            model->handle(core::MeetingDetectionEvent::started(*c.detected));
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        mainWindowShown = 0;

        model->startSessionForDetectedMeeting();

        ASSERT_EQ(model->sessions().size(), 1u);
        const auto& session = model->sessions().front();
        EXPECT_EQ(session.title, c.title);
        EXPECT_EQ(session.kind, core::SessionKind::meeting);
        EXPECT_EQ(session.languageIdentifier, u"es-ES"_s);
        EXPECT_EQ(session.status, SessionStatus::ready);
        EXPECT_EQ(model->route(), AppRoute{route::Connect{session.id}});
        EXPECT_EQ(mainWindowShown, 1);
        // Starting the session uses up the detection, so the same meeting is not offered again.
        EXPECT_FALSE(model->detectedMeetingApp());
    }
}

TEST_F(AppModelTest, AMeetingSessionThatCannotBeSavedOpensNoConnectStep) {
    const auto model = makeModel();
    model->handle(core::MeetingDetectionEvent::started(u"Zoom"_s));
    // Placed after the detection, so the start gets as far as saving its new session and fails
    // there.
    refuse(u"INSERT"_s, u"sessions"_s);

    model->startSessionForDetectedMeeting();

    EXPECT_EQ(model->route(), AppRoute{route::Sessions{}});
    ASSERT_TRUE(model->banner());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith(u"The session could not be saved: SQLite error"_s));
    // The main window is asked for even though nothing was saved, as the error banner needs a
    // window to be seen in.
    EXPECT_EQ(mainWindowShown, 1);
}

} // namespace

namespace {

TEST_F(AppModelTest, SavingOneSessionPatchesItsRowWithoutReadingTheLists) {
    const auto stored = storedSession(u"s"_s);
    // A second row, so that the final comparison also shows that the rest of the list and its
    // order were left alone.
    storedSession(u"t"_s);
    const auto model = makeModel();
    // One log for all three signals, connected after the first load so that this load is not in
    // it. Finding exactly `s` proves a single row update and no reset of either list.
    QStringList events;
    auto& library = model->library();
    QObject::connect(&library, &SessionLibrary::sessionsReset, [&] { events.append(u"reset"_s); });
    QObject::connect(&library, &SessionLibrary::backgroundsReset, [&] { events.append(u"backgrounds"_s); });
    QObject::connect(&library, &SessionLibrary::sessionUpdated,
                     [&](const QString& id) { events.append(id); });

    model->beginEditing(stored);
    auto draft = model->draft();
    draft.title = u"Renamed"_s;
    model->setDraft(draft);
    model->saveDraft();

    EXPECT_EQ(events, QStringList{u"s"_s});
    // The patched list has to equal a fresh read of the database, so the changed row must leave
    // out the long texts just as a listed one does.
    EXPECT_EQ(model->sessions(), database->sessionList().value());
}

} // namespace
