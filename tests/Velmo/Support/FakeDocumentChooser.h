#pragma once

#include "Model/DocumentChooser.h"

namespace velmo::test {

// Answers every choice at once with `path` (none: the user cancels), counting the choices.
class FakeDocumentChooser final : public app::DocumentChooser {
public:
    void choose(QWidget*, std::function<void(std::optional<QString>)> done) override {
        ++choices;
        done(path);
    }

    std::optional<QString> path;
    int choices = 0;
};

} // namespace velmo::test
