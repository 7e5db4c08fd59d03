/*
 * Serializes a JSON tree by recursive descent into one growing string, which is handed over only
 * if the whole walk succeeds. The type switch in `Writer::write` sends arrays and objects to
 * methods that call it again for their children, one depth further in. A path string grows and
 * shrinks alongside the recursion, so an error raised anywhere can name its place. The first error
 * stops the walk and passes up unchanged through every level.
 */
#include "Export/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::core {

namespace {

// Whether `text` is well-formed UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool isWellFormedUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t index = 0; index < size;) {
        // The lead byte fixes the sequence length and, for some leads, a narrower range for the
        // second byte. C0 and C1 could only begin overlong forms, F5 and above would pass
        // U+10FFFF, and 80 to BF cannot start a character, so all of these are rejected.
        const unsigned char lead = bytes[index];
        if (lead < 0x80) {
            ++index;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 followed by a byte below A0 would be an overlong form; ED followed by A0 or more
            // would encode a surrogate, as ED A0 80 does for U+D800.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 needs at least 90 to avoid an overlong form, and F4 at most 8F, since F4 90 80 80
            // would be U+110000.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length test has to come first: it keeps the reads of the second and later bytes
        // inside the text when a sequence is cut off at the end.
        if (index + length > size || bytes[index + 1] < low || bytes[index + 1] > high) {
            return false;
        }
        for (std::size_t next = 2; next < length; ++next) {
            if (bytes[index + next] < 0x80 || bytes[index + next] > 0xBF) {
                return false;
            }
        }
        index += length;
    }
    return true;
}

// A JSON pointer token: "~" and "/" escaped.
std::string pointerToken(std::string_view key) {
    std::string token;
    for (const char c : key) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

// Holds the state of one run, the output so far and the path of the value being written. After a
// failure both are left as they stood, so an instance serves a single document.
class Writer {
public:
    // `depth` is the nesting level of the value and only sets the indentation of what lies inside
    // it. The caller has already written any indentation and key before the value.
    std::optional<JsonWriteError> write(const nlohmann::json& value, int depth) {
        switch (value.type()) {
        case nlohmann::json::value_t::null:
            out_ += "null";
            return std::nullopt;
        case nlohmann::json::value_t::boolean:
            out_ += value.get<bool>() ? "true" : "false";
            return std::nullopt;
        case nlohmann::json::value_t::number_integer:
            out_ += std::to_string(value.get<std::int64_t>());
            return std::nullopt;
        case nlohmann::json::value_t::number_unsigned:
            out_ += std::to_string(value.get<std::uint64_t>());
            return std::nullopt;
        case nlohmann::json::value_t::number_float:
            return writeFloat(value.get<double>());
        case nlohmann::json::value_t::string:
            return writeString(value.get_ref<const std::string&>());
        case nlohmann::json::value_t::array:
            return writeArray(value, depth);
        case nlohmann::json::value_t::object:
            return writeObject(value, depth);
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            break;
        }
        return error(JsonWriteError::Reason::unsupportedValue);
    }

    QByteArray take() { return QByteArray::fromStdString(out_); }

private:
    // Copies the path at the moment of failure, so callers can return at once without restoring
    // it.
    std::optional<JsonWriteError> error(JsonWriteError::Reason reason) const {
        return JsonWriteError{reason, QString::fromStdString(path_)};
    }

    // Called with the children's depth before each child and with the container's own depth before
    // its closing bracket.
    void newline(int depth) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    std::optional<JsonWriteError> writeFloat(double number) {
        if (!std::isfinite(number)) {
            return error(JsonWriteError::Reason::nonFiniteNumber);
        }
        // Below 1e15 each whole double is exact and fits the 64-bit integer, so the cast loses
        // nothing: 3.0 gives "3" and -0.0 gives "0". The finite check above must precede it,
        // because casting NaN or an infinity is undefined.
        if (number == std::trunc(number) && std::fabs(number) < 1e15) {
            out_ += std::to_string(static_cast<std::int64_t>(number));
            return std::nullopt;
        }
        char buffer[32];
        // Gives the shortest digits that read back as the same double, independent of the locale:
        // 0.1 stays "0.1". The buffer is not null-terminated, so the end comes from `result.ptr`.
        const auto result = std::to_chars(std::begin(buffer), std::end(buffer), number);
        out_.append(buffer, result.ptr);
        return std::nullopt;
    }

    // Serves both values and object keys. The whole text is checked before the opening quote goes
    // out, so the loop can copy bytes of 0x80 and above without looking at them.
    std::optional<JsonWriteError> writeString(std::string_view text) {
        if (!isWellFormedUtf8(text)) {
            return error(JsonWriteError::Reason::invalidText);
        }
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        for (const char c : text) {
            switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out_ += "\\u00";
                    out_ += hex[(c >> 4) & 0xF];
                    out_ += hex[c & 0xF];
                } else {
                    out_ += c;
                }
            }
        }
        out_ += '"';
        return std::nullopt;
    }

    std::optional<JsonWriteError> writeArray(const nlohmann::json& array, int depth) {
        if (array.empty()) {
            out_ += "[]";
            return std::nullopt;
        }
        out_ += '[';
        std::size_t index = 0;
        for (const auto& element : array) {
            if (index > 0) {
                out_ += ',';
            }
            newline(depth + 1);
            // The length is remembered because the token to remove varies in size, "/9" against
            // "/10".
            const std::size_t pathLength = path_.size();
            path_ += '/' + std::to_string(index);
            if (auto failure = write(element, depth + 1)) {
                return failure;
            }
            path_.resize(pathLength);
            ++index;
        }
        newline(depth);
        out_ += ']';
        return std::nullopt;
    }

    // nlohmann::json keeps object members in a std::map, so they come sorted by their UTF-8 bytes,
    // which is code point order.
    std::optional<JsonWriteError> writeObject(const nlohmann::json& object, int depth) {
        if (object.empty()) {
            out_ += "{}";
            return std::nullopt;
        }
        out_ += '{';
        bool first = true;
        for (const auto& [key, element] : object.items()) {
            if (!first) {
                out_ += ',';
            }
            first = false;
            newline(depth + 1);
            const std::size_t pathLength = path_.size();
            // Extended before the key is written, so that an invalid key is reported at its own
            // path and not at that of the enclosing object.
            path_ += '/' + pointerToken(key);
            if (auto failure = writeString(key)) {
                return failure;
            }
            out_ += " : ";
            if (auto failure = write(element, depth + 1)) {
                return failure;
            }
            path_.resize(pathLength);
        }
        newline(depth);
        out_ += '}';
        return std::nullopt;
    }

    std::string out_;
    std::string path_;
};

} // namespace

// On failure the partial output is dropped with the local writer and only the error leaves.
Expected<QByteArray, JsonWriteError> JsonWriter::write(const nlohmann::json& value) {
    Writer writer;
    if (auto failure = writer.write(value, 0)) {
        return Unexpected{*failure};
    }
    return writer.take();
}

} // namespace velmo::core
