/*
 * Sends three requests in one query and lets their callbacks fill a single Reading. Each callback
 * reports the end of its part to the PulseQuery, and the snapshot is handed out only when the
 * query as a whole was answered. The lookups then search the lists that were read.
 */
#include "Audio/Platform/SoundServerSnapshot.h"

#include <pulse/introspect.h>

namespace velmo::core {

namespace {

// Lives on the stack of read and is the userdata of all three callbacks, so it must outlast the
// query.
struct Reading {
    SoundServerSnapshot snapshot;
    PulseQuery* query = nullptr;
};

// A missing name becomes an empty array, which the lookups by name never match.
QByteArray text(const char* value) {
    return value == nullptr ? QByteArray() : QByteArray(value);
}

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* reading = static_cast<Reading*>(userdata);
    if (info == nullptr) {
        reading->query->fail();
        return;
    }
    reading->snapshot.defaultSource = text(info->default_source_name);
    reading->snapshot.defaultSink = text(info->default_sink_name);
    reading->query->complete();
}

// Runs once per source with eol at 0, then once with a positive eol and no info; a negative eol
// means failure.
void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* reading = static_cast<Reading*>(userdata);
    if (eol < 0) {
        reading->query->fail();
    } else if (eol > 0) {
        reading->query->complete();
    } else {
        reading->snapshot.sources.push_back(
            {info->index, text(info->name), info->sample_spec, info->monitor_of_sink != PA_INVALID_INDEX});
    }
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* reading = static_cast<Reading*>(userdata);
    if (eol < 0) {
        reading->query->fail();
    } else if (eol > 0) {
        reading->query->complete();
    } else {
        reading->snapshot.sinks.push_back({text(info->name), text(info->monitor_source_name)});
    }
}

} // namespace

std::optional<SoundServerSnapshot> SoundServerSnapshot::read(PulseContext& context) {
    Reading reading;
    const bool answered = context.query([&](pa_context* c, PulseQuery& query) {
        // Set before the first request, because the callbacks reach the query through this
        // pointer.
        reading.query = &query;
        query.track(pa_context_get_server_info(c, &onServerInfo, &reading));
        query.track(pa_context_get_source_info_list(c, &onSourceInfo, &reading));
        query.track(pa_context_get_sink_info_list(c, &onSinkInfo, &reading));
    });
    if (!answered) {
        return std::nullopt;
    }
    return std::move(reading.snapshot);
}

// The result points into sources, so it is valid only while the snapshot lives and the list is
// unchanged.
const SoundServerSnapshot::Source* SoundServerSnapshot::source(const QByteArray& name) const {
    for (const Source& candidate : sources) {
        if (!name.isEmpty() && candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

const SoundServerSnapshot::Source* SoundServerSnapshot::source(quint32 index) const {
    for (const Source& candidate : sources) {
        if (candidate.index == index) {
            return &candidate;
        }
    }
    return nullptr;
}

const SoundServerSnapshot::Sink* SoundServerSnapshot::sink(const QByteArray& name) const {
    for (const Sink& candidate : sinks) {
        if (!name.isEmpty() && candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

} // namespace velmo::core
