#pragma once

#include "Components/LanguageOption.h"

#include <QList>
#include <QRectF>
#include <functional>

namespace velmo::app {

// Everything the overlay's views need from outside the live session: built by the application
// model when a session starts, with four callbacks replaced by the overlay's window controller,
// and handed down to the views. Every callback but `languages` has a default that does nothing
// (a single screen, for the screen count). Callers that keep long-lived owners behind a callback
// capture them weakly.
struct OverlayActions {
    explicit OverlayActions(std::function<QList<LanguageOption>()> languages)
        : languages(std::move(languages)) {}

    std::function<void()> endSession = [] {};
    std::function<void()> openMainWindow = [] {};
    std::function<void()> moveToNextScreen = [] {};
    std::function<int()> screenCount = [] { return 1; };
    std::function<void()> focusForTyping = [] {};
    std::function<void(bool)> setDragging = [](bool) {};
    // The interactive pieces' frames in the overlay's space (origin top-left of its content).
    std::function<void(const QList<QRectF>&)> updateInteractiveRects = [](const QList<QRectF>&) {};
    std::function<QList<LanguageOption>()> languages;
};

} // namespace velmo::app
