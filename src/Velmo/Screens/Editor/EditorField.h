#pragma once

#include <QWidget>
#include <optional>

namespace velmo::app {

class TextLabel;

// A labelled form field of the session editor: the label, the content under it and, when given, a
// hint under the content that wraps onto as many lines as it needs. It takes the full width.
class EditorField final : public QWidget {
    Q_OBJECT

public:
    EditorField(const QString& label, const std::optional<QString>& hint, QWidget* content,
                QWidget* parent = nullptr);

    void setLabel(const QString& label);
    TextLabel* label() const { return label_; }

private:
    TextLabel* label_;
};

} // namespace velmo::app
