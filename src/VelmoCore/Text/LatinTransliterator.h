#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace velmo::core::text {

// ICU's Any-Latin transform and the removal of combining marks after canonical decomposition.
// The transforms are built once per process; both calls are safe from any thread.
class LatinTransliterator {
public:
    static const LatinTransliterator& shared();

    // Transliterates to Latin letters; nothing when the transform is not available.
    std::optional<QString> toLatin(QStringView text) const;
    // Removes diacritics (combining marks after NFD, then recomposes); nothing when not available.
    std::optional<QString> withoutDiacritics(QStringView text) const;

private:
    LatinTransliterator() = default;
};

} // namespace velmo::core::text
