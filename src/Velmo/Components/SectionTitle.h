#pragma once

#include "Components/TextLabel.h"

namespace velmo::app {

// A small heading over a group: the text in upper case, 11 points semibold, slightly tracked, in
// the secondary tone.
class SectionTitle : public TextLabel {
    Q_OBJECT

public:
    static constexpr qreal tracking = 0.6;

    explicit SectionTitle(const QString& text, QWidget* parent = nullptr);

    void setTitle(const QString& text);

protected:
    QFont labelFont() const override;
};

} // namespace velmo::app
