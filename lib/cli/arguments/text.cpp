// Arguments read whole, and shown with whatever a terminal would act on escaped.
#include "arguments/text.h"

#include "io/amounts.h"

namespace {

// Checks command-line words by their form before a value is taken from them, and escapes them for
// messages. shown walks its argument a character at a time, with utf8_character_length deciding
// whether the bytes at hand can be copied together or must be escaped. The number readers accept
// or refuse a word as a whole, so trailing text gives nothing rather than a partial value.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

}  // namespace

std::size_t utf8_character_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return 1;
    // The second byte's range narrows where the lead alone would let an overlong form, a
    // surrogate or a code point past U+10FFFF through.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        // A lone continuation byte, 0xc0 or 0xc1 (which could only begin overlong forms of ASCII),
        // or a lead past 0xf4.
        return 0;
    }
    // This must come before text[1] is read: a lead at the very end of the text has no second
    // byte.
    if (text.size() < length) return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(static_cast<unsigned char>(text[i]))) return 0;
    }
    return length;
}

std::string shown(std::string_view argument) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(argument.size());
    auto escaped = [&](unsigned char byte) {
        text += "\\x";
        text += HEX[byte >> 4];
        text += HEX[byte & 0xf];
    };
    for (std::size_t i = 0; i < argument.size();) {
        const auto byte = static_cast<unsigned char>(argument[i]);
        const std::size_t length = utf8_character_length(argument.substr(i));
        // Only one byte is passed over, so a good character right after a bad byte still shows:
        // 0xc3 followed by 'A' gives \xc3A.
        if (length == 0) {
            escaped(byte);
            ++i;
            continue;
        }
        if (length == 2 && byte == 0xc2 && static_cast<unsigned char>(argument[i + 1]) < 0xa0) {
            escaped(byte);  // a C1 control
            escaped(static_cast<unsigned char>(argument[i + 1]));
            i += 2;
            continue;
        }
        if (length > 1) {
            text.append(argument.substr(i, length));
            i += length;
            continue;
        }
        switch (byte) {
            case '\a':
                text += "\\a";
                break;
            case '\b':
                text += "\\b";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\v':
                text += "\\v";
                break;
            case '\f':
                text += "\\f";
                break;
            case '\r':
                text += "\\r";
                break;
            case 0x1b:
                text += "\\e";
                break;
            case '\\':
                text += "\\\\";
                break;
            default:
                // Bytes from 0x80 up never get here: their length is 0 or more than 1, and both
                // were handled above.
                if (byte < 0x20 || byte == 0x7f) {
                    escaped(byte);
                } else {
                    text += static_cast<char>(byte);
                }
        }
        ++i;
    }
    return text;
}

std::optional<double> decimal_argument(const char* text) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (is_digit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (is_digit(*p)) {
            ++p;
            digits = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (!digits) return std::nullopt;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!is_digit(*p)) return std::nullopt;
        while (is_digit(*p))
            ++p;
    }
    if (*p != '\0') return std::nullopt;
    return read_decimal_amount(text);
}

bool is_whole_argument(const char* text) {
    if (*text == '\0') return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!is_digit(*p)) return false;
    }
    return true;
}

std::optional<std::uint64_t> whole_argument(const char* text, std::uint64_t most) {
    if (!is_whole_argument(text)) return std::nullopt;
    std::uint64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        // Tests value * 10 + digit against the limit without computing it, so nothing overflows.
        // With most 255, "255" passes at its last digit, as 25 is not above (255 - 5) / 10 = 25,
        // while "256" fails, as 25 is above 24. The digit > most test comes first because most -
        // digit would otherwise wrap.
        if (digit > most || value > (most - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}
