// Writing JSON as it goes.
#include "json/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void escaped(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Unsigned first: where char is signed, a byte such as 0xc3 would be negative, pass the
        // test below 0x20 and index HEX out of range.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += HEX[byte >> 4];
                    out += HEX[byte & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

// Writes all that separates one member or element from the last. key() calls it for the comma,
// line and indent, then sets after_key_ so that the value stays on the key's line.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (empty_.empty()) return;  // the document itself
    out_ += empty_.back() ? "\n" : ",\n";
    empty_.back() = false;
    out_.append(empty_.size(), ' ');
}

JsonWriter& JsonWriter::key(std::string_view name) {
    before_value();
    escaped(out_, name);
    out_ += ": ";
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    empty_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    empty_.push_back(true);
    return *this;
}

void JsonWriter::close(char bracket) {
    // Read before the pop, which drops this level's flag. After it the size is the parent's depth,
    // so the bracket lines up with the line that opened it. Something must be open here.
    const bool was_empty = empty_.back();
    empty_.pop_back();
    if (!was_empty) {
        out_ += '\n';
        out_.append(empty_.size(), ' ');
    }
    out_ += bracket;
}

JsonWriter& JsonWriter::end_object() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    before_value();
    escaped(out_, text);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t n) {
    before_value();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t n) {
    before_value();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::value(double d) {
    // Comes before before_value() because null() calls that itself; twice would write two
    // separators.
    if (!std::isfinite(d)) return null();  // JSON has no infinity
    before_value();
    // The fewest decimals that read back as the same double (the browser's C++ library has no
    // to_chars for doubles); sums of money and shares need few. Others as %.17g has them.
    char text[400];
    bool found = false;
    // 12.5 fails as "12" and stops at "12.5". The longest text, 309 digits with sign, point and 17
    // decimals, fits the buffer.
    for (int decimals = 0; decimals <= 17 && !found; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, d);
        found = std::strtod(text, nullptr) == d;
    }
    if (!found) std::snprintf(text, sizeof text, "%.17g", d);
    const std::string_view digits(text);
    out_ += digits;
    // 12 prints as "12" and becomes "12.0"; an exponent needs no suffix.
    if (digits.find_first_of(".e") == std::string_view::npos) out_ += ".0";
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}
