/*
 * Works the session editor as a user would, with key presses, clicks and pastes on its widgets,
 * and checks what reaches the draft, the database, the route and the banner. The model, settings,
 * chooser and importer come from the fixture and are handed to each view, so the draft exists
 * apart from the view that shows it. Some tests prepare the draft before makeView(); others change
 * it under a shown view to check that the widgets follow. Imports finish when the test completes
 * them in the scripted importer.
 */
#include "Components/LimitedTextEdit.h"
#include "Components/PlaceholderTextEditor.h"
#include "Components/PlainToolTip.h"
#include "Components/ProgressSpinner.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingRow.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "EditorFixture.h"
#include "Model/SessionDraft.h"
#include "Screens/Editor/DetailsStep.h"
#include "Screens/Editor/EditorField.h"
#include "Screens/Editor/LinkImport.h"
#include "Screens/Editor/LinkSheet.h"
#include "Screens/Editor/NameSheet.h"
#include "Screens/Editor/PreferencesStep.h"
#include "Screens/Editor/SessionEditorView.h"
#include "Screens/Editor/StepConnector.h"
#include "Screens/Editor/StepRail.h"
#include "Screens/Editor/StepRow.h"
#include "Screens/Shell/BannerView.h"
#include "Screens/Shell/PageArea.h"
#include "Support/KeyPresses.h"
#include "Support/SentInput.h"
#include "Support/WidgetImage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace velmo::test {
namespace {

using namespace Qt::StringLiterals;
using app::SessionEditorView;

// Goes through the application's clipboard and the editor's own paste, so the text arrives as one
// insertion and meets the same limit as a user's. Whatever the clipboard held is replaced.
void paste(app::PlaceholderTextEditor* editor, const QString& text) {
    QApplication::clipboard()->setText(text);
    editor->editor()->paste();
}

// Moves a closed pop-up to the entry with the keyboard, as a user would, so that it announces the
// choice.
void choose(QComboBox* picker, int index) {
    // At most one of the two loops runs: from entry 0 to entry 3 it is three presses of Down. The
    // index must be one the keys can reach, because the loops end only on arrival.
    while (picker->currentIndex() < index)
        press(picker, Qt::Key_Down);
    while (picker->currentIndex() > index)
        press(picker, Qt::Key_Up);
}

// Moves down a pop-up whose entries may change as it goes until the entry titled `text` is chosen.
bool chooseDown(QComboBox* picker, const QString& text) {
    // The count is read again before each press because a choice can remove an entry. It also
    // bounds the search, so a title that is not in the list gives false instead of an endless
    // loop.
    for (int presses = 0; presses < picker->count() && picker->currentText() != text; ++presses)
        press(picker, Qt::Key_Down);
    return picker->currentText() == text;
}

QString currentTitle(const app::SegmentedPicker* picker) {
    // With no segment chosen the title is empty, so a comparison fails instead of reading through
    // a null pointer.
    const QAbstractButton* chosen = picker->segment(picker->currentIndex());
    return chosen ? chosen->text() : QString();
}

QStringList titles(const QList<QPushButton*>& buttons) {
    QStringList list;
    for (const QPushButton* button : buttons)
        list << button->text();
    return list;
}

// Gives the first button with that title, or null. Callers pass a fresh footerButtons() each time,
// since changing the step replaces buttons.
QPushButton* button(const QList<QPushButton*>& buttons, const QString& title) {
    for (QPushButton* candidate : buttons)
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

QStringList items(const QComboBox* picker) {
    QStringList list;
    for (int i = 0; i < picker->count(); ++i)
        list << picker->itemText(i);
    return list;
}

class SessionEditorViewTest : public EditorFixture {
protected:
    // The counters group digits as in 20,000 and the language names are in English, so the
    // expected texts need a fixed locale. It is the default for the whole process, not for one
    // view.
    SessionEditorViewTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each call builds a separate view on the same model. The colours are applied before the view
    // is shown, and the events are processed so that the layout has settled when a test measures
    // or clicks.
    std::unique_ptr<SessionEditorView> makeView(int step = 0,
                                                app::ColorScheme scheme = app::ColorScheme::light) {
        auto view = std::make_unique<SessionEditorView>(*model, settings, step, chooser, importer);
        app::SchemePalette::apply(view.get(), scheme);
        view->resize(780, 690);
        view->show();
        QApplication::processEvents();
        return view;
    }

    // Puts an ended session into the editor and returns it as it was stored, so that a test can
    // compare what is saved later with the original.
    core::Session storedForEditing() {
        core::Session stored = storedSession(u"stored"_s, core::SessionStatus::ended);
        model->reload();
        model->beginEditing(stored);
        return stored;
    }
};

TEST_F(SessionEditorViewTest, TheFooterAndRailFollowTheStepAndTheDraft) {
    auto view = makeView();
    EXPECT_EQ(view->rail()->title()->text(), u"Create session"_s);
    EXPECT_EQ(titles(view->footerButtons()), (QStringList{u"Cancel"_s, u"Next"_s}));
    EXPECT_TRUE(view->details()->isVisible());
    EXPECT_FALSE(view->preferences()->isVisible());

    // Straight to Preferences from the rail, without visiting Details.
    view->rail()->row(1)->click();
    EXPECT_EQ(view->step(), 1);
    EXPECT_TRUE(view->preferences()->isVisible());
    EXPECT_EQ(titles(view->footerButtons()),
              (QStringList{u"Cancel"_s, u"Back"_s, u"Create job interview session"_s}));
    // The last button of the last step is the prominent one; the title alone would not show that.
    EXPECT_NE(qobject_cast<app::ProminentButton*>(view->footerButtons().back()), nullptr);
    button(view->footerButtons(), u"Back"_s)->click();
    EXPECT_EQ(view->step(), 0);

    // The draft is replaced under the view already on screen, so the title and footer have to
    // follow the model without the view being built again.
    storedForEditing();
    EXPECT_EQ(view->rail()->title()->text(), u"Edit session"_s);
    EXPECT_EQ(titles(view->footerButtons()), (QStringList{u"Cancel"_s, u"Save changes"_s, u"Next"_s}));
    button(view->footerButtons(), u"Next"_s)->click();
    // An existing session can be saved from either step: Save changes stands before Next on
    // Details and comes last on Preferences.
    EXPECT_EQ(titles(view->footerButtons()), (QStringList{u"Cancel"_s, u"Back"_s, u"Save changes"_s}));
    for (QPushButton* footer : view->footerButtons())
        EXPECT_TRUE(footer->isEnabled()) << footer->text().toStdString();
}

TEST_F(SessionEditorViewTest, NextAndBackOutliveTheirOwnClicks) {
    auto view = makeView();
    view->show();
    // Next comes first because Back is in the footer only after the step has moved on.
    for (const QString& title : {u"Next"_s, u"Back"_s}) {
        SCOPED_TRACE(title.toStdString());
        // QPointer turns null when the button is destroyed, which lets the test tell a hidden
        // button from a deleted one.
        const QPointer<QPushButton> pressed = button(view->footerButtons(), title);
        ASSERT_NE(pressed, nullptr);
        velmo::test::click(pressed, pressed->rect().center());
        // The footer has already been rebuilt, although the old button still exists.
        EXPECT_FALSE(view->footerButtons().contains(pressed.data()));
        // Gone once the click is done, not inside it.
        ASSERT_FALSE(pressed.isNull());
        EXPECT_TRUE(pressed->isHidden());
        // Deferred deletions are delivered here on purpose. Deleting the button within its own
        // click would leave Qt working on a destroyed object when the handler returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(pressed.isNull());
    }
    EXPECT_EQ(view->step(), 0);
}

TEST_F(SessionEditorViewTest, SavingFromDetailsStoresEveryFieldOfTheDraft) {
    const core::Session stored = storedForEditing();
    auto view = makeView();
    // Typing adds to the end of the stored title, which is why the expected title below is the old
    // one plus the same suffix.
    type(view->details()->titleField(), u" v2"_s);
    button(view->footerButtons(), u"Save changes"_s)->click();

    auto saved = database->session(stored.id);
    // The outer value tells whether the read worked and the inner one whether the session was
    // found, hence the double dereference below.
    ASSERT_TRUE(saved && *saved);
    core::Session expected = stored;
    expected.title += u" v2"_s;
    // Comparing whole sessions also catches a field that the save dropped or changed by mistake.
    EXPECT_EQ(**saved, expected);
    EXPECT_EQ(model->route(), app::AppRoute{app::route::Review{stored.id}});
}

TEST_F(SessionEditorViewTest, ACreatedDraftMayHaveEveryDetailEmpty) {
    auto view = makeView();
    view->rail()->row(1)->click();
    // On Preferences the last footer button creates the session; nothing was typed before it.
    view->footerButtons().back()->click();
    const QString id = model->draft().id;
    auto saved = database->session(id);
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ((*saved)->title, QString());
    // A created session leads on to Connect, whereas saving an existing ended one returns to its
    // Review.
    EXPECT_EQ(model->route(), app::AppRoute{app::route::Connect{id}});
}

TEST_F(SessionEditorViewTest, ReturnGoesOnAndEscapeCancelsFromThePage) {
    auto view = makeView();
    press(view->details()->titleField(), Qt::Key_Return);
    EXPECT_EQ(view->step(), 1);
    // Details is hidden by now, yet a key sent to its field still has to reach the page and
    // cancel.
    press(view->details()->titleField(), Qt::Key_Escape);
    EXPECT_EQ(model->route(), app::AppRoute{app::route::Sessions{}});
    EXPECT_TRUE(database->sessionList()->empty());
}

TEST_F(SessionEditorViewTest, NextOpensThePreferencesAtTheirTopWithReturnCreatingTheSession) {
    auto view = makeView();
    // A low window makes the page taller than its viewport; the check on the bar's maximum below
    // confirms that there is something to scroll.
    view->resize(780, 420);
    QApplication::processEvents();
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    auto* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Starting at the very bottom makes the later check mean something, since a page that was at
    // the top already would pass without being moved.
    bar->setValue(bar->maximum());

    // The user's click on Next leaves the focus on the button, which the step replaces.
    view->footerButtons().last()->setFocus();
    press(view->details()->titleField(), Qt::Key_Return);
    ASSERT_EQ(view->step(), 1);
    QApplication::processEvents();
    // With the page at its top the step begins 28 pixels down in the viewport. If it were still
    // scrolled by 50, this would be 28 - 50 = -22.
    EXPECT_EQ(view->preferences()->mapTo(scroll->viewport(), QPoint()).y(), 28);

    // Return goes to whatever holds the focus now, not to a widget picked by the test, so a focus
    // lost with the replaced button would show up here.
    QWidget* focus = view->window()->focusWidget();
    ASSERT_NE(focus, nullptr) << "something has the focus";
    press(focus, Qt::Key_Return);
    EXPECT_EQ(database->sessionList()->size(), 1u);
}

TEST_F(SessionEditorViewTest, TheShellsBannersLeaveTheFooterUncovered) {
    // The page area beside the sidebar of a window at its narrowest.
    app::PageArea area;
    area.resize(680, 620);
    area.show();
    auto* view = new SessionEditorView(*model, settings, 0, chooser, importer);
    area.setPage(view);
    area.setBanner(
        app::Banner{QUuid::createUuid(), u"Imported a rather long file name résumé-final-v3.pdf"_s, false});
    QApplication::processEvents();
    const QRect banner = area.banner()->geometry();
    // A banner without a size could not overlap any button, and the loop below would pass without
    // checking anything.
    ASSERT_FALSE(banner.isEmpty());
    for (const QPushButton* button : view->footerButtons()) {
        // A button's own geometry is relative to its parent, so it is mapped to the page area to
        // be comparable with the banner's.
        const QRect placed(button->mapTo(&area, QPoint()), button->size());
        EXPECT_FALSE(placed.intersects(banner)) << button->text().toStdString();
    }
}

TEST_F(SessionEditorViewTest, TheKindChangesTheLabelsAndTheCreateButtonAndKeepsTheTexts) {
    auto view = makeView();
    app::DetailsStep* details = view->details();
    EXPECT_EQ(details->companyBlock()->label()->text(), u"Company"_s);
    EXPECT_EQ(details->roleBlock()->label()->text(), u"Role"_s);
    EXPECT_EQ(details->backgroundBlock()->label()->text(), u"Your résumé / background"_s);
    EXPECT_EQ(details->briefingBlock()->label()->text(), u"Job description"_s);
    EXPECT_EQ(details->briefingEditor()->editor()->placeholderText(), u"Paste the job description"_s);
    EXPECT_EQ(items(details->kindPicker()),
              (QStringList{u"Job interview"_s, u"Meeting"_s, u"Sales call"_s, u"Presentation / Q&A"_s,
                           u"General conversation"_s}));

    // The fields are filled under one kind so that the switch below can show that it changes
    // labels and leaves the texts alone.
    type(details->titleField(), u"Final"_s);
    type(details->companyField(), u"Acme"_s);
    type(details->roleField(), u"Lead"_s);
    type(details->backgroundEditor()->editor(), u"Ten years"_s);
    type(details->briefingEditor()->editor(), u"Agenda"_s);
    // Entry 1 is Meeting, one press of Down from the default Job interview.
    choose(details->kindPicker(), 1);

    EXPECT_EQ(model->draft().kind, core::SessionKind::meeting);
    EXPECT_EQ(details->companyBlock()->label()->text(), u"Organisation"_s);
    EXPECT_EQ(details->roleBlock()->label()->text(), u"Your role"_s);
    EXPECT_EQ(details->backgroundBlock()->label()->text(), u"About you"_s);
    EXPECT_EQ(details->briefingBlock()->label()->text(), u"Agenda / context"_s);
    EXPECT_EQ(details->briefingEditor()->editor()->placeholderText(), u"Paste the agenda or any notes"_s);
    const core::Session& draft = model->draft();
    EXPECT_EQ(draft.title, u"Final"_s);
    EXPECT_EQ(draft.company, u"Acme"_s);
    EXPECT_EQ(draft.role, u"Lead"_s);
    EXPECT_EQ(draft.background, u"Ten years"_s);
    EXPECT_EQ(draft.briefing, u"Agenda"_s);
    // The widgets are checked as well as the draft, since refreshing the labels could have reset
    // the fields.
    EXPECT_EQ(details->titleField()->text(), u"Final"_s);
    EXPECT_EQ(details->backgroundEditor()->text(), u"Ten years"_s);

    // Entry 3 is Presentation / Q&A. The button puts the kind's title in lower case, so Q&A
    // becomes q&a.
    choose(details->kindPicker(), 3);
    view->rail()->row(1)->click();
    EXPECT_EQ(view->footerButtons().back()->text(), u"Create presentation / q&a session"_s);
    // Changing the kind and the step works on the draft alone; nothing is stored before the create
    // button is pressed.
    EXPECT_EQ(database->sessionList()->size(), 0u);
}

TEST_F(SessionEditorViewTest, LongTextsAreKeptToTheirLimitsWithCounters) {
    auto view = makeView();
    app::PlaceholderTextEditor* background = view->details()->backgroundEditor();
    app::PlaceholderTextEditor* briefing = view->details()->briefingEditor();
    EXPECT_EQ(background->counterText(), u"0 / 20,000"_s);
    EXPECT_EQ(briefing->counterText(), u"0 / 10,000"_s);

    // Of 25,000 pasted characters the first 20,000 stay, rather than the paste being refused.
    paste(background, repeated(u"a"_s, 25000));
    EXPECT_EQ(model->draft().background.size(), 20000);
    EXPECT_EQ(background->counterText(), u"20,000 / 20,000"_s);
    // At the limit a typed character is dropped, and it does not push out one that is already
    // there.
    type(background->editor(), u"b"_s);
    EXPECT_EQ(model->draft().background, repeated(u"a"_s, 20000));

    paste(briefing, repeated(u"\u00E9"_s, 10001));
    EXPECT_EQ(model->draft().briefing, repeated(u"\u00E9"_s, 10000));

    view->setStep(1);
    app::PlaceholderTextEditor* instructions = view->preferences()->instructionsEditor();
    // A letter and its combining accent are two QChars but count as one character. The 4,100
    // pasted pairs are 8,200 QChars and are cut to 4,000 pairs, or 8,000 QChars, so the limit
    // never splits a pair.
    const QString accented = u"e\u0301"_s;
    paste(instructions, repeated(accented, 4100));
    EXPECT_EQ(model->draft().extraInstructions, repeated(accented, 4000));
    EXPECT_EQ(instructions->counterText(), u"4,000 / 4,000"_s);
}

TEST_F(SessionEditorViewTest, ImportingAFileGoesThroughTheChooserAndShowsItsBanner) {
    auto view = makeView();
    // No path stands for a chooser closed without a choice: it was opened once, but no request and
    // no banner follow.
    chooser.path = std::nullopt;
    view->details()->importBackgroundButton()->click();
    EXPECT_EQ(chooser.choices, 1);
    EXPECT_EQ(importer.requestCount(), 0u);
    EXPECT_EQ(model->banner(), std::nullopt);

    chooser.path = u"/home/me/notes/agenda.md"_s;
    view->details()->importBriefingButton()->click();
    ASSERT_EQ(importer.requestCount(), 1u);
    // 10,500 characters are 500 too many. The banner then says how much was kept, and names the
    // file without its folder.
    importer.complete(0, repeated(u"z"_s, 10500));
    EXPECT_EQ(view->details()->briefingEditor()->text(), repeated(u"z"_s, 10000));
    EXPECT_EQ(model->banner()->text, u"Imported the first 10,000 characters of agenda.md"_s);
}

TEST_F(SessionEditorViewTest, TheLinkSheetImportsOnePageAtATime) {
    auto view = makeView();
    EXPECT_EQ(view->details()->importLinkButton()->toolTip(),
              app::plainToolTip(u"Download a web page, such as a job posting, and use its text."_s));
    view->details()->importLinkButton()->click();
    app::LinkSheet* sheet = view->linkSheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Drawn inside the editor's window over a dimmed backdrop, not as a window of its own.
    EXPECT_FALSE(sheet->isWindow());
    EXPECT_EQ(sheet->window(), view->window());
    EXPECT_TRUE(view->rect().contains(QRect(sheet->mapTo(view.get(), QPoint()), sheet->size())));
    ASSERT_NE(sheet->backdrop(), nullptr);
    EXPECT_EQ(sheet->backdrop()->geometry(), view->rect());
    // The corner lies outside the sheet, so the hit there has to be the backdrop and not a widget
    // of the page.
    EXPECT_EQ(view->childAt(5, 5), sheet->backdrop()) << "the page below takes no clicks";
    EXPECT_EQ(sheet->width(), 440);
    EXPECT_EQ(sheet->addressField()->text(), QString());
    EXPECT_FALSE(sheet->importButton()->isEnabled());

    // Two spaces leave the button disabled, so the request below can come only from Return in the
    // field.
    type(sheet->addressField(), u"  "_s);
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    // Return in the field submits all the same, and the page's own Return does nothing.
    press(sheet->addressField(), Qt::Key_Return);
    ASSERT_EQ(importer.requestCount(), 1u);
    // The step shows whether Return also reached the page, where it would have meant Next.
    EXPECT_EQ(view->step(), 0);
    EXPECT_TRUE(sheet->spinner()->isVisible());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    // While the first request waits, neither Return nor the button starts another, but Cancel
    // stays enabled.
    press(sheet->addressField(), Qt::Key_Return);
    sheet->importButton()->click();
    EXPECT_EQ(importer.requestCount(), 1u);
    // A failure hides the spinner and leaves the sheet open, so the address can be corrected and
    // sent again as request 1.
    importer.complete(0, core::Unexpected{app::DocumentImportError::badAddress()});
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->spinner()->isVisible());
    EXPECT_EQ(model->banner()->text, u"That does not look like a web address."_s);

    sheet->addressField()->clear();
    type(sheet->addressField(), u"example.com/job"_s);
    ASSERT_TRUE(sheet->importButton()->isEnabled());
    sheet->importButton()->click();
    ASSERT_EQ(importer.requestCount(), 2u);
    EXPECT_EQ(importer.what(1), u"example.com/job"_s);
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    // The importer delivers plain text. Tags and entities in it are characters to keep, so nothing
    // is decoded a second time.
    importer.complete(1, u"<b>Senior</b> &amp; role"_s);
    EXPECT_FALSE(sheet->isVisible());
    // Shown as it came, never read as markup.
    EXPECT_EQ(view->details()->briefingEditor()->editor()->toPlainText(), u"<b>Senior</b> &amp; role"_s);

    // Opened again, it starts empty; Escape closes it and drops the download.
    view->details()->importLinkButton()->click();
    EXPECT_EQ(sheet->addressField()->text(), QString());
    type(sheet->addressField(), u"example.com"_s);
    sheet->importButton()->click();
    // The third request, index 2, is still waiting here, so closing the sheet has something to
    // cancel.
    press(sheet->addressField(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(importer.isCancelled(2));
    // Escape stops at the sheet; had the page seen it too, the editor would have been cancelled
    // and the route changed.
    EXPECT_EQ(model->route(), app::AppRoute{app::route::Editor{}});
}

TEST_F(SessionEditorViewTest, TheNameSheetProposesTheRoleAndSavesOnlyANamedBackground) {
    auto view = makeView();
    app::DetailsStep* details = view->details();
    EXPECT_FALSE(details->saveForReuseButton()->isEnabled());
    EXPECT_FALSE(details->useSavedButton()->isVisible());
    // Blanks and line breaks alone do not count as a background worth saving.
    type(details->backgroundEditor()->editor(), u" \n "_s);
    EXPECT_FALSE(details->saveForReuseButton()->isEnabled());
    type(details->backgroundEditor()->editor(), u"Go"_s);
    ASSERT_TRUE(details->saveForReuseButton()->isEnabled());

    details->saveForReuseButton()->click();
    app::NameSheet* sheet = view->nameSheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->width(), 380);
    // With no role typed yet, a general name is proposed.
    EXPECT_EQ(sheet->nameField()->text(), u"My background"_s);
    press(sheet->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    // Escape closes the sheet without saving under the proposed name.
    EXPECT_TRUE(model->backgrounds().empty());

    type(details->roleField(), u" Lead "_s);
    details->saveForReuseButton()->click();
    // The role is proposed exactly as typed, spaces included.
    EXPECT_EQ(sheet->nameField()->text(), u" Lead "_s);
    sheet->nameField()->clear();
    type(sheet->nameField(), u" \t"_s);
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // The name is typed after the blanks, yet it is stored as CV without them.
    type(sheet->nameField(), u"CV"_s);
    press(sheet->nameField(), Qt::Key_Return);

    EXPECT_FALSE(sheet->isVisible());
    ASSERT_EQ(model->backgrounds().size(), 1u);
    EXPECT_EQ(model->backgrounds()[0].name, u"CV"_s);
    EXPECT_EQ(model->banner()->text, u"Saved to your backgrounds"_s);
    // The button for saved backgrounds was hidden while there were none and appears with the
    // first, without a reload.
    EXPECT_TRUE(details->useSavedButton()->isVisible());
    ASSERT_EQ(details->useSavedMenu()->actions().size(), 1);
    EXPECT_EQ(details->useSavedMenu()->actions()[0]->text(), u"CV"_s);
}

TEST_F(SessionEditorViewTest, AFailedBackgroundSaveKeepsTheSheetOpenWithTheError) {
    // The save button is disabled for an empty background, so the draft gets one before the view
    // is built.
    editDraft([](core::Session& draft) { draft.background = u"Ten years"_s; });
    auto view = makeView();
    // Makes the database reject inserts into saved_backgrounds, so the save fails where a real one
    // could.
    refuse(u"INSERT"_s, u"saved_backgrounds"_s);
    view->details()->saveForReuseButton()->click();
    view->nameSheet()->saveButton()->click();

    EXPECT_TRUE(view->nameSheet()->isVisible());
    EXPECT_TRUE(view->nameSheet()->errorLine()->isVisible());
    EXPECT_TRUE(view->nameSheet()->errorLine()->text().startsWith(u"The background could not be saved: "_s));
    // The error is shown on the sheet, where the name can still be changed, and not in a banner as
    // well.
    EXPECT_EQ(model->banner(), std::nullopt);
    EXPECT_TRUE(model->backgrounds().empty());
    EXPECT_FALSE(view->details()->useSavedButton()->isVisible());
}

TEST_F(SessionEditorViewTest, ChoosingASavedBackgroundReplacesTheBackground) {
    // The two times, ten seconds apart, settle the menu's order: the newer Long comes first
    // although it is saved second.
    ASSERT_TRUE(database->saveBackground({u"a"_s, u"Older & wiser"_s, u"old"_s, time.now() - 10}));
    // 21,000 characters exceed the editor's limit, yet the database stores them; the cut comes
    // when the background is chosen.
    ASSERT_TRUE(database->saveBackground({u"b"_s, u"Long"_s, repeated(u"q"_s, 21000), time.now()}));
    // The backgrounds were written straight to the database, so the model has to read them before
    // the view fills its menu.
    model->reload();
    auto view = makeView();
    QMenu* menu = view->details()->useSavedMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), u"Long"_s);
    // In a menu text a single ampersand marks the shortcut letter, so a literal one has to be
    // doubled.
    EXPECT_EQ(menu->actions()[1]->text(), u"Older && wiser"_s);
    menu->actions()[0]->trigger();
    EXPECT_EQ(model->draft().background, repeated(u"q"_s, 20000));
    EXPECT_EQ(view->details()->backgroundEditor()->counterText(), u"20,000 / 20,000"_s);
}

TEST_F(SessionEditorViewTest, TheLanguagePickerKeepsALanguageTheSystemDoesNotList) {
    editDraft([](core::Session& draft) { draft.languageIdentifier = u"fr-FR"_s; });
    auto view = makeView(1);
    QComboBox* picker = view->preferences()->languagePicker();
    // The model lists no languages yet, so the draft's own is the sole entry and the picker is not
    // empty.
    EXPECT_EQ(items(picker), QStringList{u"French (France)"_s});

    // The flag in each entry tells whether the language is ready; German has false and is shown
    // with the note about downloading.
    model->setLanguages(
        {{u"en-US"_s, u"English (United States)"_s, true}, {u"de-DE"_s, u"German (Germany)"_s, false}});
    EXPECT_EQ(items(picker), (QStringList{u"French (France)"_s, u"English (United States)"_s,
                                          u"German (Germany) (downloads on first use)"_s}));
    // The draft's French goes before the listed languages and stays chosen, so a new list does not
    // change the draft.
    EXPECT_EQ(picker->currentIndex(), 0);

    ASSERT_TRUE(chooseDown(picker, u"German (Germany) (downloads on first use)"_s));
    EXPECT_EQ(model->draft().languageIdentifier, u"de-DE"_s);
    // Once another language is chosen, French has no reason to stay in the list, and German moves
    // from place 2 to place 1.
    EXPECT_EQ(items(picker),
              (QStringList{u"English (United States)"_s, u"German (Germany) (downloads on first use)"_s}));
    EXPECT_EQ(picker->currentText(), u"German (Germany) (downloads on first use)"_s);
}

TEST_F(SessionEditorViewTest, ANewSessionShowsItsDefaultsAndTheCaptionsFollowTheChoice) {
    auto view = makeView(1);
    // The first checks read the defaults of a draft nobody has touched; the later ones change each
    // control and compare the caption at once.
    app::PreferencesStep* step = view->preferences();
    EXPECT_EQ(step->formatPicker()->currentText(), u"Script + bullets"_s);
    EXPECT_EQ(step->formatRow()->captionLabel()->text(), u"A line to say first, then supporting points."_s);
    EXPECT_EQ(currentTitle(step->lengthPicker()), u"Balanced"_s);
    EXPECT_EQ(step->lengthRow()->captionLabel()->text(), u"About 120 words"_s);
    EXPECT_EQ(currentTitle(step->tonePicker()), u"Simple"_s);
    EXPECT_EQ(step->toneRow()->captionLabel()->text(), u"Plain words, short sentences."_s);
    EXPECT_FALSE(step->starSwitch()->isChecked());
    EXPECT_TRUE(step->saveTranscriptSwitch()->isChecked());

    step->lengthPicker()->segment(2)->click();
    EXPECT_EQ(step->lengthRow()->captionLabel()->text(), u"Up to about 250 words"_s);
    step->tonePicker()->segment(0)->click();
    EXPECT_EQ(step->toneRow()->captionLabel()->text(), u"Polished and professional."_s);
    // Script + bullets is the default, so choosing entry 0 moves up the list to plain bullets.
    choose(step->formatPicker(), 0);
    EXPECT_EQ(step->formatRow()->captionLabel()->text(), u"Short points to glance at while you talk."_s);
    step->starSwitch()->click();
    step->saveTranscriptSwitch()->click();

    const core::Session& draft = model->draft();
    EXPECT_EQ(draft.answerLength, core::AnswerLength::detailed);
    EXPECT_EQ(draft.answerTone, core::AnswerTone::formal);
    EXPECT_EQ(draft.answerFormat, core::AnswerFormat::bullets);
    // Each switch was clicked once, so both are now the opposite of their defaults.
    EXPECT_TRUE(draft.useSTAR);
    EXPECT_FALSE(draft.saveTranscript);
    EXPECT_TRUE(database->sessionList()->empty());
}

// Sets two switches on the same page against each other: auto answer is written to the settings at
// once, while the star switch belongs to the draft and is lost with it.
TEST_F(SessionEditorViewTest, AutoAnswerIsTheGlobalPreferenceAndSurvivesCancel) {
    const core::Session stored = storedForEditing();
    auto view = makeView(1);
    EXPECT_FALSE(view->preferences()->autoAnswerSwitch()->isChecked());
    view->preferences()->autoAnswerSwitch()->click();
    EXPECT_TRUE(settings.autoAnswer());
    view->preferences()->starSwitch()->click();
    button(view->footerButtons(), u"Cancel"_s)->click();

    EXPECT_TRUE(settings.autoAnswer());
    EXPECT_EQ(model->route(), app::AppRoute{app::route::Review{stored.id}});
    // The star switch was flipped before Cancel, so an unchanged stored value shows that the draft
    // was dropped.
    EXPECT_EQ((*database->session(stored.id))->useSTAR, stored.useSTAR);
    // The switch also follows a change made elsewhere, even after the editing was cancelled, as
    // long as the view exists.
    settings.setAutoAnswer(false);
    EXPECT_FALSE(view->preferences()->autoAnswerSwitch()->isChecked());
}

TEST_F(SessionEditorViewTest, TheRailShowsWhichStepsAreReached) {
    for (const app::ColorScheme scheme : {app::ColorScheme::light, app::ColorScheme::dark}) {
        auto view = makeView(0, scheme);
        const QColor accent = app::Theme::accent().resolved(scheme);
        // Counts the pixels of a drawn widget that lie near the accent colour. The tolerance of 8
        // lets slightly different shades count too.
        const auto accentPixels = [&](QWidget* widget) {
            const QImage image = renderWidget(*widget);
            return countOf(image, [&](const QColor& c) { return colorsNear(c, accent, 8); });
        };
        // On the first step neither the connector nor the second row may show any accent, which
        // gives the later counts a baseline of zero.
        EXPECT_EQ(accentPixels(view->rail()->connector()), 0);
        EXPECT_EQ(accentPixels(view->rail()->row(1)), 0);
        EXPECT_GT(accentPixels(view->rail()->row(0)), 100);
        EXPECT_TRUE(view->rail()->row(0)->isChecked());

        view->setStep(1);
        // The connector goes from no accent pixels to exactly 2 * 22 = 44. The rows are held only
        // to a lower bound of 100.
        EXPECT_EQ(accentPixels(view->rail()->connector()), 2 * 22);
        EXPECT_GT(accentPixels(view->rail()->row(1)), 100);
        EXPECT_FALSE(view->rail()->row(0)->isChecked());
        EXPECT_TRUE(view->rail()->row(1)->isChecked());

        // Pictures of both steps and both sheets, for looking at.
        if (const QString folder = qEnvironmentVariable("VELMO_EDITOR_PICTURES"); !folder.isEmpty()) {
            // The scheme is part of each file name, so the dark round does not overwrite the
            // pictures of the light one.
            const QString suffix = scheme == app::ColorScheme::dark ? u"dark"_s : u"light"_s;
            QDir().mkpath(folder);
            renderWidget(*view).save(QDir(folder).filePath(u"preferences-"_s + suffix + u".png"_s));
            renderWidget(*view->preferences())
                .save(QDir(folder).filePath(u"preferences-step-"_s + suffix + u".png"_s));
            // The rail checks are over by now, so the step can be changed freely for the pictures.
            view->setStep(0);
            renderWidget(*view).save(QDir(folder).filePath(u"details-"_s + suffix + u".png"_s));
            view->details()->importLinkButton()->click();
            renderWidget(*view->linkSheet())
                .save(QDir(folder).filePath(u"link-sheet-"_s + suffix + u".png"_s));
            // The first sheet is closed so that the name sheet is opened without it.
            view->linkSheet()->reject();
            // Saving for reuse needs a background, and its button would ignore the click without
            // one.
            editDraft([](core::Session& draft) { draft.background = u"Go"_s; });
            view->details()->saveForReuseButton()->click();
            renderWidget(*view->nameSheet())
                .save(QDir(folder).filePath(u"name-sheet-"_s + suffix + u".png"_s));
            // The message is put on the sheet directly, so the picture needs no failing database.
            view->nameSheet()->showError(u"The background could not be saved: disk I/O error"_s);
            renderWidget(*view->nameSheet())
                .save(QDir(folder).filePath(u"name-sheet-error-"_s + suffix + u".png"_s));
        }
    }
}

// Counts which of the draft's signals fire, while `context` lives.
void countDraftNotices(app::SessionDraft& draft, QObject& context, std::map<QString, int>& counts) {
    // Connecting through `context` ends the counting when it is destroyed. The name is copied into
    // the inner lambda, which outlives this call, but the map is held by reference and must exist
    // for as long as signals can fire.
    const auto count = [&](const QString& name, void (app::SessionDraft::*signal)()) {
        QObject::connect(&draft, signal, &context, [&counts, name] { ++counts[name]; });
    };
    using D = app::SessionDraft;
    // A signal that does not fire leaves no entry in the map, so comparing whole maps also shows
    // which ones stayed silent.
    count(u"replaced"_s, &D::replaced);
    count(u"isNew"_s, &D::isNewChanged);
    count(u"title"_s, &D::titleChanged);
    count(u"kind"_s, &D::kindChanged);
    count(u"company"_s, &D::companyChanged);
    count(u"role"_s, &D::roleChanged);
    count(u"background"_s, &D::backgroundChanged);
    count(u"briefing"_s, &D::briefingChanged);
    count(u"instructions"_s, &D::extraInstructionsChanged);
    count(u"language"_s, &D::languageChanged);
    count(u"length"_s, &D::answerLengthChanged);
    count(u"format"_s, &D::answerFormatChanged);
    count(u"tone"_s, &D::answerToneChanged);
    count(u"star"_s, &D::useSTARChanged);
    count(u"transcript"_s, &D::saveTranscriptChanged);
}

TEST_F(SessionEditorViewTest, AKeystrokeChangesOneFieldAndTellsOnlyItsReaders) {
    auto view = makeView();
    app::DetailsStep* details = view->details();
    // The instructions editor is on the step that is hidden at this point; typing into it has to
    // work the same way.
    const struct {
        QWidget* field;
        QString signal;
    } cases[] = {
        {details->titleField(), u"title"_s},
        {details->companyField(), u"company"_s},
        {details->roleField(), u"role"_s},
        {details->backgroundEditor()->editor(), u"background"_s},
        {details->briefingEditor()->editor(), u"briefing"_s},
        {view->preferences()->instructionsEditor()->editor(), u"instructions"_s},
    };
    for (const auto& c : cases) {
        // A new context and map in each round drop the connections of the round before, so its
        // counts cannot leak into this one.
        QObject context;
        std::map<QString, int> counts;
        countDraftNotices(model->sessionDraft(), context, counts);
        type(c.field, u"ab"_s);
        // Two letters give two notices of the field's own signal. An extra entry, such as
        // replaced, or a count other than 2 makes the maps differ.
        EXPECT_EQ(counts, (std::map<QString, int>{{c.signal, 2}})) << c.signal.toStdString();
    }
}

} // namespace
} // namespace velmo::test
