/*
 * Answers each question from a fresh snapshot of the sound server, so no device state is kept
 * between calls. read() issues the needed PulseAudio requests inside one blocking context query;
 * their callbacks fill the snapshot and report completion or failure to that query. The public
 * methods then filter or search the finished snapshot. If the query is not answered, the snapshot
 * is discarded and the caller gets an empty result.
 */
#include "Audio/AudioDevices.h"

#include <QStringList>
#include <limits>
#include <pulse/introspect.h>
#include <unistd.h>

namespace velmo::core {

namespace {

// One recording stream, copied out of PulseAudio's data, which is valid only during the callback.
struct Recorder {
    quint32 source = 0;
    bool corked = false;
    bool hasClient = false;
    // Kept as the client's own text; it is parsed and range-checked only when processes are
    // listed.
    QString pid;
    // Candidate names in order of preference; those the client did not set stay in the list as
    // empty strings.
    QStringList identifiers;
};

// A missing property, or one that is not valid text, gives a null string, so callers need only
// test isEmpty().
QString property(const pa_proplist* properties, const char* key) {
    const char* value = pa_proplist_gets(properties, key);
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

} // namespace

struct AudioDevices::Snapshot {
    // Lets the C callbacks, which receive nothing but userdata, report to the running query. It
    // serves only while read() is waiting.
    PulseQuery* query = nullptr;
    QString defaultSource;
    std::vector<Source> sources;
    std::vector<Recorder> recorders;
};

AudioDevices::AudioDevices(PulseContext& context) : context_(context) {}

// The source list is always fetched; the flags add the server's default source and the recording
// streams, so a caller does not wait for answers it will not use.
std::optional<AudioDevices::Snapshot> AudioDevices::read(bool withDefault, bool withRecorders) const {
    Snapshot snapshot;
    // The callbacks write into the local snapshot by address, which relies on query() blocking
    // until they are done.
    const bool answered = context_.query([&](pa_context* context, PulseQuery& query) {
        snapshot.query = &query;
        if (withDefault) {
            // Server info arrives in a single callback, with a null pointer on failure, so unlike
            // the lists it completes at once.
            query.track(pa_context_get_server_info(
                context,
                [](pa_context*, const pa_server_info* info, void* userdata) {
                    auto* s = static_cast<Snapshot*>(userdata);
                    if (info == nullptr) {
                        s->query->fail();
                        return;
                    }
                    if (info->default_source_name != nullptr) {
                        s->defaultSource = QString::fromUtf8(info->default_source_name);
                    }
                    s->query->complete();
                },
                &snapshot));
        }
        query.track(pa_context_get_source_info_list(
            context,
            [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
                auto* s = static_cast<Snapshot*>(userdata);
                // PulseAudio calls this once per source with eol 0, then once more with a positive
                // eol at the end or a negative one on error. Only that last call, where info holds
                // no entry, settles the request. Two sources therefore give three calls.
                if (eol < 0) {
                    s->query->fail();
                } else if (eol > 0) {
                    s->query->complete();
                } else {
                    // Null texts become empty strings, so the separate flag records whether a
                    // description was present at all.
                    s->sources.push_back({info->index, QString::fromUtf8(info->name ? info->name : ""),
                                          QString::fromUtf8(info->description ? info->description : ""),
                                          info->description != nullptr,
                                          info->monitor_of_sink != PA_INVALID_INDEX});
                }
            },
            &snapshot));
        if (withRecorders) {
            query.track(pa_context_get_source_output_info_list(
                context,
                [](pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
                    auto* s = static_cast<Snapshot*>(userdata);
                    if (eol < 0) {
                        s->query->fail();
                    } else if (eol > 0) {
                        s->query->complete();
                    } else {
                        const pa_proplist* p = info->proplist;
                        s->recorders.push_back({info->source,
                                                info->corked != 0,
                                                info->client != PA_INVALID_INDEX,
                                                property(p, PA_PROP_APPLICATION_PROCESS_ID),
                                                {property(p, "pipewire.access.portal.app_id"),
                                                 property(p, PA_PROP_APPLICATION_ID),
                                                 property(p, PA_PROP_APPLICATION_PROCESS_BINARY)}});
                    }
                },
                &snapshot));
        }
    });
    // Even a partly filled snapshot is dropped, so the lists are never mistaken for complete ones.
    if (!answered) {
        return std::nullopt;
    }
    return snapshot;
}

std::vector<AudioInputDevice> AudioDevices::inputDevices() const {
    std::vector<AudioInputDevice> devices;
    const auto snapshot = read(true, false);
    if (!snapshot) {
        return devices;
    }
    for (const Source& source : snapshot->sources) {
        // A source needs a name to serve as the uid and a description to show; one lacking either
        // is left out.
        if (source.isMonitor || source.name.isEmpty() || !source.hasDescription) {
            continue;
        }
        // When the server names no default, no device is marked.
        const bool isDefault = !snapshot->defaultSource.isEmpty() && source.name == snapshot->defaultSource;
        devices.push_back({source.name, source.description, isDefault});
    }
    return devices;
}

std::optional<AudioDeviceID> AudioDevices::defaultInputDeviceID() const {
    const auto snapshot = read(true, false);
    if (!snapshot || snapshot->defaultSource.isEmpty()) {
        return std::nullopt;
    }
    // The server reports its default by name only, so the index has to be looked up. A default
    // that is not among the listed sources gives nothing.
    for (const Source& source : snapshot->sources) {
        if (source.name == snapshot->defaultSource) {
            return source.index;
        }
    }
    return std::nullopt;
}

std::optional<AudioDeviceID> AudioDevices::deviceID(const QString& uid) const {
    if (uid.isEmpty()) {
        return std::nullopt;
    }
    // Only the sources matter for this lookup, so neither optional request is made.
    const auto snapshot = read(false, false);
    if (!snapshot) {
        return std::nullopt;
    }
    for (const Source& source : snapshot->sources) {
        if (source.name == uid) {
            return source.index;
        }
    }
    return std::nullopt;
}

std::vector<AudioInputProcess> AudioDevices::processesUsingInput() const {
    auto processes = readProcessesUsingInput();
    // Merges "no answer" into an empty list; callers that must tell the two apart use
    // readProcessesUsingInput().
    return processes ? std::move(*processes) : std::vector<AudioInputProcess>();
}

std::optional<std::vector<AudioInputProcess>> AudioDevices::readProcessesUsingInput() const {
    const auto snapshot = read(false, true);
    if (!snapshot) {
        return std::nullopt;
    }
    std::vector<AudioInputProcess> processes;
    // This process's own recordings are left out, so its capture does not count as another program
    // using the input.
    const qint64 ownPid = getpid();
    for (const Recorder& recorder : snapshot->recorders) {
        if (recorder.corked || !recorder.hasClient) {
            continue;
        }
        // Starts as true so that a stream whose source is not in the list is skipped. The two
        // lists come from separate requests, and a source can appear or vanish between them.
        bool fromMonitor = true;
        for (const Source& source : snapshot->sources) {
            if (source.index == recorder.source) {
                fromMonitor = source.isMonitor;
                break;
            }
        }
        if (fromMonitor) {
            continue;
        }
        bool parsed = false;
        const qint64 pid = recorder.pid.toLongLong(&parsed);
        // The pid is text supplied by the client, so it may be absent or malformed. "abc", "0" and
        // "3000000000" are all rejected, the last because it exceeds 2147483647 and would not
        // survive the cast to qint32 below.
        if (!parsed || pid < 1 || pid > std::numeric_limits<qint32>::max() || pid == ownPid) {
            continue;
        }
        QString identifier;
        // The first non-empty candidate wins: with no portal id, an application id of
        // "org.example.Recorder" is chosen before the binary name.
        for (const QString& candidate : recorder.identifiers) {
            if (!candidate.isEmpty()) {
                identifier = candidate;
                break;
            }
        }
        // A process without any usable name still gets an entry, for example "pid:4242".
        if (identifier.isEmpty()) {
            identifier = QStringLiteral("pid:") + QString::number(pid);
        }
        processes.push_back({static_cast<qint32>(pid), identifier});
    }
    return processes;
}

} // namespace velmo::core
