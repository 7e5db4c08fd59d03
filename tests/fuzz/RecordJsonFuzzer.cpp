/*
 * Parses the input as JSON once and sends that value through two round trips: straight through
 * JsonWriter, and through each of the four record types by decoding, encoding, writing and
 * decoding again. Input that is not JSON is skipped, and a difference aborts the process.
 */
#include "Export/JsonWriter.h"
#include "Models/AIMessage.h"
#include "Models/SavedBackground.h"
#include "Models/Session.h"
#include "Models/TranscriptSegment.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

using namespace velmo::core;
using nlohmann::json;

namespace {

// stderr is not buffered, so the message is out before abort ends the process.
void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// What the writer makes of `value` reads back as the same value.
void expectWriterRoundTrip(const json& value) {
    // The writer may refuse an arbitrary value, which ends this check quietly; for a decoded
    // record a refusal is a failure.
    const auto written = JsonWriter::write(value);
    if (!written) {
        return;
    }
    const json back = json::parse(written->constBegin(), written->constEnd(), nullptr, false);
    if (back.is_discarded() || back != value) {
        fail("the JSON writer's text does not read back as the value written");
    }
}

// A record decoded from `value` is written and decoded again unchanged.
template <typename Record, typename Decode> void expectRecordRoundTrip(const json& value, Decode decode) {
    const auto record = decode(value);
    if (!record) {
        return;
    }
    // From here on the record is the reference, not `value`, so input that decodes to a record
    // need not have the exact form toJson gives it.
    const json encoded = toJson(*record);
    const auto written = JsonWriter::write(encoded);
    if (!written) {
        fail("a decoded record cannot be written");
    }
    const auto again = decode(json::parse(written->constBegin(), written->constEnd(), nullptr, false));
    if (!again || !(*again == *record)) {
        fail("a record changed through writing and reading");
    }
}

} // namespace

// Records stored as JSON (sessions, segments, messages, backgrounds) and the writer of exports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const json value = json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) {
        return 0;
    }
    expectWriterRoundTrip(value);
    expectRecordRoundTrip<Session>(value, sessionFromJson);
    expectRecordRoundTrip<TranscriptSegment>(value, transcriptSegmentFromJson);
    expectRecordRoundTrip<AIMessage>(value, aiMessageFromJson);
    expectRecordRoundTrip<SavedBackground>(value, savedBackgroundFromJson);
    return 0;
}
