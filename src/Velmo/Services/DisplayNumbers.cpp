/*
 * Hands out screen numbers from one process-wide table, keyed by output name and filled on demand.
 * Finding a screen by number asks `of` about the connected screens in turn, which also numbers new
 * ones.
 */
#include "Services/DisplayNumbers.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <mutex>

namespace velmo::app {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, quint32> numbers;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

quint32 DisplayNumbers::of(const QScreen& screen) {
    Registry& numbers = registry();
    const std::lock_guard lock(numbers.mutex);
    const QString name = screen.name();
    const auto found = numbers.numbers.constFind(name);
    if (found != numbers.numbers.constEnd()) {
        return *found;
    }
    // From 1, so that no screen has the number 0.
    const auto number = quint32(numbers.numbers.size() + 1);
    // Entries are never removed, so size + 1 is never a number already given.
    numbers.numbers.insert(name, number);
    return number;
}

// Must not hold the registry's mutex here: `of` locks it for each screen, and it is not recursive.
QScreen* DisplayNumbers::screen(quint32 number) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (of(*screen) == number) {
            return screen;
        }
    }
    return nullptr;
}

} // namespace velmo::app
