#pragma once

#include <QString>

namespace velmo::core {

// The three files a PocketSphinx decoder loads for one language.
struct PocketSphinxModelFiles {
    // The folder of the acoustic model.
    QString acousticModel;
    // The general language model (binary n-gram).
    QString languageModel;
    // The pronunciation dictionary.
    QString dictionary;

    bool operator==(const PocketSphinxModelFiles&) const = default;
};

} // namespace velmo::core
