#pragma once

class QWidget;

namespace velmo::app {

// Fades a disabled control as one layer, its children included: where its parts overlap (a label
// on its plate) they do not add up to more than the opacity.
class DisabledOpacity {
public:
    DisabledOpacity() = delete;

    // Gives `widget` the opacity while it is disabled and takes it away while it is enabled; call it
    // whenever the widget's enabled state may have changed.
    static void follow(QWidget* widget, double opacity);
};

} // namespace velmo::app
