/*
 * Checks how speech models are found on disk and what the recognizer reports about them, without
 * decoding any audio. Temporary folders filled with empty files stand in for models, since finding
 * them depends on names and layout. Two tests use the system's model folder instead and need the
 * US English model to be installed there, with no other locale beside it.
 */
#include "Speech/Platform/PocketSphinxRecognizer.h"
#include "Speech/SpeechPipeline.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

// Creates an empty file along with its parent folders. The fatal assertion leaves just this
// function, not the calling test, and requires it to return void.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A model folder with the Debian layout, for the named folders.
void addModel(const QString& root, const QString& name) {
    // For "en-us" this gives en-us/en-us/mdef, en-us/en-us.lm.bin and en-us/cmudict-en-us.dict; a
    // folder lacking one of them is not a complete model.
    touch(root + "/" + name + "/" + name + "/mdef");
    touch(root + "/" + name + "/" + name + ".lm.bin");
    touch(root + "/" + name + "/cmudict-" + name + ".dict");
}

// Of five folders two count: de-de has lost its language model, Es-ES is not in lower case, and
// notalocale is empty.
TEST(PocketSphinxModelDirectory, InstalledLocalesAreTheCompleteModelFolders) {
    QTemporaryDir root;
    addModel(root.path(), "en-us");
    addModel(root.path(), "fr-fr");
    addModel(root.path(), "de-de");
    QFile::remove(root.path() + "/de-de/de-de.lm.bin");
    addModel(root.path(), "Es-ES");
    QDir().mkpath(root.path() + "/notalocale");

    const PocketSphinxModelDirectory models(root.path());
    EXPECT_EQ(models.installedLocales(), (QStringList{"en-US", "fr-FR"}));
    // Lookup accepts an underscore and capitals, and leads to the lower-case folder.
    const auto files = models.files("en_US");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->acousticModel, root.path() + "/en-us/en-us");
    EXPECT_EQ(files->languageModel, root.path() + "/en-us/en-us.lm.bin");
    EXPECT_EQ(files->dictionary, root.path() + "/en-us/cmudict-en-us.dict");
    EXPECT_FALSE(models.files("de-DE"));
    // A name with a path in it must not lead out of the model folder.
    EXPECT_FALSE(models.files("../en-us"));
    EXPECT_EQ(PocketSphinxModelDirectory::packageName("en-US"), "pocketsphinx-en-us");
}

TEST(PocketSphinxModelDirectory, TheSystemFolderHoldsUSEnglish) {
    EXPECT_EQ(PocketSphinxModelDirectory::system().installedLocales(), (QStringList{"en-US"}));
}

// With no model installed the recognizer still counts as available and supports US English.
// Another English region maps to it, while German has no match.
TEST(PocketSphinxRecognizer, AMissingModelIsNamedByItsPackageAndNeverDownloaded) {
    QTemporaryDir empty;
    PocketSphinxRecognizer recognizer{PocketSphinxModelDirectory(empty.path())};
    EXPECT_TRUE(recognizer.isAvailable());
    EXPECT_EQ(recognizer.supportedLocales(), (QStringList{"en-US"}));
    EXPECT_TRUE(recognizer.installedLocales().isEmpty());
    EXPECT_EQ(recognizer.supportedLocale("en-GB"), "en-US");
    EXPECT_EQ(recognizer.supportedLocale("de-DE"), std::nullopt);

    velmo::test::VirtualTime time;
    SpeechPipeline pipeline("en-GB", 0, recognizer, time);
    std::optional<Expected<void, SpeechStartError>> result;
    int progressCalls = 0;
    // The pipeline starts with en-GB, so the package named in the error shows that the locale was
    // matched to en-US first.
    pipeline.start([](const SpeechUpdate&) {}, nullptr, [&](double) { ++progressCalls; },
                   [&](const auto& outcome) { result = outcome; });
    ASSERT_TRUE(velmo::test::waitUntil([&] { return result.has_value(); }, 5000, &time));
    ASSERT_FALSE(result->hasValue());
    ASSERT_TRUE(result->error().pipelineError());
    EXPECT_EQ(result->error().pipelineError()->kind, SpeechPipelineError::Kind::modelDownloadFailed);
    EXPECT_EQ(result->error().description(),
              "The transcription model could not be installed: speech models are never downloaded "
              "automatically; install the package pocketsphinx-en-us with the system's package manager.");
    // Nothing is fetched, so there is no progress to report before the failure.
    EXPECT_EQ(progressCalls, 0);
}

TEST(PocketSphinxRecognizer, InstalledModelNeedsNoInstallationAndWantsSixteenKilohertzMono) {
    PocketSphinxRecognizer recognizer;
    EXPECT_EQ(recognizer.supportedLocales(), (QStringList{"en-US"}));
    EXPECT_EQ(recognizer.installedLocales(), (QStringList{"en-US"}));
    // The outcome has two layers: the call succeeds, and the null request inside means there is
    // nothing to install.
    auto request = recognizer.installationRequest("en-US");
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, nullptr);
    EXPECT_EQ(recognizer.audioFormat("en-US"), (AudioFormat{16000, 1, SampleType::int16, true}));
}

} // namespace
