#pragma once

#include "Audio/Platform/PulseContext.h"

#include <QByteArray>
#include <optional>
#include <pulse/sample.h>
#include <vector>

namespace velmo::core {

// What the captures need to know of the sound server to choose their devices: the defaults and
// every source and sink with its own sample spec. Read in one blocking round trip.
struct SoundServerSnapshot {
    struct Source {
        quint32 index = 0;
        QByteArray name;
        pa_sample_spec spec{};
        bool isMonitor = false;
    };
    struct Sink {
        QByteArray name;
        QByteArray monitorSource;
    };

    QByteArray defaultSource;
    QByteArray defaultSink;
    std::vector<Source> sources;
    std::vector<Sink> sinks;

    // Nothing when the server is absent, stuck or did not answer in full.
    static std::optional<SoundServerSnapshot> read(PulseContext& context);

    const Source* source(const QByteArray& name) const;
    const Source* source(quint32 index) const;
    const Sink* sink(const QByteArray& name) const;
};

} // namespace velmo::core
