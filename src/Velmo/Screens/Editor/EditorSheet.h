#pragma once

#include <QDialog>

class QVBoxLayout;

namespace velmo::app {

// The frame of a sheet of the session editor: a dialog modal to the editor's window only, shown
// without a nested event loop, with the window's scheme, a fixed width, 22 points of padding and
// rows 14 points apart. Escape closes it through reject().
class EditorSheet : public QDialog {
    Q_OBJECT

public:
    EditorSheet(int width, QWidget* editor);

    // Shows the sheet over the editor's window; returns at once.
    void present();
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace velmo::app
