#pragma once

#include "Components/SegmentedPicker.h"

#include <Models/EnumText.h>

namespace velmo::app {

// A segmented picker with a segment for each case of `E`, titled by its core::title(), in the
// cases' order, so that core::caseIndex() and core::caseAt() map between segments and values.
template <core::ListedEnum E> SegmentedPicker* casePicker(const QString& accessibleName, QWidget* parent) {
    auto* picker = new SegmentedPicker(accessibleName, parent);
    // Unqualified, so that argument lookup finds the title of E wherever E's header declares it.
    for (const E value : core::allCases<E>())
        picker->addSegment(title(value));
    return picker;
}

} // namespace velmo::app
