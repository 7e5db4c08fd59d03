#pragma once

#include "Components/Sheet.h"

class QVBoxLayout;

namespace velmo::app {

// The frame of a sheet of the session editor, drawn over the editor: a fixed width, 22 points of
// padding and rows 14 points apart. Escape closes it through reject().
class EditorSheet : public Sheet {
    Q_OBJECT

public:
    EditorSheet(int width, QWidget* editor);

    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace velmo::app
