#include "platform/text/shown_name.h"

#include "platform/text/cp437.h"

namespace vpc {

namespace {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F), which terminals obey too.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void appendOctal(std::string& out, uint8_t byte) {
    out += '\\';
    out += char('0' + (byte >> 6));
    out += char('0' + ((byte >> 3) & 7));
    out += char('0' + (byte & 7));
}

// Whether the text is well-formed UTF-8 without a control character.
bool printable(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, at, c);
        if (length == 0 || isControl(c)) return false;
        at += length;
    }
    return true;
}

} // namespace

std::string shownName(std::string_view name) {
    if (printable(name)) return std::string(name);
    std::string out = "$'";
    for (std::size_t at = 0; at < name.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(name, at, c);
        if (length == 0 || isControl(c)) {
            // A C1 control's bytes, or a byte that is not UTF-8, each on its own.
            std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; ++i) {
                uint8_t byte = uint8_t(name[at + i]);
                if (byte == '\n')
                    out += "\\n";
                else if (byte == '\t')
                    out += "\\t";
                else if (byte == '\r')
                    out += "\\r";
                else
                    appendOctal(out, byte);
            }
            at += bytes;
            continue;
        }
        if (c == '\\' || c == '\'') out += '\\';
        out.append(name.substr(at, length));
        at += length;
    }
    return out + "'";
}

std::string oneLineMessage(std::string_view message) {
    std::string out;
    for (char c : message) {
        uint8_t byte = uint8_t(c);
        if (byte < 0x20 || byte == 0x7F)
            appendOctal(out, byte);
        else
            out += c;
    }
    return out;
}

} // namespace vpc
