/*
 * Drives imports into the background and briefing of a draft and checks what the application model
 * holds afterwards. Starting an import only files a request with the scripted importer; the test
 * then completes it by its number with a text or an error. The time between the two steps is where
 * another import, a change of draft or typing can come in. Results are read from the model's draft
 * and its banner, while a failed save of a background also returns its reason to the caller.
 */
#include "EditorFixture.h"
#include "Screens/Editor/DraftImports.h"

#include <QLocale>

namespace velmo::test {
namespace {

using namespace Qt::StringLiterals;
using app::DocumentImportError;
using app::DraftImports;
using Field = app::DraftImports::Field;

class DraftImportsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Banners group their numbers by the default locale, so it is fixed here for "20,000" to
        // hold on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Known old texts let a test tell a replaced field from one left alone.
        editDraft([](core::Session& draft) {
            draft.background = u"old background"_s;
            draft.briefing = u"old briefing"_s;
        });
    }

    // Declared in the derived class, so it is built after the model and importer it is given and
    // destroyed before them.
    DraftImports imports{*model, importer};
};

TEST_F(DraftImportsTest, AnImportReplacesTheFieldAndIsCutToItsLimit) {
    struct Case {
        Field field;
        int length;
        QString stored;
        QString banner;
    };
    // Both fields are tried above their limit; then a text of exactly 20,000 characters, which
    // must not be announced as cut, and one far below the limit.
    const std::vector<Case> table = {
        {Field::background, 30000, repeated(u"ab"_s, 10000),
         u"Imported the first 20,000 characters of cv.pdf"_s},
        {Field::briefing, 30000, repeated(u"ab"_s, 5000),
         u"Imported the first 10,000 characters of cv.pdf"_s},
        {Field::background, 20000, repeated(u"ab"_s, 10000), u"Imported cv.pdf"_s},
        {Field::briefing, 12, u"abababababab"_s, u"Imported cv.pdf"_s},
    };
    for (const Case& row : table) {
        // Requests are numbered from 0 across all rows, so the count before the import is the
        // number the new request will get.
        const std::size_t request = importer.requestCount();
        imports.importFile(row.field, u"/home/me/docs/cv.pdf"_s);
        ASSERT_EQ(importer.what(request), u"/home/me/docs/cv.pdf"_s);
        EXPECT_TRUE(imports.isImportingFile());
        // The piece has two characters, hence the half: 30,000 characters are 15,000 pieces, of
        // which the background keeps 10,000.
        ASSERT_TRUE(importer.complete(request, repeated(u"ab"_s, row.length / 2)));

        const QString& field =
            row.field == Field::background ? model->draft().background : model->draft().briefing;
        EXPECT_EQ(field, row.stored) << row.banner.toStdString();
        ASSERT_TRUE(model->banner());
        EXPECT_EQ(model->banner()->text, row.banner);
        EXPECT_FALSE(model->banner()->isError);
        EXPECT_FALSE(imports.isImportingFile());
    }
}

TEST_F(DraftImportsTest, TheLimitCountsUserPerceivedCharacters) {
    // Each flag is four code units: 20,000 of them are 80,000 code units and still within the limit.
    const QString flag = u"\U0001F1E9\U0001F1EA"_s;
    imports.importFile(Field::background, u"flags.txt"_s);
    // One flag too many, 80,004 code units in all, so exactly one whole flag must go.
    importer.complete(0, repeated(flag, 20001));
    EXPECT_EQ(model->draft().background, repeated(flag, 20000));
    EXPECT_EQ(model->banner()->text, u"Imported the first 20,000 characters of flags.txt"_s);
}

TEST_F(DraftImportsTest, AFailedImportShowsTheErrorAndLeavesTheFieldAsItWas) {
    const std::vector<DocumentImportError> errors = {DocumentImportError::unreadable(u"cv.pdf"_s),
                                                     DocumentImportError::empty(u"scan.pdf"_s)};
    for (const DocumentImportError& error : errors) {
        const std::size_t request = importer.requestCount();
        imports.importFile(Field::background, u"cv.pdf"_s);
        importer.complete(request, core::Unexpected{error});
        EXPECT_EQ(model->draft().background, u"old background"_s);
        ASSERT_TRUE(model->banner());
        // The text comes from the error and not from the file asked for: the second error names
        // scan.pdf although cv.pdf was requested.
        EXPECT_EQ(model->banner()->text, error.description());
        EXPECT_TRUE(model->banner()->isError);
    }
    EXPECT_EQ(DocumentImportError::unreadable(u"cv.pdf"_s).description(),
              u"\"cv.pdf\" could not be read. Try a PDF, Word, RTF, Markdown or text file."_s);
    EXPECT_EQ(DocumentImportError::empty(u"scan.pdf"_s).description(),
              u"No text was found in \"scan.pdf\". Scanned PDFs need text recognition first."_s);
}

TEST_F(DraftImportsTest, ADocumentReadForAnotherDraftOrALeftEditorIsDropped) {
    const core::Session stored = storedSession(u"stored"_s);
    imports.importFile(Field::background, u"late.txt"_s);
    // Putting another draft into the editor cancels the read, so a late text cannot land in the
    // wrong session.
    model->beginEditing(stored);
    EXPECT_TRUE(importer.isCancelled(0));
    // Completing a cancelled request reports false and delivers nothing.
    EXPECT_FALSE(importer.complete(0, u"late text"_s));
    EXPECT_EQ(model->draft().background, stored.background);

    imports.importFile(Field::briefing, u"late.txt"_s);
    model->cancelEditing();
    EXPECT_TRUE(importer.isCancelled(1));
    EXPECT_EQ(model->draft().briefing, stored.briefing);
    // A dropped import is silent: it shows neither a success nor an error.
    EXPECT_EQ(model->banner(), std::nullopt);

    // Typing meanwhile in the same draft does not drop it.
    model->setRoute(app::route::Editor{});
    imports.importFile(Field::briefing, u"notes.txt"_s);
    editDraft([](core::Session& draft) { draft.title = u"Typed meanwhile"_s; });
    // Number 2, because the two cancelled requests keep their numbers. The import must change its
    // own field alone and leave the title typed in between.
    EXPECT_TRUE(importer.complete(2, u"notes"_s));
    EXPECT_EQ(model->draft().briefing, u"notes"_s);
    EXPECT_EQ(model->draft().title, u"Typed meanwhile"_s);
}

TEST_F(DraftImportsTest, ASecondImportReplacesOneStillBeingRead) {
    imports.importFile(Field::background, u"first.txt"_s);
    imports.importFile(Field::background, u"second.txt"_s);
    // One import runs at a time, so the result of the earlier file can never overwrite that of the
    // later one.
    EXPECT_TRUE(importer.isCancelled(0));
    importer.complete(1, u"second"_s);
    EXPECT_EQ(model->draft().background, u"second"_s);
}

TEST_F(DraftImportsTest, ASavedBackgroundReplacesTheBackgroundCutToItsLimit) {
    // Held to the same 20,000 characters as an imported file, but cut without a banner.
    imports.useSaved({u"id"_s, u"Long"_s, repeated(u"x"_s, 25000), time.now()});
    EXPECT_EQ(model->draft().background, repeated(u"x"_s, 20000));
    EXPECT_EQ(model->draft().briefing, u"old briefing"_s);
    EXPECT_EQ(model->banner(), std::nullopt);
}

TEST_F(DraftImportsTest, SavingKeepsTheWholeBackgroundUnderTheTrimmedNameAndConfirms) {
    editDraft([](core::Session& draft) { draft.background = u"\n  Ten years of Go.  \n"_s; });
    // No value means no error. The name is trimmed on saving, while the text keeps its spaces and
    // line breaks.
    EXPECT_EQ(imports.saveBackground(u" \tBackend CV\t "_s), std::nullopt);
    ASSERT_EQ(model->backgrounds().size(), 1u);
    EXPECT_EQ(model->backgrounds()[0].name, u"Backend CV"_s);
    EXPECT_EQ(model->backgrounds()[0].text, u"\n  Ten years of Go.  \n"_s);
    EXPECT_EQ(model->banner()->text, u"Saved to your backgrounds"_s);
    EXPECT_FALSE(model->banner()->isError);

    // The same name again is a second background.
    EXPECT_EQ(imports.saveBackground(u"Backend CV"_s), std::nullopt);
    EXPECT_EQ(model->backgrounds().size(), 2u);
}

TEST_F(DraftImportsTest, AFailedSaveConfirmsNothingAndSaysWhy) {
    // Makes the insert fail, so that the error path of saving can be seen.
    refuse(u"INSERT"_s, u"saved_backgrounds"_s);
    const auto error = imports.saveBackground(u"CV"_s);
    ASSERT_TRUE(error);
    // The message opens with a fixed sentence and must also carry the cause, so both parts are
    // checked.
    EXPECT_TRUE(error->startsWith(u"The background could not be saved: "_s)) << error->toStdString();
    EXPECT_TRUE(error->contains(u"disk refused"_s));
    EXPECT_TRUE(model->backgrounds().empty());
    EXPECT_EQ(model->banner(), std::nullopt);
}

} // namespace
} // namespace velmo::test
