#pragma once

#include <QString>
#include <Settings/EngineChoice.h>
#include <optional>

namespace velmo::app {

// "TalkZaffo " and the version, or "development build" for a build that names none.
QString aboutHeading(const std::optional<QString>& version);

// What the About block says stays here and where a conversation goes to have its answers written,
// for the engine in use (the model server named by the host of its address).
QString aboutNote(core::EngineChoice engine, const QString& serverBaseURL);

// A whole percentage with its sign: the opacity as stored, the zoom times 100 rounded.
QString opacityLabel(qint64 opacity);
QString zoomLabel(double zoom);

} // namespace velmo::app
