#pragma once

#include <QWidget>
#include <optional>

namespace velmo::app {

class TextLabel;

// The last failure of a sign-in request, with its symbol; hidden while there is none.
class SignInErrorLine final : public QWidget {
    Q_OBJECT

public:
    explicit SignInErrorLine(QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    QString message() const;

private:
    TextLabel* text_;
};

} // namespace velmo::app
