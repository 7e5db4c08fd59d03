/*
 * Works the backgrounds page as a user would, through its buttons, its sheet and its delete
 * dialog, and checks the result both on the page and in the database. Tests that need rows store
 * them first, then call makePage(), which builds the model on its first call. Imports get their
 * file from a fake chooser and end later, so they are waited for; other clicks are followed by
 * settle(). Errors show up in the sheet after a failed save and in the model's banner after a
 * failed import or delete.
 */
#include "../App/AppModelFixture.h"
#include "Components/ConfirmationDialog.h"
#include "Components/EmptyStateView.h"
#include "Components/LimitedTextEdit.h"
#include "Components/LineLimitedLabel.h"
#include "Components/PlaceholderTextEditor.h"
#include "Components/ProminentButton.h"
#include "Components/TextLabel.h"
#include "Screens/Backgrounds/BackgroundCard.h"
#include "Screens/Backgrounds/BackgroundEditor.h"
#include "Screens/Backgrounds/BackgroundsView.h"
#include "Services/DocumentImporter.h"
#include "Support/FakeDocumentChooser.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

class BackgroundsViewTest : public test::AppModelFixture {
protected:
    // The model is made here and not in the fixture's constructor, so that it starts with the rows
    // a test has stored by then. The page holds references to the model, the importer and the
    // chooser, and must be gone before the fixture is.
    std::unique_ptr<BackgroundsView> makePage() {
        if (!model)
            model = makeModel();
        auto page = std::make_unique<BackgroundsView>(*model, importer, chooser);
        page->resize(800, 600);
        page->show();
        return page;
    }

    // Writes past the model and keeps the given update time, where a save through the page would
    // set the current one. Call it before makePage().
    void storeBackground(const QString& id, const QString& name, const QString& text, double updatedAt) {
        ASSERT_TRUE(database->saveBackground({id, name, text, updatedAt}));
    }

    static QStringList namesOf(const BackgroundsView& page) {
        QStringList names;
        for (const auto* card : page.cards())
            names.append(card->nameLabel()->text());
        return names;
    }

    // Writes a text file into the temporary folder and has the chooser answer with it.
    void chooseFile(const QString& name, const QByteArray& contents) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A failed ASSERT leaves only this helper, and the chooser then keeps its former answer.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closing writes the contents out before the importer opens the same path.
        file.close();
        chooser.path = path;
    }

    // Setting the fields from code still sends their change signals, so the save button follows as
    // it would with typing.
    static void type(BackgroundEditor& editor, const QString& name, const QString& text) {
        editor.nameField()->setText(name);
        editor.textEditor()->editor()->setPlainText(text);
    }

    // Runs the events already queued. Call it after a click before looking at the sheet or the
    // cards, which may only change once control is back in the event loop.
    static void settle() { QCoreApplication::processEvents(); }

    QTemporaryDir folder;
    DocumentImporter importer{time};
    // Without a path it answers as if the user had cancelled.
    test::FakeDocumentChooser chooser;
    std::unique_ptr<AppModel> model;
};

TEST_F(BackgroundsViewTest, WithNothingSavedThePageOffersAnImportAndNoList) {
    const auto page = makePage();
    // The empty state exists only while there are no cards; with a stored background emptyState()
    // is null.
    ASSERT_NE(page->emptyState(), nullptr);
    EXPECT_EQ(page->emptyState()->titleLabel()->text(), u"Nothing saved yet"_s);
    EXPECT_EQ(page->emptyState()->messageLabel()->text(),
              u"Import your résumé as a PDF, Word or text file, or paste it in."_s);
    ASSERT_NE(page->emptyState()->actionButton(), nullptr);
    EXPECT_EQ(page->emptyState()->actionButton()->text(), u"Import file…"_s);
    EXPECT_TRUE(page->cards().isEmpty());

    // A cancelled chooser opens nothing.
    page->emptyState()->actionButton()->click();
    // The one choice shows that the button did ask for a file, so the missing sheet comes from the
    // cancelled answer.
    EXPECT_EQ(chooser.choices, 1);
    EXPECT_EQ(page->sheet(), nullptr);
}

TEST_F(BackgroundsViewTest, CardsListTheBackgroundsNewestFirstWithTheirCaption) {
    // The older one, from 30 days before, is stored first, so the expected order cannot come from
    // the order of storing.
    storeBackground(u"old"_s, u"Old CV"_s, u"Some text"_s, time.now() - 86400 * 30);
    storeBackground(u"new"_s, u"Pitch"_s, QString(u'x').repeated(1234), time.now());
    const auto page = makePage();
    EXPECT_EQ(page->emptyState(), nullptr);
    EXPECT_EQ(namesOf(*page), (QStringList{u"Pitch"_s, u"Old CV"_s}));
    const auto* card = page->cards()[0];
    // The page uses the default locale, so the number is formatted with it here too. The date is
    // left out of the comparison.
    EXPECT_TRUE(
        card->captionLabel()->text().startsWith(QLocale().toString(1234) + u" characters · updated "_s))
        << card->captionLabel()->text().toStdString();
    EXPECT_EQ(card->editButton()->text(), u"Edit"_s);
    EXPECT_EQ(card->deleteButton()->text(), u"Delete"_s);
}

TEST_F(BackgroundsViewTest, ThePreviewShowsLineBreaksAsSpaces) {
    // Holds a bare line feed, a space followed by two CR LF pairs, and the line separator U+2028.
    // Each run becomes one space: the five characters after "engineer" shrink to one.
    storeBackground(u"cv"_s, u"CV"_s, u"Jane Doe\nSenior engineer \r\n\r\nTen years\u2028Berlin"_s,
                    time.now());
    const auto page = makePage();
    // The label's width is used below, so the layout has to be done first.
    settle();
    const auto* text = page->cards()[0]->textLabel();
    EXPECT_EQ(text->lines(text->width()), QStringList{u"Jane Doe Senior engineer Ten years Berlin"_s});
}

TEST_F(BackgroundsViewTest, NewOpensAnEmptySheetWhoseSaveWaitsForANameAndAText) {
    const auto page = makePage();
    page->newButton()->click();
    auto* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(page->sheet()->isVisible());
    EXPECT_EQ(page->sheet()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(editor->nameField()->text().isEmpty());
    EXPECT_TRUE(editor->textEditor()->text().isEmpty());
    EXPECT_EQ(editor->nameField()->placeholderText(), u"Name"_s);
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    // Each half is tried blank while the other is filled, then both are valid with white space
    // around them.
    type(*editor, u"   "_s, u"Ten years"_s);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    type(*editor, u"CV"_s, u"\n\n"_s);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    type(*editor, u" CV "_s, u"Ten years\n"_s);
    ASSERT_TRUE(editor->saveButton()->isEnabled());

    // Moves the clock while the sheet is open: the stored time must be that of the save, not that
    // of the opening.
    time.advance(60);
    editor->saveButton()->click();
    settle();
    EXPECT_EQ(page->sheet(), nullptr);
    const auto stored = database->backgrounds().value();
    ASSERT_EQ(stored.size(), 1u);
    // Stored as typed.
    EXPECT_EQ(stored[0].name, u" CV "_s);
    EXPECT_EQ(stored[0].text, u"Ten years\n"_s);
    EXPECT_EQ(stored[0].updatedAt, time.now());
    EXPECT_EQ(namesOf(*page), QStringList{u" CV "_s});
}

TEST_F(BackgroundsViewTest, SavingAnEditedBackgroundMovesItToTheTop) {
    // 100 and 50 seconds old, so First starts below Second. Saving sets its time to now, which
    // puts it on top.
    storeBackground(u"a"_s, u"First"_s, u"one"_s, time.now() - 100);
    storeBackground(u"b"_s, u"Second"_s, u"two"_s, time.now() - 50);
    const auto page = makePage();
    ASSERT_EQ(namesOf(*page), (QStringList{u"Second"_s, u"First"_s}));

    page->cards()[1]->editButton()->click();
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->nameField()->text(), u"First"_s);
    page->editor()->nameField()->setText(u"First, edited"_s);
    page->editor()->saveButton()->click();
    settle();
    EXPECT_EQ(namesOf(*page), (QStringList{u"First, edited"_s, u"Second"_s}));
    // Still two rows: the edit kept its id and replaced the old record.
    EXPECT_EQ(database->backgrounds().value().size(), 2u);
    EXPECT_EQ(model->backgrounds().front().updatedAt, time.now());
}

TEST_F(BackgroundsViewTest, AFailedSaveKeepsTheSheetOpenWithTheEditAndTheReason) {
    const auto page = makePage();
    // Set up after the page is built; from here on the database turns down each insert into this
    // table.
    refuse(u"INSERT"_s, u"saved_backgrounds"_s);
    page->newButton()->click();
    auto* editor = page->editor();
    type(*editor, u"CV"_s, u"Ten years"_s);
    editor->saveButton()->click();
    settle();

    // The same editor object, not a new sheet filled again: what was typed was never taken away.
    ASSERT_EQ(page->editor(), editor);
    EXPECT_TRUE(page->sheet()->isVisible());
    EXPECT_TRUE(editor->errorLabel()->isVisibleTo(editor));
    EXPECT_TRUE(editor->errorLabel()->text().startsWith(u"The background could not be saved: "_s))
        << editor->errorLabel()->text().toStdString();
    // The database's own message is passed on after the page's introduction.
    EXPECT_TRUE(editor->errorLabel()->text().contains(u"disk refused"_s));
    EXPECT_EQ(editor->nameField()->text(), u"CV"_s);
    EXPECT_EQ(editor->textEditor()->text(), u"Ten years"_s);
    EXPECT_TRUE(database->backgrounds().value().empty());

    // Once the disk takes it again the same edit goes in.
    ASSERT_TRUE(database->connection().execute(u"DROP TRIGGER refuse_INSERT_saved_backgrounds"_s));
    editor->saveButton()->click();
    settle();
    EXPECT_EQ(page->sheet(), nullptr);
    EXPECT_EQ(namesOf(*page), QStringList{u"CV"_s});
}

TEST_F(BackgroundsViewTest, AnImportOpensTheSheetOnTheFirstTwentyThousandCharactersAndCancelStoresNothing) {
    // 30,000 plain letters, one byte and one character each, of which the first 20,000 are kept.
    chooseFile(u"CV 2026.txt"_s, QByteArray(30000, 'a'));
    const auto page = makePage();
    page->importButton()->click();
    // The import ends some time after the click. The wait is given the virtual clock as well,
    // because the importer was built on it.
    ASSERT_TRUE(test::waitUntil([&] { return page->editor() != nullptr; }, 10000, &time));
    auto* editor = page->editor();
    EXPECT_EQ(editor->nameField()->text(), u"CV 2026"_s);
    EXPECT_EQ(editor->textEditor()->text(), QString(20000, u'a'));
    EXPECT_EQ(model->banner(), std::nullopt);

    editor->cancelButton()->click();
    settle();
    EXPECT_EQ(page->sheet(), nullptr);
    // An import only fills the sheet; nothing is written before Save.
    EXPECT_TRUE(database->backgrounds().value().empty());
}

TEST_F(BackgroundsViewTest, AFailedImportShowsTheImportersReasonAndOpensNoSheet) {
    // The file is not empty, but white space alone counts as no text.
    chooseFile(u"empty.txt"_s, "   \n\n");
    const auto page = makePage();
    page->importButton()->click();
    // Here the banner marks the end of the import, since no sheet will come.
    ASSERT_TRUE(test::waitUntil([&] { return model->banner().has_value(); }, 10000, &time));
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_EQ(model->banner()->text,
              u"No text was found in \"empty.txt\". Scanned PDFs need text recognition first."_s);
    EXPECT_EQ(page->sheet(), nullptr);
}

TEST_F(BackgroundsViewTest, DeletingAsksAndReturnsToTheEmptyStateAfterTheLastOne) {
    storeBackground(u"a"_s, u"Only one"_s, u"text"_s, time.now());
    const auto page = makePage();
    page->cards()[0]->deleteButton()->click();
    auto* confirmation = page->deleteConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), u"Delete \"Only one\"?"_s);
    EXPECT_TRUE(confirmation->informativeText().isEmpty());
    EXPECT_EQ(confirmation->destructiveButton()->text(), u"Delete"_s);
    EXPECT_EQ(confirmation->windowTitle(), u"Delete background"_s);

    // Cancelling has to leave the row in place, and the next click on the card must ask again.
    confirmation->cancelButton()->click();
    settle();
    EXPECT_EQ(database->backgrounds().value().size(), 1u);

    page->cards()[0]->deleteButton()->click();
    // The dialog is fetched anew, as the pointer from the first question belongs to a dialog
    // already answered.
    page->deleteConfirmation()->destructiveButton()->click();
    settle();
    EXPECT_TRUE(database->backgrounds().value().empty());
    EXPECT_NE(page->emptyState(), nullptr);
    EXPECT_TRUE(page->cards().isEmpty());
    // The deletion is not announced: a banner would mean that something went wrong.
    EXPECT_EQ(model->banner(), std::nullopt);
}

TEST_F(BackgroundsViewTest, AFailedDeleteShowsAnErrorBannerAndKeepsTheCard) {
    storeBackground(u"a"_s, u"Kept"_s, u"text"_s, time.now());
    const auto page = makePage();
    // Only deletes are refused, so the stored row can still be read and shown.
    refuse(u"DELETE"_s, u"saved_backgrounds"_s);
    page->cards()[0]->deleteButton()->click();
    page->deleteConfirmation()->destructiveButton()->click();
    settle();
    ASSERT_TRUE(model->banner());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith(u"The background could not be deleted: "_s))
        << model->banner()->text.toStdString();
    // The card must stay, because its row is still in the database.
    EXPECT_EQ(namesOf(*page), QStringList{u"Kept"_s});
}

} // namespace
