/*
 * Checks that InMemoryStore hands values back with their type, and that storing an invalid
 * QVariant removes the key, whether or not it was there.
 */
#include "Settings/InMemoryStore.h"

#include <gtest/gtest.h>

using velmo::core::InMemoryStore;

namespace {

TEST(InMemoryStore, KeepsEachValueWithItsType) {
    InMemoryStore store;
    // 1 << 40 doesn't fit in 32 bits, and an empty string is still a value, not a removal.
    const QList<QVariant> values = {QVariant(true), QVariant(qint64(1) << 40), QVariant(84.9),
                                    QVariant(QString()), QVariant(QStringLiteral("dark"))};
    for (const QVariant& value : values) {
        store.setValue(value, QStringLiteral("k"));
        const QVariant back = store.value(QStringLiteral("k"));
        // QVariant compares numbers of different types by value, so the type needs its own check.
        EXPECT_EQ(back.typeId(), value.typeId()) << value.typeName();
        EXPECT_EQ(back, value);
    }
}

TEST(InMemoryStore, NothingRemovesAndMissingKeysGiveNothing) {
    InMemoryStore store;
    EXPECT_FALSE(store.value(QStringLiteral("absent")).isValid());
    store.setValue(QVariant(), QStringLiteral("absent"));
    EXPECT_FALSE(store.value(QStringLiteral("absent")).isValid());

    store.setValue(QVariant(5), QStringLiteral("k"));
    store.setValue(QVariant(), QStringLiteral("k"));
    EXPECT_FALSE(store.value(QStringLiteral("k")).isValid());
}

} // namespace
