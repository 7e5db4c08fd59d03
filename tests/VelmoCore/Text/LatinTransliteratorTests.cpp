/*
 * Checks the shared transliterator: Devanagari to Latin, removal of diacritics, and use of the one
 * instance from several threads at once. Both operations return an optional, so a result is tested
 * for a value before it is read.
 */
#include "Text/LatinTransliterator.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using velmo::core::text::LatinTransliterator;

namespace {

TEST(LatinTransliterator, DevanagariBecomesLatinAndMarksGo) {
    const auto& transliterator = LatinTransliterator::shared();
    const auto latin = transliterator.toLatin(QString::fromUtf8("नमस्ते"));
    ASSERT_TRUE(latin.has_value());
    EXPECT_FALSE(latin->isEmpty());
    for (const QChar c : *latin) {
        // The script values of QChar are ordered, and Latin, Common and Inherited all come before
        // Devanagari, so combining marks and punctuation pass too.
        EXPECT_LT(c.script(), QChar::Script_Devanagari) << latin->toStdString();
    }
    const auto plain = transliterator.withoutDiacritics(*latin);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, QStringLiteral("namaste"));
    EXPECT_EQ(transliterator.withoutDiacritics(QStringLiteral("Crème brûlée")),
              QStringLiteral("Creme brulee"));
    EXPECT_EQ(transliterator.toLatin(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(LatinTransliterator, SafeFromManyThreads) {
    const QString word = QString::fromUtf8("क्या");
    const auto expected = LatinTransliterator::shared().toLatin(word);
    std::vector<std::thread> threads;
    // The slots exist before the first thread starts, and each thread writes only its own one, so
    // the vector needs no lock. They are read after the joins.
    std::vector<std::optional<QString>> results(8);
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < 200; ++n) {
                results[i] = LatinTransliterator::shared().toLatin(word);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, expected);
    }
}

} // namespace
