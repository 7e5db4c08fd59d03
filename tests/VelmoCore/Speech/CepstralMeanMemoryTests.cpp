/*
 * Checks how CepstralMeanMemory keeps a list of floats per device in a shared store. remember
 * writes a map with a version and the values under a key made from the device name, and estimate
 * gives them back, or an empty list if the stored value doesn't fit that form.
 */
#include "Settings/InMemoryStore.h"
#include "Speech/CepstralMeanMemory.h"
#include "support/QStringPrinter.h"

#include <QVariantList>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <limits>

using namespace velmo::core;

namespace {

TEST(CepstralMeanMemory, KeepsOneVersionedListOfNumbersPerDevice) {
    auto store = std::make_shared<InMemoryStore>();
    CepstralMeanMemory headset(store, QStringLiteral("alsa_input.usb-headset.mono"));
    CepstralMeanMemory system(store, QStringLiteral("system"));
    EXPECT_TRUE(headset.estimate().empty());

    headset.remember({41.5f, -5.25f, 0.125f});
    EXPECT_EQ(headset.key(), "speech.cmn.alsa_input.usb-headset.mono");
    // These three numbers are exact in binary, so widening them from float to double changes
    // nothing and the stored list compares equal.
    EXPECT_EQ(store->value(headset.key()),
              QVariant(QVariantMap{{"version", 1}, {"values", QVariantList{41.5, -5.25, 0.125}}}));
    // A second object for the same device finds the values through the store, while the one for
    // "system" still has none.
    EXPECT_EQ(CepstralMeanMemory(store, headset.device()).estimate(),
              (std::vector<float>{41.5f, -5.25f, 0.125f}));
    EXPECT_TRUE(system.estimate().empty());

    // A recogniser that learnt nothing leaves the device's estimate as it was.
    headset.remember({});
    EXPECT_EQ(headset.estimate(), (std::vector<float>{41.5f, -5.25f, 0.125f}));
}

TEST(CepstralMeanMemory, AStoredValueOfAnotherVersionOrKindReadsAsNone) {
    const QVariantList values{41.0, -5.0};
    // The valid 41.0 in front of a bad entry shows that the whole list is refused, not just that
    // entry. 1e300 is finite as a double but far above the largest float, about 3.4e38.
    const std::vector<std::pair<const char*, QVariant>> cases{
        {"a later version", QVariantMap{{"version", 2}, {"values", values}}},
        {"no version", QVariantMap{{"values", values}}},
        {"a version in words", QVariantMap{{"version", "1"}, {"values", values}}},
        {"values that are not a list", QVariantMap{{"version", 1}, {"values", "41,-5"}}},
        {"a value in words", QVariantMap{{"version", 1}, {"values", QVariantList{41.0, "x"}}}},
        {"a value that is not finite",
         QVariantMap{{"version", 1},
                     {"values", QVariantList{41.0, std::numeric_limits<double>::infinity()}}}},
        {"a value beyond a float", QVariantMap{{"version", 1}, {"values", QVariantList{41.0, 1e300}}}},
        {"a bare list", values},
        {"a number", 41.0},
    };
    for (const auto& [name, stored] : cases) {
        SCOPED_TRACE(name);
        auto store = std::make_shared<InMemoryStore>();
        CepstralMeanMemory memory(store, QStringLiteral("mic"));
        // Stored directly under the memory's key, since remember takes floats and could not
        // produce most of these forms.
        store->setValue(stored, memory.key());
        EXPECT_TRUE(memory.estimate().empty());
    }
}

} // namespace
